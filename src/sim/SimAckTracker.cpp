/*
 * Records how each reply packet ended by its place in the host's byte stream. replySent queues a
 * reply together with the first host byte that can acknowledge it. takeAcknowledge settles the
 * oldest queued reply. requestArrived marks as missing any queued reply that a later request has
 * overtaken.
 */
#include "SimAckTracker.h"

#include "QJFrame.h"

#include <algorithm>

void SimAckTracker::replySent(std::int64_t hostBytesSent)
{
    m_outstanding.push_back({m_replies.size(), hostBytesSent});
    m_replies.push_back(Outcome::Awaited);
}

void SimAckTracker::requestArrived(std::int64_t at)
{
    std::erase_if(m_outstanding, [&](const Outstanding& o) {
        if (o.ackFrom > at)
            return false; // the request crossed the reply; its acknowledge can still follow
        m_replies[o.reply] = Outcome::Missing;
        return true;
    });
}

bool SimAckTracker::takeAcknowledge(std::uint8_t byte, std::int64_t at)
{
    // Bytes before the oldest reply's ackFrom were sent before that reply went out, so they are
    // left to the caller as packet bytes.
    if (m_outstanding.empty() || at < m_outstanding.front().ackFrom || (byte != qj::kAck && byte != qj::kNak))
        return false;
    m_replies[m_outstanding.front().reply] = byte == qj::kAck ? Outcome::Ack : Outcome::Nak;
    m_outstanding.pop_front();
    return true;
}

QList<bool> SimAckTracker::acknowledged() const
{
    QList<bool> out;
    out.reserve(static_cast<qsizetype>(m_replies.size()));
    for (Outcome o : m_replies)
        out << (o == Outcome::Ack);
    return out;
}
