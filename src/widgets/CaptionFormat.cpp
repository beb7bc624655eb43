/*
 * The format is walked once: literal characters are copied, and each '%' directive has its flags,
 * width, precision and length modifiers parsed here. An integer conversion that still has a number
 * is rebuilt as a normalised "ll" directive and handed to snprintf. Anything else is copied back
 * verbatim. `next` consumes the numbers left to right.
 */
#include "CaptionFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace krn::geom {

namespace {

constexpr int kMaxField = 255;

// Reads a run of digits at i and moves i past all of them. With no digit, it returns false and
// leaves i and out untouched. For example, "007" gives 7 and "99999999" gives 255.
bool parseNumber(const std::string &f, std::size_t &i, int &out)
{
    if (i >= f.size() || !std::isdigit(static_cast<unsigned char>(f[i])))
        return false;
    long v = 0;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) {
        // Saturating while accumulating keeps a long digit run from overflowing before the final
        // clamp.
        v = std::min<long>(v * 10 + (f[i] - '0'), 1000000);
        ++i;
    }
    out = static_cast<int>(std::min<long>(v, kMaxField));
    return true;
}

} // namespace

std::string formatCaption(const std::string &format, const std::vector<std::int64_t> &numbers)
{
    std::string out;
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        // start keeps the '%' position so an unusable directive can be copied back whole.
        const std::size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::string flags;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            flags += format[i++];
        int width = -1, precision = -1;
        // A '*' is not a digit, so it becomes the conversion character. "%*d" is then copied as
        // "%*" followed by a literal 'd'.
        parseNumber(format, i, width);
        bool precisionGiven = false;
        if (i < format.size() && format[i] == '.') {
            ++i;
            precisionGiven = true;
            // A bare '.' means precision 0, as in printf, so "%.d" prints nothing for 0.
            precision = 0;
            parseNumber(format, i, precision);
        }
        // Length modifiers are dropped because the rebuilt directive always carries "ll".
        while (i < format.size() && std::string_view("hlLqjzt").find(format[i]) != std::string_view::npos)
            ++i;
        // A directive cut off by the end of the format, as in "50%", is copied as written.
        if (i >= format.size()) {
            out.append(format, start, std::string::npos);
            break;
        }
        const char conv = format[i++];
        const bool integer = std::string_view("diuxXo").find(conv) != std::string_view::npos;
        // A non-integer conversion consumes no number, so "%s %d" with {5} gives "%s 5".
        if (!integer || next >= numbers.size()) {
            out.append(format, start, i - start);
            continue;
        }
        std::string directive = "%" + flags;
        if (width >= 0)
            directive += std::to_string(width);
        if (precisionGiven)
            directive += "." + std::to_string(precision);
        directive += "ll";
        directive += conv;
        char buf[2 * kMaxField + 64];
        const std::int64_t n = numbers[next++];
        if (conv == 'd' || conv == 'i')
            std::snprintf(buf, sizeof buf, directive.c_str(), static_cast<long long>(n));
        else
            std::snprintf(buf, sizeof buf, directive.c_str(), static_cast<unsigned long long>(static_cast<std::uint32_t>(n)));
        out += buf;
    }
    return out;
}

} // namespace krn::geom
