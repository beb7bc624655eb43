#include "CommaText.h"

namespace {

constexpr QChar kDelimiter = u',';
constexpr QChar kQuote = u'"';

bool isBlank(QChar c)
{
    return c.isSpace() || c.unicode() < 0x20;
}

bool needsQuotes(const QString& item)
{
    if (item.isEmpty())
        return true; // an unquoted empty item would vanish from a one-item list
    for (const QChar c : item) {
        if (c == kDelimiter || c == kQuote || isBlank(c))
            return true;
    }
    return false;
}

QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s.at(b)))
        ++b;
    while (e > b && isBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

} // namespace

QString ToCommaText(const QStringList& items)
{
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += kDelimiter;
        const QString& item = items.at(i);
        if (needsQuotes(item)) {
            QString quoted = item;
            quoted.replace(kQuote, QStringLiteral("\"\""));
            out += kQuote + quoted + kQuote;
        } else {
            out += item;
        }
    }
    return out;
}

QStringList FromCommaText(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && isBlank(text.at(p)))
            ++p;
    };

    skipBlanks();
    if (p == n)
        return items; // empty or all-blank text is the empty list

    for (;;) {
        QString item;
        skipBlanks();
        if (p < n && text.at(p) == kQuote) {
            ++p;
            while (p < n) {
                const QChar c = text.at(p++);
                if (c != kQuote) {
                    item += c;
                } else if (p < n && text.at(p) == kQuote) {
                    item += kQuote; // doubled quote inside a quoted item
                    ++p;
                } else {
                    break; // closing quote
                }
            }
            // Anything between the closing quote and the next comma still belongs to this
            // item; dropping it would lose text the user typed.
            const qsizetype start = p;
            while (p < n && text.at(p) != kDelimiter)
                ++p;
            item += trimBlanks(text.mid(start, p - start));
        } else {
            const qsizetype start = p;
            while (p < n && text.at(p) != kDelimiter)
                ++p;
            item = trimBlanks(text.mid(start, p - start));
        }
        items += item;
        if (p >= n)
            break;
        ++p; // the comma; whatever follows it, even nothing, is one more item
    }
    return items;
}
