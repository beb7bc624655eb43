// One QJ Bus exchange through the link object over a pty, against the floor: a raw
// write/read ping-pong of the same bytes over the same kind of pty, both against one canned
// unit. Also how late a time-out fires against its bound.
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
#include <memory>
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

// One peer for both sides of the comparison: a canned unit that reads each request to
// command 219 and answers ACK and the 21-byte reply in one write. A
// terminal takes one client at a time, so each client gets a terminal of its own, served by
// the same loop; only the client side differs.
class CannedUnit {
public:
    CannedUnit()
    {
        m_requestSize = qj::buildFrame(1, Cmd::ReadStatusBlock, nullptr, 0, m_request);
        m_answer[0] = qj::kAck;
        const std::uint8_t data[21] = {};
        m_answerSize = 1 + qj::buildFrame(1, Cmd::ReadStatusBlock, data, 21, m_answer + 1);
    }
    ~CannedUnit()
    {
        m_stop = true;
        for (auto& line : m_lines) {
            if (line->server.joinable())
                line->server.join();
            ::close(line->master);
            ::close(line->slave);
        }
    }
    CannedUnit(const CannedUnit&) = delete;
    CannedUnit& operator=(const CannedUnit&) = delete;

    struct Terminal {
        int fd = -1;  // the client's side, already in raw mode
        QString path; // the same side by name, for a client that opens it itself
    };
    // A new terminal with the unit on its far end; a silent one has nobody answering there.
    Terminal addTerminal(bool answering = true)
    {
        auto line = std::make_unique<Line>();
        char name[128] = {};
        if (::openpty(&line->master, &line->slave, name, nullptr, nullptr) != 0)
            return {};
        makeRaw(line->slave);
        if (answering)
            line->server = std::thread([this, fd = line->master] { serve(fd); });
        const Terminal t{line->slave, QString::fromLocal8Bit(name)};
        m_lines.push_back(std::move(line));
        return t;
    }
    int requestSize() const { return m_requestSize; }
    const std::uint8_t* request() const { return m_request; }
    int answerSize() const { return m_answerSize; }

private:
    struct Line {
        int master = -1, slave = -1;
        std::thread server;
    };
    void serve(int fd)
    {
        std::uint8_t in[qj::kMaxFrame];
        while (!m_stop) {
            // The client's final ACK comes before its next request, or not at all: the link
            // purges the line before each request, which may drop an ACK not yet read here.
            if (!readExactly(fd, in, 1) || in[0] == qj::kAck || in[0] == qj::kNak)
                continue;
            if (!readExactly(fd, in + 1, m_requestSize - 1))
                continue;
            (void)!::write(fd, m_answer, static_cast<size_t>(m_answerSize));
        }
    }

    std::uint8_t m_request[qj::kMaxFrame];
    std::uint8_t m_answer[qj::kMaxFrame + 1];
    int m_requestSize = 0, m_answerSize = 0;
    std::atomic<bool> m_stop{false};
    std::vector<std::unique_ptr<Line>> m_lines;
};

// The floor: the same bytes as the link's exchange, with nothing but write and read calls.
class RawClient {
public:
    RawClient(const CannedUnit& unit, int fd) : m_unit(unit), m_fd(fd) {}
    double exchangeUs()
    {
        std::uint8_t in[qj::kMaxFrame + 1];
        const std::uint8_t ack = qj::kAck;
        const auto t = Clock::now();
        (void)!::write(m_fd, m_unit.request(), static_cast<size_t>(m_unit.requestSize()));
        readExactly(m_fd, in, m_unit.answerSize());
        (void)!::write(m_fd, &ack, 1);
        return microsSince(t);
    }

private:
    const CannedUnit& m_unit;
    int m_fd;
};

// For information: the same exchange against the simulated unit, which also runs the
// generator model for each request.
double simulatedUnitUs()
{
    SimSerialServer server{SimConfig{}};
    QString error;
    CDevice device;
    if (!server.start({}, &error) || device.Open(server.portPath(), 19200, 500, 1) != 0)
        return -1;
    std::vector<double> times;
    for (int i = 0; i < kPerBatch * 4; ++i) {
        const auto t = Clock::now();
        if (device.Execute(Cmd::ReadStatusBlock) != 0)
            return -1;
        times.push_back(microsSince(t));
    }
    return medianOf(times);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pinToOneCpu();
    CannedUnit unit;
    const CannedUnit::Terminal linkSide = unit.addTerminal();
    const CannedUnit::Terminal rawSide = unit.addTerminal();
    if (linkSide.fd < 0 || rawSide.fd < 0) {
        std::fprintf(stderr, "link_exchange: no pseudo-terminal\n");
        return 1;
    }
    CDevice device;
    if (device.Open(linkSide.path, 19200, 500, 1) != 0) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(device.ErrorText()));
        return 1;
    }
    RawClient raw(unit, rawSide.fd);

    // Alternate batches of both, and which of them goes first, so a change in the machine's
    // load hits both alike; the ratio is the median of the batches' ratios.
    std::vector<double> linkTimes, rawTimes, ratios;
    auto linkBatch = [&](std::vector<double>* batch) {
        for (int i = 0; i < kPerBatch; ++i) {
            const auto t = Clock::now();
            const int status = device.Execute(Cmd::ReadStatusBlock);
            const double us = microsSince(t);
            if (status != 0 || device.ReplyLength() != 21) {
                std::fprintf(stderr, "exchange failed: %d %s\n", status, qPrintable(device.ErrorText()));
                return false;
            }
            batch->push_back(us);
        }
        return true;
    };
    auto rawBatch = [&](std::vector<double>* batch) {
        for (int i = 0; i < kPerBatch; ++i)
            batch->push_back(raw.exchangeUs());
    };
    for (int batch = 0; batch < kBatches; ++batch) {
        std::vector<double> l, r;
        if (batch % 2 == 0) {
            if (!linkBatch(&l))
                return 1;
            rawBatch(&r);
        } else {
            rawBatch(&r);
            if (!linkBatch(&l))
                return 1;
        }
        if (batch == 0)
            continue;
        linkTimes.insert(linkTimes.end(), l.begin(), l.end());
        rawTimes.insert(rawTimes.end(), r.begin(), r.end());
        ratios.push_back(medianOf(l) / medianOf(r));
    }
    const double link = medianOf(linkTimes);
    const double floor = medianOf(rawTimes);
    device.Close();

    // Time-out lateness: a silent unit, time-out 100 ms, so the acknowledge wait is bounded
    // by 105 ms.
    const CannedUnit::Terminal silentSide = unit.addTerminal(false);
    CDevice silent;
    if (silent.Open(silentSide.path, 19200, 100, 1) != 0) {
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
    std::sort(ratios.begin(), ratios.end());

    std::printf("through the simulated unit (model included, for information):    median %.1f us\n", simulatedUnitUs());
    std::printf("link_exchange (command 219 through the link object, canned unit): median %.1f us over %zu\n", link, linkTimes.size());
    std::printf("raw ping-pong (same bytes, read/write on a pty, same unit):       median %.1f us over %zu\n", floor, rawTimes.size());
    std::printf("batch ratios: lowest %.2f, highest %.2f over %zu alternated batches\n", ratios.front(), ratios.back(), ratios.size());
    std::printf("time-out 100 ms on a silent unit, bound 105 ms: late by median %.2f ms, max %.2f ms\n",
                lateness[lateness.size() / 2], lateness.back());
    std::printf("ratio link_exchange: %.2f (target <= 1.5)\n", medianOf(ratios));
    return 0;
}
