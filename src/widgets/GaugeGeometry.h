#pragma once

#include <cstdint>
#include <vector>

// Pixel geometry of the bar gauge and the LED, as pure functions.
namespace krn::geom {

// Integer percentage of the gauge, (value - min) * 100 / (max - min). The bounds may be moved
// without re-clamping the value, so the result is held inside 0…100 (it is shown as a byte).
int gaugePercent(std::int64_t value, std::int64_t min, std::int64_t max);

// Filled width of a bar `width` pixels wide: (value - min) * width / (max - min), kept inside
// 0…width for the same reason.
int gaugeFillExtent(std::int64_t value, std::int64_t min, std::int64_t max, int width);

struct Segment {
    int x;     // offset from the left edge of the bar area
    int width;
};

// Lit segments of a row of `count` LEDs over `width` pixels with `space` pixels between them.
// A segment is drawn while its start lies below the filled extent and it fits inside the bar.
// Segments are at least one pixel wide, so more LEDs than pixels gives 1-pixel segments.
int gaugeSegmentWidth(int width, int count, int space);
std::vector<Segment> gaugeSegments(int width, int count, int space, int fillExtent);

// Line unit of the LED painter: width / 17, held to 1…6.
int ledLineUnit(int width);
// Thin line unit: half the line unit, at least 1.
int ledThinUnit(int width);

} // namespace krn::geom
