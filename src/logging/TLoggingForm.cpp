/*
 * Builds the data logger's window, connects the logger to the session and to this window, and
 * drives sampling from a timer. The constructor lays out the file name, the gauge and four
 * buttons, then gives CDataLogger a set of hooks. Unit commands and short-reply reports go to the
 * session; timer switching, button refreshes, progress, notices and questions come back to this
 * window. Start, Stop and Pause each call the logger and then refresh the buttons, and each timer
 * tick asks the logger for a sample. Exchange saves or loads section "Logging"; when loading, it
 * also restores the window's place, width, visibility and column strings.
 */
#include "TLoggingForm.h"

#include "Buttons.h"

#include "CDXP.h"
#include "CDevice.h"
#include "LinkStatus.h"
#include "MessageBoxes.h"
#include "SettingsStore.h"
#include "TLogSettingsForm.h"
#include "TzGauge.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

const QString TLoggingForm::kTitle = QStringLiteral("Logging");

namespace {
const QString kLoadSettings = QStringLiteral("Load settings");
const QString kRefusedLoad = QStringLiteral("Logging is On. Log settings not changed");
constexpr int kDefaultTop = 234, kDefaultLeft = 262, kMinWidth = 280;
// A stored interval below the dialog's least must not turn the timer into a busy loop.
constexpr int kLeastInterval = 100;

QPushButton* button(const QString& name, const QString& caption, const QString& hint, QWidget* parent)
{
    return ui::namedButton(name, caption, hint, parent);
}
} // namespace

