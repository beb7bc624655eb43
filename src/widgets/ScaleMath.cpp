/*
 * Integer helpers for meter scales: rounding, a clamped percentage, floor division, and
 * scaleBuckets. scaleBuckets splits lo to hi into one group per percentage, so a painter draws
 * each percent once. Each group also tells whether it holds a multiple of step and whether it
 * reaches the alert level.
 */
#include "ScaleMath.h"

#include <algorithm>
#include <cmath>

namespace krn::geom {

int roundEven(double v)
{
    // nearbyint honours the default rounding mode, which is to nearest, ties to even.
    return static_cast<int>(std::nearbyint(v));
}

int scalePercent(std::int64_t v, std::int64_t min, std::int64_t max)
{
    const std::int64_t span = max - min;
    if (span <= 0)
        return 0;
    // For example, v 50 in 0 to 200 gives 25, and v -10 gives -5, clamped to 0.
    const std::int64_t pct = (v - min) * 100 / span;
    return static_cast<int>(std::clamp<std::int64_t>(pct, 0, 100));
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // Truncating division rounds toward zero, so with mixed signs and a remainder q drops by one:
    // -7 / 2 gives -3, corrected to -4. b must be nonzero.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

namespace {

// Smallest d >= 0 with d * 100 / span >= pct (integer division), i.e. the first offset from
// min whose percentage is pct.
std::int64_t firstOffsetOfPercent(int pct, std::int64_t span)
{
    // d * 100 >= pct * span  <=>  d >= ceil(pct * span / 100)
    const std::int64_t n = static_cast<std::int64_t>(pct) * span;
    // For example, pct 1 with span 250 gives 3, since 2 * 100 / 250 = 0 and 3 * 100 / 250 = 1.
    return (n + 99) / 100;
}

} // namespace

std::vector<ScaleBucket> scaleBuckets(std::int64_t min, std::int64_t max, std::int64_t lo,
                                      std::int64_t hi, std::int64_t step, std::int64_t alert,
                                      bool useAlert)
{
    std::vector<ScaleBucket> out;
    lo = std::max(lo, min);
    hi = std::min(hi, max);
    if (lo > hi)
        return out;
    if (step < 0)
        step = -step;
    const std::int64_t span = max - min;

    auto addGroup = [&](int pct, std::int64_t a, std::int64_t b) {
        a = std::max(a, lo);
        b = std::min(b, hi);
        if (a > b)
            return;
        ScaleBucket g;
        g.pct = pct;
        // The group is stroked in alert colour when its top value reaches alert.
        g.strokeAlert = useAlert && b >= alert;
        if (step > 0) {
            // The largest multiple of step not above b lies in the group exactly when it is at
            // least a. For a = 3, b = 5 and step 4, that multiple is 4.
            const std::int64_t lastMultiple = floorDiv(b, step) * step;
            if (lastMultiple >= a) {
                g.hasMultiple = true;
                g.multipleAlert = useAlert && lastMultiple >= alert;
            }
        }
        out.push_back(g);
    };

    // An empty or reversed span yields a single group at 0%.
    if (span <= 0) {
        addGroup(0, lo, hi);
        return out;
    }
    out.reserve(101);
    for (int pct = 0; pct <= 100; ++pct) {
        const std::int64_t a = min + firstOffsetOfPercent(pct, span);
        // Each group runs up to just before the next percentage starts, and 100% ends at max. With
        // a span below 100, some percentages get a > b and are skipped. For span 2, pct 1 would
        // cover 1 to 0.
        const std::int64_t b = pct == 100 ? max : min + firstOffsetOfPercent(pct + 1, span) - 1;
        addGroup(pct, a, b);
    }
    return out;
}

} // namespace krn::geom
