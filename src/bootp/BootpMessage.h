#pragma once
// The BOOTP message as the responder reads and writes it: pure functions over bytes and the
// texts the user types. Offsets are from the start of the UDP payload; multi-byte fields are
// in network byte order.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace bootp {

constexpr int kReplySize = 300;     // every reply, whatever the request's length
constexpr int kMaxDatagram = 1024;  // the most one receive takes
constexpr int kChaddrOffset = 28;
constexpr int kChaddrSize = 16;
constexpr int kMinRequest = kChaddrOffset + kChaddrSize; // every field the responder reads
constexpr std::uint8_t kBootRequest = 1;
constexpr std::uint8_t kBootReply = 2;

using HardwareAddress = std::array<std::uint8_t, kChaddrSize>;
using Address = std::array<std::uint8_t, 4>; // wire order: the first field first

// "02:00:5E:0A:7C:6D" (either case, one or two digits a field) into the 16-byte chaddr form
// whose last 10 bytes are zero; none unless the text is exactly six hexadecimal fields.
std::optional<HardwareAddress> macFromText(const QString& text);
// The first six bytes as upper-case hexadecimal pairs joined with ":".
QString macToText(const std::uint8_t* chaddr);
// "10.1.2.3": exactly four decimal fields 0..255; none otherwise.
std::optional<Address> addressFromText(const QString& text);
// Each byte in decimal without padding, joined with ".".
QString addressToText(const std::uint8_t* bytes);

// A BOOTREQUEST long enough to hold every field the responder reads.
bool isRequest(const std::uint8_t* bytes, int count);
// The request's chaddr equals mac in all 16 bytes (count must hold them: see isRequest).
bool isFrom(const std::uint8_t* bytes, int count, const HardwareAddress& mac);

struct Configuration {
    Address ip{};
    Address mask{};
    Address gateway{};
};
// The 300-byte reply built from the request: op 2, yiaddr, the subnet mask option (1), the
// router option (3) and the end option at 240..252; every other byte as received, and zero
// where a shorter request had none.
QByteArray buildReply(const std::uint8_t* request, int count, const Configuration& configuration);

} // namespace bootp
