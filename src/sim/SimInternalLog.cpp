/*
 * Builds the log's starting tuning run, then appends live samples in fixed time steps. setEnabled
 * restarts the log only on the off-to-on change. advance adds up elapsed time into one sample per
 * interval. sample turns one entry into four little-endian bytes.
 */
#include "SimInternalLog.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

SimInternalLog::SimInternalLog(int capacity, int recorded, int ratedPower)
    : m_capacity(std::max(0, capacity))
{
    // A negative recorded count gives no samples, and one above capacity gives exactly capacity
    // samples.
    const int n = std::clamp(recorded, 0, m_capacity);
    m_samples.reserve(static_cast<std::size_t>(n));
    for (int index = 0; index < n; ++index) {
        // A tuning run: power climbs, reflection falls as the unit finds the resonance.
        const double t = double(index) / std::max(1, recorded);
        // With ratedPower 1000, forward starts at 5 W and reaches 605 W once t is 0.25.
        const int fwd = static_cast<int>(ratedPower * 0.6 * std::min(1.0, 4 * t) + 5);
        const int rfl = static_cast<int>(fwd * 0.4 * std::exp(-6 * t) + (index * 37 % 11));
        m_samples.emplace_back(static_cast<std::int16_t>(fwd), static_cast<std::int16_t>(rfl));
    }
}

void SimInternalLog::setEnabled(bool on)
{
    // Switching on while already on keeps the samples, so only a real off-to-on change starts a
    // new log.
    if (on && !m_enabled) {
        m_samples.clear();
        m_sinceSample = 0;
    }
    m_enabled = on;
}

void SimInternalLog::advance(int ms, bool outputOn, int forward, int reflected)
{
    if (!m_enabled || !outputOn || size() >= m_capacity)
        return;
    m_sinceSample += ms;
    if (m_sinceSample < kIntervalMs)
        return;
    // The count restarts at zero instead of dropping one interval, so leftover time is lost: 30 ms
    // steps give a sample at 120 ms, then another at 240 ms.
    m_sinceSample = 0;
    // Two zero powers would read as the end of the log; the unit's own floor is one watt.
    const auto clampPower = [](int w) { return static_cast<std::int16_t>(std::clamp(w, 0, 32767)); };
    m_samples.emplace_back(clampPower(std::max(1, forward)), clampPower(reflected));
}

QByteArray SimInternalLog::sample(int index) const
{
    // Any index outside the log, negative included, gets four zero bytes.
    QByteArray b(4, '\0');
    if (index >= 0 && index < size()) {
        qToLittleEndian<std::int16_t>(m_samples[std::size_t(index)].first, b.data());
        qToLittleEndian<std::int16_t>(m_samples[std::size_t(index)].second, b.data() + 2);
    }
    return b;
}
