#pragma once
// Answers BOOTP requests from one unit's MAC address with the IP configuration the user typed.
// A small step object, no widgets: open() makes the UDP socket (broadcast on, bound to the
// server port on every local address), each step() waits a bounded time for one datagram and
// handles it, close() ends listening. Every step appends its log lines, in the window's texts;
// a failure's line is followed by the Windows Sockets error line ("[10048] Address already in
// use").
#include "BootpMessage.h"

#include <QString>
#include <QStringList>

class BootpResponder {
public:
    struct Ports {
        int listen = 67;                                        // the BOOTP server port
        int reply = 68;                                         // the client port
        QString replyAddress = QStringLiteral("255.255.255.255"); // where replies go
    };

    // Two constructors rather than a "= {}" default argument: g++ cannot use the nested
    // struct's member initialisers before the enclosing class is complete.
    BootpResponder();
    explicit BootpResponder(Ports ports);
    ~BootpResponder(); // closes
    BootpResponder(const BootpResponder&) = delete;
    BootpResponder& operator=(const BootpResponder&) = delete;

    // What to answer with; the texts are logged as typed after each reply.
    void setConfiguration(const bootp::HardwareAddress& mac, const bootp::Configuration& configuration,
                          const QString& ipText, const QString& maskText, const QString& gateText);

    // Creates, sets up and binds the socket. False (and nothing open) with the failure's lines:
    // "Invalid Socket"; "Setsockopt error" + error line; "Bind error" + error line, and for a
    // port that needs privileges one more line saying how to grant them.
    bool open(QStringList* log);
    void close();
    bool isOpen() const { return m_socket >= 0; }
    // For a notifier that calls step() when a datagram is waiting; -1 when closed.
    int socket() const { return m_socket; }

    // Waits at most waitMs for one datagram and handles it: a request from the configured MAC
    // gets its reply. Returns false when listening must end ("Select error", "recvfrom error",
    // "send error", "Failed to send all data"); the socket is then closed. An empty datagram is
    // no request and, like any other, passes silently.
    bool step(int waitMs, QStringList* log);

private:
    Ports m_ports;
    int m_socket = -1;
    bootp::HardwareAddress m_mac{};
    bootp::Configuration m_configuration;
    QString m_ipText, m_maskText, m_gateText;
};

// The PC's own identity as the window shows it: "Host name: " + name, then "Address " + index
// + ":" + dotted address for each IPv4 address the name resolves to; "Error getting local host
// name" + error line, or "Bad host lookup", when that fails.
QStringList hostIdentityLines();
