/*
 * Converts the console's typed text into a command number and request bytes, and reply bytes back
 * into text. Both inputs go through the same strict decimal parser.
 */
#include "ConsoleText.h"


namespace console {

namespace {

// A plain signed decimal integer, without the signs, spaces or prefixes that a looser
// conversion would accept.
std::optional<long long> decimal(QStringView text)
{
    // The 12-character limit keeps v far below the long long range.
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    // A leading sign is accepted, but a lone sign is not a number.
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    return negative ? -v : v;
}

} // namespace

std::optional<int> commandNumber(const QString& text)
{
    // Blanks are trimmed only around the command number: " 12 " gives 12, and "-0" gives 0.
    const auto v = decimal(QStringView(text).trimmed());
    if (!v || *v < 0 || *v > 255)
        return std::nullopt;
    return static_cast<int>(*v);
}

QString notACommandText(const QString& text)
{
    return QStringLiteral("Not a command number: ") + text;
}

Request requestBytes(const QString& text)
{
    Request r;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto separator = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char(','); };
    while (i < n) {
        while (i < n && separator(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !separator(text[i]))
            ++i;
        // This is reached only after trailing separators, so an empty or all-separator text gives
        // an empty request with no error.
        if (i == start)
            break;
        const QStringView token = QStringView(text).mid(start, i - start);
        const auto v = decimal(token);
        if (!v || *v < -128 || *v > 255) {
            r.bytes.clear();
            r.error = QStringLiteral("Not a byte value (-128..255): ") + token.left(40).toString();
            return r;
        }
        // Only the low 8 bits are kept, so -1 becomes 255 and -128 becomes 128.
        r.bytes.append(static_cast<char>(static_cast<unsigned char>(*v & 0xFF)));
    }
    return r;
}

QString replyText(const QByteArray& reply)
{
    QString out;
    out.reserve(reply.size() * 4 + reply.size() / 10 + 1);
    for (qsizetype i = 0; i < reply.size(); ++i) {
        if (i % 10 != 0)
            out += QLatin1Char(',');
        // Bytes 7 and 200 give "  7,200" followed by a line break.
        out += QString::number(static_cast<unsigned char>(reply[i])).rightJustified(3, QLatin1Char(' '));
        if (i % 10 == 9 || i == reply.size() - 1)
            out += QLatin1Char('\n');
    }
    return out;
}

} // namespace console
