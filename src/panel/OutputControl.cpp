// The operator's controls of the output: on/off, regulation and control mode, set point.
#include "CDXP.h"
#include "CDevice.h"
#include "Commands.h"
#include "Numbers.h"
#include "TMainForm.h"
#include "LogPage.h"
#include "TuningPage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

namespace {
const QColor kPendingEdit(255, 255, 207);

// An edit's background and the text colour that goes with it: dark text on the light pending
// colour, the desktop's own text on the desktop's own colours (light on a dark desktop).
void paintEdit(QLineEdit* edit, const QColor& base, bool darkText)
{
    QPalette p = edit->palette();
    const QPalette desktop = QApplication::palette(edit);
    p.setColor(QPalette::Base, base);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Text,
                   darkText && group != QPalette::Disabled ? QColor(Qt::black) : desktop.color(group, QPalette::Text));
    edit->setPalette(p);
}

void setDown(QToolButton* b, bool down)
{
    // Radio groups do not allow "none down"; lift the exclusivity for that moment.
    if (!down && b->isChecked()) {
        if (auto* group = b->group()) {
            group->setExclusive(false);
            b->setChecked(false);
            group->setExclusive(true);
            return;
        }
    }
    b->setChecked(down);
}
} // namespace

int TMainForm::ReadModes()
{
    int n = 0;
    int status = SendCommand(Cmd::ReadRegulationMode, 0, &n);
    if (status < 0)
        return status;
    m_device->RegulationMode = Reply::byteFrom(DataBuf.data(), n);
    if (m_device->HasStatusBlock) {
        status = SendCommand(Cmd::ReadControlMode, 0, &n);
        if (status >= 0)
            m_device->ControlMode = Reply::byteFrom(DataBuf.data(), n);
    }
    return status;
}

void TMainForm::ShowModes()
{
    // Without a unit a click would only be drawn pressed and send nothing.
    const bool locked = m_session->Locked || !unitReachable();
    const bool control = m_device->HasOutputControl;
    for (QToolButton* b : {ForwBtn, LoadBtn, ExtBtn})
        b->setEnabled(!locked);
    DXPControlBtn->setEnabled(!locked && control);
    UnitControlBtn->setEnabled(!locked && control);
    DXPControlBtn->setToolTip(control ? QStringLiteral("DXP control mode") : kNotSupported);
    UnitControlBtn->setToolTip(control ? QStringLiteral("User control mode") : kNotSupported);
    const int reg = m_device->RegulationMode;
    setDown(ExtBtn, reg == RegulationModes::External);
    setDown(ForwBtn, reg == RegulationModes::Forward);
    setDown(LoadBtn, reg == RegulationModes::Load);
    const int ctl = m_device->ControlMode;
    setDown(DXPControlBtn, ctl == ControlModes::Panel);
    setDown(UnitControlBtn, ctl == ControlModes::User);
}

void TMainForm::setPending(bool pending)
{
    m_pending = pending;
    paintEdit(SetpointEdit, pending ? kPendingEdit : QApplication::palette().color(QPalette::Base), pending);
    QFont f = SetpointBtn->font();
    f.setBold(pending);
    f.setPointSize(pending ? 10 : 8);
    SetpointBtn->setFont(f);
    // Only the enabled look is marked: a disabled (locked) Send button must keep the greyed
    // caption of the style, or it would look as if it still worked.
    QPalette bp = SetpointBtn->palette();
    const QPalette normal = QApplication::palette(SetpointBtn);
    for (auto group : {QPalette::Active, QPalette::Inactive})
        bp.setColor(group, QPalette::ButtonText, pending ? QColor(0, 0, 255) : normal.color(group, QPalette::ButtonText));
    bp.setColor(QPalette::Disabled, QPalette::ButtonText, normal.color(QPalette::Disabled, QPalette::ButtonText));
    SetpointBtn->setPalette(bp);
}

