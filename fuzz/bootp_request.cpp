// Fuzz target: arbitrary bytes as a datagram arriving on the BOOTP server port, through every
// step the responder takes with it: the request check, the unit match, the logged client
// address, and the reply built from it. The first bytes also serve as the typed texts, so the
// MAC and address parsers see every text too.
#include "BootpMessage.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "bootp_request: %s\n", what);
        std::abort();
    }
}

bool isWritten(int at)
{
    return at == 0 || (at >= 16 && at < 20) || (at >= 240 && at <= 252);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace bootp;
    // The responder never hands over more than one receive holds; copy into a buffer of
    // exactly that many bytes so ASan sees any read past what arrived.
    const int count = static_cast<int>(std::min<std::size_t>(size, kMaxDatagram));
    std::uint8_t* datagram = static_cast<std::uint8_t*>(std::malloc(std::size_t(std::max(count, 1))));
    if (count > 0)
        std::memcpy(datagram, data, std::size_t(count));

    // Texts as a user might type them, from the same bytes.
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(datagram), std::min(count, 24));
    const std::optional<HardwareAddress> mac = macFromText(text);
    if (mac) {
        for (int i = 6; i < kChaddrSize; ++i)
            check((*mac)[std::size_t(i)] == 0, "MAC text set bytes beyond the sixth");
        check(macFromText(macToText(mac->data())) == mac, "MAC text does not read back");
    }
    const std::optional<Address> address = addressFromText(text);
    if (address)
        check(addressFromText(addressToText(address->data())) == address, "address text does not read back");

    const bool request = isRequest(datagram, count);
    check(request == (count >= kMinRequest && datagram[0] == kBootRequest), "request check");
    const HardwareAddress unit = mac.value_or(HardwareAddress{0x02, 0x00, 0x5E, 0x0A, 0x7C, 0x6D});
    const bool from = isFrom(datagram, count, unit);
    check(!from || count >= kMinRequest, "matched a datagram too short for its client address");

    if (request) {
        const QString shown = macToText(datagram + kChaddrOffset);
        check(shown.size() == 17, "MAC text length");
        Configuration configuration;
        if (count >= 12)
            std::memcpy(&configuration, datagram + count - 12, 12);
        const QByteArray reply = buildReply(datagram, count, configuration);
        check(reply.size() == kReplySize, "reply size");
        const auto* out = reinterpret_cast<const std::uint8_t*>(reply.constData());
        check(out[0] == kBootReply && out[240] == 1 && out[241] == 4 && out[246] == 3 && out[247] == 4
                  && out[252] == 255,
              "reply options");
        check(std::memcmp(out + 16, configuration.ip.data(), 4) == 0, "yiaddr");
        check(std::memcmp(out + 242, configuration.mask.data(), 4) == 0, "mask");
        check(std::memcmp(out + 248, configuration.gateway.data(), 4) == 0, "router");
        for (int i = 0; i < kReplySize; ++i) {
            if (!isWritten(i))
                check(out[i] == (i < count ? datagram[i] : 0), "reply byte neither copied nor zero");
        }
    }
    std::free(datagram);
    return 0;
}
