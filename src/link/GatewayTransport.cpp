#include "GatewayTransport.h"

#include "GatewayFrame.h"
#include "GatewaySocket.h"
#include "LinkStatus.h"
#include "WinsockError.h"

#include <QtEndian>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

void GatewayTransport::setWaits(int waitMs, int busyLimitMs)
{
    m_waitMs = waitMs;
    m_busyLimitMs = busyLimitMs;
}

int GatewayTransport::connect(const QString& address, int tcpPort, int connectTimeoutMs, QString* portList)
{
    disconnect(); // a second connect replaces the first, port included

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(tcpPort));
    int code = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        code = WinsockCodeFromErrno(errno);
    } else if (::inet_aton(address.toLatin1().constData(), &to.sin_addr) == 0) {
        code = WinsockCodeFromErrno(EADDRNOTAVAIL);
    } else {
        code = connectSocket(fd, &to, sizeof to, connectTimeoutMs);
    }
    if (code != 0) {
        if (fd >= 0)
            ::close(fd);
        m_link.errorText = WinsockText(code);
        return code;
    }
    // Each request is one small segment that must leave at once, not wait for an ACK.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_socket = fd;

    int status = control(gw::Control::PortList);
    if (status != 0) {
        disconnect();
        return status;
    }
    *portList = m_link.replyLength > 1 ? m_link.replyText(m_link.replyLength) : QString();
    m_multiPort = !portList->isEmpty();

    status = control(gw::Control::Version);
    if (status != 0) {
        disconnect();
        return status;
    }
    m_version = gw::versionFrom(m_link.buffer.data(), m_link.replyLength);
    return 0;
}

void GatewayTransport::disconnect()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    // A gateway port cannot outlive its connection; left set, it would look like an open port.
    if (m_handle != 0) {
        m_handle = 0;
        m_link.portName.clear();
    }
    m_multiPort = false;
    m_version = 0;
}

// A connect that waits at most timeoutMs and ends at once when the link is interrupted: the
// system's own connect gives up only after minutes on an address that never answers.
int GatewayTransport::connectSocket(int fd, const void* address, int size, int timeoutMs)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return WinsockCodeFromErrno(errno);
    int code = 0;
    if (::connect(fd, static_cast<const sockaddr*>(address), static_cast<socklen_t>(size)) < 0) {
        if (errno != EINPROGRESS && errno != EINTR) {
            code = WinsockCodeFromErrno(errno);
        } else {
            const int ready = gw::waitSocket(fd, POLLOUT, timeoutMs, &m_link.interrupted);
            int error = 0;
            socklen_t length = sizeof error;
            if (ready == gw::kStopped)
                code = WinsockCodeFromErrno(EINTR);
            else if (ready == 0)
                code = WinsockCodeFromErrno(ETIMEDOUT);
            else if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
                code = WinsockCodeFromErrno(errno);
            else if (error != 0)
                code = WinsockCodeFromErrno(error);
        }
    }
    // The exchanges that follow wait with poll and then send or receive in one go.
    if (code == 0 && ::fcntl(fd, F_SETFL, flags) < 0)
        code = WinsockCodeFromErrno(errno);
    return code;
}

int GatewayTransport::open(const QString& portName, int baudRate, int timeoutMs, int address)
{
    if (!m_multiPort)
        return 0; // a single-unit gateway has nothing to open
    std::uint8_t settings[12];
    qToLittleEndian<std::int32_t>(baudRate, settings);
    qToLittleEndian<std::int32_t>(timeoutMs, settings + 4);
    qToLittleEndian<std::int32_t>(address, settings + 8);
    const QByteArray request = QByteArray(reinterpret_cast<const char*>(settings), sizeof settings)
        + portName.toLatin1() + '\0';
    const int status = control(gw::Control::OpenPort, request);
    if (status != 0)
        return status;
    const std::uint32_t handle = m_link.replyLength >= 4 ? qFromLittleEndian<std::uint32_t>(m_link.buffer.data()) : 0;
    if (handle == 0) {
        // Reporting success here would leave a port that every command calls closed.
        m_link.errorText = QStringLiteral("Gateway returned no port handle for %1").arg(portName);
        return LinkStatus::GatewayError;
    }
    m_handle = handle;
    m_link.rememberPort(portName, baudRate, timeoutMs, address);
    return 0;
}

int GatewayTransport::close()
{
    const int status = m_multiPort ? control(gw::Control::ClosePort) : 0;
    m_handle = 0;
    m_link.portName.clear();
    return status;
}

