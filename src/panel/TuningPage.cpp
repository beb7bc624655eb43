/*
 * Builds the tuning tab: a frequency limits panel above six spin boxes, with Read, Send and Set
 * Factory Default buttons. Parameters() pairs each spin box with its read command, its set command
 * and its byte width. ReadTuning and SendTuning walk that list in order and stop at the first
 * negative status. Any value change colours the Send caption to mark pending edits, and only a
 * read that finishes clears the mark.
 */
#include "TuningPage.h"
#include "SpeedButton.h"

#include "CDXP.h"
#include "Commands.h"
#include "FrequencyLimits.h"
#include "MessageBoxes.h"
#include "UnitReads.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kResetQuestion = QStringLiteral("Are you sure you want to reset\n ALL the tuning parameters?");
const QString kResetCaption = QStringLiteral("Reset ALL Tuning Parameters");
// Caption colour of Send while the spin boxes hold values not yet sent.
const QColor kPendingCaption(0, 0, 255);

} // namespace

TuningPage::TuningPage(CDXP& session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("TuningTab"));
    auto* column = new QVBoxLayout(this);
    FPanel = new FrequencyLimits(session, this);
    column->addWidget(FPanel);

    auto* box = new QGroupBox(this);
    auto* form = new QFormLayout(box);
    // Each row writes its new spin box back through edit; step is the arrow increment, and every
    // box starts at its minimum.
    const struct { QSpinBox** edit; const char* name; const char* label; const char* hint; int min, max, step; } specs[] = {
        {&C11, "C11", "F rate of change (ms)", "Frequency rate of change in (ms)\r\nValues: 5 - 1000\r\n", 5, 1000, 100},
        {&C14, "C14", "Tuning goal", "Specifies the goal \r\nthe tuning algorithm \r\nwill attempt to acheive.\r\nRange: 1-8000", 1, 8000, 1000},
        {&C15, "C15", "Tuning gain", "Gain used in tuning algorithm.\r\nRange: 1-1000", 1, 1000, 100},
        {&C16, "C16", "Tuning delta limit (Hz)", "Max frequency delta \r\nfor tuning algorithm.\r\nRange 1 - 100000", 1, 100000, 1000},
        {&C19, "C19", "Scan delta limit (Hz)", "Frequency step size (Hz)\r\nRange: 1 - 100000", 1, 100000, 1000},
        {&C20, "C20", "Scan threshold", "Threshold at which scan completes.\r\nRange: 1 - 8000", 1, 8000, 1000},
    };
    for (const auto& s : specs) {
        auto* spin = new QSpinBox(box);
        spin->setObjectName(QString::fromLatin1(s.name));
        spin->setRange(s.min, s.max);
        spin->setSingleStep(s.step);
        spin->setValue(s.min);
        spin->setToolTip(QString::fromLatin1(s.hint));
        form->addRow(QString::fromLatin1(s.label), spin);
        *s.edit = spin;
        // Connected after setValue(s.min), so the starting values do not mark Send pending. A
        // value written by ReadTuning marks it too, until that read ends with markSend(false).
        connect(spin, &QSpinBox::valueChanged, this, [this] { markSend(true); });
    }
    column->addWidget(box);

    auto* buttons = new QHBoxLayout;
    ReadAllTuningBtn = speedButton(QStringLiteral("ReadAllTuningBtn"), QStringLiteral("Read"), QStringLiteral("Read tuning parameters"), this, QSize(56, 26));
    SendAllTuningBtn = speedButton(QStringLiteral("SendAllTuningBtn"), QStringLiteral("Send"), QStringLiteral("Send tuning parameters"), this, QSize(56, 26));
    DefaultBtn = speedButton(QStringLiteral("DefaultBtn"), QStringLiteral("Set Factory Default"), QStringLiteral("Set factory default parameters"), this, QSize(56, 26));
    buttons->addWidget(ReadAllTuningBtn);
    buttons->addWidget(SendAllTuningBtn);
    buttons->addStretch(1);
    buttons->addWidget(DefaultBtn);
    column->addLayout(buttons);
    column->addStretch(1);
    // markSend paints SendAllTuningBtn, so it may run only after that button has been made.
    markSend(false);

    connect(ReadAllTuningBtn, &QToolButton::clicked, this, [this] {
        m_session.ClearError();
        ReadTuning();
    });
    // The read runs even when the send failed, so the boxes show what the unit really holds; the
    // pending mark clears only if every read succeeds.
    connect(SendAllTuningBtn, &QToolButton::clicked, this, [this] {
        m_session.ClearError();
        SendTuning();
        ReadTuning();
    });
    connect(DefaultBtn, &QToolButton::clicked, this, &TuningPage::DefaultBtnClick);
}

