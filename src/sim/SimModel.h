#pragma once
// The simulated generator: answers every command the panel uses, with physics worth watching
// (forward power ramps to the set point, reflected power grows with the distance from a
// resonance, auto-tuning walks toward it). Deterministic for a given seed and time sequence:
// time only moves through advanceTo().
#include "SimConfig.h"
#include "SimInternalLog.h"
#include "SimReports.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>
#include <random>

class SimModel {
public:
    explicit SimModel(const SimConfig& config);

    // Reply data for one request; set commands answer one CSR byte.
    QByteArray handle(int command, const QByteArray& data);
    // Runs the physics up to the given simulated time (ms since start); never goes back.
    void advanceTo(std::int64_t ms);

    const SimConfig& config() const { return m_config; }
    std::uint32_t statusWord() const;
    int forwardPower() const;
    int reflectedPower() const;
    int loadPower() const;
    int frequency() const;
    int resonance() const { return m_resonance; }
    int setpoint() const { return m_setpoint; }
    bool rfRequest() const { return m_rfRequest; }

    // Levers for demos and tests: bits of the status word the physics does not produce
    // (alarms, firmware warnings), and the user-port interlock.
    void setExtraStatusBits(std::uint32_t bits) { m_extraStatus = bits; }
    void setInterlockOpen(bool open) { m_interlockOpen = open; }
    void setResonance(int hz) { m_resonance = hz; }

    // Technician service levers (SimService.cpp): what the diagnostic test answers, the
    // firmware checksum, and the heartbeat time-out of each host port.
    enum class DiagnosticReply { AllPass, SomeFail, AllZero, Short };
    void setDiagnosticReply(DiagnosticReply reply) { m_diagnosticReply = reply; }
    void setChecksum(std::uint16_t checksum) { m_checksum = checksum; }
    std::uint16_t checksum() const { return m_checksum; }
    int heartbeat(int port) const { return port >= 0 && port < 3 ? m_heartbeatMs[port] : 0; }
    int hostTimeout10ms() const { return m_hostTimeout10ms; }
    bool scaledSetpoint() const { return m_scaledSetpoint; }
    bool continuousTuning() const { return m_continuousTuning; }
    bool lowBusFaultInactive() const { return m_lowBusFaultInactive; }
    // The host port this unit is talked to through (the DB9 port of the heartbeat list).
    static constexpr int kHostPort = 1;

    static constexpr int kMinFrequency = 1765000;
    static constexpr int kMaxFrequency = 2165000;

private:
    // Service commands answered apart from the rest (SimService.cpp); none: not handled there.
    std::optional<QByteArray> serviceCommand(int command, const QByteArray& data);
    QByteArray setCommand(int command, const QByteArray& data);
    QByteArray readCommand(int command, const QByteArray& data);
    void step(int ms);
    double gamma() const;
    double noise(); // uniform in [-1, 1)
    bool outputOn() const { return m_rfRequest && !m_interlockOpen; }
    bool atSetpoint() const;
    void resetTuning();

    SimConfig m_config;
    std::mt19937 m_rng;
    std::int64_t m_now = 0;
    int m_sinceTuneStep = 0;

    // Output and modes
    bool m_rfRequest = false;
    bool m_interlockOpen = false;
    int m_setpoint = 0;
    int m_regulationMode = 2; // 1 external, 2 forward, 3 load
    int m_controlMode = 2;    // 2 panel, 4 user
    double m_forward = 0;
    double m_jitter = 0;

    // Frequency and tuning
    int m_resonance = 0;
    double m_frequency = 0;
    int m_lower = kMinFrequency;
    int m_upper = kMaxFrequency;
    int m_start = 0;
    int m_rateMs = 0, m_goal = 0, m_gain = 0, m_deltaLimit = 0, m_scanDelta = 0, m_threshold = 0;

    // Flags and service settings
    bool m_scaledSetpoint = false, m_digitalFreq = false, m_continuousTuning = false;
    bool m_lowBusFaultInactive = false, m_internalLogOn = false, m_serviceAccess = false;
    int m_hostTimeout10ms = 50;
    std::array<int, 3> m_heartbeatMs{0, 0, 5000}; // personality card, DB9 host port, flash host port
    DiagnosticReply m_diagnosticReply = DiagnosticReply::AllPass;
    std::uint32_t m_extraStatus = 0;

    // Identity and history, drawn from the seed
    std::uint32_t m_serialNumber = 0;
    std::uint16_t m_checksum = 0;
    SimReports m_reports;
    SimInternalLog m_log;
    std::array<std::uint16_t, 16> m_diagnostics{};
};