TLoggingForm::TLoggingForm(CDXP& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_session(session)
{
    setObjectName(QStringLiteral("LoggingForm"));
    setWindowTitle(kTitle);

    FileNameEdit = new QLineEdit(this);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->setReadOnly(true);
    ProgressBar = new TzGauge(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setNumberOfLed(20);
    ProgressBar->setBarColor(QColor(0, 0, 128));
    ProgressBar->setFixedHeight(18);
    StartBtn = button(QStringLiteral("StartBtn"), QStringLiteral("S&tart"), QStringLiteral("Start logging"), this);
    StopBtn = button(QStringLiteral("StopBtn"), QStringLiteral("St&op"), QStringLiteral("Stop logging"), this);
    PauseBtn = button(QStringLiteral("PauseBtn"), QStringLiteral("&Pause"), QStringLiteral("Pause/resume logging"), this);
    SettingsBtn = button(QStringLiteral("SettingsBtn"), QStringLiteral("&Settings..."), QStringLiteral("Edit logging settings"), this);
    // Start and Stop share an exclusive group, so exactly one of them is down; Stop starts down to
    // show the stopped state, and Pause stays off until logging runs.
    for (QPushButton* b : {StartBtn, StopBtn, PauseBtn})
        b->setCheckable(true);
    m_startStop = new QButtonGroup(this);
    m_startStop->setExclusive(true);
    m_startStop->addButton(StartBtn);
    m_startStop->addButton(StopBtn);
    StopBtn->setChecked(true);
    PauseBtn->setEnabled(false);

    // The margins keep the bar 20 pixels narrower than the window at every width.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->addWidget(FileNameEdit);
    column->addWidget(ProgressBar);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {StartBtn, StopBtn, PauseBtn, SettingsBtn})
        row->addWidget(b);
    column->addLayout(row);
    setMinimumWidth(kMinWidth);
    // The height is fixed from the layout's size hint, so the window can only grow in width.
    setFixedHeight(sizeHint().height());
    move(kDefaultLeft, kDefaultTop);
    resize(kMinWidth, height());

    LogTimer = new QTimer(this);
    LogTimer->setObjectName(QStringLiteral("LogTimer"));
    // The lock is read from the session at each call, so the dialog sees the lock as it is when OK
    // is pressed, not as it was at construction.
    LogSettings = new TLogSettingsForm(Logger, [this] { return m_session.Locked; }, this);

    CDataLogger::Hooks hooks;
    hooks.command = [this](int command, const QByteArray& request, bool ignoreCsr) {
        return m_session.Command(command, request, ignoreCsr);
    };
    // A reply shorter than expected is reported as a read failure, for example "Short reply: 2 of
    // 4 bytes".
    hooks.shortReply = [this](int command, int received, int expected) {
        m_session.ReportFailure(command, LinkStatus::ReadFailed,
                                QStringLiteral("Short reply: %1 of %2 bytes").arg(received).arg(expected));
    };
    hooks.demo = [this] { return m_session.IsDemo(); };
    hooks.combinedRead = [this] { return m_session.Device().HasStatusBlock; };
    hooks.ratedPower = [this] { return m_session.Device().RatedPower; };
    hooks.setLogState = [this](int state) { emit logStateChanged(state); };
    // A stored Interval of 20 starts the timer at 100 ms; an Interval of 500 stays 500 ms.
    hooks.setTimer = [this](bool on) {
        if (on)
            LogTimer->start(std::max(kLeastInterval, Logger.Interval));
        else
            LogTimer->stop();
    };
    hooks.stateChanged = [this] { updateButtons(); };
    hooks.progressChanged = [this] { showProgress(); };
    hooks.notice = [this](const QString& text, const QString& caption) { ui::Notice(this, text, caption); };
    hooks.ask = [this](const QString& text, const QString& caption) { return ui::Ask(this, text, caption); };
    Logger.SetHooks(std::move(hooks));

    connect(LogTimer, &QTimer::timeout, this, &TLoggingForm::LogTimerTimer);
    connect(StartBtn, &QPushButton::clicked, this, [this] { Start(); });
    connect(StopBtn, &QPushButton::clicked, this, [this] { Stop(); });
    connect(PauseBtn, &QPushButton::clicked, this, [this](bool down) { Pause(down); });
    connect(SettingsBtn, &QPushButton::clicked, this, &TLoggingForm::ShowSettings);
    Logger.ShowFileName();
}

TLoggingForm::~TLoggingForm() = default;

bool TLoggingForm::Start()
{
    const bool started = Logger.Start();
    updateButtons();
    return started;
}

void TLoggingForm::Stop()
{
    Logger.Stop();
    updateButtons();
}

void TLoggingForm::Pause(bool paused)
{
    Logger.SetPaused(paused);
    updateButtons();
}

void TLoggingForm::LogTimerTimer()
{
    if (Logger.Sampling() || m_session.LinkWaits() > 0)
        return;
    Logger.Tick();
}

void TLoggingForm::ShowSettings()
{
    LogSettings->ShowSettings();
}

void TLoggingForm::updateButtons()
{
    const bool logging = Logger.Logging();
    const bool locked = m_session.Locked;
    (logging ? StartBtn : StopBtn)->setChecked(true);
    // Pause shows down only while logging and paused, so stopping also releases it; the lock
    // disables all three controls, and Pause also needs a running log.
    PauseBtn->setChecked(logging && Logger.Paused());
    PauseBtn->setEnabled(logging && !locked);
    StartBtn->setEnabled(!locked);
    StopBtn->setEnabled(!locked);
}

void TLoggingForm::showProgress()
{
    const logcore::Progress p = Logger.CurrentProgress();
    FileNameEdit->setText(Logger.ShownFileName());
    ProgressBar->setCaption(p.caption);
    ProgressBar->setValue(p.value);
    emit hintChanged(Logger.Hint());
}

void TLoggingForm::ShowWindow(bool show)
{
    // m_shown is what Exchange stores as "Visible", so it must follow every show and hide,
    // including a close.
    m_shown = show;
    if (show) {
        // Clearing only the minimized flag brings back a minimized window without changing its
        // other states.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        QWidget::show();
        raise();
    } else {
        hide();
    }
    emit shownChanged(show);
}

void TLoggingForm::closeEvent(QCloseEvent* event)
{
    // Only hidden: the log goes on, and the main window's button follows.
    event->ignore();
    ShowWindow(false);
}

void TLoggingForm::SetCaptionPrefix(const QString& header)
{
    // A header "Bench" gives the title "Bench - Logging"; an empty header gives just "Logging".
    setWindowTitle(header.isEmpty() ? kTitle : header + QStringLiteral(" - ") + kTitle);
}

void TLoggingForm::SessionChanged()
{
    // A closed link stops the logger and hides the window, so m_shown becomes false and "Visible"
    // is saved as off.
    if (!m_session.Link().IsOpen()) {
        Logger.Stop();
        if (isVisible() || m_shown)
            ShowWindow(false);
    }
    updateButtons();
}

void TLoggingForm::UnitReady()
{
    // Only the LogAtConnect setting decides whether a newly set up unit starts logging by itself.
    if (Logger.LogAtConnect)
        Start();
}

void TLoggingForm::Exchange(SettingsStore& store)
{
    store.SetSection(QStringLiteral("Logging"));
    const bool reading = store.Reading();
    // Only loading is refused while logging; saving goes on, so the current settings can still be
    // written.
    if (reading && Logger.Logging()) {
        ui::Notice(this, kRefusedLoad, kLoadSettings);
        return;
    }
    CDataLogger& l = Logger;
    // The same calls serve saving and loading: each is given the current value and its result is
    // assigned back, while top, left and width are applied only when loading.
    const bool visible = store.ExchangeBool(QStringLiteral("Visible"), m_shown);
    int top = store.ExchangeInteger(QStringLiteral("Top"), y());
    int left = store.ExchangeInteger(QStringLiteral("Left"), x());
    const int width = store.ExchangeInteger(QStringLiteral("Width"), this->width());
    l.Path = store.ExchangeString(QStringLiteral("Path"), l.Path);
    l.Name = store.ExchangeString(QStringLiteral("Name"), l.Name);
    l.MaxLen = store.ExchangeInteger(QStringLiteral("MaxLen"), l.MaxLen);
    l.MaxFiles = store.ExchangeInteger(QStringLiteral("MaxFiles"), l.MaxFiles);
    l.FileN = store.ExchangeInteger(QStringLiteral("FileN"), l.FileN);
    l.UseMaxFiles = store.ExchangeBool(QStringLiteral("UseMaxFiles"), l.UseMaxFiles);
    l.Interval = store.ExchangeInteger(QStringLiteral("Interval"), l.Interval);
    l.MaxLogErrors = store.ExchangeInteger(QStringLiteral("MaxLogErrors"), l.MaxLogErrors);
    l.UseMaxLogErrors = store.ExchangeBool(QStringLiteral("UseMaxLogErrors"), l.UseMaxLogErrors);
    l.RFON = store.ExchangeBool(QStringLiteral("RFON"), l.RFON);
    l.WriteHeader = store.ExchangeBool(QStringLiteral("WriteHeader"), l.WriteHeader);
    l.Comment = store.ExchangeString(QStringLiteral("Comment"), l.Comment);
    // Any stored value other than Extended falls back to Basic, so an unknown number such as 7
    // selects the Basic format.
    l.FormatSelect = store.ExchangeInteger(QStringLiteral("FormatSelect"), l.FormatSelect) == logcore::Extended
                         ? logcore::Extended
                         : logcore::Basic;
    // The strings act on the variant of the unit connected now.
    const bool combined = l.CombinedRead();
    // The column lists are taken for the unit's present read variant, so a format string is read
    // into, or written from, the lists of that variant.
    logcore::Catalogue& basic = l.Lists.get(logcore::Basic, combined);
    logcore::Catalogue& extended = l.Lists.get(logcore::Extended, combined);
    const QString def = store.ExchangeString(QStringLiteral("DefLogFormat"), logcore::FormatString(basic));
    const QString ext = store.ExchangeString(QStringLiteral("ExtLogFormat"), logcore::FormatString(extended));
    l.LogAtConnect = store.ExchangeBool(QStringLiteral("LogAtConnect"), l.LogAtConnect);
    // When saving, the method stops here, so the window neither moves nor changes visibility.
    if (!reading)
        return;
    // The format strings are applied only after all the keys are read, into the same catalogues
    // that supplied the defaults.
    logcore::ApplyFormatString(basic, def);
    logcore::ApplyFormatString(extended, ext);
    // A position from a larger screen must not leave the window out of reach.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a 1920×1080 screen, a stored top of 1500 becomes 980, which keeps 100 pixels of the
        // window on screen.
        top = std::min(top, area.height() - 100);
        left = std::min(left, area.width() - 100);
    }
    move(left, top);
    // A stored width of 150 gives 280; the height stays the fixed one from construction.
    resize(std::max(kMinWidth, width), height());
    // ShowWindow emits shownChanged, so the main window's Logging button follows the loaded
    // visibility.
    ShowWindow(visible);
    l.ShowFileName();
}