void TMainForm::setSetpointPosition(int value)
{
    const QSignalBlocker block(SetpointScrollBar);
    SetpointScrollBar->setValue(value); // the bar keeps it within its range
}

void TMainForm::SendSetpoint()
{
    // The unit takes 16 bits. A larger number must not wrap round to a valid but different
    // power (70000 would be 4464 W); held at the top it is refused by the unit as out of range.
    const int value = std::clamp(ui::TextToInt(SetpointEdit->text()), 0, 0xFFFF);
    DataBuf[0] = static_cast<std::uint8_t>(value & 0xFF);
    DataBuf[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    if (SendCommand(Cmd::SetSetpoint, 2) == 0)
        ClearError();
    setSetpointPosition(value);
    setPending(false);
}

void TMainForm::ShowUnitSetpoint(const LiveValues& v)
{
    if (!v.setpointKnown || m_pending || m_leftButtonOnSetpoint || SetpointScrollBar->isSliderDown())
        return;
    // A bar left at 0 while the unit runs at its set point would turn the first "+" into a
    // cut of the power; it starts from what the unit holds instead.
    const int value = std::max(0, v.setpoint);
    setSetpointPosition(value);
    const QString text = QString::number(value);
    if (SetpointEdit->text() != text)
        SetpointEdit->setText(text);
}

void TMainForm::SetpointScrollBarChange(int value)
{
    // Keyboard changes go through setpointKey; this is the mouse's way to move the bar.
    SetpointEdit->setText(QString::number(value));
    setPending(true);
    if (SetpointCheckBox->isChecked())
        SendSetpoint();
}

bool TMainForm::setpointKey(int key)
{
    const int max = SetpointScrollBar->maximum();
    const int small = SetpointScrollBar->singleStep();
    const int large = SetpointScrollBar->pageStep();
    int step = 0;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ClearError();
        SendSetpoint();
        return true;
    case Qt::Key_PageUp: step = large; break;
    case Qt::Key_PageDown: step = -large; break;
    case Qt::Key_End: step = 2 * max; break;
    case Qt::Key_Home: step = -2 * max; break;
    case Qt::Key_Left:
    case Qt::Key_Down: step = -small; break;
    case Qt::Key_Up:
    case Qt::Key_Right: step = small; break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return false; // keyboard focus must still be able to leave the bar
    default: return true; // swallowed
    }
    const int position = SetpointScrollBar->value();
    const int next = std::clamp(position + step, 0, max);
    if (next == position)
        return true;
    // The bar's own key handling would move it a second time; the computed position stands.
    setSetpointPosition(next);
    SetpointEdit->setText(QString::number(next));
    setPending(true);
    if (SetpointCheckBox->isChecked())
        SendSetpoint();
    return true;
}

void TMainForm::UpdateControlStates()
{
    ShowModes();
    const bool locked = m_session->Locked;
    const bool control = m_device->HasOutputControl;
    const bool c = control && !locked && unitReachable();
    for (QWidget* w : std::initializer_list<QWidget*>{DCOnBtn, DCOffBtn, SetpointEdit, SetpointBtn, SetpointCheckBox, SetpointScrollBar})
        w->setEnabled(c);
    const QString hint = control ? QString() : kNotSupported;
    DCOnBtn->setToolTip(control ? QStringLiteral("Turn output On") : kNotSupported);
    DCOffBtn->setToolTip(control ? QStringLiteral("Turn output Off") : kNotSupported);
    SetpointBtn->setToolTip(control ? QStringLiteral("Send requested set point value") : kNotSupported);
    SetPointGroupBox->setToolTip(hint);
    // A disabled box shows the face colour; the pending mark comes back when it is enabled again.
    paintEdit(SetpointEdit,
              !c ? QApplication::palette().color(QPalette::Button)
                 : m_pending ? kPendingEdit : QApplication::palette().color(QPalette::Base),
              c && m_pending);
    Tuning->UpdateControlStates(locked, m_device->HasFactoryDefaults);
    InternalLog->UpdateControlStates(locked);
}
