#include "CQJBus.h"

#include "LinkStatus.h"
#include "QJFrame.h"
#include "QtSerialIo.h"

#include <QSerialPortInfo>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstring>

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

} // namespace

CQJBus::CQJBus()
{
    ReadPortList();
}

CQJBus::~CQJBus()
{
    Close();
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
    return m_serial != nullptr;
}

int CQJBus::Open(const QString& portName, int baudRate, int timeoutMs, int address)
{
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
    if (m_serial)
        m_serial->purge();
    m_serial.reset();
    m_portName.clear();
    return 0;
}

int CQJBus::Purge()
{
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
    } else if (command != 0) {
        status = exchangeSerial(command);
        if (status == 0 && command >= 1 && command <= 127)
            status = m_buffer[0];
    }
    // Command 0 carries a gateway's own control requests; on a serial line nothing is sent.
    m_writePos = 0;
    return status;
}

int CQJBus::exchangeSerial(int command)
{
    if (m_writePos > qj::kMaxData) {
        // The length byte cannot say more than 255; sending a wrapped length would make the
        // unit read a different request, so nothing goes out.
        m_errorText = QStringLiteral("Request too long: %1 data bytes (at most %2)")
                          .arg(m_writePos)
                          .arg(qj::kMaxData);
        return LinkStatus::WriteFailed;
    }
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
