#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krn::geom {

// Formats a caption the way C's printf formats integers: %d %i %u %x %X %o with flags, width,
// precision and length modifiers, and %% for a percent sign. Numbers are consumed in order;
// a format with fewer placeholders than numbers prints the leading ones. A placeholder with no
// number left, or one that is not an integer conversion (%s, %f, %n, a '*' width…), is copied
// as written instead of reading a missing or mistyped argument. Widths and precisions are held
// to 255 so a stray format cannot allocate without bound.
std::string formatCaption(const std::string &format, const std::vector<std::int64_t> &numbers);

} // namespace krn::geom
