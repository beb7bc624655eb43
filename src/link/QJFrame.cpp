/*
 * Encodes and decodes QJ Bus packets. buildFrame writes a whole packet, decodeHead reads the three
 * head bytes, and parseFrame uses decodeHead to tell whether a complete packet lies at the
 * buffer's start and whether its checksum holds.
 */
#include "QJFrame.h"

#include <cstring>

namespace qj {

std::uint8_t xorOf(const std::uint8_t* bytes, std::size_t count)
{
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < count; ++i)
        x ^= bytes[i];
    return x;
}

int buildFrame(int address, int command, const std::uint8_t* data, int dataLength, std::uint8_t* out)
{
    if (dataLength < 0 || dataLength > kMaxData)
        return -1;
    const bool longForm = dataLength > kMaxShortData;
    int pos = 0;
    // Example: address 2 with 3 data bytes gives (2 << 3) | 3 = 0x13; with more than 6 data bytes
    // the low bits are 7.
    out[pos++] = static_cast<std::uint8_t>(((address & 0x1F) << 3) | (longForm ? 7 : dataLength));
    out[pos++] = static_cast<std::uint8_t>(command & 0xFF);
    if (longForm)
        out[pos++] = static_cast<std::uint8_t>(dataLength);
    if (dataLength > 0)
        std::memcpy(out + pos, data, static_cast<std::size_t>(dataLength));
    pos += dataLength;
    // The checksum covers every byte written so far, so the whole packet XORs to 0.
    out[pos] = xorOf(out, static_cast<std::size_t>(pos));
    return pos + 1;
}

FrameHead decodeHead(const std::uint8_t head[kHeadSize])
{
    FrameHead h;
    h.address = head[0] >> 3;
    h.command = head[1];
    h.longForm = (head[0] & 7) == 7;
    h.dataLength = h.longForm ? head[2] : (head[0] & 7);
    return h;
}

ParsedFrame parseFrame(const std::uint8_t* bytes, std::size_t count)
{
    ParsedFrame p;
    // Too few bytes for a head leaves the result Incomplete with size 0.
    if (count < static_cast<std::size_t>(kHeadSize))
        return p;
    p.head = decodeHead(bytes);
    const std::size_t size = static_cast<std::size_t>(kHeadSize + p.head.remainder());
    if (count < size)
        return p;
    p.state = ParsedFrame::State::Complete;
    p.size = static_cast<int>(size);
    // The checksum byte is included, so a good packet XORs to 0.
    p.checksumOk = xorOf(bytes, size) == 0;
    p.data = bytes + p.head.dataOffset();
    return p;
}

} // namespace qj
