#include "CQJBus.h"

#include "GatewayFrame.h"
#include "GatewaySocket.h"
#include "LinkStatus.h"
#include "QJFrame.h"
#include "QtSerialIo.h"
#include "WinsockError.h"

#include <QSerialPortInfo>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Per-step read bounds of the serial handshake: the time-out plus the line time of the bytes
// awaited, 5 ms a byte.
int readBoundMs(int timeoutMs, int byteCount) { return timeoutMs + 5 * byteCount; }

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

using Clock = std::chrono::steady_clock;

// The refusal text for a request the length byte cannot describe.
QString requestTooLong(int length)
{
    return QStringLiteral("Request too long: %1 data bytes (at most %2)").arg(length).arg(qj::kMaxData);
}

} // namespace

CQJBus::CQJBus()
{
    ReadPortList();
}

CQJBus::~CQJBus()
{
    Close();
    DisconnectGateway();
}

QString CQJBus::FallbackPortList()
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM1,COM2");
#else
    return QStringLiteral("ttyS0,ttyS1");
#endif
}

void CQJBus::ReadPortList()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports)
        names << info.portName();
    m_portList = names.isEmpty() ? FallbackPortList() : names.join(QLatin1Char(','));
}

int CQJBus::PutData(const void* data, int count)
{
    if (count <= 0)
        return m_writePos;
    // The position still counts every byte asked for, so an oversized request is refused
    // whole by Execute instead of going out cut short; only what fits is copied.
    const int room = std::max(0, kBufferSize - m_writePos);
    const int copied = std::min(count, room);
    if (copied > 0 && data)
        std::memcpy(m_buffer.data() + m_writePos, data, static_cast<std::size_t>(copied));
    m_writePos += count;
    return m_writePos;
}

int CQJBus::PutByte(std::uint8_t b)
{
    return PutData(&b, 1);
}

int CQJBus::GetData(void* out, int count)
{
    if (count > 0) {
        auto* target = static_cast<std::uint8_t*>(out);
        if (target) {
            const int start = std::clamp(m_readPos, 0, kBufferSize);
            const int inside = std::min(count, kBufferSize - start);
            std::memcpy(target, m_buffer.data() + start, static_cast<std::size_t>(inside));
            if (inside < count)
                std::memset(target + inside, 0, static_cast<std::size_t>(count - inside));
        }
        m_readPos += count;
    }
    return m_replyLength - m_readPos;
}

bool CQJBus::IsOpen() const
{
    // A single-unit gateway (no port list) is usable as soon as it is connected.
    return m_serial != nullptr || m_gatewayHandle != 0 || (m_socket >= 0 && m_portList.isEmpty());
}

QString CQJBus::ReplyText(int maxBytes) const
{
    const int n = std::clamp(std::min(m_replyLength, maxBytes), 0, kBufferSize);
    const auto* bytes = reinterpret_cast<const char*>(m_buffer.data());
    return QString::fromLatin1(bytes, static_cast<int>(std::find(bytes, bytes + n, '\0') - bytes));
}

int CQJBus::Open(const QString& portName, int baudRate, int timeoutMs, int address)
{
    if (m_socket >= 0)
        return openGatewayPort(portName, baudRate, timeoutMs, address);
    auto line = std::make_unique<QtSerialIo>();
    const int code = line->open(portName, baudRate);
    if (code != 0) {
        m_errorText = line->errorText();
        return code;
    }
    OpenWith(std::move(line), portName, baudRate, timeoutMs, address);
    return 0;
}

void CQJBus::OpenWith(std::unique_ptr<SerialIo> line, const QString& portName, int baudRate,
                      int timeoutMs, int address)
{
    m_serial = std::move(line);
    m_portName = portName;
    m_linkBaudRate = baudRate;
    m_linkTimeout = timeoutMs;
    m_linkAddress = address;
}

int CQJBus::Close()
{
    int status = 0;
    if (m_socket >= 0 && !m_portList.isEmpty())
        status = controlRequest(gw::Control::ClosePort);
    if (m_serial)
        m_serial->purge();
    m_serial.reset();
    m_gatewayHandle = 0;
    m_portName.clear();
    return status;
}

