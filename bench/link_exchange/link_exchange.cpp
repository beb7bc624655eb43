// One QJ Bus exchange through the link object over a pty, against the floor: a raw
// write/read ping-pong of the same bytes over the same kind of pty. Also how late a time-out
// fires against its bound.
#include "../common/BenchStats.h"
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
constexpr int kBatches = 11; // the first one warms up and is not counted
constexpr int kPerBatch = 300;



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
class RawPingPong {
public:
    RawPingPong()
    {
        ::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr);
        makeRaw(m_slave);
        m_requestSize = qj::buildFrame(1, Cmd::ReadStatusBlock, nullptr, 0, m_request);
        m_answer[0] = qj::kAck;
        const std::uint8_t data[21] = {};
        m_answerSize = 1 + qj::buildFrame(1, Cmd::ReadStatusBlock, data, 21, m_answer + 1);
        m_unit = std::thread([this] {
            std::uint8_t in[qj::kMaxFrame];
            while (!m_stop) {
                if (!readExactly(m_master, in, m_requestSize))
                    continue;
                (void)!::write(m_master, m_answer, static_cast<size_t>(m_answerSize));
                readExactly(m_master, in, 1);
            }
        });
    }
    ~RawPingPong()
    {
        m_stop = true;
        m_unit.join();
        ::close(m_master);
        ::close(m_slave);
    }
    double exchangeUs()
    {
        std::uint8_t in[qj::kMaxFrame + 1];
        const std::uint8_t ack = qj::kAck;
        const auto t = Clock::now();
        (void)!::write(m_slave, m_request, static_cast<size_t>(m_requestSize));
        readExactly(m_slave, in, m_answerSize);
        (void)!::write(m_slave, &ack, 1);
        return microsSince(t);
    }

private:
    int m_master = -1, m_slave = -1;
    std::uint8_t m_request[qj::kMaxFrame];
    std::uint8_t m_answer[qj::kMaxFrame + 1];
    int m_requestSize = 0, m_answerSize = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_unit;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pinToOneCpu();
    SimSerialServer server{SimConfig{}};
    QString error;
    if (!server.start({}, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    CDevice device;
    if (device.Open(server.portPath(), 19200, 500, 1) != 0) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(device.ErrorText()));
        return 1;
    }
    RawPingPong raw;

    // Alternate batches of both, so a change in the machine's load hits both alike.
    std::vector<double> linkTimes, rawTimes;
    for (int batch = 0; batch < kBatches; ++batch) {
        for (int i = 0; i < kPerBatch; ++i) {
            const auto t = Clock::now();
            const int status = device.Execute(Cmd::ReadStatusBlock);
            const double us = microsSince(t);
            if (status != 0 || device.ReplyLength() != 21) {
                std::fprintf(stderr, "exchange failed: %d %s\n", status, qPrintable(device.ErrorText()));
                return 1;
            }
            if (batch > 0)
                linkTimes.push_back(us);
        }
        for (int i = 0; i < kPerBatch; ++i) {
            const double us = raw.exchangeUs();
            if (batch > 0)
                rawTimes.push_back(us);
        }
    }
    const double link = medianOf(linkTimes);
    const double floor = medianOf(rawTimes);

    // Time-out lateness: a silent unit, time-out 100 ms, so the acknowledge wait is bounded
    // by 105 ms.
    server.setFault({SimFault::Kind::Silent, -1, 0});
    device.Close(); // the terminal takes one client at a time
    CDevice silent;
    if (silent.Open(server.portPath(), 19200, 100, 1) != 0) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(silent.ErrorText()));
        return 1;
    }
    std::vector<double> lateness;
    for (int i = 0; i < 10; ++i) {
        const auto t = Clock::now();
        silent.Execute(Cmd::ReadStatusBlock);
        lateness.push_back(microsSince(t) / 1000.0 - 105.0);
    }
    std::sort(lateness.begin(), lateness.end());

    std::printf("link_exchange (command 219 through the link object + simulator): median %.1f us over %zu\n", link, linkTimes.size());
    std::printf("raw ping-pong (same bytes, read/write on a pty):                 median %.1f us over %zu\n", floor, rawTimes.size());
    std::printf("time-out 100 ms on a silent unit, bound 105 ms: late by median %.2f ms, max %.2f ms\n",
                lateness[lateness.size() / 2], lateness.back());
    std::printf("ratio link_exchange: %.2f (target <= 1.5)\n", link / floor);
    return 0;
}
