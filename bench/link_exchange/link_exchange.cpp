// One QJ Bus exchange through the link object over a pty, against the floor: a raw
// write/read ping-pong of the same bytes over the same kind of pty. Also how late a time-out
// fires against its bound.
#include "CDevice.h"
#include "Commands.h"
#include "QJFrame.h"
#include "SimSerialServer.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmUp = 100;
constexpr int kRounds = 3000;

double medianUs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double microsSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

bool readExactly(int fd, std::uint8_t* out, int n)
{
    int got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            return false;
        const ssize_t r = ::read(fd, out + got, static_cast<size_t>(n - got));
        if (r <= 0)
            return false;
        got += static_cast<int>(r);
    }
    return true;
}

void makeRaw(int fd)
{
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
}

// The floor: the same request, ACK + 21-byte reply, and final ACK, with nothing but
// read and write calls on either side.
double rawPingPongUs()
{
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return -1;
    makeRaw(slave);
    std::uint8_t request[qj::kMaxFrame];
    const int requestSize = qj::buildFrame(1, Cmd::ReadStatusBlock, nullptr, 0, request);
    std::uint8_t answer[qj::kMaxFrame + 1];
    answer[0] = qj::kAck;
    const std::uint8_t data[21] = {};
    const int answerSize = 1 + qj::buildFrame(1, Cmd::ReadStatusBlock, data, 21, answer + 1);

    std::atomic<bool> stop{false};
    std::thread unit([&] {
        std::uint8_t in[qj::kMaxFrame];
        while (!stop) {
            if (!readExactly(master, in, requestSize))
                continue;
            (void)!::write(master, answer, static_cast<size_t>(answerSize));
            readExactly(master, in, 1);
        }
    });
    std::vector<double> times;
    std::uint8_t in[qj::kMaxFrame + 1];
    const std::uint8_t ack = qj::kAck;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        const auto t = Clock::now();
        (void)!::write(slave, request, static_cast<size_t>(requestSize));
        readExactly(slave, in, answerSize);
        (void)!::write(slave, &ack, 1);
        if (i >= kWarmUp)
            times.push_back(microsSince(t));
    }
    stop = true;
    unit.join();
    ::close(master);
    ::close(slave);
    return medianUs(times);
}

double linkExchangeUs(SimSerialServer& server)
{
    CDevice device;
    if (device.Open(server.portPath(), 19200, 500, 1) != 0) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(device.ErrorText()));
        return -1;
    }
    std::vector<double> times;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        const auto t = Clock::now();
        const int status = device.Execute(Cmd::ReadStatusBlock);
        const double us = microsSince(t);
        if (status != 0 || device.ReplyLength() != 21) {
            std::fprintf(stderr, "exchange failed: %d %s\n", status, qPrintable(device.ErrorText()));
            return -1;
        }
        if (i >= kWarmUp)
            times.push_back(us);
    }
    return medianUs(times);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SimSerialServer server{SimConfig{}};
    QString error;
    if (!server.start({}, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    const double link = linkExchangeUs(server);
    const double raw = rawPingPongUs();

    // Time-out lateness: a silent unit, time-out 100 ms, so the acknowledge wait is bounded
    // by 105 ms.
    server.setFault({SimFault::Kind::Silent, -1, 0});
    CDevice device;
    device.Open(server.portPath(), 19200, 100, 1);
    std::vector<double> lateness;
    for (int i = 0; i < 10; ++i) {
        const auto t = Clock::now();
        device.Execute(Cmd::ReadStatusBlock);
        lateness.push_back(microsSince(t) / 1000.0 - 105.0);
    }
    std::sort(lateness.begin(), lateness.end());

    if (link < 0 || raw < 0)
        return 1;
    std::printf("link_exchange (command 219 through the link object + simulator): median %.1f us over %d\n", link, kRounds);
    std::printf("raw ping-pong (same bytes, read/write on a pty):                 median %.1f us over %d\n", raw, kRounds);
    std::printf("time-out 100 ms on a silent unit, bound 105 ms: late by median %.2f ms, max %.2f ms\n",
                lateness[lateness.size() / 2], lateness.back());
    std::printf("ratio link_exchange: %.2f (target <= 1.5)\n", link / raw);
    return 0;
}