// The list order is the order of reads and sends. Goal, gain, rate and threshold fit in 2 bytes;
// the two delta limits reach 100000, which is above 65535, so they take 4.
QList<TuningPage::Parameter> TuningPage::Parameters() const
{
    return {
        {C11, Cmd::ReadFrequencyRate, Cmd::SetFrequencyRate, 2},
        {C14, Cmd::ReadTuningGoal, Cmd::SetTuningGoal, 2},
        {C15, Cmd::ReadTuningGain, Cmd::SetTuningGain, 2},
        {C16, Cmd::ReadTuningDeltaLimit, Cmd::SetTuningDeltaLimit, 4},
        {C19, Cmd::ReadScanDeltaLimit, Cmd::SetScanDeltaLimit, 4},
        {C20, Cmd::ReadScanThreshold, Cmd::SetScanThreshold, 2},
    };
}

int TuningPage::ReadTuning()
{
    for (const Parameter& p : Parameters()) {
        std::int64_t value = 0;
        // Values are read as signed: a 2-byte reply FF FF gives -1, which QSpinBox clamps to the
        // box's minimum.
        const int status = UnitReads::Read(m_session, p.readCommand, p.bytes, true, &value);
        // A failure returns at once: earlier boxes keep their new values, later ones keep their
        // old ones, and Send stays marked pending.
        if (status < 0)
            return status;
        p.edit->setValue(static_cast<int>(value));
    }
    markSend(false);
    return 0;
}

int TuningPage::SendTuning()
{
    int status = 0;
    for (const Parameter& p : Parameters()) {
        // Example: 100000 with 4 bytes goes out as A0 86 01 00.
        status = m_session.Command(p.sendCommand, UnitReads::Le(p.edit->value(), p.bytes)).status;
        if (status < 0)
            return status;
    }
    return status;
}

void TuningPage::DefaultBtnClick()
{
    // The error is cleared before the question, so cancelling also leaves it cleared.
    m_session.ClearError();
    if (!ui::Ask(this, kResetQuestion, kResetCaption))
        return;
    // The reset's status is not checked; the tuning values and the frequency limits are read again
    // in any case.
    m_session.Command(Cmd::ResetTuning, QByteArray(1, '\x01'));
    ReadTuning();
    FPanel->ReadFrequencyLimits();
}

void TuningPage::markSend(bool pending)
{
    m_pending = pending;
    QPalette p = SendAllTuningBtn->palette();
    // With nothing pending, the caption returns to the application palette's button text colour.
    p.setColor(QPalette::ButtonText, pending ? kPendingCaption : QApplication::palette().color(QPalette::ButtonText));
    SendAllTuningBtn->setPalette(p);
}

void TuningPage::UpdateControlStates(bool locked, bool hasFactoryDefaults)
{
    FPanel->UpdateControlStates(locked);
    SendAllTuningBtn->setEnabled(!locked);
    DefaultBtn->setEnabled(!locked && hasFactoryDefaults);
    // Reading stays possible while locked; only sending and the factory reset change the unit.
    ReadAllTuningBtn->setEnabled(true);
}
