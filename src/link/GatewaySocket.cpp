#include "GatewaySocket.h"

#include "GatewayFrame.h"
#include "LinkStatus.h"
#include "WinsockError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace gw {

int waitSocket(int fd, short events, int timeoutMs, const std::atomic<bool>* stop)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    // Without a stop flag one poll does; with one, short slices so a raised flag ends the wait.
    constexpr int kSliceMs = 20;
    for (;;) {
        if (stop && stop->load())
            return kStopped;
        // Rounded up: a wait cut to 0 by rounding would return at once, again and again.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int wait = static_cast<int>(std::max<long long>(0, stop ? std::min<long long>(left, kSliceMs) : left));
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, wait);
        if (r < 0 && errno == EINTR)
            continue;
        if (r > 0 && (p.revents & POLLNVAL)) {
            errno = EBADF;
            return -1;
        }
        if (r != 0 || left <= wait)
            return r > 0 ? 1 : r;
    }
}

QString stoppedText()
{
    return QStringLiteral("Stopped");
}

int receiveAnswer(int fd, std::uint8_t* in, int capacity, int waitMs, int* got, QString* error,
                  const std::atomic<bool>* stop)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    *got = 0;
    for (;;) {
        const int expected = expectedSize(in, *got);
        if (expected > capacity) {
            // The rest of such an answer would be read as the answer to the next request;
            // the stream cannot be brought back into step, so the connection goes.
            *error = QStringLiteral("Wrong packet length (%1 bytes announced, at most %2)").arg(expected).arg(capacity);
            return LinkStatus::GatewayLost;
        }
        const int need = expected == 0 ? kMbapSize : std::min(expected, capacity);
        if (*got >= need)
            return 0;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int ready = waitSocket(fd, POLLIN, left > 0 ? static_cast<int>(left) : 0, stop);
        if (ready == kStopped) {
            *error = stoppedText();
            return LinkStatus::GatewayLost;
        }
        if (ready < 0) {
            *error = WinsockText(WinsockCodeFromErrno(errno)) + QLatin1String(" (select)");
            return LinkStatus::GatewayLost;
        }
        if (ready == 0) {
            *error = QStringLiteral("Timeout (recv)");
            return LinkStatus::GatewayLost;
        }
        ssize_t r;
        do {
            r = ::recv(fd, in + *got, static_cast<size_t>(capacity - *got), 0);
        } while (r < 0 && errno == EINTR);
        if (r < 0) {
            *error = WinsockText(WinsockCodeFromErrno(errno)) + QLatin1String(" (recv)");
            return LinkStatus::GatewayLost;
        }
        if (r == 0) {
            *error = QStringLiteral("Unexpected close of connection");
            return LinkStatus::GatewayLost;
        }
        *got += static_cast<int>(r);
    }
}

} // namespace gw
