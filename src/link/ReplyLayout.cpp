/*
 * Encodes and decodes the unit's reply layouts. Most decoders read only through at, which returns
 * 0 outside the reply. The encoders write the same offsets in little-endian order, so a status
 * block whose values fit their fields decodes back equal. The set point helpers convert between
 * watts and the parameter, which is in hundredths of a percent.
 */
#include "ReplyLayout.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Reply {

namespace {

// One byte of the reply, or 0 where the reply has none: the one place that reads the bytes.
std::uint8_t at(const std::uint8_t* bytes, int count, std::int64_t index)
{
    // The index is 64-bit so offset + 3 cannot overflow; a null pointer or an index outside
    // 0..count-1 reads as 0.
    return bytes && index >= 0 && index < count ? bytes[index] : 0;
}

std::uint32_t le32(const std::uint8_t* bytes, int count, int offset)
{
    // Widened before the additions, so an offset near the int limit reads zeros instead of
    // overflowing.
    const std::int64_t o = offset;
    return std::uint32_t(at(bytes, count, o)) | (std::uint32_t(at(bytes, count, o + 1)) << 8)
        | (std::uint32_t(at(bytes, count, o + 2)) << 16) | (std::uint32_t(at(bytes, count, o + 3)) << 24);
}

void put16(std::uint8_t* out, int value)
{
    out[0] = std::uint8_t(value);
    out[1] = std::uint8_t(value >> 8);
}

void put32(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = std::uint8_t(value >> (8 * i));
}

} // namespace

int byteFrom(const std::uint8_t* bytes, int count, int offset)
{
    return at(bytes, count, offset);
}

int int16From(const std::uint8_t* bytes, int count, int offset)
{
    // Example: bytes FE FF give 65534 unsigned, which reads as -2 here.
    return static_cast<std::int16_t>(uint16From(bytes, count, offset));
}

int uint16From(const std::uint8_t* bytes, int count, int offset)
{
    const std::int64_t o = offset;
    return at(bytes, count, o) | (at(bytes, count, o + 1) << 8);
}

std::int32_t int32From(const std::uint8_t* bytes, int count, int offset)
{
    return static_cast<std::int32_t>(le32(bytes, count, offset));
}

std::uint32_t statusWordFrom(const std::uint8_t* bytes, int count, int offset)
{
    return le32(bytes, count, offset);
}

StatusBlock statusBlockFrom(const std::uint8_t* bytes, int count)
{
    StatusBlock b;
    b.forward = int16From(bytes, count, BlockOffset::Forward);
    b.reflected = int16From(bytes, count, BlockOffset::Reflected);
    b.load = int16From(bytes, count, BlockOffset::Load);
    b.setpoint = int16From(bytes, count, BlockOffset::Setpoint);
    b.status = statusWordFrom(bytes, count, BlockOffset::StatusWord);
    b.frequency = int32From(bytes, count, BlockOffset::Frequency);
    b.gamma = uint16From(bytes, count, BlockOffset::Gamma);
    b.vswr = uint16From(bytes, count, BlockOffset::Vswr);
    return b;
}

void encodeStatusBlock(const StatusBlock& b, std::uint8_t* out)
{
    // Zeroing first also clears byte 8, which no field writes.
    std::memset(out, 0, kStatusBlockLength);
    put16(out + BlockOffset::Forward, b.forward);
    put16(out + BlockOffset::Reflected, b.reflected);
    put16(out + BlockOffset::Load, b.load);
    put16(out + BlockOffset::Setpoint, b.setpoint);
    put32(out + BlockOffset::StatusWord, b.status);
    // The cast keeps the two's complement bits, so a negative frequency decodes back unchanged
    // through int32From.
    put32(out + BlockOffset::Frequency, static_cast<std::uint32_t>(b.frequency));
    put16(out + BlockOffset::Gamma, b.gamma);
    put16(out + BlockOffset::Vswr, b.vswr);
}

int setpointFromParameter(const std::uint8_t* bytes, int count, int size)
{
    // Computed in 64 bits; a size far beyond any unit's could still take the result past
    // what an int holds, and it is then held at the end of the range.
    const std::int64_t w = std::int64_t(int16From(bytes, count)) * size / kSetpointParameterFullScale;
    return static_cast<int>(std::clamp<std::int64_t>(w, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::int16_t parameterForSetpoint(int setpoint, int size)
{
    // Returns 0 when size is zero or negative, so there is no division by zero.
    if (size <= 0)
        return 0;
    // Example: set point 500 at size 1000 gives 5000; set point 5000 at that size gives 50000,
    // which is held at 32767.
    const std::int64_t value = std::int64_t(setpoint) * kSetpointParameterFullScale / size;
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

int macIdFrom(const std::uint8_t* bytes, int count)
{
    return at(bytes, count, 0);
}

std::optional<Capabilities> capabilitiesFrom(const std::uint8_t* bytes, int count)
{
    // Only exactly four bytes count; a null pointer or any other length gives none, so the caller
    // falls back to the part number.
    if (!bytes || count != kCapabilitiesLength)
        return std::nullopt;
    Capabilities c;
    c.outputControl = bytes[kOutputControlByte] & kOutputControlBit;
    c.factoryDefaults = bytes[kFactoryDefaultsByte] & kFactoryDefaultsBit;
    return c;
}

void encodeCapabilities(const Capabilities& c, std::uint8_t* out)
{
    std::memset(out, 0, kCapabilitiesLength);
    if (c.outputControl)
        out[kOutputControlByte] |= kOutputControlBit;
    if (c.factoryDefaults)
        out[kFactoryDefaultsByte] |= kFactoryDefaultsBit;
}

bool isOutputControlPartNumber(const std::uint8_t* bytes, int count)
{
    // Only the first kPartNumberLength bytes are compared and the terminating zero is not, so a
    // longer reply that starts with the number still matches.
    return bytes && count >= kPartNumberLength
        && std::memcmp(bytes, kOutputControlPartNumber, kPartNumberLength) == 0;
}

} // namespace Reply
