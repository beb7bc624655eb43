/*
 * Converts MAC and IPv4 texts to and from byte form and builds the BOOTP reply. Every text field
 * goes through fieldValue, which accepts only bare digits of the given base; macFromText and
 * addressFromText also demand an exact field count. isRequest and isFrom vet a received datagram,
 * then buildReply copies it into a zeroed 300-byte reply and overwrites the op byte, yiaddr and
 * the options area.
 */
#include "BootpMessage.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

namespace bootp {

namespace {

// buildReply writes the assigned address here and the options from 240 on; bytes in between stay
// as the request had them.
constexpr int kYiaddrOffset = 16;
constexpr int kOptionsOffset = 240;
constexpr std::uint8_t kOptionSubnetMask = 1;
constexpr std::uint8_t kOptionRouter = 3;
constexpr std::uint8_t kOptionEnd = 255;

// One field of 1..maxDigits digits in the given base, with nothing else in it: no sign, no
// blanks, no "0x". Anything looser would let a typo become a different, valid-looking address.
std::optional<int> fieldValue(const QString& field, int base, int maxDigits)
{
    // The length limit also bounds the value: two hex digits give at most 255 and three decimal
    // digits at most 999, so value cannot overflow.
    if (field.isEmpty() || field.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        const int digit = (u >= '0' && u <= '9') ? u - '0'
            : (u >= 'a' && u <= 'f')             ? u - 'a' + 10
            : (u >= 'A' && u <= 'F')             ? u - 'A' + 10
                                                 : -1;
        // The base check rejects hex letters in a decimal field, so "1a" is no IPv4 field.
        if (digit < 0 || digit >= base)
            return std::nullopt;
        // Example "7C" in base 16: 7, then 7*16+12 = 124.
        value = value * base + digit;
    }
    return value;
}

} // namespace

std::optional<HardwareAddress> macFromText(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(':'));
    // An empty text splits into one field, and seven fields also fail here.
    if (fields.size() != 6)
        return std::nullopt;
    // The zero start leaves bytes 6..15 zero, as isFrom needs for a match.
    HardwareAddress mac{};
    for (int i = 0; i < 6; ++i) {
        const std::optional<int> v = fieldValue(fields[i], 16, 2);
        if (!v)
            return std::nullopt;
        mac[std::size_t(i)] = std::uint8_t(*v);
    }
    return mac;
}

QString macToText(const std::uint8_t* chaddr)
{
    QStringList parts;
    for (int i = 0; i < 6; ++i)
        parts << QStringLiteral("%1").arg(chaddr[i], 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(':'));
}

std::optional<Address> addressFromText(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char('.'));
    if (fields.size() != 4)
        return std::nullopt;
    Address address{};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> v = fieldValue(fields[i], 10, 3);
        // Three digits allow up to 999, so "256" is refused here.
        if (!v || *v > 255)
            return std::nullopt;
        address[std::size_t(i)] = std::uint8_t(*v);
    }
    return address;
}

QString addressToText(const std::uint8_t* bytes)
{
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

bool isRequest(const std::uint8_t* bytes, int count)
{
    return bytes != nullptr && count >= kMinRequest && bytes[0] == kBootRequest;
}

bool isFrom(const std::uint8_t* bytes, int count, const HardwareAddress& mac)
{
    // All 16 bytes are compared, so a chaddr with non-zero trailing bytes never matches a six-byte
    // MAC.
    return bytes != nullptr && count >= kMinRequest
        && std::memcmp(bytes + kChaddrOffset, mac.data(), mac.size()) == 0;
}

QByteArray buildReply(const std::uint8_t* request, int count, const Configuration& configuration)
{
    // Start from zeros so a short request leaves nothing undefined in the 300 bytes sent.
    QByteArray reply(kReplySize, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(reply.data());
    // A negative count copies nothing, a longer one is cut to 300 bytes, and a null request copies
    // nothing.
    const int kept = request != nullptr ? std::clamp(count, 0, kReplySize) : 0;
    if (kept > 0)
        std::memcpy(out, request, std::size_t(kept));

    // These writes come after the copy so the request's own op, yiaddr and options never survive.
    // Options fill 13 bytes: 1,4,mask, 3,4,gateway, 255.
    out[0] = kBootReply;
    std::memcpy(out + kYiaddrOffset, configuration.ip.data(), 4);
    std::uint8_t* option = out + kOptionsOffset;
    *option++ = kOptionSubnetMask;
    *option++ = 4;
    option = std::copy(configuration.mask.begin(), configuration.mask.end(), option);
    *option++ = kOptionRouter;
    *option++ = 4;
    option = std::copy(configuration.gateway.begin(), configuration.gateway.end(), option);
    *option = kOptionEnd;
    return reply;
}

} // namespace bootp
