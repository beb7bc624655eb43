// Names for assistive technology: what a screen reader says for the readouts, the lamps and
// the connect bar, which show their meaning only by position and colour on the screen.
#include "ReadoutLabel.h"
#include "TMainForm.h"

#include "TConnectBarFrame.h"
#include "TzGauge.h"
#include "TzLed.h"
#include "TzPanelMeter.h"
#include "TzScope.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QToolButton>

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

void TMainForm::nameForAccessibility()
{
    ReadoutLabel::installAccessibility();
    const QString watts = QStringLiteral("Watts");
    const struct {
        QLabel* label;
        const char* name;
        QString unit;
    } readouts[] = {
        {FPWRDig, "Forward Power", watts},   {ReflectedDig, "Reflected Power", watts},
        {LoadDig, "Load Power", watts},      {Goal, "Set point", watts},
        {TuningP, "Tuning parameter", {}},   {FreqLabel, "Frequency", {}},
        {GAMMA, "Gamma", {}},                {VSWR, "VSWR", {}},
    };
    for (const auto& r : readouts) {
        r.label->setAccessibleName(QString::fromLatin1(r.name));
        if (auto* readout = qobject_cast<ReadoutLabel*>(r.label))
            readout->setUnit(r.unit);
    }
    FPWRBar->setAccessibleName(QStringLiteral("Forward Power bar"));
    ReflectedBar->setAccessibleName(QStringLiteral("Reflected Power bar"));
    LoadBar->setAccessibleName(QStringLiteral("Load Power bar"));
    FMeter->setAccessibleName(QStringLiteral("Frequency meter"));
    zScope1->setAccessibleName(QStringLiteral("Scope"));
    SelCh1->setAccessibleName(QStringLiteral("First scope channel"));
    SelCh2->setAccessibleName(QStringLiteral("Second scope channel"));

    // Lamps: their label is the name, on or off the description, kept as they change.
    const struct {
        TzLed* led;
        const char* name;
    } lamps[] = {
        {FMLed, "Forward regulation"}, {LMLed, "Load regulation"}, {LinefaultLed, "Line fault"},
        {OvertempLed, "Overtemp"},     {RFLed, "RF w/o Interlock"}, {DeviceNetLed, "DeviceNet"},
        {FixedLed, "Center tune"},     {FixedFreqzLed, "Auto tune"}, {H20Led, "H20 valve off"},
        {ContinuousLed, "Load tuning"}, {LoggingLed, "Internal log"},
    };
    for (const auto& l : lamps) {
        TzLed* led = l.led;
        led->setAccessibleName(QString::fromLatin1(l.name));
        auto describe = [led] { led->setAccessibleDescription(led->isLit() ? QStringLiteral("on") : QStringLiteral("off")); };
        describe();
        connect(led, &TzLed::OnChange, led, describe);
    }

    // The connect bar: the mode button shows only "Local" or "Network", the boxes nothing.
    ConnectBar->ModeBtn()->setAccessibleName(QStringLiteral("Connection mode"));
    if (auto* host = ConnectBar->findChild<QComboBox*>(QStringLiteral("RemoteComboBox")))
        host->setAccessibleName(QStringLiteral("Gateway host"));
    if (auto* port = ConnectBar->findChild<QComboBox*>(QStringLiteral("ComPortComboBox")))
        port->setAccessibleName(QStringLiteral("Serial port"));
    if (auto* select = ConnectBar->findChild<QToolButton*>(QStringLiteral("SelectBtn")))
        select->setAccessibleName(QStringLiteral("Choose the connection mode"));
}
