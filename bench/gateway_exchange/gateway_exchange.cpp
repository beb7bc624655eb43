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
constexpr int kBatches = 11; // the first one warms up and is not counted
constexpr int kPerBatch = 500;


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

// The floor: a TCP peer that answers each 21-byte request with the 33-byte reply, over
// loopback with TCP_NODELAY on both ends.
class RawPingPong {
public:
    RawPingPong()
    {
        m_requestSize = gw::buildRequest(Cmd::ReadStatusBlock, nullptr, 0, m_request);
        m_reply = gatewayReplyFrame(Cmd::ReadStatusBlock, QByteArray(21, '\0'));
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(m_listener, 1);
        socklen_t len = sizeof at;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&at), &len);
        m_server = std::thread([this] {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            noDelay(fd);
            char in[gw::kMaxRequestFrame];
            while (readExactly(fd, in, m_requestSize))
                ::send(fd, m_reply.constData(), static_cast<size_t>(m_reply.size()), 0);
            ::close(fd);
        });
        m_client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(m_client, reinterpret_cast<sockaddr*>(&at), sizeof at);
        noDelay(m_client);
    }
    ~RawPingPong()
    {
        ::close(m_client);
        m_server.join();
        ::close(m_listener);
    }
    double exchangeUs()
    {
        char in[1024];
        const auto t = Clock::now();
        ::send(m_client, m_request, static_cast<size_t>(m_requestSize), 0);
        readExactly(m_client, in, static_cast<int>(m_reply.size()));
        return microsSince(t);
    }

private:
    std::uint8_t m_request[gw::kMaxRequestFrame];
    int m_requestSize = 0;
    QByteArray m_reply;
    int m_listener = -1, m_client = -1;
    std::thread m_server;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SimGatewayServer server{SimGatewayServer::Options{}};
    QString error;
    CDevice device;
    device.SetGateway(QStringLiteral("127.0.0.1"));
    if (!server.start(&error) || device.ConnectGateway(server.port()) != 0) {
        std::fprintf(stderr, "gateway_exchange: no gateway: %s%s\n", qPrintable(error), qPrintable(device.ErrorText()));
        return 1;
    }
    RawPingPong raw;

    // Alternate batches of both, so a change in the machine's load hits both alike.
    std::vector<double> tunnelTimes, rawTimes;
    for (int batch = 0; batch < kBatches; ++batch) {
        for (int i = 0; i < kPerBatch; ++i) {
            const auto t = Clock::now();
            if (device.Execute(Cmd::ReadStatusBlock) != 0 || device.ReplyLength() != 21) {
                std::fprintf(stderr, "gateway_exchange: the exchange failed: %s\n", qPrintable(device.ErrorText()));
                return 1;
            }
            if (batch > 0)
                tunnelTimes.push_back(microsSince(t));
        }
        for (int i = 0; i < kPerBatch; ++i) {
            const double us = raw.exchangeUs();
            if (batch > 0)
                rawTimes.push_back(us);
        }
    }
    const double tunnel = medianOf(tunnelTimes);
    const double floor = medianOf(rawTimes);
    std::printf("gateway_exchange (command 219 through the tunnel + simulated gateway): median %.1f us over %zu\n", tunnel, tunnelTimes.size());
    std::printf("raw TCP ping-pong (21-byte request, 33-byte reply, loopback):        median %.1f us over %zu\n", floor, rawTimes.size());
    std::printf("ratio gateway_exchange: %.2f (target <= 1.3)\n", tunnel / floor);
    return 0;
}
