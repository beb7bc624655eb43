// Request to reply through the BOOTP responder on loopback, against the floor: a plain UDP
// echo of the same 300 bytes in the same run. Both servers run in a thread with the same
// half-second bounded wait, and the same client socket times both.
#include "../common/BenchStats.h"
#include "BootpResponder.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatches = 11; // the first one warms up and is not counted
constexpr int kPerBatch = 500;
constexpr int kWaitMs = 500;

int boundSocket(int port = 0)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    return fd;
}

int portOf(int fd)
{
    sockaddr_in at{};
    socklen_t len = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
    return ntohs(at.sin_port);
}

int freePort()
{
    const int fd = boundSocket();
    const int port = portOf(fd);
    ::close(fd);
    return port;
}

sockaddr_in loopback(int port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    return to;
}

QByteArray bootRequest()
{
    QByteArray r(bootp::kReplySize, '\0');
    r[0] = char(bootp::kBootRequest);
    r[1] = 1;
    r[2] = 6;
    const char chaddr[6] = {0x02, 0x00, 0x5E, 0x0A, 0x7C, 0x6D};
    for (int i = 0; i < 6; ++i)
        r[bootp::kChaddrOffset + i] = chaddr[i];
    return r;
}

// One timed batch: send the request, wait for the 300-byte answer, kPerBatch times.
std::vector<double> batch(int client, int serverPort, const QByteArray& request)
{
    std::vector<double> times;
    times.reserve(kPerBatch);
    const sockaddr_in to = loopback(serverPort);
    char in[2048];
    for (int i = 0; i < kPerBatch; ++i) {
        const auto t = Clock::now();
        ::sendto(client, request.constData(), std::size_t(request.size()), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        const ssize_t n = ::recv(client, in, sizeof in, 0);
        times.push_back(microsSince(t));
        if (n != bootp::kReplySize) {
            std::fprintf(stderr, "short answer: %zd bytes\n", n);
            std::exit(1);
        }
    }
    return times;
}

} // namespace

int main()
{
    pinToOneCpu();
    const int client = boundSocket();
    const QByteArray request = bootRequest();
    std::atomic<bool> stop{false};

    // The responder, replying to the client's loopback port instead of the broadcast address.
    BootpResponder::Ports ports;
    ports.listen = freePort();
    ports.reply = portOf(client);
    ports.replyAddress = QStringLiteral("127.0.0.1");
    BootpResponder responder(ports);
    const auto mac = bootp::macFromText(QStringLiteral("02:00:5E:0A:7C:6D"));
    const bootp::Configuration configuration{{10, 1, 2, 3}, {255, 255, 0, 0}, {10, 1, 0, 1}};
    responder.setConfiguration(*mac, configuration, QStringLiteral("10.1.2.3"), QStringLiteral("255.255.0.0"),
                               QStringLiteral("10.1.0.1"));
    QStringList openLog;
    if (!responder.open(&openLog)) {
        std::fprintf(stderr, "%s\n", qPrintable(openLog.join(QLatin1Char(' '))));
        return 1;
    }
    std::thread bootpServer([&] {
        QStringList log; // the window keeps its lines; here they are dropped after each step
        while (!stop && responder.step(kWaitMs, &log))
            log.clear();
    });

    // The floor: the same bounded wait, one receive, the same 300 bytes back to the sender.
    const int echo = boundSocket();
    const int echoPort = portOf(echo);
    std::thread echoServer([&] {
        char in[bootp::kMaxDatagram];
        while (!stop) {
            pollfd p{echo, POLLIN, 0};
            if (::poll(&p, 1, kWaitMs) != 1)
                continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(echo, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n > 0)
                ::sendto(echo, in, std::size_t(bootp::kReplySize), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    });

    std::vector<double> bootpTimes, echoTimes;
    for (int b = 0; b < kBatches; ++b) {
        // Alternate which side goes first so neither always runs on a warmer cache.
        std::vector<double> x, y;
        if (b % 2 == 0) {
            x = batch(client, ports.listen, request);
            y = batch(client, echoPort, request);
        } else {
            y = batch(client, echoPort, request);
            x = batch(client, ports.listen, request);
        }
        if (b == 0)
            continue;
        bootpTimes.insert(bootpTimes.end(), x.begin(), x.end());
        echoTimes.insert(echoTimes.end(), y.begin(), y.end());
    }
    stop = true;
    bootpServer.join();
    echoServer.join();
    ::close(echo);
    ::close(client);

    const double bootpMedian = medianOf(bootpTimes);
    const double echoMedian = medianOf(echoTimes);
    std::printf("bootp reply:  median %.1f us over %zu requests\n", bootpMedian, bootpTimes.size());
    std::printf("udp echo:     median %.1f us over %zu requests\n", echoMedian, echoTimes.size());
    std::printf("ratio bootp_reply: %.2f (target <= 2)\n", echoMedian > 0 ? bootpMedian / echoMedian : 0.0);
    return 0;
}
