#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Pixel geometry of the scope screen. The client rectangle is (0, 0, width, height) with
// right = width and bottom = height lying just outside the last column and row.
namespace krn::geom {

// Columns of the vertical grid lines, anchored to the right edge where new samples enter:
// x = width - i for every i in 1 … width-1 divisible by step. A step of 0 (or less) gives none.
std::vector<int> scopeGridColumns(int width, int step);

// Rows of the horizontal grid lines for the values strictly between min and max that are
// multiples of step. A zero span or a zero step gives none. Each row appears once, top last.
std::vector<int> scopeGridRows(std::int64_t min, std::int64_t max, std::int64_t step, int height);

// Row of a trace sample: bottom - h - 1 with h = (s + adjust - min) * 100 / span * (height / 100)
// in floating point, truncated toward zero. No row for a zero span. Samples far outside the
// range are pulled in to a few screen heights beyond the edge: they are clipped either way,
// and the painter is never handed coordinates that overflow.
std::optional<int> scopeTraceRow(std::int64_t sample, std::int64_t adjust, std::int64_t min,
                                 std::int64_t max, int height);

// Column of history sample i (0 = newest): the newest at the last pixel column.
inline int scopeSampleColumn(int width, int i) { return width - i - 1; }

} // namespace krn::geom
