// What the display looks like when its values are not the unit's present ones: after a
// disconnect, a lost link or a read timer stopped for errors the last readings would stay in
// full colour and read as live. They are greyed instead, the lamps go dark and the scope
// stands still under a "no data" mark, until a good read cycle shows fresh values.
#include "TMainForm.h"

#include "CDXP.h"
#include "TzGauge.h"
#include "TzLed.h"
#include "TzPanelMeter.h"
#include "TzScope.h"

#include <QLabel>
#include <QStyle>

namespace {
void setFace(QLabel* l)
{
    const QColor face = l->style()->standardPalette().color(QPalette::Button);
    if (l->palette().color(QPalette::Window) == face)
        return;
    QPalette p = l->palette();
    p.setColor(QPalette::Window, face);
    p.setColor(QPalette::WindowText, l->style()->standardPalette().color(QPalette::ButtonText));
    l->setPalette(p);
}
} // namespace

bool TMainForm::unitReachable() const
{
    return m_session->Demo || m_session->Link().IsOpen();
}

void TMainForm::SetLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    // Disabled readouts paint with their dimmed colours (set where they are made).
    for (QWidget* w : std::initializer_list<QWidget*>{Goal, TuningP, FreqLabel, GAMMA, VSWR, FPWRDig, ReflectedDig,
                                                      LoadDig, FPWRBar, ReflectedBar, LoadBar, FMeter})
        w->setEnabled(live);
    if (NoDataMark)
        NoDataMark->setVisible(!live);
    // The bars keep their length but lose their colour.
    for (TzGauge* bar : {FPWRBar, ReflectedBar, LoadBar})
        bar->setBarColor(live ? QColor(0, 0, 255) : QColor(150, 150, 150));
    if (live)
        return; // the cycle that made them live sets lamps and indicators itself
    for (TzLed* l : {FMLed, LMLed, LinefaultLed, OvertempLed, RFLed, DeviceNetLed, FixedLed, FixedFreqzLed, H20Led,
                     ContinuousLed, LoggingLed})
        l->setLit(false);
    for (QLabel* l : {PRFON, RFReq, AtSP, PInterlock, PAlarm})
        setFace(l);
    MutePanel->hide();
}