int CQJBus::Purge()
{
    if (m_socket >= 0 && !m_portList.isEmpty())
        return controlRequest(gw::Control::PurgePort);
    if (m_serial)
        m_serial->purge();
    return 0;
}

int CQJBus::Execute(int command)
{
    m_replyLength = 0;
    m_readPos = 0;
    int status = 0;
    if (!IsOpen() && command > 0) {
        status = LinkStatus::Disconnected;
        m_errorText = LinkStatus::text(status);
    } else if (m_socket >= 0 || (command != 0 && m_serial)) {
        if (m_writePos > qj::kMaxData) {
            // The length byte cannot say more than 255; sending a wrapped length would make
            // the unit read a different request, so nothing goes out.
            status = LinkStatus::WriteFailed;
            m_errorText = requestTooLong(m_writePos);
        } else {
            status = m_socket >= 0 ? exchangeGateway(command) : exchangeSerial(command);
        }
    }
    // Command 0 carries a gateway's own control requests; on a serial line nothing is sent.
    // A set command's reply without data bytes carries no CSR: the short form's third head
    // byte is then the checksum, which must not pass for a refusal.
    if (status == 0 && command >= 1 && command <= 127)
        status = m_replyLength > 0 ? m_buffer[0] : 0;
    m_writePos = 0;
    return status;
}

int CQJBus::exchangeSerial(int command)
{
    int status = sendRequest(command);
    if (status == 0)
        status = receiveReply();
    if (status != 0) {
        Purge();
        m_errorText = LinkStatus::text(status);
        return status;
    }
    return 0;
}

int CQJBus::sendRequest(int command)
{
    std::uint8_t frame[qj::kMaxFrame];
    const int size = qj::buildFrame(m_linkAddress, command, m_buffer.data(), m_writePos, frame);
    // On a half-duplex master/slave line nothing may be waiting before we ask; whatever is
    // (a unit's answer that came after we gave up on it) would be taken for this reply.
    m_serial->purge();
    // A short write is a failure too: a unit that got half a request answers nothing useful.
    if (lineWrite(frame, size) != size)
        return LinkStatus::WriteFailed;

    std::uint8_t ack = 0;
    const int got = lineRead(&ack, 1, readBoundMs(m_linkTimeout, 1));
    if (got < 0)
        return LinkStatus::ReadFailed;
    if (got == 0)
        return LinkStatus::Timeout;
    if (ack == qj::kNak)
        return LinkStatus::NakReceived;
    if (ack != qj::kAck)
        return LinkStatus::BadAck;
    return 0;
}

int CQJBus::receiveReply()
{
    std::uint8_t head[qj::kHeadSize];
    const int got = lineRead(head, qj::kHeadSize, readBoundMs(m_linkTimeout, qj::kHeadSize));
    if (got < 0)
        return LinkStatus::ReadFailed;
    if (got < qj::kHeadSize)
        return LinkStatus::Timeout;

    std::uint8_t running = qj::xorOf(head, qj::kHeadSize);
    const qj::FrameHead h = qj::decodeHead(head);
    // The remainder lands at the start of the buffer; in the short form the third head byte is
    // already the first data byte (or the checksum), so it goes first. At most 256 bytes.
    int at = 0;
    if (!h.longForm)
        m_buffer[at++] = head[2];
    const int remainder = h.remainder();
    if (remainder > 0) {
        const int read = lineRead(m_buffer.data() + at, remainder, readBoundMs(m_linkTimeout, remainder));
        if (read < 0)
            return LinkStatus::ReadFailed;
        // Judging the checksum of half a packet would report line noise as a checksum fault;
        // what did not arrive in time is a time-out.
        if (read < remainder)
            return LinkStatus::Timeout;
        running ^= qj::xorOf(m_buffer.data() + at, static_cast<std::size_t>(remainder));
    }

    const std::uint8_t answer = running == 0 ? qj::kAck : qj::kNak;
    if (lineWrite(&answer, 1) != 1)
        return LinkStatus::WriteFailed;
    if (answer == qj::kNak)
        return LinkStatus::BadChecksum;
    m_replyLength = h.dataLength;
    return 0;
}

