// The main window's live display: learning what a newly identified unit can do, and one poll
// of the generator with the display update that follows it.
#include "CDXP.h"
#include "CDevice.h"
#include "Commands.h"
#include "LinkStatus.h"
#include "Beep.h"
#include "Numbers.h"
#include "TMainForm.h"
#include "TStatusFrame.h"
#include "TzGauge.h"
#include "TzLed.h"
#include "TzPanelMeter.h"
#include "TzScope.h"
#include "FrequencyLimits.h"
#include "LogPage.h"
#include "TShowLogForm.h"
#include "TuningPage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <cstring>

namespace {

const QColor kLime(0, 255, 0);
const QColor kAqua(0, 255, 255);
const QColor kYellow(255, 255, 0);

void setColour(QLabel* l, const QColor& c)
{
    const QColor colour = c.isValid() ? c : l->style()->standardPalette().color(QPalette::Button);
    if (l->palette().color(QPalette::Window) == colour)
        return; // unchanged: no repaint every cycle
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colour);
    // Lime, aqua, yellow and the light face all want dark text, whatever the desktop's is.
    p.setColor(QPalette::WindowText, c.isValid() ? QColor(Qt::black) : l->style()->standardPalette().color(QPalette::ButtonText));
    l->setPalette(p);
}

} // namespace

int TMainForm::ConfigureFromUnit()
{
    CDevice& d = *m_device;
    for (QDateTime& t : StatusBitTime)
        t = QDateTime();
    ClearError();
    InfoLabel->setText(QString());
    setPending(false); // a new unit's set point replaces whatever was typed for the last one
    d.HasStatusBlock = d.HasCounters = d.HasOutputControl = d.HasFactoryDefaults = false;

    QString model;
    QString error;
    int status = m_session->OnLink([&] {
        const int result = d.GetModel(model);
        error = d.ErrorText();
        return result;
    });
    if (status < 0) {
        m_session->ReportFailure(Cmd::ReadUnitSize, status, error);
        return status;
    }
    Status->SetInfo(model);

    int n = 0;
    if ((status = SendCommand(Cmd::ReadDnMacId, 0, &n)) < 0)
        return status;
    d.DnMacId = Reply::macIdFrom(DataBuf.data(), n);

    if ((status = SendCommand(Cmd::ReadCapabilities, 0, &n)) < 0)
        return status;
    if (const auto caps = Reply::capabilitiesFrom(DataBuf.data(), n)) {
        d.HasStatusBlock = d.HasCounters = true;
        d.HasOutputControl = caps->outputControl;
        d.HasFactoryDefaults = caps->factoryDefaults;
    } else {
        if ((status = SendCommand(Cmd::ReadSoftwarePartNumber, 0, &n)) < 0)
            return status;
        d.HasOutputControl = Reply::isOutputControlPartNumber(DataBuf.data(), n);
        DataBuf[0] = 0;
        if ((status = SendCommand(Cmd::ResetTuning, 1, &n)) < 0)
            return status;
        d.HasFactoryDefaults = DataBuf[0] != Csr::NotImplemented;
    }

    // Probe the internal log with the state the unit already has, so the probe changes nothing.
    // Without a status word that state is unknown, and a guess could switch the unit's log
    // off: no probe then, and no internal log for this connection.
    bool internalLog = false;
    if (SendCommand(Cmd::ReadStatus, 0, &n) == 0 && (n >= 4 || m_session->Demo)) {
        DataBuf[0] = (Reply::statusWordFrom(DataBuf.data(), n) & Status::InternalLogging) ? 1 : 0;
        SendCommand(Cmd::SetInternalLog, 1, &n, true);
        internalLog = DataBuf[0] != Csr::NotImplemented;
    }
    LoggingLed->setVisible(internalLog);
    LoggingLabel->setVisible(internalLog);
    PageControl1->setTabVisible(PageControl1->indexOf(LogTab), internalLog);

    const int size = d.RatedPower;
    for (TzGauge* bar : {FPWRBar, ReflectedBar, LoadBar}) {
        bar->setMin(0);
        bar->setMax(size);
    }
    zScope1->setMax(static_cast<int>(size * 1.1));
    zScope1->setGridYstep(zScope1->max() / 10);
    InternalLog->Viewer()->SetPowerRange(size);
    if (d.HasOutputControl) {
        SetpointScrollBar->setMaximum(size);
        SetpointScrollBar->setSingleStep(size / 100);
        SetpointScrollBar->setPageStep(size / 10);
    }
    // What the unit holds of its tuning window and parameters; a unit that cannot tell still
    // gets its modes read and its first poll.
    Tuning->FPanel->ReadFrequencyLimits();
    Tuning->ReadTuning();
    ReadModes();
    ShowModes();
    return ReadCycle();
}

