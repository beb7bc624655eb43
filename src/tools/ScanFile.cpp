/*
 * Builds, formats and parses the points of a frequency scan. makePoint derives the tuning value
 * from the readings, and line writes a point as five tab-separated integers. parseLine reads such
 * a line back strictly, which lets plottedPoints keep only well-formed lines with a nonzero
 * frequency.
 */
#include "ScanFile.h"

#include <cstdint>
#include <limits>

namespace scan {

int tuningParameter(int ratedPower, int forward, int reflected)
{
    // A zero forward reading is taken as 1 so the division cannot fail. Rated 1000, reflected 5
    // and forward 0 give 5000.
    if (forward == 0)
        forward = 1;
    // 64 bits: a rated power times a 16-bit reading may pass 32 bits on other callers' values.
    const std::int64_t t = std::int64_t(ratedPower) * reflected / forward;
    // A quotient outside the int range is clamped to its end instead of wrapping.
    if (t > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (t < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

Point makePoint(int frequencyHz, int vswr, int forward, int reflected, int ratedPower)
{
    Point p;
    p.frequency = frequencyHz;
    p.vswr = vswr;
    // The stored forward is the same 1 the tuning was computed with, so the point stays
    // consistent.
    p.forward = forward == 0 ? 1 : forward;
    p.reflected = reflected;
    p.tuning = tuningParameter(ratedPower, p.forward, reflected);
    return p;
}

QString line(const Point& p)
{
    const QChar tab(QLatin1Char('\t'));
    return QString::number(p.frequency) + tab + QString::number(p.vswr) + tab + QString::number(p.forward)
        + tab + QString::number(p.reflected) + tab + QString::number(p.tuning);
}

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
        || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

// One signed decimal integer of 32 bits at text[pos], after any blanks; pos moves past it.
std::optional<int> number(QStringView text, qsizetype& pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    std::int64_t value = 0;
    int digits = 0;
    while (pos < text.size() && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9')) {
        value = value * 10 + (text[pos].unicode() - '0');
        // The limit of INT_MAX + 1 lets -2147483648 through without overflowing the 64-bit value;
        // the range check below then rejects +2147483648.
        if (value > std::int64_t(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
        ++digits;
        ++pos;
    }
    if (digits == 0)
        return std::nullopt;
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    // A number ends at a blank or at the end of the line, not inside a word ("12ab").
    if (pos < text.size() && !isBlank(text[pos]))
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

std::optional<Point> parseLine(QStringView text)
{
    int v[5];
    qsizetype pos = 0;
    for (int& field : v) {
        const auto n = number(text, pos);
        if (!n)
            return std::nullopt;
        field = *n;
    }
    // Trailing blanks are allowed; a sixth field or any other text is not.
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    if (pos != text.size())
        return std::nullopt;
    Point p;
    p.frequency = v[0];
    p.vswr = v[1];
    p.forward = v[2];
    p.reflected = v[3];
    p.tuning = v[4];
    return p;
}

QList<Point> plottedPoints(const QStringList& lines)
{
    QList<Point> out;
    for (const QString& l : lines) {
        const auto p = parseLine(l);
        // Lines that fail to parse are dropped, and so are lines with a zero frequency.
        if (p && p->frequency != 0)
            out << *p;
    }
    return out;
}

} // namespace scan