int CQJBus::lineWrite(const std::uint8_t* bytes, int count)
{
    trace(LinkTraceEvent::Direction::Sent, bytes, count);
    return m_serial->write(bytes, count);
}

int CQJBus::lineRead(std::uint8_t* out, int count, int timeoutMs)
{
    const int got = m_serial->read(out, count, timeoutMs);
    if (got > 0)
        trace(LinkTraceEvent::Direction::Received, out, got);
    return got;
}

void CQJBus::trace(LinkTraceEvent::Direction direction, const std::uint8_t* bytes, int count)
{
    if (m_trace && count > 0)
        m_trace({direction, QByteArray(reinterpret_cast<const char*>(bytes), count), monotonicNs()});
}

// ---- Gateway side ----------------------------------------------------------------------

void CQJBus::SetGatewayWaits(int waitMs, int busyLimitMs)
{
    m_gatewayWaitMs = waitMs;
    m_gatewayBusyLimitMs = busyLimitMs;
}

int CQJBus::SetGateway(const QString& host)
{
    DisconnectGateway();
    if (host.isEmpty())
        return 0;
    m_gatewayHost = host;
    if (host == QLatin1String(kLocalGateway)) {
        m_gatewayAddress = QStringLiteral("127.0.0.1");
        return 0;
    }
    in_addr parsed{};
    if (::inet_aton(host.toLatin1().constData(), &parsed) != 0) {
        m_gatewayAddress = host;
        return 0;
    }
    m_gatewayLookupName = host;
    return 1;
}

void CQJBus::DisconnectGateway()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    // A gateway port cannot outlive its connection; left set, it would look like an open port.
    if (m_gatewayHandle != 0) {
        m_gatewayHandle = 0;
        m_portName.clear();
    }
    m_gatewayHost.clear();
    m_gatewayAddress.clear();
    m_gatewayLookupName.clear();
    m_gatewayVersion = 0;
    ReadPortList();
}

int CQJBus::ConnectGateway(int tcpPort)
{
    if (m_gatewayAddress.isEmpty())
        return 0;
    m_errorText.clear();
    if (m_socket >= 0) { // a second connect replaces the first, port included
        ::close(m_socket);
        m_socket = -1;
        m_gatewayHandle = 0;
        m_portName.clear();
    }

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(tcpPort));
    int code = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        code = WinsockCodeFromErrno(errno);
    } else if (::inet_aton(m_gatewayAddress.toLatin1().constData(), &to.sin_addr) == 0) {
        code = WinsockCodeFromErrno(EADDRNOTAVAIL);
    } else {
        int r;
        do {
            r = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        } while (r < 0 && errno == EINTR);
        if (r < 0)
            code = WinsockCodeFromErrno(errno);
    }
    if (code != 0) {
        if (fd >= 0)
            ::close(fd);
        m_errorText = WinsockText(code);
        DisconnectGateway();
        return code;
    }
    // Each request is one small segment that must leave at once, not wait for an ACK.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_socket = fd;

    int status = controlRequest(gw::Control::PortList);
    if (status != 0) {
        DisconnectGateway();
        return status;
    }
    m_portList = m_replyLength > 1 ? ReplyText(m_replyLength) : QString();

    status = controlRequest(gw::Control::Version);
    if (status != 0) {
        DisconnectGateway();
        return status;
    }
    m_gatewayVersion = gw::versionFrom(m_buffer.data(), m_replyLength);
    return 0;
}

int CQJBus::ReadGatewayInfo(QString* text)
{
    const int status = controlRequest(gw::Control::Information);
    *text = status == 0 ? ReplyText(m_replyLength) : QString();
    return status;
}

int CQJBus::controlRequest(int code)
{
    PutByte(static_cast<std::uint8_t>(code));
    return Execute(0);
}

