/*
 * Simulates a QJ Bus gateway over TCP. start binds the listener and runs acceptClients on a
 * thread, which gives each connection its own serve thread. serve gathers bytes, cuts out complete
 * gw requests and hands them to answer. answer applies the current fault, then sends command 0 to
 * controlAnswer and every other command to the SimModel of the client's open port. m_mutex guards
 * the fault, the last request and the unit models, whose access in answer runs under that lock.
 * m_clientsMutex guards the client list, which the accept loop reaps as clients finish. stop sets
 * the flag and then joins every thread.
 */
#include "SimGatewayServer.h"

#include "GatewayFrame.h"
#include "NamedKinds.h"

#include <QtEndian>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

const std::pair<const char*, SimGatewayFault::Kind> kKinds[] = {
    {"busy", SimGatewayFault::Kind::Busy},
    {"exception", SimGatewayFault::Kind::Exception},
    {"short-length", SimGatewayFault::Kind::ShortLength},
    {"oversize", SimGatewayFault::Kind::Oversize},
    {"empty", SimGatewayFault::Kind::Empty},
    {"split", SimGatewayFault::Kind::Split},
    {"close", SimGatewayFault::Kind::Close},
    {"no-answer", SimGatewayFault::Kind::NoAnswer},
};

// An opened port's handle is this plus the port's index in the list.
constexpr std::uint32_t kFirstHandle = 0x1000;
constexpr int kIllegalFunction = 1;
constexpr int kIllegalAddress = 2;
constexpr int kTargetFailed = 11;

// Six-byte header, zero except for the big-endian length in bytes 4 and 5. For example, a length
// of 300 gives 0x01 then 0x2C.
QByteArray mbap(int length)
{
    QByteArray b(6, '\0');
    b[4] = static_cast<char>(length >> 8);
    b[5] = static_cast<char>(length);
    return b;
}

} // namespace

bool SimGatewayFault::parseKind(const QString& name, Kind* kind)
{
    return kindFromName(kKinds, name, kind);
}

QString SimGatewayFault::kindNames()
{
    return ::kindNames(kKinds);
}

QByteArray gatewayReplyFrame(int command, const QByteArray& data)
{
    // The reply travels in 2-byte registers after the command and length bytes.
    const int padded = static_cast<int>(data.size() + (data.size() % 2));
    // For example, 3 data bytes are padded to 4. The length is then 9: unit byte, function, byte
    // count 6, command, data length, and the 4 padded data bytes.
    QByteArray b = mbap(5 + padded);
    b += char(1);
    b += char(gw::kFunction);
    b += static_cast<char>(2 + padded);
    b += static_cast<char>(command);
    b += static_cast<char>(data.size());
    b += data;
    b += QByteArray(padded - data.size(), '\0');
    return b;
}

QByteArray gatewayExceptionFrame(int code, const QString& text)
{
    const QByteArray t = text.toLatin1();
    // The length counts the unit byte, the function, the code, the text and its trailing zero.
    // "Gateway busy" gives 3 + 12 + 1 = 16.
    QByteArray b = mbap(static_cast<int>(3 + t.size() + 1));
    b += char(1);
    b += static_cast<char>(gw::kExceptionFunction);
    b += static_cast<char>(code);
    b += t;
    b += '\0';
    return b;
}

SimGatewayServer::SimGatewayServer(const Options& options)
    : m_options(options)
{
    // There is always at least one unit: a single-unit gateway has no port list. Unit i is seeded
    // with seed + i, so every port's unit differs but can be reproduced.
    const int units = std::max<int>(1, static_cast<int>(options.ports.size()));
    for (int i = 0; i < units; ++i) {
        SimConfig c = options.unit;
        c.seed = options.unit.seed + static_cast<std::uint32_t>(i);
        m_units.push_back(std::make_unique<SimModel>(c));
    }
}

SimGatewayServer::~SimGatewayServer()
{
    stop();
}

bool SimGatewayServer::start(QString* error)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(m_options.port));
    // inet_aton returns 0 for text that is not a dotted IPv4 address. Host names are not resolved.
    if (::inet_aton(m_options.listenAddress.toLatin1().constData(), &at.sin_addr) == 0) {
        *error = QStringLiteral("'%1' is not an IPv4 address").arg(m_options.listenAddress);
        return false;
    }
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets a restarted simulator bind the port while old connections linger in
    // TIME_WAIT.
    const int one = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0
        || ::listen(m_listener, 8) != 0) {
        *error = QStringLiteral("Cannot listen on %1:%2: %3")
                     .arg(m_options.listenAddress).arg(m_options.port)
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return false;
    }
    // Reads back the bound port, which is the kernel's choice when the requested port was 0.
    socklen_t len = sizeof at;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&at), &len);
    m_port = ntohs(at.sin_port);
    m_started = std::chrono::steady_clock::now();
    m_stop = false;
    // The flag is reset and the clock started before the thread exists, so the first accepted
    // client already sees both.
    m_thread = std::thread([this] { acceptClients(); });
    return true;
}

