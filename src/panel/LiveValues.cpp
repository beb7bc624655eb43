/*
 * Holds the pure rules behind the live display: decoding the status block, the alarm caption, the
 * tuning parameter, the frequency meter value and scope scaling. Products and differences are
 * formed in 64 bits and then clamped into int range, so an extreme reply saturates instead of
 * wrapping.
 */
#include "LiveValues.h"

#include <algorithm>
#include <limits>

namespace {

// Values from the unit are combined in 64 bits; a result beyond what an int holds (only from
// replies no real unit sends) is held at the end of the int range rather than wrapped.
int clampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int clampToInt(double v)
{
    return static_cast<int>(std::clamp<double>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

LiveValues decodeStatusBlock(const std::uint8_t* reply, int count)
{
    LiveValues v;
    // Only the StatusBlock base is overwritten, so setpointKnown keeps its default true.
    static_cast<Reply::StatusBlock&>(v) = Reply::statusBlockFrom(reply, count);
    return v;
}

QString alarmCaption(std::uint32_t alarms)
{
    // A single alarm bit picks its own caption; any combination of two or more falls to the
    // default.
    switch (alarms) {
    case 0: return QStringLiteral("No Alarms");
    case Status::Overtemperature: return QStringLiteral("Overtemp");
    case Status::LineFault: return QStringLiteral("Line fault");
    case Status::RfWithoutInterlock: return QStringLiteral("RF enable w/o interlock");
    case Status::DeviceNetTimeout: return QStringLiteral("Device Net time-out");
    default: return QStringLiteral("Multiple faults (click for details)");
    }
}

std::optional<int> tuningParameter(int forward, int reflected, int size)
{
    if (forward < 1)
        return std::nullopt;
    // Example: reflected 50, size 1000, forward 400 gives 50 x 1000 / 400 = 125.
    return clampToInt(std::int64_t(reflected) * size / forward);
}

int meterValue(int frequencyHz)
{
    // 1761500 Hz gives 1, and 1759500 Hz gives 0 rather than -1.
    return clampToInt((std::int64_t(frequencyHz) - kMeterZeroHz) / 1000); // truncates towards zero
}

int sourceValue(ScopeSource source, const LiveValues& v, int tuningParameter)
{
    switch (source) {
    case ScopeSource::Forward: return v.forward;
    case ScopeSource::Reflected: return v.reflected;
    case ScopeSource::Load: return v.load;
    case ScopeSource::TuningParameter: return tuningParameter;
    case ScopeSource::ScanDelta: return meterValue(v.frequency);
    case ScopeSource::Setpoint: return v.setpoint;
    }
    return 0;
}

int plottedValue(ScopeSource source, int value, int size)
{
    int fullScale = 0;
    if (source == ScopeSource::TuningParameter)
        fullScale = size;
    else if (source == ScopeSource::ScanDelta)
        fullScale = 500;
    // With size 1000, a scan delta of 250 plots as 500. A tuning parameter with size 0 skips
    // scaling and plots as it is.
    return fullScale ? clampToInt(std::int64_t(value) * size / fullScale) : value;
}

int scopeMax(int currentMax, int c1, int c2, int size)
{
    // Example with size 1000 and max 1100: c1 1200 gives 1320. Once both traces drop below 1000 it
    // returns 1100, shrinking back.
    if (currentMax < c1)
        return clampToInt(c1 * 1.1);
    if (currentMax < c2)
        return clampToInt(c2 * 1.1);
    if (c1 < size && c2 < size)
        return clampToInt(size * 1.1);
    return currentMax;
}
