#pragma once
// What the simulated unit reports about its life: the ten lifetime counters (AC-on and RF-on
// time and delivered energy in quarters of an hour and of a kWh, joules, power-up and RF-on
// events, fault counts) and the history of the last ten faults, most recent first. The
// counters grow while time passes and the output is on; a fault that appears is counted and
// goes to the front of the history.
#include <array>
#include <cstdint>
#include <random>

class SimReports {
public:
    // The unit's past, drawn from the seed.
    void draw(std::mt19937& rng);

    // ms of simulated time with the output on or off, delivering forwardW.
    void advance(int ms, bool outputOn, int forwardW);
    // The alarm bits of the status word as they are now; new ones are recorded as faults.
    void alarmsNow(std::uint32_t alarmBits);

    std::uint32_t counter(int index) const { return m_counters[std::size_t(index)]; }
    const std::array<std::uint8_t, 10>& faultHistory() const { return m_history; }

    enum Index { AcOnQuarterHours, RfOnQuarterHours, DeliveredQuarterKwh, Joules, PowerUps, RfOnEvents,
                 DeviceNetFaults, RfWithoutInterlockFaults, LineFaults, OvertempFaults };

private:
    void addFault(int code, Index counter);

    std::array<std::uint32_t, 10> m_counters{};
    std::array<std::uint8_t, 10> m_history{};
    std::uint32_t m_alarms = 0;
    bool m_wasOn = false;
    std::int64_t m_acMs = 0, m_rfMs = 0;
    double m_joules = 0, m_quarterKwhJoules = 0;
};
