/*
 * Builds the frequency-limits group and runs its traffic with the unit through the session's
 * command entry. Each of the three sliders holds a frequency in Hz and is tied to an edit that
 * shows it in kHz or MHz. Moving a slider runs the rules in barChanged, which keep lower ≤ start ≤
 * upper, rewrite that slider's edit and mark the value as pending; typing in an edit marks it too.
 * Set calls SendFrequencyLimits and then ReadFrequencyLimits, and the read clears every mark.
 * Switching the unit reads the values and, on an unlocked panel, sends them back.
 */
#include "FrequencyLimits.h"
#include "SpeedButton.h"

#include "CDXP.h"
#include "Commands.h"
#include "Numbers.h"
#include "UnitReads.h"

#include <QApplication>
#include <algorithm>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QToolButton>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral(" Frequency limits");
const QString kEditHint = QStringLiteral("Click Set to invoke changes");
const QColor kPendingEdit(255, 255, 207);
const QColor kPendingCaption(0, 0, 255);

// The slider works in whole Hz over kMinHz..kMaxHz, so a page step of 1000 moves it by 1 kHz.
QSlider* trackBar(const QString& name, const QString& hint, int ticks, QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setToolTip(hint);
    s->setRange(FrequencyLimits::kMinHz, FrequencyLimits::kMaxHz);
    s->setPageStep(1000);
    s->setSingleStep(1);
    s->setTickInterval(ticks);
    s->setTickPosition(QSlider::TicksBelow);
    s->setMinimumWidth(160);
    return s;
}

QLineEdit* frequencyEdit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setToolTip(kEditHint);
    e->setMaximumWidth(110);
    return e;
}

} // namespace

FrequencyLimits::FrequencyLimits(CDXP& session, QWidget* parent)
    : QGroupBox(kTitle, parent), m_session(session)
{
    setObjectName(QStringLiteral("FPanel"));
    Lo = trackBar(QStringLiteral("Lo"), QStringLiteral("Lower Frequency Limit"), 100000, this);
    Up = trackBar(QStringLiteral("Up"), QStringLiteral("Upper Frequency Limit"), 50000, this);
    St = trackBar(QStringLiteral("St"), QStringLiteral("Start Frequency"), 100000, this);
    LoF = frequencyEdit(QStringLiteral("LoF"), this);
    UpF = frequencyEdit(QStringLiteral("UpF"), this);
    StF = frequencyEdit(QStringLiteral("StF"), this);
    kHzRadioButton = new QRadioButton(QStringLiteral("kHz"), this);
    kHzRadioButton->setObjectName(QStringLiteral("kHzRadioButton"));
    kHzRadioButton->setChecked(true);
    MHzRadioButton = new QRadioButton(QStringLiteral("MHz"), this);
    MHzRadioButton->setObjectName(QStringLiteral("MHzRadioButton"));
    SetFBtn = speedButton(QStringLiteral("SetFBtn"), QStringLiteral("Set"), QStringLiteral("Set limits and frequency"), this, QSize(48, 24));
    FRdBtn = speedButton(QStringLiteral("FRdBtn"), QStringLiteral("Read"), QStringLiteral("Read back limits and frequency"), this, QSize(48, 24));
    DefBtn = speedButton(QStringLiteral("DefBtn"), QStringLiteral("|<-->|"), QStringLiteral("Set min max limits to defaults"), this, QSize(48, 24));
    CntBtn = speedButton(QStringLiteral("CntBtn"), QStringLiteral("|->|||<-|"), QStringLiteral("Set all three at center"), this, QSize(48, 24));
    MidBtn = speedButton(QStringLiteral("MidBtn"), QStringLiteral("|->|<-|"), QStringLiteral("Set start at center"), this, QSize(48, 24));

    auto* grid = new QGridLayout(this);
    const struct { const char* label; QSlider* bar; QLineEdit* edit; } rows[] = {
        {"Lower", Lo, LoF}, {"Start", St, StF}, {"Upper", Up, UpF}};
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(r.label), this), row, 0);
        grid->addWidget(r.bar, row, 1);
        grid->addWidget(r.edit, row, 2);
        ++row;
    }
    auto* units = new QHBoxLayout;
    units->addWidget(kHzRadioButton);
    units->addWidget(MHzRadioButton);
    units->addStretch(1);
    for (QToolButton* b : {DefBtn, CntBtn, MidBtn, FRdBtn, SetFBtn})
        units->addWidget(b);
    grid->addLayout(units, row, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    // setRange has already raised each slider's value to kMinHz, so every edit starts at
    // "1765.000" kHz.
    for (QSlider* bar : {Lo, Up, St}) {
        connect(bar, &QSlider::valueChanged, this, [this, bar] { barChanged(bar); });
        editOf(bar)->setText(FrequencyText(bar->value()));
        editOf(bar)->installEventFilter(this);
    }
    markSetButton(false);

    connect(SetFBtn, &QToolButton::clicked, this, [this] {
        m_session.ClearError();
        sendAndReadBack();
    });
    connect(FRdBtn, &QToolButton::clicked, this, [this] {
        m_session.ClearError();
        ReadFrequencyLimits();
    });
    connect(DefBtn, &QToolButton::clicked, this, [this] {
        m_session.ClearError();
        Lo->setValue(kMinHz);
        Up->setValue(kMaxHz);
        sendAndReadBack();
    });
    connect(CntBtn, &QToolButton::clicked, this, [this] {
        m_session.ClearError();
        // Taking half the difference keeps the sum from overflowing. For 1765000 and 2165000 this
        // gives 1965000. Moving Lo there pulls St up if St is below it, and moving Up there pulls
        // St down, so all three end at the same point.
        const int mid = Lo->value() + (Up->value() - Lo->value()) / 2;
        Lo->setValue(mid);
        Up->setValue(mid);
        sendAndReadBack();
    });
    connect(MidBtn, &QToolButton::clicked, this, [this] {
        m_session.ClearError();
        St->setValue(Lo->value() + (Up->value() - Lo->value()) / 2);
        sendAndReadBack();
    });
    // toggled fires for the button turning off and for the one turning on; acting only on the
    // second runs unitChanged once per switch.
    for (QRadioButton* r : {kHzRadioButton, MHzRadioButton})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                unitChanged();
        });
}