int CQJBus::openGatewayPort(const QString& portName, int baudRate, int timeoutMs, int address)
{
    if (m_portList.isEmpty())
        return 0; // a single-unit gateway has nothing to open
    std::uint8_t request[1 + 12];
    request[0] = gw::Control::OpenPort;
    qToLittleEndian<std::int32_t>(baudRate, request + 1);
    qToLittleEndian<std::int32_t>(timeoutMs, request + 5);
    qToLittleEndian<std::int32_t>(address, request + 9);
    const QByteArray name = portName.toLatin1();
    PutData(request, sizeof request);
    PutData(name.constData(), static_cast<int>(name.size()));
    PutByte(0);
    const int status = Execute(0);
    if (status != 0)
        return status;
    const std::uint32_t handle = m_replyLength >= 4 ? qFromLittleEndian<std::uint32_t>(m_buffer.data()) : 0;
    if (handle == 0) {
        // Reporting success here would leave a port that every command calls closed.
        m_errorText = QStringLiteral("Gateway returned no port handle for %1").arg(portName);
        return LinkStatus::GatewayError;
    }
    m_gatewayHandle = handle;
    m_portName = portName;
    m_linkBaudRate = baudRate;
    m_linkTimeout = timeoutMs;
    m_linkAddress = address;
    return 0;
}

int CQJBus::exchangeGateway(int command)
{
    std::uint8_t frame[gw::kMaxRequestFrame];
    const int size = gw::buildRequest(command, m_buffer.data(), m_writePos, frame);
    const auto giveUp = Clock::now() + std::chrono::milliseconds(m_gatewayBusyLimitMs);
    int status;
    for (;;) {
        status = tunnelOnce(frame, size);
        if (status != LinkStatus::GatewayBusy)
            break;
        // The request was built from a copy, so a repeat sends exactly the same bytes.
        if (Clock::now() >= giveUp) {
            m_errorText = QStringLiteral("Gateway stayed busy for %1 ms (%2)").arg(m_gatewayBusyLimitMs).arg(m_errorText);
            status = LinkStatus::GatewayError;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (status == LinkStatus::GatewayLost)
        DisconnectGateway(); // the port goes with the connection
    return status;
}

int CQJBus::socketFailure(const char* call)
{
    m_errorText = WinsockText(WinsockCodeFromErrno(errno)) + QLatin1String(call);
    return LinkStatus::GatewayLost;
}

int CQJBus::tunnelOnce(const std::uint8_t* frame, int size)
{
    const int ready = gw::waitSocket(m_socket, POLLOUT, m_gatewayWaitMs);
    if (ready < 0)
        return socketFailure(" (select)");
    if (ready == 0) {
        m_errorText = QStringLiteral("Timeout (send)");
        return LinkStatus::GatewayLost;
    }
    trace(LinkTraceEvent::Direction::Sent, frame, size);
    ssize_t sent;
    do {
        sent = ::send(m_socket, frame, static_cast<size_t>(size), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        return socketFailure(" (send)");
    if (sent < size) {
        m_errorText = QStringLiteral("Failed to send all data");
        return LinkStatus::GatewayLost;
    }

    std::uint8_t in[kBufferSize];
    int got = 0;
    const int status = gw::receiveAnswer(m_socket, in, kBufferSize, m_gatewayWaitMs, &got, &m_errorText);
    trace(LinkTraceEvent::Direction::Received, in, got);
    if (status != 0)
        return status;

    const gw::Reply reply = gw::parseReply(in, got);
    if (reply.status != 0) {
        m_errorText = reply.errorText;
        return reply.status;
    }
    // Cleared first, as on the serial side: a set command's empty reply reads as CSR 0, and
    // nothing of the request is read back as reply bytes.
    m_buffer.fill(0);
    std::memcpy(m_buffer.data(), in + gw::kReplyDataOffset, static_cast<std::size_t>(reply.dataBytes));
    m_replyLength = reply.replyLength;
    return 0;
}
