#include "SerialExchange.h"

#include "LinkStatus.h"

namespace {

// Per-step read bounds of the handshake: the time-out plus the line time of the bytes
// awaited, 5 ms a byte.
int readBoundMs(int timeoutMs, int byteCount) { return timeoutMs + 5 * byteCount; }

// Answers to earlier requests dropped in one exchange before giving up: more than a few means
// the line is babbling, and the deadline alone would not end a wait on bytes that keep coming.
constexpr int kMaxDropped = 8;

} // namespace

int SerialExchange::run(int command)
{
    std::uint8_t frame[qj::kMaxFrame];
    const int size = qj::buildFrame(m_link.address, command, m_link.buffer.data(), m_link.writePos, frame);
    // On a half-duplex master/slave line nothing may be waiting before we ask; whatever is (a
    // unit's answer that came after we gave up on it) would be taken for this reply. Only what
    // came in is thrown away: the acknowledge that ended the previous exchange may still be on
    // its way out, and without it the unit never learns that its reply arrived.
    m_line.discardInput();
    // A short write is a failure too: a unit that got half a request answers nothing useful.
    if (write(frame, size) != size)
        return LinkStatus::WriteFailed;

    const Clock::time_point ackDeadline = Clock::now() + std::chrono::milliseconds(readBoundMs(m_link.timeoutMs, 1));
    for (int dropped = 0;; ++dropped) {
        int status = awaitAcknowledge(ackDeadline);
        if (status != 0)
            return status;
        qj::FrameHead head;
        status = receivePacket(&head);
        if (status != 0)
            return status;
        if (isReplyTo(head, command)) {
            m_link.replyLength = head.dataLength;
            return 0;
        }
        if (dropped == kMaxDropped)
            return LinkStatus::Timeout;
    }
}

int SerialExchange::awaitAcknowledge(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    std::uint8_t ack = 0;
    const int got = read(&ack, 1, left > 0 ? static_cast<int>(left) : 0);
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

int SerialExchange::receivePacket(qj::FrameHead* head)
{
    std::uint8_t bytes[qj::kHeadSize];
    const int got = read(bytes, qj::kHeadSize, readBoundMs(m_link.timeoutMs, qj::kHeadSize));
    if (got < 0)
        return LinkStatus::ReadFailed;
    if (got < qj::kHeadSize)
        return LinkStatus::Timeout;

    std::uint8_t running = qj::xorOf(bytes, qj::kHeadSize);
    *head = qj::decodeHead(bytes);
    // The remainder lands at the start of the buffer; in the short form the third head byte is
    // already the first data byte (or the checksum), so it goes first. At most 256 bytes.
    std::uint8_t* buffer = m_link.buffer.data();
    int at = 0;
    if (!head->longForm)
        buffer[at++] = bytes[2];
    const int remainder = head->remainder();
    if (remainder > 0) {
        const int read = this->read(buffer + at, remainder, readBoundMs(m_link.timeoutMs, remainder));
        if (read < 0)
            return LinkStatus::ReadFailed;
        // Judging the checksum of half a packet would report line noise as a checksum fault;
        // what did not arrive in time is a time-out.
        if (read < remainder)
            return LinkStatus::Timeout;
        running ^= qj::xorOf(buffer + at, static_cast<std::size_t>(remainder));
    }

    const std::uint8_t answer = running == 0 ? qj::kAck : qj::kNak;
    if (write(&answer, 1) != 1)
        return LinkStatus::WriteFailed;
    return answer == qj::kAck ? 0 : LinkStatus::BadChecksum;
}

bool SerialExchange::isReplyTo(const qj::FrameHead& head, int command) const
{
    return head.address == (m_link.address & 0x1F) && head.command == (command & 0xFF);
}

int SerialExchange::write(const std::uint8_t* bytes, int count)
{
    m_link.trace(LinkTraceEvent::Direction::Sent, bytes, count);
    return m_line.write(bytes, count);
}

int SerialExchange::read(std::uint8_t* out, int count, int timeoutMs)
{
    const int got = m_line.read(out, count, timeoutMs);
    if (got > 0)
        m_link.trace(LinkTraceEvent::Direction::Received, out, got);
    return got;
}
