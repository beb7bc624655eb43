#pragma once
// The longest gap between turns of the GUI thread's event loop while it runs: a zero-interval
// timer notes when each of its ticks comes. A thread blocked on the line shows as one long gap.
#include <QTimer>
#include <algorithm>
#include <chrono>

class GapMeter {
public:
    GapMeter()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            if (m_ticks > 0)
                m_maxMs = std::max(m_maxMs, std::chrono::duration<double, std::milli>(now - m_last).count());
            m_last = now;
            ++m_ticks;
        });
    }
    void start()
    {
        m_maxMs = 0;
        m_ticks = 0;
        m_started = std::chrono::steady_clock::now();
        m_timer.start();
    }
    // The longest gap; *windowMs (if given) gets how long the meter ran.
    double stop(double* windowMs = nullptr)
    {
        m_timer.stop();
        if (windowMs)
            *windowMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_started).count();
        return m_maxMs;
    }

private:
    QTimer m_timer;
    std::chrono::steady_clock::time_point m_started, m_last;
    double m_maxMs = 0;
    long m_ticks = 0;
};

