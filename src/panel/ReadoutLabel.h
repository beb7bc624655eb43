#pragma once
// A readout of the live display (power digits, set point, frequency, gamma...). Its own class
// so that assistive technology gets an interface of its own for it: the caption as the name
// ("Forward Power") and the reading with its unit as the value ("2001 Watts").
#include <QLabel>

class ReadoutLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // The unit read after the value ("Watts"); empty when the text carries its own.
    void setUnit(const QString& unit) { m_unit = unit; }
    QString unit() const { return m_unit; }
    // The value as a screen reader says it: the text and the unit.
    QString spokenValue() const;

    // Makes screen readers use the interface above for every ReadoutLabel (once per run).
    static void installAccessibility();

private:
    QString m_unit;
};