bool FrequencyLimits::InMHz() const
{
    return MHzRadioButton->isChecked();
}

QString FrequencyLimits::FrequencyText(std::int64_t hz) const
{
    // For example, 1765000 Hz shows as "1765.000" in kHz and as "1.765000" in MHz.
    return InMHz() ? ui::RealToText(hz * 0.000001, 6) : ui::RealToText(hz * 0.001, 3);
}

std::int64_t FrequencyLimits::TextToHz(const QString& text) const
{
    const int decimals = InMHz() ? 6 : 3;
    const std::int64_t scale = InMHz() ? 1000000 : 1000;
    bool ok = false;
    const double real = ui::TextToReal(text, &ok);
    if (!ok)
        return 0;
    // Plain decimals are taken digit by digit: in binary 2.000001 MHz times a million can come
    // out a hair below 2000001 and truncate to the Hz below what was typed.
    const QString point = QRegularExpression::escape(QLocale().decimalPoint());
    // The pattern accepts '.' as well as the locale's decimal point. It is built again on each
    // call because the unit can change between calls.
    static const QString pattern = QStringLiteral("^\\s*([+-]?)(\\d*)(?:(?:\\.|%1)(\\d*))?\\s*$");
    const QRegularExpressionMatch m = QRegularExpression(pattern.arg(point)).match(text);
    // At most nine integer digits times a million stays well within int64. For "2.000001" in MHz
    // the fraction is padded and cut to "000001", giving 2*1000000+1 = 2000001 Hz. In kHz,
    // "1765.5" becomes "500", giving 1765500 Hz.
    if (m.hasMatch() && m.captured(2).size() <= 9) {
        const QString fraction = (m.captured(3) + QString(decimals, QLatin1Char('0'))).left(decimals);
        std::int64_t hz = m.captured(2).toLongLong() * scale + fraction.toLongLong();
        return m.captured(1) == QLatin1String("-") ? -hz : hz;
    }
    // Texts that parse as numbers but not as plain decimals, such as those with an exponent or
    // group separators, fall back to the double. Truncation goes toward zero, and the result is
    // bounded to ±1e12 Hz before the cast.
    const double hz = std::trunc(real * double(scale));
    return static_cast<std::int64_t>(std::clamp(hz, -1e12, 1e12));
}

QLineEdit* FrequencyLimits::editOf(QSlider* bar) const
{
    // Any slider other than Lo and Up maps to StF.
    return bar == Lo ? LoF : bar == Up ? UpF : StF;
}

void FrequencyLimits::barChanged(QSlider* bar)
{
    // Each rule may move another bar, whose own rule then runs; the rules only ever pull bars
    // toward each other, so this settles, and the depth bound keeps it finite regardless.
    if (m_ruleDepth > 8)
        return;
    ++m_ruleDepth;
    // Each setValue that really changes a value fires valueChanged, so the moved slider runs its
    // own rule and rewrites its own edit. This call rewrites only the edit of the slider it was
    // called for.
    if (bar == Lo) {
        if (Up->value() < Lo->value())
            Up->setValue(Lo->value());
        if (St->value() < Lo->value())
            St->setValue(Lo->value());
    } else if (bar == Up) {
        if (Up->value() < Lo->value())
            Lo->setValue(Up->value());
        if (Up->value() < St->value())
            St->setValue(Up->value());
    } else if (Lo->value() == Up->value()) {
        // Collapsed limits follow the start frequency.
        Lo->setValue(St->value());
        Up->setValue(St->value());
    } else {
        if (St->value() < Lo->value())
            Lo->setValue(St->value());
        if (Up->value() < St->value())
            Up->setValue(St->value());
    }
    --m_ruleDepth;
    editOf(bar)->setText(FrequencyText(bar->value()));
    markEdit(editOf(bar), true);
    markSetButton(true);
}

