#include "LiveValues.h"

LiveValues decodeStatusBlock(const std::uint8_t* r)
{
    LiveValues v;
    v.forward = readInt16(r + 0);
    v.reflected = readInt16(r + 2);
    v.load = readInt16(r + 4);
    v.setpoint = readInt16(r + 6);
    v.status = static_cast<std::uint32_t>(readInt32(r + 9));
    v.frequency = readInt32(r + 13);
    v.gamma = readUInt16(r + 17);
    v.vswr = readUInt16(r + 19);
    return v;
}

QString alarmCaption(std::uint32_t alarms)
{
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
    return static_cast<int>(static_cast<long long>(reflected) * size / forward);
}

int meterValue(int frequencyHz)
{
    return (frequencyHz - 1760000) / 1000; // C++ division truncates towards zero
}

int sourceValue(ScopeSource source, const LiveValues& v, int tuningParameter)
{
    switch (source) {
    case ScopeSource::Forward: return v.forward;
    case ScopeSource::Reflected: return v.reflected;
    case ScopeSource::Load: return v.load;
    case ScopeSource::TuningParameter: return tuningParameter;
    case ScopeSource::ScanDelta: return (v.frequency - 1760000) / 1000;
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
    return fullScale ? static_cast<int>(static_cast<long long>(value) * size / fullScale) : value;
}

int scopeMax(int currentMax, int c1, int c2, int size)
{
    if (currentMax < c1)
        return static_cast<int>(c1 * 1.1);
    if (currentMax < c2)
        return static_cast<int>(c2 * 1.1);
    if (c1 < size && c2 < size)
        return static_cast<int>(size * 1.1);
    return currentMax;
}
