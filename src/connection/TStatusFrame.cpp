/*
 * Lays out a row of sunken label panels, with a segmented gauge hidden over the port panel, and
 * drives them from a 250 ms timer. Callers push state in through SetCommState, ShowCommandResult,
 * SetLogState and ShowConnection, which record states, counters and phases. On each tick
 * StatusTimerTimer turns these into pictures and blinking colours, and pulls the rest of what it
 * needs from the context provider. An event filter keeps the gauge sized to the port panel and
 * turns double clicks into request signals. Nothing animates until StartTimer is called.
 */
#include "TStatusFrame.h"

#include "CDevice.h"
#include "StatusIcons.h"
#include "TzGauge.h"
#include "Beep.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTimer>

namespace {
const QString kConnectionHint = QStringLiteral("Double click to open Connection dialog");
const QString kDisconnected = QStringLiteral("Disconnected");
const QString kReadTimerOff = QStringLiteral("Read timer is Off");
const QColor kLime(0, 255, 0);
const QColor kAqua(0, 255, 255);
// Tick counts at 250 ms per tick: an error picture lasts five ticks, a traffic picture one before
// the timer starts returning to idle.
constexpr int kErrorTicks = 5;
constexpr int kTrafficTicks = 1;
constexpr int kReadTimerOffDelayTicks = 20; // 5 s after the last error message

// The background is filled so that the colour setPanelColour puts in the palette actually shows
// behind the text.
QLabel* makePanel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAutoFillBackground(true);
    l->setMargin(2);
    return l;
}
} // namespace

const QColor TStatusFrame::kSilver(192, 192, 192);

TStatusFrame::TStatusFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Status"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);

    m_commImage = makePanel(QStringLiteral("CommImage"), {}, this);
    m_commImage->setFixedSize(24, 22);
    m_commImage->setAlignment(Qt::AlignCenter);
    m_remotePanel = makePanel(QStringLiteral("RemotePanel"), QStringLiteral("My Computer"), this);
    m_remotePanel->setMinimumWidth(110);
    m_portPanel = makePanel(QStringLiteral("PortPanel"), {}, this);
    m_portPanel->setMinimumWidth(110);
    m_progress = new TzGauge(m_portPanel);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setBarColor(QColor(0, 0, 128)); // navy
    m_progress->setNumberOfLed(20);
    m_progress->hide(); // laid over the port panel, its size kept by the event filter
    m_infoPanel = makePanel(QStringLiteral("InfoPanel"), {}, this);
    m_errorPanel = makePanel(QStringLiteral("ErrorPanel"), {}, this);
    m_errorPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter2"));
    m_splitter->addWidget(m_infoPanel);
    m_splitter->addWidget(m_errorPanel);
    // Neither panel can be collapsed to nothing; each keeps at least 20 px, and extra width goes
    // to the error panel through its stretch factor.
    m_splitter->setChildrenCollapsible(false);
    m_infoPanel->setMinimumWidth(20);
    m_errorPanel->setMinimumWidth(20);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({160, 400});
    m_logImage = makePanel(QStringLiteral("LogImage"), {}, this);
    m_logImage->setFixedSize(24, 22);
    m_logImage->setAlignment(Qt::AlignCenter);
    m_logImage->setToolTip(QStringLiteral("Double click to open the data logger"));

    row->addWidget(m_commImage);
    row->addWidget(m_remotePanel);
    row->addWidget(m_portPanel);
    row->addWidget(m_splitter, 1);
    row->addWidget(m_logImage);

    // Every panel starts silver with black text; the timer's last branch later compares the port
    // panel's colour with silver to blink it.
    for (QLabel* l : {m_commImage, m_remotePanel, m_portPanel, m_infoPanel, m_errorPanel, m_logImage})
        setPanelColour(l, kSilver);
    // The three connection panels get the filter for double clicks. The port panel's filter also
    // sees its resize events, which keep the gauge covering it.
    for (QLabel* l : {m_commImage, m_remotePanel, m_portPanel}) {
        l->setToolTip(kConnectionHint);
        l->installEventFilter(this);
    }
    m_logImage->installEventFilter(this);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("StatusTimer"));
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &TStatusFrame::StatusTimerTimer);
    // m_shownLog starts at -1, so this first call always sets picture 0.
    showLogImage(0);
}

// Both Window and WindowText are set, so the text stays black on any background; when both already
// match, the function returns without setting a palette.
void TStatusFrame::setPanelColour(QLabel* panel, const QColor& colour)
{
    // Called for every command: a palette set again re-polishes the label for nothing.
    if (panel->testAttribute(Qt::WA_SetPalette) && panel->palette().color(QPalette::Window) == colour
        && panel->palette().color(QPalette::WindowText) == Qt::black)
        return;
    QPalette p = panel->palette();
    if (p.color(QPalette::Window) == colour && p.color(QPalette::WindowText) == Qt::black)
        return; // unchanged: no repaint after every command
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(p);
}