void FrequencyLimits::markEdit(QLineEdit* edit, bool pending)
{
    QPalette p = edit->palette();
    // Clearing a mark restores the application's base colour and does not keep whatever the edit
    // had before.
    p.setColor(QPalette::Base, pending ? kPendingEdit : QApplication::palette().color(QPalette::Base));
    edit->setPalette(p);
}

void FrequencyLimits::markSetButton(bool pending)
{
    m_pending = pending;
    QFont f = SetFBtn->font();
    f.setBold(pending);
    f.setPointSize(pending ? 10 : 8);
    SetFBtn->setFont(f);
    QPalette p = SetFBtn->palette();
    p.setColor(QPalette::ButtonText, pending ? kPendingCaption : QApplication::palette().color(QPalette::ButtonText));
    SetFBtn->setPalette(p);
}

bool FrequencyLimits::eventFilter(QObject* watched, QEvent* event)
{
    // Every key press marks the edit, arrows and Tab included, but only on an enabled edit. The
    // event is then passed on, so the key still reaches the edit.
    if (event->type() == QEvent::KeyPress && (watched == LoF || watched == UpF || watched == StF)
        && static_cast<QWidget*>(watched)->isEnabled()) {
        markEdit(static_cast<QLineEdit*>(watched), true);
        markSetButton(true);
    }
    return QGroupBox::eventFilter(watched, event);
}

int FrequencyLimits::ReadFrequencyLimits()
{
    // Reads run lower, upper, start. On the first failure the function returns that status, and
    // the sliders already read keep their new values.
    const struct { int command; QSlider* bar; } reads[] = {
        {Cmd::ReadLowerFrequency, Lo}, {Cmd::ReadUpperFrequency, Up}, {Cmd::ReadStartFrequency, St}};
    for (const auto& r : reads) {
        std::int64_t hz = 0;
        const int status = UnitReads::Read(m_session, r.command, 4, false, &hz);
        if (status < 0)
            return status;
        // setValue runs barChanged, which marks values as pending and may move other sliders. The
        // setText below overwrites that edit with the unit's raw value, and the loop after the
        // reads clears all marks. For this reason the clearing must stay last.
        r.bar->setValue(static_cast<int>(std::clamp<std::int64_t>(hz, kMinHz, kMaxHz)));
        // The edit shows what the unit holds, even where the bar cannot go.
        editOf(r.bar)->setText(FrequencyText(m_session.IsDemo() ? r.bar->value() : hz));
    }
    for (QLineEdit* e : {LoF, UpF, StF})
        markEdit(e, false);
    markSetButton(false);
    return 0;
}

int FrequencyLimits::SendFrequencyLimits()
{
    auto send = [this](int command, std::int64_t hz) {
        return m_session.Command(command, UnitReads::Le(hz, 4)).status;
    };
    // Open the window fully first, so that any new start frequency is accepted.
    int status = send(Cmd::SetLowerFrequency, kMinHz);
    if (status != 0)
        return status;
    if ((status = send(Cmd::SetUpperFrequency, kMaxHz)) != 0)
        return status;
    auto clamp = [](std::int64_t hz) { return std::clamp<std::int64_t>(hz, kMinHz, kMaxHz); };
    std::int64_t lower = clamp(TextToHz(LoF->text()));
    std::int64_t upper = clamp(TextToHz(UpF->text()));
    const std::int64_t start = clamp(TextToHz(StF->text()));
    // If the typed limits leave out the start, they are widened to reach it. For example, Lo 1900,
    // Up 2000 and St 1850 kHz send 1850000 as lower and 2000000 as upper.
    if (start < lower)
        lower = start;
    if (upper < start)
        upper = start;
    // Any nonzero status stops the sequence. If start, lower or upper fails, the unit keeps
    // whatever was sent before the failure.
    if ((status = send(Cmd::SetStartFrequency, start)) != 0)
        return status;
    status = send(Cmd::SetLowerFrequency, lower);
    if (status == 0)
        status = send(Cmd::SetUpperFrequency, upper);
    return status;
}

void FrequencyLimits::sendAndReadBack()
{
    // The send status is not checked, so the read always follows and the controls show what the
    // unit holds even after a failed set.
    SendFrequencyLimits();
    ReadFrequencyLimits();
}

void FrequencyLimits::unitChanged()
{
    m_session.ClearError();
    // The edits are rewritten in the new unit from what the unit holds, then sent back. The
    // switch stays usable on a locked panel, but a locked panel sends no settings.
    ReadFrequencyLimits();
    if (!m_session.Locked)
        SendFrequencyLimits();
}

void FrequencyLimits::UpdateControlStates(bool locked)
{
    for (QWidget* w : std::initializer_list<QWidget*>{SetFBtn, Up, St, Lo, DefBtn, CntBtn, MidBtn, LoF, StF, UpF})
        w->setEnabled(!locked);
    // Read stays usable on a locked panel, because reading changes nothing in the unit.
    FRdBtn->setEnabled(true);
}