void SimGatewayServer::stop()
{
    // The accept thread is joined before reaping, so no client can be added while every client is
    // torn down. Calling stop again, as the destructor does, finds no thread to join and no
    // listener to close.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    reap(true);
    m_openConnections = 0;
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = -1;
}

void SimGatewayServer::setFault(const SimGatewayFault& fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fault = fault;
}

QByteArray SimGatewayServer::lastRequest() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastRequest;
}

void SimGatewayServer::acceptClients()
{
    while (!m_stop) {
        reap(false);
        // The 20 ms timeout lets the loop notice m_stop and reap finished clients even when nobody
        // connects.
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++m_openConnections;
        auto client = std::make_unique<Client>();
        client->fd = fd;
        Client* c = client.get();
        // Held while the thread starts. The Client stays owned by m_clients, so the pointer c
        // remains valid until reap removes the client, and reap joins the thread before closing
        // its socket.
        std::lock_guard<std::mutex> lock(m_clientsMutex);
        m_clients.push_back(std::move(client));
        c->thread = std::thread([this, c] { serve(*c); });
    }
}

void SimGatewayServer::reap(bool everyone)
{
    // Clients are moved out under the lock, then shut down, joined and closed outside it. shutdown
    // wakes a serve thread blocked in send, so the join does not wait on a client that stopped
    // reading.
    std::list<std::unique_ptr<Client>> gone;
    {
        std::lock_guard<std::mutex> lock(m_clientsMutex);
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            if (everyone || (*it)->finished) {
                gone.push_back(std::move(*it));
                it = m_clients.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : gone) {
        ::shutdown(c->fd, SHUT_RDWR);
        if (c->thread.joinable())
            c->thread.join();
        ::close(c->fd);
    }
}

void SimGatewayServer::serve(Client& client)
{
    QByteArray rx;
    std::uint8_t buf[4096];
    bool open = true;
    while (open && !m_stop) {
        pollfd p{client.fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(client.fd, buf, sizeof buf, 0);
        // 0 means the peer closed the connection, and a negative value means an error. Either ends
        // this client.
        if (n <= 0)
            break;
        rx.append(reinterpret_cast<const char*>(buf), static_cast<int>(n));
        // One read can hold several requests, or only part of one. Complete requests are answered
        // in order, and the remainder stays in rx until more bytes arrive.
        for (;;) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(rx.constData());
            const gw::Request request = gw::parseRequest(bytes, static_cast<int>(rx.size()));
            if (!request.complete)
                break;
            bool close = false, split = false;
            const QByteArray reply = answer(client, request.command,
                                            QByteArray(reinterpret_cast<const char*>(request.data), request.dataLength),
                                            &close, &split);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Keeps the whole raw frame, header included, before it is removed from rx.
                m_lastRequest = rx.left(request.size);
            }
            rx.remove(0, request.size);
            ++m_requests;
            // An empty reply (the no-answer fault) sends nothing and keeps the connection open.
            // Only the close fault or a failed send ends it.
            if (close || !send(client.fd, reply, split)) {
                open = false;
                break;
            }
        }
    }
    // The client sees the end at once; the socket itself is closed when the thread is joined.
    ::shutdown(client.fd, SHUT_RDWR);
    // The count drops before finished is set, so a client that reap sees as finished is no longer
    // counted.
    --m_openConnections;
    client.finished = true;
}

