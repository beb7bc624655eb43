#pragma once
// What the link object shares with the transport under it: the one request/reply buffer and
// its positions, the last failure's text, the open port's settings and the byte trace. The
// link object owns it; a transport works on it during a call and keeps no copy of it.
#include "LinkTrace.h"

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

struct LinkContext {
    static constexpr int kBufferSize = 1024;

    std::array<std::uint8_t, kBufferSize> buffer{};
    int writePos = 0;    // request data bytes gathered
    int readPos = 0;     // read position in the reply data
    int replyLength = 0; // data bytes of the last reply
    QString errorText;   // set by every failure, kept by a success

    // The values given to the last successful open; only the name is cleared by a close.
    QString portName;
    int baudRate = 0;
    int address = 0;
    int timeoutMs = 0;

    LinkTraceObserver traceObserver;
    // Set from another thread to end the waits of the exchange in flight (a close, a Stop):
    // every wait on the line looks at it at least every kWaitSliceMs.
    std::atomic<bool> interrupted{false};
    static constexpr int kWaitSliceMs = 20;

    void rememberPort(const QString& name, int baud, int timeout, int unitAddress);
    // A new exchange starts with no reply and reads from its start.
    void beginExchange();
    // Request data are never held across exchanges, whatever the outcome.
    void endExchange() { writePos = 0; }
    // A request the length byte cannot describe goes nowhere: a wrapped length would make the
    // receiver read a different request. Sets the text and returns the status.
    int refuseLongRequest();
    // The reply as text: at most maxBytes of the bytes that arrived, ending at a zero byte.
    QString replyText(int maxBytes) const;
    void trace(LinkTraceEvent::Direction direction, const std::uint8_t* bytes, int count) const;
};
