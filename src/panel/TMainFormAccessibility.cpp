// Names for assistive technology: what a screen reader says for the readouts, the lamps and
// the connect bar, which show their meaning only by position and colour on the screen.
#include "TMainForm.h"

#include "ReadoutLabel.h"
#include "TConnectBarFrame.h"
#include "TzGauge.h"
#include "TzLed.h"
#include "TzPanelMeter.h"
#include "TzScope.h"

#include <QComboBox>
#include <QToolButton>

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
