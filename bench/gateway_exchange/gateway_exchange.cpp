// One QJ Bus exchange through the gateway tunnel on loopback, against the floor: a raw TCP
// request/reply ping-pong of the same frame sizes in the same run.
#include "../common/BenchStats.h"
#include "CDevice.h"
#include "Commands.h"
#include "GatewayFrame.h"
#include "SimGatewayServer.h"

#include <QCoreApplication>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmUp = 200;
constexpr int kRounds = 5000;


bool readExactly(int fd, char* out, int n)
{
    for (int got = 0; got < n;) {
        const ssize_t r = ::recv(fd, out + got, static_cast<size_t>(n - got), 0);
        if (r <= 0)
            return false;
        got += static_cast<int>(r);
    }
    return true;
}

void noDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

double rawPingPongUs()
{
    std::uint8_t request[gw::kMaxRequestFrame];
    const int requestSize = gw::buildRequest(Cmd::ReadStatusBlock, nullptr, 0, request);
    const QByteArray reply = gatewayReplyFrame(Cmd::ReadStatusBlock, QByteArray(21, '\0'));

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(listener, 1);
    socklen_t len = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len);

    std::thread server([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        noDelay(fd);
        char in[gw::kMaxRequestFrame];
        while (readExactly(fd, in, requestSize))
            ::send(fd, reply.constData(), static_cast<size_t>(reply.size()), 0);
        ::close(fd);
    });
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at);
    noDelay(client);
    std::vector<double> times;
    char in[1024];
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        const auto t = Clock::now();
        ::send(client, request, static_cast<size_t>(requestSize), 0);
        readExactly(client, in, static_cast<int>(reply.size()));
        if (i >= kWarmUp)
            times.push_back(microsSince(t));
    }
    ::close(client);
    server.join();
    ::close(listener);
    return medianOf(times);
}

double gatewayExchangeUs()
{
    SimGatewayServer server{SimGatewayServer::Options{}};
    QString error;
    if (!server.start(&error))
        return -1;
    CDevice device;
    device.SetGateway(QStringLiteral("127.0.0.1"));
    if (device.ConnectGateway(server.port()) != 0)
        return -1;
    std::vector<double> times;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        const auto t = Clock::now();
        if (device.Execute(Cmd::ReadStatusBlock) != 0 || device.ReplyLength() != 21)
            return -1;
        if (i >= kWarmUp)
            times.push_back(microsSince(t));
    }
    return medianOf(times);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double tunnel = gatewayExchangeUs();
    const double raw = rawPingPongUs();
    if (tunnel < 0 || raw < 0) {
        std::fprintf(stderr, "gateway_exchange: the exchange failed\n");
        return 1;
    }
    std::printf("gateway_exchange (command 219 through the tunnel + simulated gateway): median %.1f us over %d\n", tunnel, kRounds);
    std::printf("raw TCP ping-pong (21-byte request, 33-byte reply, loopback):        median %.1f us over %d\n", raw, kRounds);
    std::printf("ratio gateway_exchange: %.2f (target <= 1.3)\n", tunnel / raw);
    return 0;
}
