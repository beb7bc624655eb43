/*
 * Turns scope settings into pixel positions: grid columns counted back from the right edge, grid
 * rows taken from the percentage buckets of the scale arithmetic, and the row of each trace
 * sample. All three are pure functions of their arguments and share no state.
 */
#include "ScopeGeometry.h"

#include "ScaleMath.h"

#include <algorithm>
#include <cmath>

namespace krn::geom {

std::vector<int> scopeGridColumns(int width, int step)
{
    std::vector<int> cols;
    if (step <= 0)
        return cols;
    // For width 10 and step 3, i takes 3, 6 and 9 and gives columns 7, 4 and 1; i stops at width -
    // 1, so column 0 never gets a line.
    for (int i = step; i <= width - 1; i += step)
        cols.push_back(width - i);
    return cols;
}

std::vector<int> scopeGridRows(std::int64_t min, std::int64_t max, std::int64_t step, int height)
{
    std::vector<int> rows;
    if (step == 0 || max <= min)
        return rows;
    // The range min + 1 … max - 1 leaves out both edges; alert colouring is off, so only pct and
    // hasMultiple matter here.
    const auto groups = scaleBuckets(min, max, min + 1, max - 1, step, 0, false);
    for (const ScaleBucket &g : groups) {
        if (!g.hasMultiple)
            continue;
        const int y = height - roundEven(static_cast<double>(g.pct) * height / 100.0);
        // Neighbouring buckets can round to the same row on a short screen; a repeat of the row
        // just added is dropped.
        if (rows.empty() || rows.back() != y)
            rows.push_back(y);
    }
    return rows;
}

std::optional<int> scopeTraceRow(std::int64_t sample, std::int64_t adjust, std::int64_t min,
                                 std::int64_t max, int height)
{
    const std::int64_t span = max - min;
    if (span == 0)
        return std::nullopt;
    const double h = static_cast<double>(sample + adjust - min) * 100.0 / static_cast<double>(span)
                     * (height / 100.0);
    // With height 100 the limit is 416, so even a wild sample ends up on a row between -317 and
    // 515.
    const double limit = 4.0 * height + 16.0;
    const double clamped = std::clamp(std::trunc(h), -limit, limit);
    return height - static_cast<int>(clamped) - 1;
}

} // namespace krn::geom
