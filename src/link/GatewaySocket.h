#pragma once
// Socket steps of one tunnelled exchange, apart from the link object so the answer path can
// be driven on any connected stream socket (tests, fuzzing).
#include <QString>
#include <atomic>
#include <cstdint>

namespace gw {

// Waits until the socket is ready for `events` (poll flags); 1 ready, 0 time-out, -1 error
// with errno set, -2 when `stop` was raised (it is looked at every few milliseconds).
int waitSocket(int fd, short events, int timeoutMs, const std::atomic<bool>* stop = nullptr);
constexpr int kStopped = -2;

// Reads one whole gateway answer into `in`: TCP may deliver it in pieces, so reading goes on
// until its length field is satisfied or the buffer is full, all within one wait of waitMs.
// Returns 0 with *got bytes read, or -101 with *error set (time-out, closed peer, socket
// error, `stop` raised); *got then tells what did arrive.
int receiveAnswer(int fd, std::uint8_t* in, int capacity, int waitMs, int* got, QString* error,
                  const std::atomic<bool>* stop = nullptr);

// The text of a wait ended by `stop`.
QString stoppedText();

} // namespace gw
