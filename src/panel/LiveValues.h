#pragma once
// The generator's live values as the read cycle decodes them, and the small rules that turn
// them into what the panel shows. Pure functions, so they are tested as such.
#include "ReplyLayout.h"

#include <QString>
#include <optional>
#include <cstdint>

// The status word's bits, under the name the panel has always used for them.
namespace Status = StatusWord;

struct LiveValues : Reply::StatusBlock {
    bool setpointKnown = true; // false: the unit cannot report it ("n/a")
};

// The combined status block of newer units.
constexpr int kStatusBlockLength = Reply::kStatusBlockLength;
LiveValues decodeStatusBlock(const std::uint8_t* reply, int count);

// The alarm line's caption for the alarm bits present (0: "No Alarms").
QString alarmCaption(std::uint32_t alarms);

// Reflected power x size / forward, truncated; none when forward is below 1 (shown "n/a",
// plotted as 0). A negative reflected reading gives a negative parameter, shown as it is.
std::optional<int> tuningParameter(int forward, int reflected, int size);

// The frequency meter's value: kHz above 1760 kHz, truncated towards zero.
constexpr int kMeterZeroHz = 1760000;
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
