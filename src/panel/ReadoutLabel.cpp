// What a screen reader says for a readout: its caption as the name, the reading with its unit
// as the value and as its text.
#include "ReadoutLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// The reading goes out as the value and also as the object's text: the desktop's accessibility
// bridge passes a label's value text nowhere, while screen readers read a text interface.
class ReadoutAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadoutAccessible(ReadoutLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return readout()->spokenValue();
        if (t == QAccessible::Name && readout()->accessibleName().isEmpty())
            return readout()->text();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Read-only text: the spoken value, with no selection and the cursor at its start.
    QString text(int start, int end) const override { return spoken().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(spoken().size()); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    const ReadoutLabel* readout() const { return static_cast<const ReadoutLabel*>(widget()); }
    QString spoken() const { return readout()->spokenValue(); }
};

QAccessibleInterface* readoutFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("ReadoutLabel") && object && object->isWidgetType())
        return new ReadoutAccessible(static_cast<ReadoutLabel*>(object));
    return nullptr;
}

} // namespace

QString ReadoutLabel::spokenValue() const
{
    if (!isEnabled())
        return QStringLiteral("no data"); // greyed: the last reading is not the unit's present one
    return m_unit.isEmpty() ? text() : text() + QLatin1Char(' ') + m_unit;
}

void ReadoutLabel::installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(readoutFactory);
        return true;
    }();
    (void)installed;
}
