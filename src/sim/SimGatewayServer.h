#pragma once
// A simulated network gateway: accepts TCP connections on a loopback address and answers the
// tunnelled QJ Bus requests and its own control requests. Either a single-unit gateway (no
// port list; the unit answers at once) or a multi-port gateway whose ports each hold a
// simulated unit and must be opened first.
//
// Each connection is served on its own thread with blocking writes: a client that sends
// requests without reading its answers holds only its own thread once its socket is full,
// never the other clients or the accepting of new ones.
#include "SimConfig.h"
#include "SimModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct SimGatewayFault {
    enum class Kind {
        None,
        Busy,        // exception code 6 ("busy"), `count` times
        Exception,   // exception `code` with `text`
        ShortLength, // an answer whose length field is below 5
        Oversize,    // an answer of more than 1024 bytes, every byte of it sent
        Empty,       // a well-formed answer without data bytes
        Split,       // the answer in several TCP segments, a little apart
        Close,       // close the connection instead of answering
        NoAnswer,    // swallow the request
    };
    Kind kind = Kind::None;
    int count = -1; // requests it applies to; -1 until cleared
    int code = 4;
    QString text = QStringLiteral("Gateway failure");

    static bool parseKind(const QString& name, Kind* kind);
    static QString kindNames();
};

class SimGatewayServer {
public:
    struct Options {
        QString listenAddress = QStringLiteral("127.0.0.1");
        int port = 0;        // 0: any free port (see port())
        QStringList ports;   // empty: single-unit gateway
        QString version = QStringLiteral("A07");
        QString info = QStringLiteral("KRN simulated gateway\nFirmware A07");
        SimConfig unit;
    };

    explicit SimGatewayServer(const Options& options);
    ~SimGatewayServer();
    SimGatewayServer(const SimGatewayServer&) = delete;
    SimGatewayServer& operator=(const SimGatewayServer&) = delete;

    bool start(QString* error);
    void stop();
    int port() const { return m_port; }

    void setFault(const SimGatewayFault& fault);
    void clearFault() { setFault({}); }
    QByteArray lastRequest() const; // the last whole request frame
    int requestsReceived() const { return m_requests.load(); }
    int openConnections() const { return m_openConnections.load(); }

    template <typename F>
    auto withUnit(int index, F&& f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(*m_units.at(static_cast<std::size_t>(index)));
    }

private:
    struct Client {
        int fd = -1;
        int openPort = -1; // index into the port list, -1 none
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    void acceptClients();
    void serve(Client& client);
    // Joins the threads of clients that are gone and closes their sockets; all of them when
    // `everyone` (their sockets are shut down first, which ends a write that waits).
    void reap(bool everyone);
    // The answer to one request frame; empty = no answer; sets *close to drop the client.
    QByteArray answer(Client& client, int command, const QByteArray& data, bool* close, bool* split);
    QByteArray controlAnswer(Client& client, const QByteArray& data);
    // False when the client is gone.
    bool send(int fd, const QByteArray& bytes, bool split);

    Options m_options;
    mutable std::mutex m_mutex; // guards units, fault and last request (shared by all clients)
    std::vector<std::unique_ptr<SimModel>> m_units;
    SimGatewayFault m_fault;
    QByteArray m_lastRequest;

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_clientsMutex; // guards the list; each client's state is its own thread's
    std::list<std::unique_ptr<Client>> m_clients;
    std::thread m_thread; // accepts connections
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::atomic<int> m_openConnections{0};
    std::chrono::steady_clock::time_point m_started;
};

// Building blocks of gateway answers, shared with tests and benchmarks.
QByteArray gatewayReplyFrame(int command, const QByteArray& data);
QByteArray gatewayExceptionFrame(int code, const QString& text);