bool TStatusFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The resize event is not consumed, so the port panel still handles it after the gauge has
    // been fitted to its rect.
    if (watched == m_portPanel && event->type() == QEvent::Resize)
        m_progress->setGeometry(m_portPanel->rect());
    // Any double click on a filtered panel is consumed: the log image asks for the logger, and the
    // three connection panels ask for the connection dialog.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_logImage)
            emit loggingWindowRequested();
        else
            emit connectionDialogRequested();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TStatusFrame::StartTimer()
{
    m_timer->start();
}

QString TStatusFrame::ErrorPanelText() const { return m_errorPanel->text(); }
QString TStatusFrame::PortPanelText() const { return m_portPanel->text(); }
QString TStatusFrame::RemotePanelText() const { return m_remotePanel->text(); }
QString TStatusFrame::InfoPanelText() const { return m_infoPanel->text(); }

// Returns false without touching the pixmap when the index already shows; SetCommState repaints
// only on true.
bool TStatusFrame::showCommImage(int index)
{
    if (index == m_shownComm)
        return false;
    m_shownComm = index;
    m_commImage->setPixmap(StatusIcons::comm(index));
    return true;
}

void TStatusFrame::showLogImage(int index)
{
    if (index == m_shownLog)
        return;
    m_shownLog = index;
    m_logImage->setPixmap(StatusIcons::log(index));
}

void TStatusFrame::SetCommState(CommState type)
{
    // Whether the state before this call had no usable link.
    const bool noConnection = m_commState == CommState::NoLink || m_commState == CommState::PortClosed;
    // Losing the link only records the state; the counter is left unchanged and no picture is set
    // here.
    if (type == CommState::NoLink || type == CommState::PortClosed) {
        m_commState = type; // the picture follows on the next tick
        return;
    }
    // With no link, traffic and error reports are ignored, so the picture stays in the no-link
    // state until Idle arrives.
    if ((type == CommState::Traffic || type == CommState::Error) && noConnection)
        return;
    if (type == CommState::Traffic && m_commState == CommState::Error)
        return; // new traffic does not cut an error display short
    m_commState = type;
    // Error sets the counter to 5, Traffic to 1 and Idle to 0; StatusTimerTimer counts it down
    // once per tick.
    m_commCounter = type == CommState::Error ? kErrorTicks : type == CommState::Traffic ? kTrafficTicks : 0;
    // Painted at once when the picture changes, so traffic shows even during a long exchange;
    // the same picture again (every command of a cycle) costs nothing.
    if (showCommImage(static_cast<int>(type)))
        m_commImage->repaint();
}

void TStatusFrame::ShowCommandResult(int status, int command, const QString& errorText)
{
    QString text;
    // A non-zero status beeps and writes "Cmd N: " with either the link's error text (negative
    // status) or the device's CSR text (positive status). It also restarts the read-timer-off
    // countdown at 20 ticks.
    if (status != 0) {
        ui::Beep();
        text = QStringLiteral("Cmd %1: ").arg(command)
            + (status < 0 ? errorText : QStringLiteral("CSR ") + CDevice::CsrText(status));
        m_readTimerOffCountdown = kReadTimerOffDelayTicks;
    }
    // A success clears a link error at once; a refused command stays until the next action.
    if (status != 0 || m_lastError <= 0) {
        m_errorPanel->setText(text);
        setPanelColour(m_errorPanel, kSilver);
        m_lastError = status;
    }
}

// Empties the panel whatever the last status was. The countdown is set to 0, so if the port is
// open and the read timer stopped, the notice appears on the next tick.
void TStatusFrame::ClearError()
{
    m_errorPanel->setText({});
    setPanelColour(m_errorPanel, kSilver);
    m_lastError = 0;
    m_readTimerOffCountdown = 0;
}

void TStatusFrame::SetInfo(const QString& text)
{
    m_infoPanel->setText(text);
    // repaint rather than update paints the text at once, before control returns to the event
    // loop.
    m_infoPanel->repaint();
}

void TStatusFrame::SetRemoteText(const QString& text)
{
    m_remotePanel->setText(text);
    m_remotePanel->repaint();
}

void TStatusFrame::SetLogState(int type)
{
    // The phase starts at 1 for state 1 and at 3 for state 2; any other state starts at 0. The
    // timer steps it from there.
    m_logState = type;
    m_logPhase = type == 1 ? 1 : type == 2 ? 3 : 0;
}

