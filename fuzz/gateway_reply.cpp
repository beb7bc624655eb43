// Fuzz target: arbitrary bytes as a gateway's answer, read from a real stream socket by the
// link's answer reader and judged by the tunnel codec, then moved into a link-sized buffer
// exactly as the link does.
#include "GatewayFrame.h"
#include "GatewaySocket.h"
#include "LinkStatus.h"

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int kBuffer = 1024;
    if (size > 64 * 1024)
        return 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 0;
    std::size_t at = 0;
    while (at < size) {
        const ssize_t n = ::send(pair[1], data + at, size - at, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        at += static_cast<std::size_t>(n);
    }
    ::shutdown(pair[1], SHUT_WR); // what did not come is a closed peer, not a wait

    std::uint8_t in[kBuffer];
    int got = 0;
    QString error;
    const int status = gw::receiveAnswer(pair[0], in, kBuffer, 1000, &got, &error);
    ::close(pair[0]);
    ::close(pair[1]);
    if (got < 0 || got > kBuffer)
        std::abort();
    if (status != 0) {
        if (status != LinkStatus::GatewayLost || error.isEmpty())
            std::abort();
        return 0;
    }

    const gw::Reply reply = gw::parseReply(in, got);
    if (reply.status == 0) {
        if (reply.replyLength > reply.dataBytes || gw::kReplyDataOffset + reply.dataBytes > got)
            std::abort();
        std::uint8_t linkBuffer[kBuffer];
        std::memcpy(linkBuffer, in + gw::kReplyDataOffset, static_cast<std::size_t>(reply.dataBytes));
    } else if ((reply.status != LinkStatus::GatewayError && reply.status != LinkStatus::GatewayBusy)
               || reply.errorText.isEmpty()) {
        std::abort();
    }
    return 0;
}
