// How the main window meets its session: what the session announces sets the window's own
// controls, the status bar and the connect bar; what the user does becomes the session's
// flows or a command through it.
#include "TMainForm.h"

#include "CDevice.h"
#include "Commands.h"
#include "TAutoFindingForm.h"
#include "TBootPForm.h"
#include "TConnectBarFrame.h"
#include "TLoggingForm.h"
#include "TSettingsForm.h"
#include "TStatusFrame.h"
#include "TScan.h"
#include "TTechKRNForm.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

// Ties the window to its session in both directions; call it once, since every Qt connect here
// adds a connection and a second call would run each handler twice. The lambdas that capture s by
// reference reach the object *m_session names, not a local, so they stay usable after this method
// returns for as long as the session object lives.
void TMainForm::wireSession()
{
    CDXP& s = *m_session;
    // Settings sections in their fixed order, after the session's own.
    s.RegisterSettings([this](SettingsStore& store) { Exchange(store); });
    s.RegisterSettings([this](SettingsStore& store) { Settings->Exchange(store); });
    s.RegisterSettings([this](SettingsStore& store) { Logging->Exchange(store); });
    s.RegisterSettings([this](SettingsStore& store) { BootP->Exchange(store); });
    // A second, separate section of the settings form, read and written after the BootP section
    // rather than next to the form's first one.
    s.RegisterSettings([this](SettingsStore& store) { Settings->ExchangeReconnect(store); });

    // What the session announces.
    connect(&s, &CDXP::controlsChanged, this, &TMainForm::ShowSessionState);
    // The same titleChanged signal also reaches the logger further down, which takes its caption
    // prefix from the settings header.
    connect(&s, &CDXP::titleChanged, this, &TMainForm::SetCaptionText);
    // The button and the menu item only ask the session to toggle; their checked state comes back
    // here, so both always show what the session reports.
    connect(&s, &CDXP::readTimerChanged, this, [this](bool on) {
        ReadTimerBtn->setChecked(on);
        ReadTimerMenuItem->setChecked(on);
    });
    connect(&s, &CDXP::valuesRead, this, &TMainForm::showValues);
    // Only widens the info pane while reconnecting; when reconnecting ends, split stays null and
    // the sizes are left as they are.
    connect(&s, &CDXP::reconnectingChanged, this, [this](bool reconnecting) {
        // Room for "Link lost — reconnecting (n)" in the info panel, which is sized for a model name.
        auto* split = reconnecting ? Status->findChild<QSplitter*>(QStringLiteral("Splitter2")) : nullptr;
        // Gives up if the status frame has no splitter of that name or it holds fewer than the two
        // panes indexed below.
        if (!split || split->count() < 2)
            return;
        // Measured in the first pane's own font, with the widest count the text is sized for plus
        // 16 pixels of margin.
        const int need = split->widget(0)->fontMetrics().horizontalAdvance(QStringLiteral("Link lost \u2014 reconnecting (9999)")) + 16;
        QList<int> sizes = split->sizes();
        // Example: need 260 and sizes {180, 300} give {260, 220}; with {180, 50} the second pane
        // stops at 20 and the total grows. A pane already wide enough is never narrowed.
        if (sizes[0] < need) {
            sizes[1] = std::max(20, sizes[1] - (need - sizes[0]));
            sizes[0] = need;
            split->setSizes(sizes);
        }
    });
    // A stopped read timer means the shown values are no longer current, so they are greyed first
    // and the controls are then re-evaluated.
    connect(&s, &CDXP::readingStopped, this, [this] {
        SetLive(false);
        UpdateControlStates(); // a port that went away takes the output controls with it
    });
    // Status is the receiver context, so these connections end when the status frame is destroyed.
    connect(&s, &CDXP::commandStarted, Status, [this] { Status->SetCommState(CommState::Traffic); });
    // A negative status switches the comm indicator to Error; any status, negative or not, is then
    // shown as the command's result.
    connect(&s, &CDXP::commandFinished, Status, [this](int command, int status, const QString& text) {
        if (status < 0)
            Status->SetCommState(CommState::Error);
        Status->ShowCommandResult(status, command, text);
    });
    connect(&s, &CDXP::errorCleared, Status, &TStatusFrame::ClearError);
    connect(&s, &CDXP::unitInfoChanged, Status, &TStatusFrame::SetInfo);
    connect(&s, &CDXP::gatewayConnecting, this, [this](bool busy) {
        ConnectBar->SetConnecting(busy);
        if (busy)
            Status->SetRemoteText(QStringLiteral("Connecting..."));
        else
            ShowSessionState(); // before any notice about the outcome, not "Connecting..." behind it
    });
    // Only asks the session to stop; the connect bar's busy state changes when
    // gatewayConnecting(false) arrives.
    connect(ConnectBar, &TConnectBarFrame::stopConnectingRequested, this, [&s] { s.StopConnecting(); });
    connect(&s, &CDXP::hostListChanged, ConnectBar, &TConnectBarFrame::SetHostList);
    connect(&s, &CDXP::portListChanged, ConnectBar, &TConnectBarFrame::SetPortList);
    // Restores both texts at once, so each field shows what was loaded even if the other is empty.
    connect(&s, &CDXP::connectTextsLoaded, ConnectBar, [this](const QString& port, const QString& host) {
        ConnectBar->SetPortText(port);
        ConnectBar->SetHostText(host);
    });
    connect(&s, &CDXP::started, Status, &TStatusFrame::StartTimer);

    // The data logger: it follows the session's connection and lock, and the main window shows
    // its state.
    connect(&s, &CDXP::controlsChanged, Logging, &TLoggingForm::SessionChanged);
    // The logger follows the session's controls, readiness and disconnect; its state and hint flow
    // on to the status frame.
    connect(&s, &CDXP::unitReady, Logging, &TLoggingForm::UnitReady);
    connect(&s, &CDXP::disconnecting, Logging, &TLoggingForm::Stop);
    connect(&s, &CDXP::titleChanged, Logging, [this] { Logging->SetCaptionPrefix(Settings->Header); });
    connect(Logging, &TLoggingForm::logStateChanged, Status, &TStatusFrame::SetLogState);
    connect(Logging, &TLoggingForm::hintChanged, Status, &TStatusFrame::SetLogHint);
    // Same pattern as the read timer: the logger reports whether its window is shown, and both the
    // button and the menu item mirror that.
    connect(Logging, &TLoggingForm::shownChanged, this, [this](bool shown) {
        LoggingBtn->setChecked(shown);
        LoggingMenuItem->setChecked(shown);
    });
    connect(LoggingBtn, &QToolButton::clicked, Logging, &TLoggingForm::ToggleLoggingWindow);
    connect(LoggingMenuItem, &QAction::triggered, Logging, &TLoggingForm::ToggleLoggingWindow);
    connect(Status, &TStatusFrame::loggingWindowRequested, Logging, [this] { Logging->ShowWindow(true); });

    // What the user asks of it.
    connect(ReadTimer, &QTimer::timeout, this, [&s] { s.ReadTick(); });
    // Clicks only request a toggle; ReadTimer itself drives ReadTick on each timeout.
    connect(ReadTimerBtn, &QToolButton::clicked, this, [&s] { s.ToggleReadTimer(); });
    connect(ReadTimerMenuItem, &QAction::triggered, this, [&s] { s.ToggleReadTimer(); });
    // LockBtn's checked state and text are set in ShowSessionState after the session announces the
    // change, not by the click.
    connect(LockBtn, &QToolButton::clicked, this, [&s] { s.ToggleLock(); });
    connect(LockMenuItem, &QAction::triggered, this, [&s] { s.ToggleLock(); });
    connect(SettingsBtn, &QToolButton::clicked, this, &TMainForm::ShowSettings);
    connect(SettingsMenuItem, &QAction::triggered, this, &TMainForm::ShowSettings);
    connect(LoadSettingsMenuItem, &QAction::triggered, this, [&s] { s.LoadSettings(); });
    connect(SaveSettingsMenuItem, &QAction::triggered, this, [&s] { s.SaveSettings(); });
    connect(SaveSettingsAsMenuItem, &QAction::triggered, this, [&s] { s.SaveSettingsAs(); });
    connect(HelpBtn, &QToolButton::clicked, this, [&s] { s.ShowHelp(QStringLiteral("help/wwhelp.htm")); });
    connect(HelpMenuItem, &QAction::triggered, this, [&s] { s.ShowHelp(QStringLiteral("help/wwhelp.htm")); });
    connect(AboutMenuItem, &QAction::triggered, this, [&s] { s.ShowAbout(); });
    connect(DemoMenuItem, &QAction::triggered, this, [&s] { s.ToggleDemo(); });
    connect(PrintMenuItem, &QAction::triggered, this, &TMainForm::PrintImage);
    connect(CopyToClipboardMenuItem, &QAction::triggered, this, &TMainForm::CopyImage);
    connect(ExitMenuItem, &QAction::triggered, this, &QWidget::close);
    // Runs the boot parameter dialog modally; the call returns only when the dialog closes.
    connect(BootPMenuItem, &QAction::triggered, BootP, [this] { BootP->exec(); });
    // The scan window is not modal and is reused: showing, raising and activating bring an already
    // open one to the front instead of making another.
    auto showScan = [this] {
        Scan->show();
        Scan->raise();
        Scan->activateWindow();
    };
    connect(ScanBtn, &QToolButton::clicked, this, showScan);
    connect(ScanMenuItem, &QAction::triggered, this, showScan);
    connect(TechMenuItem, &QAction::triggered, this, [this] { TechKRN->exec(); });
    ScanBtn->setToolTip(QStringLiteral("Frequency Scan"));
    ScanMenuItem->setToolTip(QStringLiteral("Frequency Scan"));
    // An empty status tip keeps the status bar from showing text while the pointer rests on the
    // entry.
    ScanMenuItem->setStatusTip(QString());
    TechMenuItem->setToolTip(QStringLiteral("Technical"));
    TechMenuItem->setStatusTip(QString());
    // UpdateTitle leads back to titleChanged, which reaches both the window caption and the
    // logger's prefix.
    connect(Settings, &TSettingsForm::titlesChanged, this, [&s] { s.UpdateTitle(); });

    connect(ConnectBar, &TConnectBarFrame::connectSerialRequested, this, [&s](const QString& p) { s.ConnectSerial(p, true); });
    connect(ConnectBar, &TConnectBarFrame::connectNetworkRequested, this, [&s](const QString& h) { s.ConnectNetwork(h, true); });
    connect(ConnectBar, &TConnectBarFrame::disconnectRequested, this, [&s] { s.Disconnect(); });
    connect(ConnectBar, &TConnectBarFrame::connModeRequested, this, [&s](ConnMode m) { s.SetConnMode(m); });

    // The status frame calls this whenever it needs the state, so each call reads the session and
    // the timer as they are at that moment.
    Status->SetContextProvider([this] {
        StatusContext c;
        c.demo = m_session->Demo;
        c.portOpen = m_session->Link().IsOpen();
        c.readTimerRunning = ReadTimer->isActive();
        c.connMode = m_session->Mode;
        // Without a gateway the link's list holds the local ports, which is not a gateway's list.
        c.gatewayHasPortList = m_session->Link().GatewayHasPorts();
        // AutoFinding may be null, so it is tested before isVisible is called.
        c.unitSearchVisible = AutoFinding && AutoFinding->isVisible();
        return c;
    });

    // Output control
    auto output = [this](int command) {
        // Clears the previous error first, so a failure shown afterwards belongs to this command.
        ClearError();
        // The values are re-read only when the command did not fail; a negative status leaves the
        // display as it was.
        if (SendCommand(command, 0) >= 0)
            ReadCycle();
    };
    connect(DCOnBtn, &QToolButton::clicked, this, [output] { output(Cmd::OutputOn); });
    connect(DCOffBtn, &QToolButton::clicked, this, [output] { output(Cmd::OutputOff); });
    // Sends a one-byte request from DataBuf[0]; on success the modes are read back from the unit
    // and shown, rather than assumed from the button pressed.
    auto mode = [this](int command, int value) {
        ClearError();
        DataBuf[0] = static_cast<std::uint8_t>(value);
        if (SendCommand(command, 1) >= 0) {
            ReadModes();
            ShowModes();
        }
    };
    connect(ForwBtn, &QToolButton::clicked, this, [mode] { mode(Cmd::SetRegulationMode, RegulationModes::Forward); });
    connect(LoadBtn, &QToolButton::clicked, this, [mode] { mode(Cmd::SetRegulationMode, RegulationModes::Load); });
    connect(ExtBtn, &QToolButton::clicked, this, [mode] { mode(Cmd::SetRegulationMode, RegulationModes::External); });
    connect(DXPControlBtn, &QToolButton::clicked, this, [mode] { mode(Cmd::SetControlMode, ControlModes::Panel); });
    connect(UnitControlBtn, &QToolButton::clicked, this, [mode] { mode(Cmd::SetControlMode, ControlModes::User); });
    connect(SetpointBtn, &QToolButton::clicked, this, [this] {
        ClearError();
        SendSetpoint();
    });
    // textEdited fires only for typing, not for setText, so values written by the program do not
    // mark the setpoint as pending.
    connect(SetpointEdit, &QLineEdit::textEdited, this, [this] { setPending(true); });
    // The bar acts on what the left mouse button does on it (a drag, a click on the track or an
    // arrow, the auto-repeat while it is held); keys go through the key table. The wheel and
    // the bar's context menu are easy to trigger by accident over a live generator, so they
    // do nothing (see eventFilter).
    SetpointScrollBar->setContextMenuPolicy(Qt::NoContextMenu);
    // actionTriggered fires for keys as well; the flag limits this handler to left-button use.
    // sliderPosition already holds the new position at this point, while value has not caught up
    // yet.
    connect(SetpointScrollBar, &QScrollBar::actionTriggered, this, [this] {
        if (m_leftButtonOnSetpoint)
            SetpointScrollBarChange(SetpointScrollBar->sliderPosition());
    });
    SetpointEdit->installEventFilter(this);
    SetpointScrollBar->installEventFilter(this);
    PAlarm->setToolTip(QStringLiteral("Click to show Error code\r\non Info Tab"));
    // The tooltip's promise is kept in eventFilter, which receives this label's events.
    PAlarm->installEventFilter(this);
}

