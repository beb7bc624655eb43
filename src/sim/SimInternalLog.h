#pragma once
// The simulated unit's internal tuning log: numbered samples of forward and reflected power.
// It starts with a recorded tuning run of a given length; while the log is switched on and
// the output is on, it records one sample every interval until it is full. Switching it on
// afresh starts a new log. Reading past the last sample gives two zero powers, which is how
// the unit says the log has ended.
#include <QByteArray>
#include <cstdint>
#include <utility>
#include <vector>

class SimInternalLog {
public:
    SimInternalLog(int capacity, int recorded, int ratedPower);

    void setEnabled(bool on);
    bool enabled() const { return m_enabled; }
    // Time passes with the output on or off; samples are taken of the powers given.
    void advance(int ms, bool outputOn, int forward, int reflected);
    // Reply to a read of sample index (0-based): forward and reflected, signed 16-bit each.
    QByteArray sample(int index) const;
    int size() const { return static_cast<int>(m_samples.size()); }
    int capacity() const { return m_capacity; }

    static constexpr int kIntervalMs = 100;

private:
    int m_capacity;
    bool m_enabled = false;
    int m_sinceSample = 0;
    std::vector<std::pair<std::int16_t, std::int16_t>> m_samples;
};