int GatewayTransport::purge()
{
    return m_multiPort ? control(gw::Control::PurgePort) : 0;
}

int GatewayTransport::control(int code, const QByteArray& extra)
{
    m_link.beginExchange();
    m_link.buffer[0] = static_cast<std::uint8_t>(code);
    const int room = LinkContext::kBufferSize - 1;
    const int copied = std::min(static_cast<int>(extra.size()), room);
    std::memcpy(m_link.buffer.data() + 1, extra.constData(), static_cast<std::size_t>(copied));
    // The position counts every byte, so a request too long for its length byte is refused
    // whole rather than sent cut short.
    m_link.writePos = 1 + static_cast<int>(extra.size());
    const int status = exchange(0);
    m_link.endExchange();
    return status;
}

int GatewayTransport::exchange(int command)
{
    if (m_link.writePos > gw::kMaxData)
        return m_link.refuseLongRequest();
    std::uint8_t frame[gw::kMaxRequestFrame];
    const int size = gw::buildRequest(command, m_link.buffer.data(), m_link.writePos, frame);
    const auto giveUp = Clock::now() + std::chrono::milliseconds(m_busyLimitMs);
    // A busy gateway is asked again after a pause that doubles each time: hammering it every
    // few milliseconds only keeps it busy.
    int pauseMs = kFirstBusyPauseMs;
    int status;
    for (;;) {
        status = tunnelOnce(frame, size);
        if (status != LinkStatus::GatewayBusy)
            break;
        // The request was built from a copy, so a repeat sends exactly the same bytes.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count();
        if (left <= 0) {
            m_link.errorText = QStringLiteral("Gateway stayed busy for %1 ms (%2)").arg(m_busyLimitMs).arg(m_link.errorText);
            status = LinkStatus::GatewayError;
            break;
        }
        const int pause = static_cast<int>(std::min<long long>(pauseMs, left));
        if (gw::waitSocket(m_socket, 0, pause, &m_link.interrupted) == gw::kStopped) {
            m_link.errorText = gw::stoppedText();
            status = LinkStatus::GatewayError;
            break;
        }
        pauseMs = std::min(2 * pauseMs, kLastBusyPauseMs);
    }
    if (status == LinkStatus::GatewayLost)
        disconnect(); // the port goes with the connection
    return status;
}

int GatewayTransport::socketFailure(const char* call)
{
    m_link.errorText = WinsockText(WinsockCodeFromErrno(errno)) + QLatin1String(call);
    return LinkStatus::GatewayLost;
}

int GatewayTransport::tunnelOnce(const std::uint8_t* frame, int size)
{
    const int ready = gw::waitSocket(m_socket, POLLOUT, m_waitMs, &m_link.interrupted);
    if (ready == gw::kStopped) {
        m_link.errorText = gw::stoppedText();
        return LinkStatus::GatewayLost;
    }
    if (ready < 0)
        return socketFailure(" (select)");
    if (ready == 0) {
        m_link.errorText = QStringLiteral("Timeout (send)");
        return LinkStatus::GatewayLost;
    }
    m_link.trace(LinkTraceEvent::Direction::Sent, frame, size);
    ssize_t sent;
    do {
        sent = ::send(m_socket, frame, static_cast<size_t>(size), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        return socketFailure(" (send)");
    if (sent < size) {
        m_link.errorText = QStringLiteral("Failed to send all data");
        return LinkStatus::GatewayLost;
    }

    std::uint8_t in[LinkContext::kBufferSize];
    int got = 0;
    const int status = gw::receiveAnswer(m_socket, in, LinkContext::kBufferSize, m_waitMs, &got, &m_link.errorText,
                                         &m_link.interrupted);
    m_link.trace(LinkTraceEvent::Direction::Received, in, got);
    if (status != 0)
        return status;

    const gw::Reply reply = gw::parseReply(in, got);
    if (reply.status != 0) {
        m_link.errorText = reply.errorText;
        return reply.status;
    }
    // Cleared first, as on the serial side: a set command's empty reply reads as CSR 0, and
    // nothing of the request is read back as reply bytes.
    m_link.buffer.fill(0);
    std::memcpy(m_link.buffer.data(), in + gw::kReplyDataOffset, static_cast<std::size_t>(reply.dataBytes));
    m_link.replyLength = reply.replyLength;
    return 0;
}
