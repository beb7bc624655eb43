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

// One peer for both sides of the comparison: it reads each request frame (6-byte header, then
// the bytes its length field counts) and answers with the 33-byte reply of command 219. Both
// the link object and the raw ping-pong talk to it, so only the client side differs.
class CannedGateway {
public:
    CannedGateway()
    {
        m_reply = gatewayReplyFrame(Cmd::ReadStatusBlock, QByteArray(21, '\0'));
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(m_listener, 4);
        socklen_t len = sizeof at;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&at), &len);
        m_port = ntohs(at.sin_port);
        m_acceptor = std::thread([this] {
            for (int i = 0; i < 2; ++i) {
                const int fd = ::accept(m_listener, nullptr, nullptr);
                if (fd < 0)
                    return;
                noDelay(fd);
                m_peers.emplace_back([this, fd] {
                    char in[1024];
                    while (readExactly(fd, in, 6)) {
                        const int rest = ((in[4] & 0xFF) << 8) | (in[5] & 0xFF);
                        if (rest > int(sizeof in) - 6 || !readExactly(fd, in + 6, rest))
                            break;
                        ::send(fd, m_reply.constData(), static_cast<size_t>(m_reply.size()), 0);
                    }
                    ::close(fd);
                });
            }
        });
    }
    ~CannedGateway()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        for (std::thread& t : m_peers)
            t.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }
    int replySize() const { return static_cast<int>(m_reply.size()); }

private:
    QByteArray m_reply;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::vector<std::thread> m_peers;
};

class RawClient {
public:
    RawClient(int port, int replySize) : m_replySize(replySize)
    {
        m_requestSize = gw::buildRequest(Cmd::ReadStatusBlock, nullptr, 0, m_request);
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        ::connect(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        noDelay(m_fd);
    }
    ~RawClient() { ::close(m_fd); }
    double exchangeUs()
    {
        char in[1024];
        const auto t = Clock::now();
        ::send(m_fd, m_request, static_cast<size_t>(m_requestSize), 0);
        readExactly(m_fd, in, m_replySize);
        return microsSince(t);
    }

private:
    std::uint8_t m_request[gw::kMaxRequestFrame];
    int m_requestSize = 0;
    int m_replySize = 0;
    int m_fd = -1;
};

// For information: the same exchange against the simulated gateway, which also runs the
// generator model for each request.
double simulatedGatewayUs()
{
    SimGatewayServer server{SimGatewayServer::Options{}};
    QString error;
    CDevice device;
    device.SetGateway(QStringLiteral("127.0.0.1"));
    if (!server.start(&error) || device.ConnectGateway(server.port()) != 0)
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
    CannedGateway peer;
    RawClient raw(peer.port(), peer.replySize());
    CDevice device;
    device.SetGateway(QStringLiteral("127.0.0.1"));
    if (device.ConnectGateway(peer.port()) != 0) {
        std::fprintf(stderr, "gateway_exchange: no gateway: %s\n", qPrintable(device.ErrorText()));
        return 1;
    }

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
    std::printf("through the simulated gateway (model included, for information): median %.1f us\n", simulatedGatewayUs());
    std::printf("gateway_exchange (command 219 through the link object's tunnel): median %.1f us over %zu\n", tunnel, tunnelTimes.size());
    std::printf("raw TCP ping-pong (21-byte request, 33-byte reply, same peer):   median %.1f us over %zu\n", floor, rawTimes.size());
    std::printf("ratio gateway_exchange: %.2f (target <= 1.3)\n", tunnel / floor);
    return 0;
}