void TStatusFrame::ShowConnection(ConnMode mode, bool demo, const LinkState& link)
{
    // The port panel shows in demo, in local mode, or whenever the link lists ports; the remote
    // panel shows only outside demo and local mode.
    m_portPanel->setVisible(demo || mode == ConnMode::Local || !link.PortList().isEmpty());
    m_remotePanel->setVisible(!demo && mode != ConnMode::Local);
    setPanelColour(m_remotePanel, kSilver);
    setPanelColour(m_portPanel, kSilver);
    // Demo sets a fixed port text and drops the comm picture to no-link; the hints and the remote
    // text stay as they were.
    if (demo) {
        m_portPanel->setText(QStringLiteral("Demo"));
        SetCommState(CommState::NoLink);
        return;
    }
    QString remoteHint = kDisconnected;
    QString remoteText = kDisconnected;
    if (link.GatewayConnected()) {
        remoteHint = QStringLiteral("Connected to ") + link.GatewayAddress();
        if (!link.GatewayLookupName().isEmpty())
            remoteHint += QStringLiteral(" (") + link.GatewayLookupName() + QLatin1Char(')');
        remoteText = link.GatewayHost();
    }
    m_remotePanel->setText(remoteText);

    // The hint starts from the current tooltip, so an open single-unit gateway keeps the previous
    // port hint and port text.
    QString portHint = m_portPanel->toolTip();
    // A connected gateway with an empty port list is treated as a single unit, and the comm image
    // then carries the gateway's hint.
    const bool singleUnitGateway = link.GatewayConnected() && link.PortList().isEmpty();
    if (link.IsOpen()) {
        if (!singleUnitGateway) {
            m_portPanel->setText(link.PortName());
            portHint = QStringLiteral("Connected to %1, %2, Addr %3")
                           .arg(link.PortName()).arg(link.LinkBaudRate()).arg(link.LinkAddress());
        }
        SetCommState(CommState::Idle);
    } else {
        m_portPanel->setText(kDisconnected);
        portHint = kDisconnected;
        // A closed link with no ports at all counts as no link; with ports listed it counts as a
        // closed port.
        SetCommState(link.PortList().isEmpty() ? CommState::NoLink : CommState::PortClosed);
    }
    m_remotePanel->setToolTip(remoteHint);
    m_portPanel->setToolTip(portHint);
    m_commImage->setToolTip(singleUnitGateway ? remoteHint : portHint);
}

// Each tick runs three parts in order: the comm picture from m_commState and its counter, the log
// picture from its phase, and one attention blink chosen by the context.
void TStatusFrame::StatusTimerTimer()
{
    // Communication picture.
    int image = static_cast<int>(m_commState);
    if (m_commState == CommState::Traffic && m_commCounter == 0) {
        m_commState = CommState::Idle; // the traffic picture still shows this tick
    } else if (m_commState == CommState::Error) {
        // Example after an Error with counter 5: ticks show pictures 2, 0, 2, 0, 2 while the
        // counter falls to 0. The next tick shows 0 and sets the state back to Idle.
        image = (m_commCounter % 2) ? 2 : 0;
        if (m_commCounter == 0)
            m_commState = CommState::Idle;
    }
    showCommImage(image);
    // Decrementing after showing makes Traffic with counter 1 last two ticks: the first leaves the
    // counter at 0, and the second switches back to Idle.
    if (m_commCounter > 0)
        --m_commCounter;

    // Logging picture.
    showLogImage(m_logState == 1 ? 2 - m_logPhase : m_logState == 2 ? m_logPhase + 2 : 0);
    if (m_logState == 1)
        m_logPhase = m_logPhase ? 0 : 1;
    else if (m_logPhase > 0)
        --m_logPhase;

    // What needs the user's attention.
    const StatusContext c = m_context ? m_context() : StatusContext{};
    if (c.demo) {
        m_portLit = !m_portLit;
        setPanelColour(m_portPanel, m_portLit ? kLime : kSilver);
    } else if (c.portOpen) {
        // With the read timer stopped, the countdown falls by one each tick. At 0 it writes the
        // notice in aqua and moves to -1; the next tick turns the panel silver and resets it to 0.
        // The panel therefore blinks every tick, and the notice replaces an error 20 ticks (5 s)
        // after that error.
        if (!c.readTimerRunning) {
            if (m_readTimerOffCountdown == 0) {
                m_readTimerOffCountdown = -1;
                m_errorPanel->setText(kReadTimerOff);
                setPanelColour(m_errorPanel, kAqua);
            } else if (m_readTimerOffCountdown < 0) {
                setPanelColour(m_errorPanel, kSilver);
                m_readTimerOffCountdown = 0;
            } else {
                --m_readTimerOffCountdown;
            }
        }
    } else if (c.connMode == ConnMode::Gateway || (c.connMode == ConnMode::GatewayPorts && !c.gatewayHasPortList)) {
        m_remoteLit = !m_remoteLit;
        setPanelColour(m_remotePanel, m_remoteLit ? kAqua : kSilver);
    } else {
        // The port panel blinks by reading its own current colour: silver turns aqua and anything
        // else turns silver. While the unit search is visible it stays silver.
        const bool silver = m_portPanel->palette().color(QPalette::Window) == kSilver;
        setPanelColour(m_portPanel, silver && !c.unitSearchVisible ? kAqua : kSilver);
    }
}

void TStatusFrame::SetLogHint(const QString& hint)
{
    m_logImage->setToolTip(hint);
}

// The hint is kept only as the log image's tooltip, and this reads it back.
QString TStatusFrame::LogHint() const
{
    return m_logImage->toolTip();
}
