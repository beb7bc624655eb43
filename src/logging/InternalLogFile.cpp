#include "InternalLogFile.h"

#include <limits>

namespace InternalLogFile {

QString HeadingLine()
{
    return QStringLiteral("Sample\tForward\tReflected");
}

QString Line(const Sample& s)
{
    return QStringLiteral("%1\t%2\t%3").arg(s.n).arg(s.forward).arg(s.reflected);
}

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
        || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

// A decimal integer with an optional sign, starting at pos after blanks and ending at a blank
// or the end of the line; it must fit an int.
bool nextInt(QStringView line, qsizetype& pos, int* out)
{
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    bool negative = false;
    if (pos < line.size() && (line[pos] == QLatin1Char('-') || line[pos] == QLatin1Char('+')))
        negative = line[pos++] == QLatin1Char('-');
    const qsizetype digits = pos;
    long long value = 0;
    while (pos < line.size() && line[pos] >= QLatin1Char('0') && line[pos] <= QLatin1Char('9')) {
        value = value * 10 + (line[pos].unicode() - '0');
        if (value > std::numeric_limits<int>::max() + 1LL)
            return false;
        ++pos;
    }
    if (pos == digits || (pos < line.size() && !isBlank(line[pos])))
        return false;
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return false;
    *out = static_cast<int>(value);
    return true;
}

} // namespace

bool ParseLine(QStringView line, Sample* out)
{
    qsizetype pos = 0;
    Sample s;
    if (!nextInt(line, pos, &s.n) || !nextInt(line, pos, &s.forward) || !nextInt(line, pos, &s.reflected))
        return false;
    if (s.n <= 0)
        return false;
    *out = s;
    return true;
}

std::vector<Sample> Parse(const QString& text)
{
    std::vector<Sample> out;
    const QStringView all(text);
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = all.size();
        Sample s;
        if (ParseLine(all.mid(start, end - start), &s))
            out.push_back(s);
        start = end + 1;
    }
    return out;
}

QString TextOf(const QByteArray& bytes)
{
    // Latin-1 maps every byte to one character: nothing is lost and no byte ends the text.
    QString text = QString::fromLatin1(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar(0), QChar(0xFFFD));
    return text;
}

} // namespace InternalLogFile