int TMainForm::ReadCycle()
{
    // A cycle asked for while another one waits on the link (an operator's button pressed in
    // the meantime) would put its reads between that cycle's: it runs right after it instead.
    if (m_cycleRunning) {
        m_cycleAgain = true;
        return 0;
    }
    m_cycleRunning = true;
    int status = 0;
    do {
        m_cycleAgain = false;
        status = readOnce();
    } while (m_cycleAgain && status >= 0);
    m_cycleRunning = false;
    return status;
}

int TMainForm::readOnce()
{
    CDevice& d = *m_device;
    const int size = d.RatedPower;
    LiveValues v;
    int n = 0;
    int status = 0;
    if (d.HasStatusBlock) {
        if ((status = readValues(Cmd::ReadStatusBlock, kStatusBlockLength)) < 0)
            return status;
        v = decodeStatusBlock(DataBuf.data(), kStatusBlockLength);
    } else {
        if ((status = readValues(Cmd::ReadStatus, Status::kLength)) < 0)
            return status;
        v.status = Reply::statusWordFrom(DataBuf.data(), Status::kLength);
        if ((status = readValues(Cmd::ReadForwardPower, 2)) < 0)
            return status;
        v.forward = Reply::int16From(DataBuf.data(), 2);
        if ((status = readValues(Cmd::ReadReflectedPower, 2)) < 0)
            return status;
        v.reflected = Reply::int16From(DataBuf.data(), 2);
        v.load = std::max(0, v.forward - v.reflected);
        if ((status = readValues(Cmd::ReadGamma, 2)) < 0)
            return status;
        v.gamma = Reply::uint16From(DataBuf.data(), 2);
        if ((status = readValues(Cmd::ReadVswr, 2)) < 0)
            return status;
        v.vswr = Reply::uint16From(DataBuf.data(), 2);
        if ((status = readValues(Cmd::ReadFrequency, 4)) < 0)
            return status;
        v.frequency = Reply::int32From(DataBuf.data(), 4);
        if (d.DnMacId < 64) {
            v.setpointKnown = false;
        } else {
            // Older units report the set point only as internal parameter 17, in hundredths of
            // a percent of the rated power.
            std::memcpy(DataBuf.data(), Cmd::kServiceAccessCode, 4);
            SendCommand(Cmd::ServiceAccess, 4, &n);
            DataBuf[0] = Reply::kSetpointParameter;
            if (SendCommand(Cmd::ReadParameter, 1, &n) == 0 && n >= 2)
                v.setpoint = Reply::setpointFromParameter(DataBuf.data(), n, size);
            else
                v.setpointKnown = false; // better "n/a" than a value left over from another reply
        }
    }
    m_session->PublishValues(v);
    return status < 0 ? status : 0;
}

void TMainForm::showValues(const LiveValues& v)
{
    const int size = m_device->RatedPower;
    Goal->setText(v.setpointKnown ? QString::number(v.setpoint) : QStringLiteral("n/a"));
    showIndicators(v);
    showReadouts(v, size);
    updateScope(v, size, m_tuningParameter);
    ShowUnitSetpoint(v);
    Last = v;
    if (unitReachable())
        SetLive(true);
}

// One read command of the cycle. A reply shorter than its layout would leave bytes of an
// earlier reply in DataBuf and show them as live values; it counts as a failed read instead.
int TMainForm::readValues(int command, int expected)
{
    int n = 0;
    const int status = SendCommand(command, 0, &n);
    if (status < 0 || n >= expected || m_session->Demo) // demo mode sends nothing and reads nothing
        return status;
    m_session->ReportFailure(command, LinkStatus::ReadFailed,
                             QStringLiteral("Short reply: %1 of %2 bytes").arg(n).arg(expected));
    return LinkStatus::ReadFailed;
}

