#pragma once
// Raw-byte trace of the link, for diagnosing wiring and framing faults: every byte written to
// and read from the line, in order, with a monotonic time stamp.
#include <QByteArray>
#include <functional>

struct LinkTraceEvent {
    enum class Direction { Sent, Received };
    Direction direction;
    QByteArray bytes;
    qint64 monotonicNs; // std::chrono::steady_clock, nanoseconds
};

using LinkTraceObserver = std::function<void(const LinkTraceEvent&)>;
