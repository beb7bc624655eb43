/*
 * Maps a value in min to max onto a percentage, a filled width and the offsets of lit LED
 * segments. An empty or reversed span gives 0, and results are clamped to the drawable range.
 */
#include "GaugeGeometry.h"

#include <algorithm>

namespace krn::geom {

int gaugePercent(std::int64_t value, std::int64_t min, std::int64_t max)
{
    const std::int64_t span = max - min;
    if (span <= 0)
        return 0;
    return static_cast<int>(std::clamp<std::int64_t>((value - min) * 100 / span, 0, 100));
}

int gaugeFillExtent(std::int64_t value, std::int64_t min, std::int64_t max, int width)
{
    const std::int64_t span = max - min;
    if (span <= 0 || width <= 0)
        return 0;
    // For example, value 30 with min 0, max 120 and width 200 gives 50.
    return static_cast<int>(std::clamp<std::int64_t>((value - min) * width / span, 0, width));
}

int gaugeSegmentWidth(int width, int count, int space)
{
    if (count <= 0)
        return std::max(width, 0);
    // For example, width 100 with 10 LEDs and 2-pixel gaps gives (100 - 18) / 10 = 8.
    return std::max(1, (width - space * (count - 1)) / count);
}

std::vector<Segment> gaugeSegments(int width, int count, int space, int fillExtent)
{
    std::vector<Segment> segs;
    if (count <= 0 || width <= 0)
        return segs;
    space = std::max(space, 0); // a negative gap would never advance
    const int w = gaugeSegmentWidth(width, count, space);
    // With w 8, space 2 and fillExtent 25, segments start at 0, 10 and 20.
    for (int x = 0; x < fillExtent && x + w <= width; x += w + space)
        segs.push_back({x, w});
    return segs;
}

// For example, a width of 51 gives 3.
int ledLineUnit(int width) { return std::clamp(width / 17, 1, 6); }

int ledThinUnit(int width) { return std::max(1, ledLineUnit(width) / 2); }

} // namespace krn::geom
