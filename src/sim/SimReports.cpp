/*
 * Keeps the simulated unit's lifetime counters and its fault history. draw gives the unit a past.
 * advance turns elapsed time and delivered energy into whole-unit counter steps and carries the
 * remainders into the next call. alarmsNow counts each alarm bit that has newly appeared as a
 * fault and pushes its code onto the front of the history.
 */
#include "SimReports.h"

#include "ReplyLayout.h"

namespace {
constexpr std::int64_t kQuarterHourMs = 15 * 60 * 1000;
// One quarter kWh in joules: 0.25 × 3.6e6 = 900000 J.
constexpr double kQuarterKwhJoules = 0.25 * 3.6e6;
} // namespace

void SimReports::draw(std::mt19937& rng)
{
    // A unit with a past: hours, energy and events drawn from the seed.
    for (auto& c : m_counters)
        c = rng() % 400000;
    // Only the first three history slots get a drawn fault code, 1..4; the rest stay zero.
    for (std::size_t i = 0; i < m_history.size(); ++i)
        m_history[i] = i < 3 ? static_cast<std::uint8_t>(1 + rng() % 4) : 0;
    m_counters[PowerUps] += 1; // this one
}

void SimReports::advance(int ms, bool outputOn, int forwardW)
{
    m_acMs += ms;
    // A while loop, not an if: one 40-minute step adds two quarter hours and keeps the 10 minutes
    // left over for the next call.
    while (m_acMs >= kQuarterHourMs) {
        m_acMs -= kQuarterHourMs;
        ++m_counters[AcOnQuarterHours];
    }
    if (outputOn && !m_wasOn)
        ++m_counters[RfOnEvents];
    m_wasOn = outputOn;
    if (!outputOn)
        return;
    m_rfMs += ms;
    while (m_rfMs >= kQuarterHourMs) {
        m_rfMs -= kQuarterHourMs;
        ++m_counters[RfOnQuarterHours];
    }
    const double joules = double(forwardW) * ms / 1000.0;
    m_joules += joules;
    // Only whole joules reach the counter and the fraction carries over. At 100 W, a 5 ms step
    // adds 0.5 J, so two such steps count 1.
    if (m_joules >= 1) {
        const auto whole = static_cast<std::uint32_t>(m_joules);
        m_counters[Joules] += whole;
        m_joules -= whole;
    }
    m_quarterKwhJoules += joules;
    while (m_quarterKwhJoules >= kQuarterKwhJoules) {
        m_quarterKwhJoules -= kQuarterKwhJoules;
        ++m_counters[DeliveredQuarterKwh];
    }
}

void SimReports::alarmsNow(std::uint32_t alarmBits)
{
    using namespace StatusWord;
    // Only bits that are set now and were clear on the last call count. An alarm that stays on is
    // not counted again until it clears and comes back.
    const std::uint32_t appeared = alarmBits & ~m_alarms;
    m_alarms = alarmBits;
    if (appeared & Overtemperature) addFault(1, OvertempFaults);
    if (appeared & LineFault) addFault(2, LineFaults);
    if (appeared & RfWithoutInterlock) addFault(3, RfWithoutInterlockFaults);
    if (appeared & DeviceNetTimeout) addFault(4, DeviceNetFaults);
}

void SimReports::addFault(int code, Index counter)
{
    ++m_counters[counter];
    // Moves every entry one place back, which drops the oldest, so the new code can go first.
    for (std::size_t i = m_history.size() - 1; i > 0; --i)
        m_history[i] = m_history[i - 1];
    m_history[0] = static_cast<std::uint8_t>(code);
}
