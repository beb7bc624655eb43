#pragma once

#include <cstdint>

// Pixel geometry of the panel meter, as pure functions of the control size and the scale.
namespace krn::geom {

// Pixel offset along an inner scale of length `length` for an integer percentage.
int edgeOffset(int pct, int length);

// Horizontal edge meter: frame margins bx = width / 15, by = height / 5, inner length
// L = width - 2 * bx. Scale positions are columns.
struct EdgeHorzLayout {
    int width = 0, height = 0;
    int bx = 0, by = 0, length = 0;
    EdgeHorzLayout(int w, int h);
    int right() const { return width - 1; }
    int bottom() const { return height - 1; }
    int columnOfPercent(int pct) const;                     // x(v)
    int column(std::int64_t v, std::int64_t min, std::int64_t max) const;
    int barTop(int scaleWidth) const;                       // first row of the scale bar
    int tickTop() const { return 2 * by + 1; }
    int tickBottom() const { return bottom() - 2 * by + 1; }
    int needleTop() const { return by + 1; }
    int needleBottom() const { return bottom() - by + 1; }
};

// Vertical edge meter: the same with the axes exchanged; the scale runs upward from Min.
struct EdgeVertLayout {
    int width = 0, height = 0;
    int bx = 0, by = 0, length = 0;
    EdgeVertLayout(int w, int h);
    int right() const { return width - 1; }
    int bottom() const { return height - 1; }
    int scaleBottom() const { return by + length; }
    int rowOfPercent(int pct) const;                        // y(v)
    int row(std::int64_t v, std::int64_t min, std::int64_t max) const;
    int barLeft(int scaleWidth) const;
    int tickLeft() const { return 2 * bx + 1; }
    int tickRight() const { return right() - 2 * bx + 1; }
    int needleLeft() const { return bx + 1; }
    int needleRight() const { return right() - bx + 1; }
};

// Dial meter: Min at 310 degrees, the middle straight up, Max at 50 degrees (clockwise).
struct DialLayout {
    int width = 0, height = 0;
    int bx = 0, by = 0, cx = 0, py = 0;
    DialLayout(int w, int h);
    static int angleDegrees(int pct);
    struct Point { int x; int y; };
    Point pointOfPercent(int pct) const;                    // P(v)
    Point pivot() const { return {cx, py - by}; }           // inner end of the needle
};

} // namespace krn::geom