// Recomputes every lock- and connection-dependent control from the session's current state; safe
// to call repeatedly, as controlsChanged and the end of a gateway connect both do.
void TMainForm::ShowSessionState()
{
    const CDXP& s = *m_session;
    const LinkState& d = s.Link();
    const bool open = d.IsOpen();
    const bool gatewayPorts = d.GatewayHasPorts();
    for (QAction* a : {LoadSettingsMenuItem, SaveSettingsMenuItem, SaveSettingsAsMenuItem})
        a->setEnabled(!s.Locked);
    DemoMenuItem->setChecked(s.Demo);
    // Demo mode can be switched only while unlocked, with no port open and no gateway port list
    // present.
    DemoMenuItem->setEnabled(!s.Locked && !open && !gatewayPorts);
    ReadTimerBtn->setEnabled(!s.Locked);
    ReadTimerMenuItem->setEnabled(!s.Locked);
    for (QAction* a : {ScanMenuItem, TechMenuItem})
        a->setEnabled(!s.Locked);
    ScanBtn->setEnabled(!s.Locked);
    LockBtn->setChecked(s.Locked);
    LockBtn->setToolTip(s.Locked ? QStringLiteral("Unlock DXP") : QStringLiteral("Lock DXP"));
    LockMenuItem->setText(s.Locked ? QStringLiteral("&Unlock DXP") : QStringLiteral("&Lock DXP..."));
    LockMenuItem->setChecked(s.Locked);
    // This only greys the display; it is never turned live here, only by a read cycle that
    // succeeds.
    if (!unitReachable())
        SetLive(false);
    ConnectBar->UpdateBar(s.Mode, s.Locked, d);
    Status->ShowConnection(s.Mode, s.Demo, d);
    UpdateControlStates();
}
