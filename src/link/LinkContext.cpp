/*
 * Helpers on the shared buffer: a reset per exchange, the refusal of an over-long request, the
 * reply as text and the trace handed to the observer.
 */
#include "LinkContext.h"

#include "LinkStatus.h"
#include "QJFrame.h"

#include <algorithm>
#include <chrono>

void LinkContext::rememberPort(const QString& name, int baud, int timeout, int unitAddress)
{
    portName = name;
    baudRate = baud;
    timeoutMs = timeout;
    address = unitAddress;
}

void LinkContext::beginExchange()
{
    replyLength = 0;
    readPos = 0;
}

int LinkContext::refuseLongRequest()
{
    errorText = QStringLiteral("Request too long: %1 data bytes (at most %2)").arg(writePos).arg(qj::kMaxData);
    return LinkStatus::WriteFailed;
}

QString LinkContext::replyText(int maxBytes) const
{
    // E.g. replyLength 5, maxBytes 1024: n is 5; a negative length gives 0, and n never exceeds
    // the buffer.
    const int n = std::clamp(std::min(replyLength, maxBytes), 0, kBufferSize);
    const auto* bytes = reinterpret_cast<const char*>(buffer.data());
    return QString::fromLatin1(bytes, static_cast<int>(std::find(bytes, bytes + n, '\0') - bytes));
}

void LinkContext::trace(LinkTraceEvent::Direction direction, const std::uint8_t* bytes, int count) const
{
    // No observer or no bytes: nothing is traced, so a receive that got nothing leaves no event.
    if (!traceObserver || count <= 0)
        return;
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    traceObserver({direction, QByteArray(reinterpret_cast<const char*>(bytes), count), now});
}
