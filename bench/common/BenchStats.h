#pragma once
// Small helpers shared by the benchmarks.
#include <algorithm>
#include <chrono>
#include <vector>

inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double microsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count();
}

#include <sched.h>

// Runs the whole benchmark (threads made later inherit it) on one CPU. With the peer on
// another CPU the figures depend on which thread the scheduler happens to place where, and an
// idle virtual CPU can take tens of microseconds to wake; on one CPU both sides of a comparison
// pay the same switches and the ratio measures the code.
inline void pinToOneCpu()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &set);
    sched_setaffinity(0, sizeof set, &set);
}
