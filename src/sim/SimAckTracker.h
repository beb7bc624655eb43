#pragma once
// Which of a simulated unit's reply packets the host acknowledged.
//
// Every reply packet wants one byte back, ACK or NAK, and the host sends it as soon as it has
// read the reply. Positions in the host's byte stream tell which byte can be which: whatever
// the host had sent when a reply went out was sent before the host could see it, so it is
// neither that reply's acknowledge nor a sign that the host skipped it (a host that gave up
// waiting may already have asked again). A request that starts later, with the reply still
// unacknowledged, means the host never will acknowledge it.
#include <QList>
#include <cstdint>
#include <deque>
#include <vector>

class SimAckTracker {
public:
    // A reply packet went out after the host's first `hostBytesSent` bytes.
    void replySent(std::int64_t hostBytesSent);
    // A whole request packet arrived; it starts at host byte `at`.
    void requestArrived(std::int64_t at);
    // Host byte `at`, found where a packet could start: true when it is the ACK or NAK of the
    // oldest outstanding reply (the caller then consumes it); false when it starts a packet.
    bool takeAcknowledge(std::uint8_t byte, std::int64_t at);
    // Per reply packet, in the order they went out: true once the host's ACK of it arrived.
    QList<bool> acknowledged() const;

private:
    enum class Outcome { Awaited, Ack, Nak, Missing };
    struct Outstanding {
        std::size_t reply;
        std::int64_t ackFrom; // the first host byte that can be its acknowledge
    };
    std::vector<Outcome> m_replies;
    std::deque<Outstanding> m_outstanding;
};