void TMainForm::showIndicators(const LiveValues& v)
{
    const std::uint32_t s = v.status;
    (s & Status::RfRequest ? DCOnBtn : DCOffBtn)->setChecked(true);
    setColour(PRFON, s & Status::OutputOn ? kLime : QColor());
    PRFON->setText(s & Status::OutputOn ? QStringLiteral("RF ON") : QStringLiteral("RF OFF"));
    LMLed->setLit(s & Status::LoadRegulation);
    FMLed->setLit(!(s & Status::LoadRegulation));
    FixedLed->setLit(s & Status::FixedFrequency);
    FixedFreqzLed->setLit(!(s & Status::FixedFrequency));
    H20Led->setLit(s & Status::H2oValveOff);
    setColour(RFReq, s & Status::RfRequest ? kAqua : QColor());
    ContinuousLed->setLit(s & Status::ContinuousTuning);
    setColour(AtSP, s & Status::AtSetpoint ? kLime : QColor());
    LoggingLed->setLit(s & Status::InternalLogging);
    const bool open = s & Status::InterlockOpen;
    setColour(PInterlock, open ? kYellow : kLime);
    PInterlock->setText(open ? QStringLiteral("Interlock Open") : QStringLiteral("Interlock Closed"));
    OvertempLed->setLit(s & Status::Overtemperature);
    LinefaultLed->setLit(s & Status::LineFault);
    RFLed->setLit(s & Status::RfWithoutInterlock);
    DeviceNetLed->setLit(s & Status::DeviceNetTimeout);

    const std::uint32_t alarms = s & Status::AlarmMask;
    if (alarms == 0) {
        MuteBtn->setChecked(false);
        MutePanel->hide();
        setColour(PAlarm, QColor());
    } else {
        MutePanel->show();
        if (!MuteBtn->isChecked())
            ui::Beep();
        setColour(PAlarm, kYellow);
    }
    PAlarm->setText(alarmCaption(alarms));

    // Firmware warnings keep the time they were first seen, until they clear.
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 32; ++i) {
        const std::uint32_t bit = 1u << i;
        if ((s & bit) && (Status::TimedWarnings & bit)) {
            if (!StatusBitTime[i].isValid())
                StatusBitTime[i] = now;
        } else {
            StatusBitTime[i] = QDateTime();
        }
    }
}

void TMainForm::showReadouts(const LiveValues& v, int size)
{
    FPWRBar->setValue(v.forward);
    FPWRDig->setText(QString::number(v.forward));
    ReflectedBar->setValue(v.reflected);
    ReflectedDig->setText(QString::number(v.reflected));
    LoadBar->setValue(v.load);
    LoadDig->setText(QString::number(v.load));
    GAMMA->setText(ui::RealToText(v.gamma * 0.001, 3));
    VSWR->setText(ui::RealToText(v.vswr * 0.001, 3));
    FreqLabel->setText(QString::number(v.frequency) + QStringLiteral(" Hz"));
    FMeter->setValue(meterValue(v.frequency));
    const std::optional<int> parameter = tuningParameter(v.forward, v.reflected, size);
    m_tuningParameter = parameter.value_or(0);
    TuningP->setText(parameter ? QString::number(*parameter) : QStringLiteral("n/a"));
}

void TMainForm::updateScope(const LiveValues& v, int size, int tuning)
{
    if (SelCh1->currentIndex() < 0 || SelCh2->currentIndex() < 0)
        return;
    const auto s1 = static_cast<ScopeSource>(SelCh1->currentIndex());
    const auto s2 = static_cast<ScopeSource>(SelCh2->currentIndex());
    const int raw1 = sourceValue(s1, v, tuning);
    const int raw2 = sourceValue(s2, v, tuning);
    const int c1 = plottedValue(s1, raw1, size);
    const int c2 = plottedValue(s2, raw2, size);
    const int max = scopeMax(zScope1->max(), c1, c2, size);
    if (max != zScope1->max())
        zScope1->setMax(max);
    if (zScope1->gridYstep() != zScope1->max() / 10)
        zScope1->setGridYstep(zScope1->max() / 10);
    zScope1->setChannel1(c1);
    zScope1->setChannel2(c2);
    Ch1LabelUp->setText(QString::number(raw1));
    Ch2LabelUp->setText(QString::number(raw2));
    // While a channel list is open the trace holds still.
    if (!SelCh1->view()->isVisible() && !SelCh2->view()->isVisible())
        zScope1->Push();
}
