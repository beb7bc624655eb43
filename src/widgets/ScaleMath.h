#pragma once

#include <cstdint>
#include <vector>

// Integer scale arithmetic shared by the meter, the scope and the gauge. Kept free of Qt so
// that positions can be checked as plain functions.
namespace krn::geom {

// Nearest integer, ties to even (the rounding the painters use everywhere).
int roundEven(double v);

// (v - min) * 100 / (max - min) with integer division, computed in 64 bits so that extreme
// bounds cannot overflow. A zero span gives 0 (everything sits at the low end) and the result
// is kept inside 0…100 so that a value outside the bounds never lands outside the scale.
int scalePercent(std::int64_t v, std::int64_t min, std::int64_t max);

// Integer division rounding toward minus infinity (for multiples of a step below zero).
std::int64_t floorDiv(std::int64_t a, std::int64_t b);

// One group of scale values that share the same integer percentage, hence the same pixel.
// The scale loops of the meter and scope visit every integer from Min to Max; a scale of a few
// billion units would take minutes. Only the percentage decides where a value lands, so the
// loops walk the (at most 101) percentages instead and keep what the last value drawn at that
// place would have shown.
struct ScaleBucket {
    int pct = 0;            // 0…100
    bool strokeAlert = false; // colour of the last value of the group (value >= alert)
    bool hasMultiple = false; // some value of the group is a multiple of the step
    bool multipleAlert = false; // colour of the last such multiple
};

// Groups for the integers v in [lo, hi] of a scale running from min to max. step 0 means no
// multiples; a negative step counts like its magnitude. Alert colouring applies only when
// useAlert is set.
std::vector<ScaleBucket> scaleBuckets(std::int64_t min, std::int64_t max, std::int64_t lo,
                                      std::int64_t hi, std::int64_t step, std::int64_t alert,
                                      bool useAlert);

} // namespace krn::geom
