/*
 * Three layout structs derive pixel positions for horizontal, vertical and dial meters from the
 * control size. A value is first reduced to 0 to 100 by scalePercent, then placed through
 * edgeOffset or the dial angle. Fractions are rounded with roundEven.
 */
#include "MeterGeometry.h"

#include "ScaleMath.h"

#include <cmath>
#include <numbers>

namespace krn::geom {

int edgeOffset(int pct, int length)
{
    // For example, pct 25 with length 100 gives 24.5, which rounds to 24 because ties go to even.
    return roundEven(static_cast<double>(pct) * (length - 2) / 100.0);
}

EdgeHorzLayout::EdgeHorzLayout(int w, int h)
    : width(w), height(h), bx(w / 15), by(h / 5), length(w - 2 * (w / 15))
{
}

int EdgeHorzLayout::columnOfPercent(int pct) const { return edgeOffset(pct, length) + bx + 1; }

int EdgeHorzLayout::column(std::int64_t v, std::int64_t min, std::int64_t max) const
{
    return columnOfPercent(scalePercent(v, min, max));
}

int EdgeHorzLayout::barTop(int scaleWidth) const { return (height - scaleWidth + 1) / 2; }

EdgeVertLayout::EdgeVertLayout(int w, int h)
    : width(w), height(h), bx(w / 5), by(h / 15), length(h - 2 * (h / 15))
{
}

int EdgeVertLayout::rowOfPercent(int pct) const
{
    // Rows are counted up from scaleBottom, so 0% lies near the bottom and 100% near the top.
    return scaleBottom() - edgeOffset(pct, length) - 1;
}

int EdgeVertLayout::row(std::int64_t v, std::int64_t min, std::int64_t max) const
{
    return rowOfPercent(scalePercent(v, min, max));
}

int EdgeVertLayout::barLeft(int scaleWidth) const { return (width - scaleWidth + 1) / 2; }

DialLayout::DialLayout(int w, int h)
    : width(w), height(h), bx(w / 11), by(h / 11), cx(w / 2), py(h - h / 4)
{
}

int DialLayout::angleDegrees(int pct)
{
    // pct 0 gives 310, 49 gives 359, 50 wraps to 0 (straight up) and 100 gives 50.
    int a = pct + 310;
    if (a > 359)
        a = pct - 50;
    return a;
}

DialLayout::Point DialLayout::pointOfPercent(int pct) const
{
    const double a = angleDegrees(pct) / 360.0 * 2.0 * std::numbers::pi;
    const int x = cx + roundEven(std::sin(a) * (width / 2));
    // The cosine is subtracted because screen y grows downward. The 2 * by term shifts the arc
    // down.
    const int y = height / 2 + 2 * by - roundEven(std::cos(a) * (height / 2));
    return {x, y};
}

} // namespace krn::geom