QByteArray SimGatewayServer::answer(Client& client, int command, const QByteArray& data, bool* close, bool* split)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SimGatewayFault::Kind fault = SimGatewayFault::Kind::None;
    // A count of -1 applies the fault to every request. A positive count goes down by one per
    // request and clears the kind when it reaches 0. With a count of 2, two requests get the fault
    // and the third is answered normally. A count of 0 applies nothing.
    if (m_fault.kind != SimGatewayFault::Kind::None && m_fault.count != 0) {
        fault = m_fault.kind;
        if (m_fault.count > 0 && --m_fault.count == 0)
            m_fault.kind = SimGatewayFault::Kind::None;
    }
    switch (fault) {
    case SimGatewayFault::Kind::Busy: return gatewayExceptionFrame(gw::kBusyCode, QStringLiteral("Gateway busy"));
    // Uses the stored code and text even when this request just used up the count, since only the
    // kind is cleared.
    case SimGatewayFault::Kind::Exception: return gatewayExceptionFrame(m_fault.code, m_fault.text);
    case SimGatewayFault::Kind::Close: *close = true; return {};
    case SimGatewayFault::Kind::NoAnswer: return {};
    // Split answers normally and only changes how send delivers the bytes.
    case SimGatewayFault::Kind::Split: *split = true; break;
    default: break;
    }

    QByteArray reply;
    if (command == 0) {
        reply = controlAnswer(client, data);
    } else if (!m_options.ports.isEmpty() && client.openPort < 0) {
        reply = gatewayExceptionFrame(kTargetFailed, QStringLiteral("Port not open"));
    } else {
        SimModel& unit = *m_units[static_cast<std::size_t>(std::max(0, client.openPort))];
        // The model is advanced to the milliseconds since start before it handles the command, so
        // power ramps and tuning reflect real elapsed time.
        unit.advanceTo(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_started).count());
        const QByteArray unitReply = unit.handle(command, data);
        // With the Empty fault, the unit still handles the command and its state changes, but the
        // frame carries no data.
        reply = gatewayReplyFrame(command, fault == SimGatewayFault::Kind::Empty ? QByteArray() : unitReply);
    }
    if (fault == SimGatewayFault::Kind::ShortLength) {
        // Writes a length of 4 whatever the frame's real size, so the header and the bytes that
        // follow disagree.
        reply[4] = 0;
        reply[5] = 4;
    } else if (fault == SimGatewayFault::Kind::Oversize) {
        // Appends 1100 bytes and rewrites the length to match. A 15-byte frame becomes 1115 bytes
        // with a length field of 1109.
        const int extra = 1100;
        reply.append(extra, '\x55');
        qToBigEndian<std::uint16_t>(static_cast<std::uint16_t>(reply.size() - 6), reply.data() + 4);
    }
    return reply;
}

QByteArray SimGatewayServer::controlAnswer(Client& client, const QByteArray& data)
{
    // Empty data gives -1, which falls to the illegal-function exception.
    const int code = data.isEmpty() ? -1 : static_cast<std::uint8_t>(data[0]);
    switch (code) {
    case gw::Control::Version: return gatewayReplyFrame(0, m_options.version.toLatin1());
    case gw::Control::PortList:
        if (m_options.ports.isEmpty())
            return gatewayReplyFrame(0, {});
        // A comma-separated list ending in a zero byte. A single-unit gateway answers with no
        // data.
        return gatewayReplyFrame(0, m_options.ports.join(QLatin1Char(',')).toLatin1() + '\0');
    case gw::Control::OpenPort: {
        // The port name starts after the first 13 data bytes and ends at the first zero. Shorter
        // data gives an empty name, which matches no port because the list was split without empty
        // parts.
        const QByteArray name = data.size() > 13 ? data.mid(13).split('\0').first() : QByteArray();
        const int index = static_cast<int>(m_options.ports.indexOf(QString::fromLatin1(name)));
        if (index < 0)
            return gatewayExceptionFrame(kIllegalAddress, QStringLiteral("No such port: %1").arg(QString::fromLatin1(name)));
        client.openPort = index;
        QByteArray handle(4, '\0');
        // Handles are little-endian. The port at index 1 gets kFirstHandle + 1.
        qToLittleEndian<std::uint32_t>(kFirstHandle + static_cast<std::uint32_t>(index), handle.data());
        return gatewayReplyFrame(0, handle);
    }
    case gw::Control::ClosePort:
        client.openPort = -1;
        return gatewayReplyFrame(0, {});
    case gw::Control::Information: return gatewayReplyFrame(0, m_options.info.toLatin1() + '\0');
    case gw::Control::PurgePort: return gatewayReplyFrame(0, {});
    default: return gatewayExceptionFrame(kIllegalFunction, QStringLiteral("Illegal function"));
    }
}

bool SimGatewayServer::send(int fd, const QByteArray& bytes, bool split)
{
    if (bytes.isEmpty())
        return true;
    // Split answers go out in three pieces with pauses, so they arrive as separate segments.
    const int pieces = split ? 3 : 1;
    // Ceiling division. 10 bytes in 3 pieces gives a step of 4, so the pieces are 4, 4 and 2
    // bytes, with 15 ms before the second and the third.
    const qsizetype step = (bytes.size() + pieces - 1) / pieces;
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        if (at > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        const qsizetype n = std::min(step, bytes.size() - at);
        // Blocks while the client does not read; only this client's thread waits.
        qsizetype done = 0;
        while (done < n) {
            // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
            // SIGPIPE. A partial send loops for the rest, and EINTR retries.
            const ssize_t sent = ::send(fd, bytes.constData() + at + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            done += sent;
        }
    }
    return true;
}
