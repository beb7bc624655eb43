#include "Numbers.h"

#include <QLocale>

#include <cmath>

namespace ui {

int TextToInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

double TextToReal(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    // Without group separators a "." can only be a decimal point, in every locale.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool good = false;
    double value = locale.toDouble(t, &good);
    if (!good) {
        QLocale c = QLocale::c();
        c.setNumberOptions(c.numberOptions() | QLocale::RejectGroupSeparator);
        value = c.toDouble(t, &good);
    }
    // "inf" and "nan" parse, but no field of the panel can take them.
    if (good && !std::isfinite(value))
        good = false;
    if (ok)
        *ok = good;
    return good ? value : 0.0;
}

QString RealToText(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', decimals);
    // A tiny negative value rounds to "-0.000"; show it as zero.
    const QString minus = locale.negativeSign();
    if (text.startsWith(minus)) {
        bool allZero = true;
        for (QChar ch : QStringView(text).mid(minus.size()))
            if (ch.isDigit() && ch.digitValue() != 0)
                allZero = false;
        if (allZero)
            text.remove(0, minus.size());
    }
    return text;
}

} // namespace ui
