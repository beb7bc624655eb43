/*
 * Formats reply bytes for display, either as decimal columns ten to a line or as a single line of
 * hex.
 */
#include "ReplyFormat.h"

QString formatReplyBytes(const std::uint8_t* bytes, int count)
{
    QString out;
    for (int i = 0; i < count; ++i) {
        // Example: 12 bytes give two lines of ten and two values; a count of 0 gives an empty
        // string.
        if (i % 10 != 0)
            out += QLatin1Char(',');
        out += QStringLiteral("%1").arg(bytes[i], 3);
        if (i % 10 == 9 || i == count - 1)
            out += QLatin1Char('\n');
    }
    return out;
}

QString formatHexBytes(const std::uint8_t* bytes, int count)
{
    QString out;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += QLatin1Char(' ');
        out += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}
