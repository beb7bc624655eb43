#pragma once
// The gateway side of the link: each request tunnelled over one TCP connection to a network
// gateway, which runs the QJ Bus exchange on its own serial line. A single-unit gateway (no
// port list) reaches its unit as soon as it is connected; a multi-port gateway needs one of
// its ports opened first, through the gateway's own control requests.
#include "LinkContext.h"
#include "LinkTransport.h"

#include <QByteArray>

class GatewayTransport final : public LinkTransport {
public:
    explicit GatewayTransport(LinkContext& link) : m_link(link) {}
    ~GatewayTransport() override { disconnect(); }
    GatewayTransport(const GatewayTransport&) = delete;
    GatewayTransport& operator=(const GatewayTransport&) = delete;

    // Connects to address:tcpPort (any earlier connection goes first) and reads the gateway's
    // port list and version. Returns 0, a Windows Sockets error code or a link status with
    // errorText set; on failure nothing stays connected.
    // The TCP connect itself waits at most connectTimeoutMs and stops when interrupted.
    int connect(const QString& address, int tcpPort, int connectTimeoutMs, QString* portList);
    // Closes the connection; an open gateway port cannot outlive it.
    void disconnect();
    bool connected() const { return m_socket >= 0; }
    int version() const { return m_version; }
    // How long one wait may take (each of: writable, answer), and how long a gateway may keep
    // answering "busy" before the request fails (repeats 20 ms apart, doubling up to 500 ms).
    void setWaits(int waitMs, int busyLimitMs);

    int open(const QString& portName, int baudRate, int timeoutMs, int address) override;
    int close() override;
    int purge() override;
    bool isOpen() const override { return m_handle != 0 || (m_socket >= 0 && !m_multiPort); }
    std::uint32_t commHandle() const override { return m_handle; }
    // A lost connection (-101) is closed here before the status is returned.
    int exchange(int command) override;

private:
    // One of the gateway's own requests: command 0, the code, then `extra`.
    int control(int code, const QByteArray& extra = {});
    int tunnelOnce(const std::uint8_t* frame, int size);
    int connectSocket(int fd, const void* address, int size, int timeoutMs);
    int socketFailure(const char* call);

    static constexpr int kFirstBusyPauseMs = 20;
    static constexpr int kLastBusyPauseMs = 500;

    LinkContext& m_link;
    int m_socket = -1;
    std::uint32_t m_handle = 0; // the open gateway port's handle, 0 when none
    bool m_multiPort = false;   // the gateway reported a port list
    int m_version = 0;
    int m_waitMs = 10000;
    int m_busyLimitMs = 10000;
};
