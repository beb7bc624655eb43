#pragma once

#include <QString>

// Numbers typed by the user and shown to the user.
namespace ui {

// Decimal integer with an optional sign; blanks around it are allowed. Anything else, and a
// number outside the int range, gives 0.
int TextToInt(const QString &text);
// A real number with the locale's decimal separator or "." (group separators are not
// accepted, so "1.500" is one and a half in every locale). Blanks around it are allowed.
// Text that is not a finite number gives 0 and *ok = false.
double TextToReal(const QString &text, bool *ok = nullptr);
// Fixed-point with the given number of decimals and the locale's decimal separator, without
// group separators; never shows a negative zero.
QString RealToText(double value, int decimals);

} // namespace ui
