#pragma once
// The generator's live values as the read cycle decodes them, and the small rules that turn
// them into what the panel shows. Pure functions, so they are tested as such.
#include <QString>
#include <optional>
#include <cstdint>

namespace Status {
// Bits of the 4-byte status word read as one little-endian 32-bit number.
constexpr std::uint32_t OutputOn = 1u << 3;
constexpr std::uint32_t LoadRegulation = 1u << 4;
constexpr std::uint32_t Overtemperature = 1u << 5;
constexpr std::uint32_t InterlockOpen = 1u << 6;
constexpr std::uint32_t LineFault = 1u << 7;
constexpr std::uint32_t FixedFrequency = 1u << 16;
constexpr std::uint32_t H2oValveOff = 1u << 19;
constexpr std::uint32_t RfRequest = 1u << 21;
constexpr std::uint32_t ContinuousTuning = 1u << 23;
constexpr std::uint32_t AtSetpoint = 1u << 24;
constexpr std::uint32_t InternalLogging = 1u << 25;
constexpr std::uint32_t RfWithoutInterlock = 1u << 26;
constexpr std::uint32_t DeviceNetTimeout = 1u << 28;
constexpr std::uint32_t AlarmMask = 0x140000A0;
// Firmware warnings whose first appearance is remembered.
constexpr std::uint32_t TimedWarnings = 0xFF03;
} // namespace Status

struct LiveValues {
    int forward = 0;
    int reflected = 0;
    int load = 0;
    int setpoint = 0;
    bool setpointKnown = true; // false: the unit cannot report it ("n/a")
    std::uint32_t status = 0;
    int frequency = 0; // Hz
    int gamma = 0;     // thousandths
    int vswr = 0;      // thousandths
};

// The combined status block of newer units.
constexpr int kStatusBlockLength = 21;
LiveValues decodeStatusBlock(const std::uint8_t* reply);

// The alarm line's caption for the alarm bits present (0: "No Alarms").
QString alarmCaption(std::uint32_t alarms);

// Reflected power x size / forward, truncated; none when forward is below 1 (shown "n/a",
// plotted as 0). A negative reflected reading gives a negative parameter, shown as it is.
std::optional<int> tuningParameter(int forward, int reflected, int size);

// The frequency meter's value: kHz above 1760 kHz, truncated towards zero.
int meterValue(int frequencyHz);

// Scope channel sources, as in the channel selectors.
enum class ScopeSource { Forward, Reflected, Load, TuningParameter, ScanDelta, Setpoint };
// The unscaled value a source shows in its label.
int sourceValue(ScopeSource source, const LiveValues& v, int tuningParameter);
// The value plotted: scaled to size when the source has a full scale of its own.
int plottedValue(ScopeSource source, int value, int size);
// The scope's new maximum: stretched at once to 1.1 x a trace above it, back to 1.1 x size
// when both traces are below size, else unchanged.
int scopeMax(int currentMax, int c1, int c2, int size);

// 4-byte little-endian helpers for DataBuf.
inline int readInt16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }
inline int readUInt16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
inline std::int32_t readInt32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24));
}
