/*
 * Implements the simulated generator. The constructor draws the resonance, identity and history
 * from the seed. advanceTo runs the physics in fixed 10 ms steps. handle passes each request
 * through canned replies, then service commands, then set commands (1 to 127), then read commands.
 * Powers, tuning frequency, report counters and the internal log change only inside step, but
 * parameter reads of channels 2 and 3 draw from the same generator and so shift later jitter. Set
 * commands answer one status byte, and reads encode values little-endian.
 */
#include "SimModel.h"

#include "Commands.h"
#include "ReplyLayout.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kStepMs = 10;        // physics resolution
constexpr double kRampTauMs = 350; // forward power settles in about a second
constexpr double kDecayTauMs = 60; // and drops quickly when the output goes off
// The frequency distance at which gamma reaches 0.5: 60000 / (60000 + 60000).
constexpr double kResonanceWidthHz = 60000;

// A one-byte reply carrying a status code.
QByteArray csr(int code) { return QByteArray(1, static_cast<char>(code)); }

template <typename T>
QByteArray le(T value)
{
    // As wide as the type: le<std::int16_t>(300) gives bytes 2C 01.
    QByteArray bytes(static_cast<int>(sizeof(T)), Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Unsigned little-endian from the first `bytes` bytes: 10 27 with bytes 2 gives 10000. setCommand
// calls it only after the length check.
std::int64_t readLe(const QByteArray& data, int bytes)
{
    std::int64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(data[i]);
    return v;
}

// Always exactly width bytes: "ABC" at width 5 becomes ABC followed by two zero bytes, and longer
// text is cut off.
QByteArray text(const QByteArray& s, int width)
{
    QByteArray out = s.left(width);
    out.append(QByteArray(width - out.size(), '\0'));
    return out;
}

} // namespace

SimModel::SimModel(const SimConfig& config)
    : m_config(config), m_rng(config.seed), m_log(config.logSamples, config.logLength, config.size)
{
    // Resonance somewhere in the middle of the band, away from both edges.
    m_resonance = 1850000 + static_cast<int>(m_rng() % 200001);
    m_serialNumber = 100000 + m_rng() % 900000;
    m_checksum = static_cast<std::uint16_t>(m_rng());
    m_reports.draw(m_rng);
    for (auto& d : m_diagnostics)
        d = static_cast<std::uint16_t>(100 + m_rng() % 900);
    // m_start is 0 until resetTuning sets it, so this order makes the unit start at kMaxFrequency.
    resetTuning();
    m_frequency = m_start;
}

void SimModel::resetTuning()
{
    // Leaves m_frequency as it is, but the next step with output off moves it to the new start.
    m_lower = kMinFrequency;
    m_upper = kMaxFrequency;
    m_start = kMaxFrequency;
    m_rateMs = 100;
    m_goal = 100;
    m_gain = 100;
    m_deltaLimit = 5000;
    m_scanDelta = 1000;
    m_threshold = 100;
}

double SimModel::noise()
{
    // mt19937 yields 0 to 2^32-1; dividing by 2^31 gives [0, 2), and subtracting 1 gives [-1, 1).
    return static_cast<double>(m_rng()) / 2147483648.0 - 1.0;
}

double SimModel::gamma() const
{
    const double d = std::abs(m_frequency - m_resonance);
    // Example: 20000 Hz off resonance gives 20000/80000 = 0.25. Exactly on resonance still
    // reflects a little, because of the 0.02 floor.
    return std::clamp(d / (d + kResonanceWidthHz), 0.02, 0.95);
}

int SimModel::forwardPower() const { return static_cast<int>(std::lround(std::max(0.0, m_forward + m_jitter))); }
int SimModel::reflectedPower() const
{
    const double g = gamma();
    // Reflection grows with gamma squared: 1000 W forward at gamma 0.25 gives 62.5, which lround
    // makes 63.
    return static_cast<int>(std::lround(std::max(0.0, m_forward + m_jitter) * g * g));
}
int SimModel::loadPower() const { return std::max(0, forwardPower() - reflectedPower()); }
int SimModel::frequency() const { return static_cast<int>(std::lround(m_frequency)); }

bool SimModel::atSetpoint() const
{
    // A set point of 0 never counts as reached.
    if (!outputOn() || m_setpoint == 0)
        return false;
    const int regulated = m_regulationMode == 3 ? loadPower() : forwardPower();
    // Regulation mode 3 compares load power, other modes forward power. The tolerance is size/50
    // in integer division, so 20 W for a 1000 W unit.
    return std::abs(regulated - m_setpoint) <= m_config.size / 50;
}

void SimModel::advanceTo(std::int64_t ms)
{
    // Only whole steps run: advanceTo(25) from 0 runs two steps and leaves m_now at 20. An earlier
    // time does nothing.
    while (m_now + kStepMs <= ms) {
        step(kStepMs);
        m_now += kStepMs;
    }
}

void SimModel::step(int ms)
{
    const double g = gamma();
    if (outputOn()) {
        // Load regulation asks for enough forward power to deliver the set point despite the
        // reflection; capped where a real amplifier would fold back.
        double target = m_setpoint;
        if (m_regulationMode == 3)
            target = m_setpoint / std::max(0.05, 1.0 - g * g);
        // Whatever the mode, forward power never aims above 110% of the unit size.
        target = std::min(target, m_config.size * 1.1);
        // Each 10 ms step closes 10/350, about 2.9%, of the remaining gap.
        m_forward += (target - m_forward) * std::min(1.0, ms / kRampTauMs);
        // The jitter is at most ±0.2% of the size, and it is zero while forward power is 1 W or
        // less.
        m_jitter = noise() * m_config.size * 0.002 * (m_forward > 1 ? 1 : 0);
    } else {
        // Each step removes 10/60 of the power; the snap to zero below 0.5 W lets the decay end.
        m_forward -= m_forward * std::min(1.0, ms / kDecayTauMs);
        if (m_forward < 0.5)
            m_forward = 0;
        m_jitter = 0;
        // With output off the frequency goes back to the start, so every output-on tunes from
        // there.
        m_frequency = m_start;
    }

    // Equal limits mean fixed-frequency operation: no tuning, and the frequency is held at the
    // lower limit.
    const bool fixed = m_lower == m_upper;
    if (outputOn() && !fixed) {
        m_sinceTuneStep += ms;
        // Tuning acts once per m_rateMs. At the default 100 ms that is every tenth step; any rate
        // of 10 ms or less acts every step.
        if (m_sinceTuneStep >= m_rateMs) {
            m_sinceTuneStep = 0;
            // With size 1000 and gamma 0.25 this is 62.5, below the default goal of 100, so the
            // frequency stays put.
            const double param = m_config.size * g * g; // reflected x size / forward
            const double distance = m_resonance - m_frequency;
            if (param > m_goal) {
                // Moves a gain-per-mille share of the distance: 200000 Hz at gain 100 is 20000 Hz,
                // clamped to the default 5000 Hz limit.
                double move = distance * m_gain / 1000.0;
                move = std::clamp(move, -double(m_deltaLimit), double(m_deltaLimit));
                m_frequency = std::clamp(m_frequency + move, double(m_lower), double(m_upper));
            }
        }
    } else if (fixed) {
        m_frequency = m_lower;
    }
    // Also pulls the frequency back inside limits that changed since the last step.
    m_frequency = std::clamp(m_frequency, double(m_lower), double(m_upper));
    // Reports, alarms and the log run last, so they see this step's powers and status.
    m_reports.advance(ms, outputOn(), forwardPower());
    m_reports.alarmsNow(statusWord() & StatusWord::AlarmMask);
    m_log.advance(ms, outputOn(), forwardPower(), reflectedPower());
}

std::uint32_t SimModel::statusWord() const
{
    using namespace StatusWord;
    std::uint32_t w = 0;
    if (outputOn()) w |= OutputOn;
    if (m_regulationMode == 3) w |= LoadRegulation;
    if (m_interlockOpen) w |= InterlockOpen;
    if (m_lower == m_upper) w |= FixedFrequency;
    if (m_scaledSetpoint) w |= SetpointScaled;
    if (m_rfRequest) w |= RfRequest;
    if (m_digitalFreq) w |= DigitalFrequencyDisplay;
    if (m_continuousTuning) w |= ContinuousTuning;
    if (atSetpoint()) w |= AtSetpoint;
    if (m_internalLogOn) w |= InternalLogging;
    // Set only while RF is requested and the interlock is open, both at once.
    if (m_rfRequest && m_interlockOpen) w |= RfWithoutInterlock;
    // A zero heartbeat on the host port shows as heartbeat time-out off.
    if (m_heartbeatMs[kHostPort] == 0) w |= HeartbeatTimeoutOff;
    // Extra bits can only add to the physics bits, never clear them.
    return w | m_extraStatus;
}

QByteArray SimModel::handle(int command, const QByteArray& data)
{
    // A canned reply for a command comes before service handling and everything else.
    if (const auto canned = m_config.cannedReplies.constFind(command); canned != m_config.cannedReplies.cend())
        return *canned;
    if (auto service = serviceCommand(command, data))
        return *service;
    if (command >= 1 && command <= 127)
        return setCommand(command, data);
    return readCommand(command, data);
}

QByteArray SimModel::setCommand(int command, const QByteArray& data)
{
    // Expected data length of each set command the unit knows.
    int need = -1;
    switch (command) {
    case Cmd::OutputOff: case Cmd::OutputOn: need = 0; break;
    case Cmd::SetSetpoint: case Cmd::SetFrequencyRate: case Cmd::SetTuningGoal:
    case Cmd::SetTuningGain: case Cmd::SetScanThreshold: case Cmd::SetHeartbeatTimeout:
    case Cmd::SetHostTimeout: need = 2; break;
    case Cmd::SetLowerFrequency: case Cmd::SetUpperFrequency: case Cmd::SetStartFrequency:
    case Cmd::SetTuningDeltaLimit: case Cmd::SetScanDeltaLimit: case Cmd::ServiceAccess: need = 4; break;
    case Cmd::ResetTuning: case Cmd::SetRegulationMode: case Cmd::SetControlMode:
    case Cmd::SetScaledSetpoint: case Cmd::SetDigitalFrequencyDisplay: case Cmd::SetContinuousTuning:
    case Cmd::SetLowBusFaultInactive: case Cmd::SetInternalLog: need = 1; break;
    default: return csr(Csr::NotImplemented);
    }
    const bool outputCommand = command == Cmd::OutputOff || command == Cmd::OutputOn
        || command == Cmd::SetSetpoint || command == Cmd::SetControlMode;
    // Availability is checked before length, so a disabled command answers NotImplemented even
    // when its length is wrong.
    if (outputCommand && !m_config.outputControl)
        return csr(Csr::NotImplemented);
    if ((command == Cmd::ResetTuning && !m_config.factoryDefaults)
        || (command == Cmd::SetInternalLog && !m_config.internalLog))
        return csr(Csr::NotImplemented);
    if (data.size() != need)
        return csr(Csr::WrongByteCount);

    // Values are read unsigned, so two bytes FF FF give 65535 and fail the range checks.
    const std::int64_t v = need > 0 ? readLe(data, need) : 0;
    auto inRange = [&](std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; };
    // Accepts only 0 or 1 and leaves the target unchanged on any other value.
    auto flag = [&](bool& target) {
        if (!inRange(0, 1))
            return csr(Csr::DataOutOfRange);
        target = v == 1;
        return csr(Csr::Ok);
    };

    switch (command) {
    case Cmd::OutputOff:
    case Cmd::OutputOn:
        // Output switching and set point are refused unless control mode is 2.
        if (m_controlMode != 2)
            return csr(Csr::WrongControlMode);
        m_rfRequest = command == Cmd::OutputOn;
        return csr(Csr::Ok);
    case Cmd::SetSetpoint:
        if (m_controlMode != 2)
            return csr(Csr::WrongControlMode);
        if (!inRange(0, m_config.size))
            return csr(Csr::DataOutOfRange);
        m_setpoint = static_cast<int>(v);
        return csr(Csr::Ok);
    case Cmd::SetRegulationMode:
        if (!inRange(1, 3))
            return csr(Csr::DataOutOfRange);
        // The range is checked before the output state, so a bad value reports out of range even
        // with output on.
        if (outputOn())
            return csr(Csr::OutputIsOn);
        m_regulationMode = static_cast<int>(v);
        return csr(Csr::Ok);
    case Cmd::SetControlMode:
        if (v != 2 && v != 4)
            return csr(Csr::DataOutOfRange);
        m_controlMode = static_cast<int>(v);
        return csr(Csr::Ok);
    case Cmd::SetLowerFrequency:
        // Together with the upper and start checks this keeps lower ≤ start ≤ upper at all times.
        if (!inRange(kMinFrequency, kMaxFrequency) || v > m_start)
            return csr(Csr::DataOutOfRange);
        m_lower = static_cast<int>(v);
        return csr(Csr::Ok);
    case Cmd::SetUpperFrequency:
        if (!inRange(kMinFrequency, kMaxFrequency) || v < m_start)
            return csr(Csr::DataOutOfRange);
        m_upper = static_cast<int>(v);
        return csr(Csr::Ok);
    case Cmd::SetStartFrequency:
        if (!inRange(m_lower, m_upper))
            return csr(Csr::DataOutOfRange);
        m_start = static_cast<int>(v);
        // A new start frequency is where the unit tunes from.
        m_frequency = m_start;
        return csr(Csr::Ok);
    case Cmd::ResetTuning:
        if (!inRange(0, 1))
            return csr(Csr::DataOutOfRange);
        // A value of 0 is accepted and changes nothing.
        if (v == 1) {
            if (outputOn())
                return csr(Csr::OutputIsOn);
            resetTuning();
        }
        return csr(Csr::Ok);
    case Cmd::SetFrequencyRate:
        if (!inRange(5, 1000)) return csr(Csr::DataOutOfRange);
        m_rateMs = static_cast<int>(v);
        return csr(Csr::Ok);
    case Cmd::SetTuningGoal:
        if (!inRange(1, 8000)) return csr(Csr::DataOutOfRange);
        m_goal = static_cast<int>(v);
        return csr(Csr::Ok);
    case Cmd::SetTuningGain:
        if (!inRange(1, 1000)) return csr(Csr::DataOutOfRange);
        m_gain = static_cast<int>(v);
        return csr(Csr::Ok);
    case Cmd::SetTuningDeltaLimit:
        if (!inRange(1, 100000)) return csr(Csr::DataOutOfRange);
        m_deltaLimit = static_cast<int>(v);
        return csr(Csr::Ok);
    case Cmd::SetScanDeltaLimit:
        if (!inRange(1, 100000)) return csr(Csr::DataOutOfRange);
        m_scanDelta = static_cast<int>(v);
        return csr(Csr::Ok);
    case Cmd::SetScanThreshold:
        if (!inRange(1, 8000)) return csr(Csr::DataOutOfRange);
        m_threshold = static_cast<int>(v);
        return csr(Csr::Ok);
    case Cmd::SetHeartbeatTimeout:
        // One value for every host port; the request names no port.
        m_heartbeatMs.fill(static_cast<int>(v));
        return csr(Csr::Ok);
    case Cmd::SetHostTimeout:
        if (!inRange(1, 6000)) return csr(Csr::DataOutOfRange);
        m_hostTimeout10ms = static_cast<int>(v);
        return csr(Csr::Ok);
    case Cmd::ServiceAccess:
        // The whole four bytes must match; a wrong code also withdraws access that was granted
        // earlier.
        m_serviceAccess = data == QByteArray(Cmd::kServiceAccessCode);
        return csr(m_serviceAccess ? Csr::Ok : Csr::DataOutOfRange);
    case Cmd::SetScaledSetpoint:
        if (outputOn()) return csr(Csr::OutputIsOn);
        return flag(m_scaledSetpoint);
    case Cmd::SetDigitalFrequencyDisplay: return flag(m_digitalFreq);
    case Cmd::SetContinuousTuning: return flag(m_continuousTuning);
    case Cmd::SetLowBusFaultInactive: return flag(m_lowBusFaultInactive);
    case Cmd::SetInternalLog: {
        // On a range error the flag stays as it was, and passing it on to the log changes nothing.
        // A repeated switch-on does not restart the log.
        const QByteArray answer = flag(m_internalLogOn);
        m_log.setEnabled(m_internalLogOn);
        return answer;
    }
    default: return csr(Csr::NotImplemented);
    }
}

QByteArray SimModel::readCommand(int command, const QByteArray& data)
{
    // The same NotImplemented byte answers unknown reads and reads with a malformed argument.
    const QByteArray unknown = csr(Csr::NotImplemented);
    const int size = m_config.size;
    switch (command) {
    case Cmd::ReadUnitName: return m_config.name.toLatin1();
    // Decimal ASCII text, for example "1000".
    case Cmd::ReadUnitSize: return QByteArray::number(size);
    case Cmd::ReadSoftwarePartNumber: return text(m_config.partNumber.toLatin1(), Reply::kPartNumberLength);
    case Cmd::ReadSoftwareRevision: return QByteArray("C07");
    case Cmd::ReadSoftwareId: return text("KRN SIMULATED GENERATOR 1.0", 32);
    case Cmd::ReadSerialNumber: return le<std::uint32_t>(m_serialNumber);
    case Cmd::ReadDnMacId: return csr(m_config.macId);
    case Cmd::ReadDnBaudRate: return csr(2);
    case Cmd::ReadDnSoftwareVersion: return QByteArray("2.1");
    case Cmd::ReadAcOnTime: return le<std::uint32_t>(m_reports.counter(SimReports::AcOnQuarterHours));
    case Cmd::ReadRfOnTime: return le<std::uint32_t>(m_reports.counter(SimReports::RfOnQuarterHours));
    case Cmd::ReadDeliveredEnergy: return le<std::uint32_t>(m_reports.counter(SimReports::DeliveredQuarterKwh));
    case Cmd::ReadLifeCounter: {
        if (!m_config.statusBlock) return unknown;
        // One byte naming one of ten counters, 0 to 9.
        if (data.size() != 1 || static_cast<std::uint8_t>(data[0]) >= 10)
            return unknown;
        return le<std::uint32_t>(m_reports.counter(static_cast<std::uint8_t>(data[0])));
    }
    case Cmd::ReadFaultHistory:
        if (!m_config.statusBlock) return unknown;
        return QByteArray(reinterpret_cast<const char*>(m_reports.faultHistory().data()), 10);
    case Cmd::ReadRegulationMode: return csr(m_regulationMode);
    case Cmd::ReadControlMode:
        if (!m_config.statusBlock) return unknown;
        return csr(m_controlMode);
    case Cmd::ReadLowerFrequency: return le<std::uint32_t>(m_lower);
    case Cmd::ReadUpperFrequency: return le<std::uint32_t>(m_upper);
    case Cmd::ReadStartFrequency: return le<std::uint32_t>(m_start);
    // Settings are stored as int and sent as their low 16 or 32 bits.
    case Cmd::ReadFrequencyRate: return le<std::int16_t>(m_rateMs);
    case Cmd::ReadTuningGoal: return le<std::int16_t>(m_goal);
    case Cmd::ReadTuningGain: return le<std::int16_t>(m_gain);
    case Cmd::ReadTuningDeltaLimit: return le<std::int32_t>(m_deltaLimit);
    case Cmd::ReadScanDeltaLimit: return le<std::int32_t>(m_scanDelta);
    case Cmd::ReadScanThreshold: return le<std::int16_t>(m_threshold);
    case Cmd::ReadForwardPower: return le<std::int16_t>(forwardPower());
    case Cmd::ReadReflectedPower: return le<std::int16_t>(reflectedPower());
    // Reported in thousandths: gamma 0.25 gives 250.
    case Cmd::ReadGamma: return le<std::uint16_t>(static_cast<std::uint16_t>(std::lround(gamma() * 1000)));
    case Cmd::ReadVswr: {
        const double g = gamma();
        // VSWR in thousandths: gamma 0.25 gives 1.25/0.75 ≈ 1.667, sent as 1667.
        return le<std::uint16_t>(static_cast<std::uint16_t>(std::lround((1 + g) / (1 - g) * 1000)));
    }
    case Cmd::ReadFrequency: return le<std::int32_t>(frequency());
    case Cmd::ReadStatus: return le<std::uint32_t>(statusWord());
    case Cmd::ReadStatusBlock: {
        if (!m_config.statusBlock) return unknown;
        const double g = gamma();
        Reply::StatusBlock block;
        block.forward = forwardPower();
        block.reflected = reflectedPower();
        block.load = loadPower();
        block.setpoint = m_setpoint;
        block.status = statusWord();
        block.frequency = frequency();
        block.gamma = static_cast<int>(std::lround(g * 1000));
        block.vswr = static_cast<int>(std::lround((1 + g) / (1 - g) * 1000));
        QByteArray b(Reply::kStatusBlockLength, Qt::Uninitialized);
        Reply::encodeStatusBlock(block, reinterpret_cast<std::uint8_t*>(b.data()));
        return b;
    }
    case Cmd::ReadCapabilities: {
        if (!m_config.statusBlock)
            return QByteArray(2, '\0'); // older units answer with another length
        QByteArray b(Reply::kCapabilitiesLength, Qt::Uninitialized);
        Reply::encodeCapabilities({m_config.outputControl, m_config.factoryDefaults},
                                  reinterpret_cast<std::uint8_t*>(b.data()));
        return b;
    }
    case Cmd::ReadParameter: {
        if (data.size() != 1) return unknown;
        const int channel = static_cast<std::uint8_t>(data[0]);
        std::int16_t value = 0;
        switch (channel) {
        // Scaled so that full size reads 4000: 500 W on a 1000 W unit gives 2000.
        case 0: value = static_cast<std::int16_t>(forwardPower() * 4000 / size); break;
        case 1: value = static_cast<std::int16_t>(reflectedPower() * 4000 / size); break;
        // These two reads draw from the physics generator, so they shift all the noise that
        // follows.
        case 2: value = static_cast<std::int16_t>(2100 + std::lround(noise() * 20)); break; // supply
        case 3: value = static_cast<std::int16_t>(812 + std::lround(noise() * 5)); break;   // temperature
        case Reply::kSetpointParameter: value = Reply::parameterForSetpoint(m_setpoint, size); break;
        // Any other channel answers channel × 16, for example 80 for channel 5.
        default: value = static_cast<std::int16_t>(channel * 16); break;
        }
        return le<std::int16_t>(value);
    }
    case Cmd::ReadHeartbeatTimeout: {
        // Only ports 0 to 2 exist; the index byte picks one heartbeat.
        if (data.size() != 1 || static_cast<std::uint8_t>(data[0]) > 2) return unknown;
        return le<std::int16_t>(static_cast<std::int16_t>(m_heartbeatMs[static_cast<std::uint8_t>(data[0])]));
    }
    case Cmd::ReadHostTimeout: return le<std::int16_t>(static_cast<std::int16_t>(m_hostTimeout10ms));
    case Cmd::ReadFirmwareChecksum: return le<std::uint16_t>(m_checksum);
    case Cmd::ReadDiagnostics: {
        QByteArray b;
        // Three bytes per value, a zero and then the value, so 16 values give 48 bytes.
        for (std::uint16_t v : m_diagnostics) {
            b += '\0';
            b += le<std::uint16_t>(v);
        }
        return b;
    }
    case Cmd::ReadInternalLogSample: {
        if (!m_config.internalLog || data.size() != 2) return unknown;
        // The sample index is a 16-bit unsigned little-endian number, so it cannot be negative.
        return m_log.sample(static_cast<int>(readLe(data, 2)));
    }
    default: return unknown;
    }
}
