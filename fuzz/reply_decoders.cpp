// Fuzz target: arbitrary bytes as the reply to every command whose answer the panel decodes:
// the read cycle's (status block, status word, single values, set point parameter, then the
// live-value arithmetic on what came out), the unit set-up's probes (MAC ID, capabilities,
// part number) and a gateway's control replies (port list, version, port handle). The last
// twelve bytes, read as three integers, also serve as rated power, offset and scope maximum,
// so those take every value too.
#include "GatewayFrame.h"
#include "LiveValues.h"
#include "ReplyLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "reply_decoders: %s\n", what);
        std::abort();
    }
}

// The live-value arithmetic over one decoded set of values, at one rated power.
void liveArithmetic(const LiveValues& v, int size, int currentMax)
{
    const std::optional<int> parameter = tuningParameter(v.forward, v.reflected, size);
    check(parameter.has_value() == (v.forward >= 1), "tuning parameter without forward power");
    const int meter = meterValue(v.frequency);
    check(meter == (std::int64_t(v.frequency) - kMeterZeroHz) / 1000, "meter value wrapped");
    int plotted[6];
    for (int s = 0; s < 6; ++s) {
        const auto source = static_cast<ScopeSource>(s);
        const int raw = sourceValue(source, v, parameter.value_or(0));
        plotted[s] = plottedValue(source, raw, size);
    }
    for (int a = 0; a < 6; ++a) {
        const int c1 = plotted[a];
        const int c2 = plotted[5 - a];
        const int max = scopeMax(currentMax, c1, c2, size);
        // A trace above the range stretches it at once far enough to hold the trace.
        if (c1 > currentMax)
            check(c1 < 0 || max >= c1, "scope range below trace 1");
        else if (c2 > currentMax)
            check(c2 < 0 || max >= c2, "scope range below trace 2");
    }
    (void)alarmCaption(v.status & Status::AlarmMask);
}

void unitReplies(const std::uint8_t* data, int n, int size, int offset, int currentMax)
{
    // Status block: a short reply decodes exactly like the zero-filled full one.
    const Reply::StatusBlock block = Reply::statusBlockFrom(data, n);
    std::uint8_t padded[Reply::kStatusBlockLength] = {};
    if (n > 0)
        std::memcpy(padded, data, static_cast<std::size_t>(std::min(n, Reply::kStatusBlockLength)));
    check(block == Reply::statusBlockFrom(padded, Reply::kStatusBlockLength), "short block differs from padded block");
    // What the simulated unit encodes from those values is the block again (byte 8 carries
    // nothing and goes out as zero).
    std::uint8_t encoded[Reply::kStatusBlockLength];
    Reply::encodeStatusBlock(block, encoded);
    padded[8] = 0;
    check(std::memcmp(encoded, padded, sizeof encoded) == 0, "encoded block differs");

    // The older units' separate reads, at the start and at any offset.
    const std::uint32_t word = Reply::statusWordFrom(data, n);
    check(word == Reply::statusWordFrom(padded, Reply::kStatusBlockLength, 0), "status word");
    check(block.status == Reply::statusWordFrom(data, n, Reply::BlockOffset::StatusWord), "block status word");
    const int i16 = Reply::int16From(data, n, offset);
    const int u16 = Reply::uint16From(data, n, offset);
    check(i16 >= -32768 && i16 <= 32767 && u16 >= 0 && u16 <= 65535, "16-bit range");
    check((i16 & 0xFFFF) == u16, "int16 and uint16 disagree");
    const std::int32_t i32 = Reply::int32From(data, n, offset);
    check(std::uint32_t(i32) == Reply::statusWordFrom(data, n, offset), "int32 and word disagree");
    check(Reply::byteFrom(data, n, offset) == (offset >= 0 && offset < n ? data[offset] : 0), "byte");

    // Set point of older units, at any rated power; and the simulated unit's side of it.
    const int setpoint = Reply::setpointFromParameter(data, n, size);
    if (size >= 0 && size <= 32767)
        check(std::abs(setpoint) <= size * 4, "set point beyond 3.3 x size");
    const std::int16_t parameter = Reply::parameterForSetpoint(offset, size);
    if (size > 0 && offset >= 0 && offset <= size) {
        const std::uint8_t reply[2] = {std::uint8_t(parameter), std::uint8_t(std::uint16_t(parameter) >> 8)};
        const int back = Reply::setpointFromParameter(reply, 2, size);
        check(back <= offset && std::int64_t(back) >= std::int64_t(offset) - size / 10000 - 2, "set point round trip");
    }

    // The set-up's probes.
    const int mac = Reply::macIdFrom(data, n);
    check(mac >= 0 && mac <= 255, "MAC ID range");
    const auto caps = Reply::capabilitiesFrom(data, n);
    check(caps.has_value() == (n == Reply::kCapabilitiesLength), "capabilities only from 4 bytes");
    if (caps) {
        std::uint8_t again[Reply::kCapabilitiesLength];
        Reply::encodeCapabilities(*caps, again);
        check(again[Reply::kOutputControlByte] == (data[Reply::kOutputControlByte] & Reply::kOutputControlBit)
                  && again[Reply::kFactoryDefaultsByte] == (data[Reply::kFactoryDefaultsByte] & Reply::kFactoryDefaultsBit),
              "capability bits");
    }
    const bool partNumber = Reply::isOutputControlPartNumber(data, n);
    check(partNumber == (n >= Reply::kPartNumberLength
                         && std::memcmp(data, Reply::kOutputControlPartNumber, Reply::kPartNumberLength) == 0),
          "part number");

    // The panel's arithmetic on the values, both read paths, at a real and a random size.
    LiveValues v = decodeStatusBlock(data, n);
    for (int s : {3000, 8000, size}) {
        liveArithmetic(v, s, currentMax);
        LiveValues older;
        older.status = word;
        older.forward = Reply::int16From(data, n, 0);
        older.reflected = Reply::int16From(data, n, 2);
        older.load = std::max(0, older.forward - older.reflected);
        older.frequency = i32;
        older.setpoint = Reply::setpointFromParameter(data, n, s);
        liveArithmetic(older, s, currentMax);
    }
}

void gatewayReplies(const std::uint8_t* data, int n)
{
    const QString list = gw::portListFrom(data, n);
    check(list.size() <= n && !list.contains(QChar(0)), "port list");
    check(n > 1 || list.isEmpty(), "single-unit gateway with ports");
    const int version = gw::versionFrom(data, n);
    check(n == 3 || version == 0, "version from a reply not 3 bytes long");
    const std::uint32_t handle = gw::portHandleFrom(data, n);
    check(n >= 4 || handle == 0, "handle from fewer than 4 bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const int n = static_cast<int>(size);
    const int tail = n - 12;
    const int ratedPower = Reply::int32From(data, n, tail);
    const int offset = Reply::int32From(data, n, tail + 4);
    const int currentMax = Reply::int32From(data, n, tail + 8);
    unitReplies(data, n, ratedPower, offset, currentMax);
    // Small offsets are where the replies are; the random one rarely lands there.
    unitReplies(data, n, ratedPower, offset & 31, currentMax);
    gatewayReplies(data, n);
    return 0;
}
