#pragma once
// One QJ Bus exchange on a serial line, the master's part of it: the request out, the unit's
// acknowledge in, its reply packet in, our acknowledge out. Each wait is bounded by the link's
// time-out plus the line time of the bytes awaited.
//
// A unit that answered the previous request too late can put that answer on the line after
// this request went out: its acknowledge byte, then its reply packet. A packet whose address
// or command byte is not this request's is no reply to it. It is acknowledged like any good
// packet, so the unit is done with it, and dropped; the unit's acknowledge of this request is
// then still to come, and is awaited until the deadline that wait had from the start. A late
// answer from the same unit to the same command cannot be told apart and is taken.
#include "LinkContext.h"
#include "QJFrame.h"
#include "SerialIo.h"

#include <chrono>

class SerialExchange {
public:
    SerialExchange(SerialIo& line, LinkContext& link) : m_line(line), m_link(link) {}

    // 0 with the reply's data at the start of the buffer and replyLength set, or a negative
    // link status; the caller cleans the line up after a failure.
    int run(int command);

private:
    using Clock = std::chrono::steady_clock;

    int awaitAcknowledge(Clock::time_point deadline);
    // Reads one whole packet into the buffer, judges its checksum and answers ACK or NAK.
    int receivePacket(qj::FrameHead* head);
    bool isReplyTo(const qj::FrameHead& head, int command) const;
    int write(const std::uint8_t* bytes, int count);
    int read(std::uint8_t* out, int count, int timeoutMs);

    SerialIo& m_line;
    LinkContext& m_link;
};
