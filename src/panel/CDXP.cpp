#include "CDXP.h"

#include "CDevice.h"
#include "Beep.h"
#include "LinkStatus.h"
#include "MessageBoxes.h"
#include "Numbers.h"
#include "Shell.h"
#include "StartupWindows.h"
#include "TAutoFindingForm.h"
#include "TIPFindForm.h"
#include "TPasswordForm.h"
#include "TSettingsForm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {
const QString kProgram = QStringLiteral("KRN DXP");
const QString kConnect = QStringLiteral("Connect");
constexpr int kMruKeep = 12; // after removing duplicates; the new entry makes it 13

QString programDir()
{
    return QCoreApplication::applicationDirPath();
}
} // namespace

const QString CDXP::ProductId = QStringLiteral("3815062") + QStringLiteral("B.00");

CDXP::CDXP(QWidget* window, SessionWindow& flows, QTimer* readTimer)
    : m_window(window), m_flows(flows), m_readTimer(readTimer)
{
}

void CDXP::AttachDevice(CDevice* device)
{
    m_device = device;
    m_linkState = linkStateOf(*device); // nothing runs on the link yet
}

CDXP::~CDXP()
{
    // The port was opened on the link thread and is closed there too.
    m_link.abandonQueued();
    if (m_device)
        m_link.runBlocking([this] { m_device->Close(); });
}

bool CDXP::IsPreliminary()
{
    return ui::IsPreliminaryBuild(ProductId);
}

bool CDXP::Start(const QStringList& arguments)
{
    if (!m_startPending)
        return true;
    m_startPending = false;
    ui::ShowSplash(m_window);
    if (IsPreliminary() && !ui::RunAcceptForm(m_window))
        return false;
    ExchangeSettings(true, nullptr);
    m_settingsLoaded = true;

    QString file;
    for (const QString& a : arguments) {
        if (a.endsWith(QStringLiteral(".dxp"))) // case matters, as on the command line
            file = a;
    }
    if (!file.isEmpty()) {
        if (QFileInfo(file).fileName() == file) {
            // A bare name is what the user sees in the folder they are in; files shipped
            // beside the program are found when there is none there.
            const QString here = QDir::current().absoluteFilePath(file);
            file = QFileInfo::exists(here) ? here : QDir(programDir()).filePath(file);
        }
        LoadSettingsFile(file);
    }
    UpdateTitle();
    FillPortList();
    m_flows.ConfigureFromUnit(); // still in demo mode: lays the panel out for a default unit
    setDemo(false);
    UpdateControls();
    emit started();
    return true;
}

bool CDXP::CanClose()
{
    if (Locked && !ui::Ask(m_window, QStringLiteral("DXP is locked. Close DXP anyway?"), QStringLiteral("Close DXP"), ui::AskDefault::No)) {
        UpdateControls();
        return false;
    }
    if (m_linkState.IsOpen() && !ConfirmDisconnect(QStringLiteral("Disconnect and close")))
        return false;
    DisconnectNow();
    // A start-up that ended before the registry was read (the disclaimer declined) would
    // otherwise write the defaults over every stored setting.
    if (m_settingsLoaded)
        ExchangeSettings(false, nullptr);
    return true;
}

void CDXP::PublishValues(const LiveValues& values)
{
    m_lastValues = values;
    emit valuesRead(values);
}

bool CDXP::ConfirmDisconnect(const QString& caption)
{
    // While a poll waits on a slow or silent unit, asking the unit again would queue behind
    // it; the poll before it already said whether the output is on.
    int outputOn = 0;
    if (m_link.waiting() > 0 && m_lastValues)
        outputOn = m_lastValues->status & Status::OutputOn;
    else
        outputOn = OnLink([this] { return m_device->IsOutputOn(); }, LinkThread::Priority::Operator);
    if (outputOn <= 0)
        return true;
    // Yes leaves the output running with no panel watching it: Enter must not be enough.
    if (ui::Ask(m_window, OutputOnText + QStringLiteral(" !\n") + caption + QStringLiteral(" DXP anyway ?"), caption, ui::AskDefault::No))
        return true;
    UpdateControls();
    return false;
}

bool CDXP::Disconnect()
{
    if (m_linkState.IsOpen() && !ConfirmDisconnect(QStringLiteral("Disconnect")))
        return false;
    DisconnectNow();
    return true;
}

void CDXP::DisconnectNow()
{
    stopReconnect();
    SetReadTimer(false);
    emit disconnecting();
    // Nothing that waits behind goes out any more, and the exchange on the line stops waiting
    // for a slow or silent unit.
    m_link.abandonQueued();
    if (m_link.waiting() > 0)
        m_device->Interrupt();
    ++m_generation;
    m_lastValues.reset();
    OnLink(
        [this] {
            m_device->ClearInterrupt(); // meant for the exchange before, not for the close
            return m_device->Close();
        },
        LinkThread::Priority::Operator);
    emit unitInfoChanged(QString());
    emit errorCleared();
    UpdateControls();
}

void CDXP::ConnectSerial(const QString& portText, bool fromConnectBar)
{
    const QString port = portText.trimmed();
    if (port.isEmpty() || m_connecting)
        return;
    stopReconnect(); // the user's choice replaces the connection being looked for
    if (m_linkState.IsOpen()) {
        if (!ConfirmDisconnect(QStringLiteral("Reconnect")))
            return;
        DisconnectNow();
    }
    setDemo(false);
    const TSettingsForm& s = *m_settings;
    const bool autoFinding = s.AutoFinding && m_autoFinding;
    if (m_autoFinding)
        m_autoFinding->SkipCurrentPort = false;
    if (!autoFinding && m_linkState.GatewayConnected() && port.contains(QLatin1Char(':'))) {
        AddToMru(GatewayPorts, port);
        FillPortList();
    }
    QString error;
    const int baud = ui::TextToInt(s.BaudRate);
    const int opened = OnLink([&] {
        const int code = m_device->Open(port, baud, s.Timeout, s.Addr);
        error = m_device->ErrorText();
        return code;
    });
    if (!autoFinding) {
        if (opened != 0) {
            UpdateControls();
            ui::Notice(m_window, QStringLiteral("Can't connect to ") + port + QLatin1Char('\n') + error, kConnect);
            return;
        }
        ++m_generation;
        CheckUnit();
        return;
    }

    if (opened != 0) {
        m_autoFinding->SkipCurrentPort = true;
    } else {
        ++m_generation;
        const int id = OnLink([this] { return m_device->IdentifyUnit(); });
        if (id == 0) {
            CheckUnit();
            return;
        }
        OnLink([this] { return m_device->Close(); });
        if (id > 0)
            m_autoFinding->SkipCurrentPort = true;
    }
    UnitSearch::Plan plan;
    plan.ports = m_linkState.PortList().split(QLatin1Char(','), Qt::SkipEmptyParts);
    plan.bauds = m_settings->CurrentBaudList();
    // The combination the connect above tried is the port it was given at the settings' rate.
    plan.currentPort = port;
    plan.currentBaud = s.BaudRate;
    plan.timeoutMs = s.Timeout;
    plan.address = s.Addr;
    UpdateControls(); // the port panel shows the search, not a stale connection
    const int result = m_autoFinding->Search(plan, fromConnectBar);
    if (result == ModalResult::OK) {
        const UnitSearch::Attempt found = m_autoFinding->Found();
        m_settings->BaudRate = QString::number(found.baud);
        emit portTextChanged(found.port);
        ++m_generation;
        CheckUnit();
        return;
    }
    UpdateControls();
    if (result != ModalResult::Cancel)
        ui::Notice(m_window, QStringLiteral("Can't find unit"), kConnect);
}

bool CDXP::CheckUnit()
{
    const int generation = m_generation;
    const int id = OnLink([this] { return m_device->IdentifyUnit(); });
    if (generation != m_generation)
        return false; // disconnected or closed while the unit was asked
    bool configured = false;
    bool result = true;
    if (id == 0) {
        m_lastFailure = {};
        configured = m_flows.ConfigureFromUnit() >= 0;
        if (generation != m_generation)
            return false;
        result = configured;
        if (!configured) {
            // The unit answered but its set-up did not finish: the display would sit still
            // with nothing to say why, so say which command failed and how.
            const Failure f = m_lastFailure;
            ui::Notice(m_window, QStringLiteral("The unit answered, but setting up the panel failed:\n")
                                     + QStringLiteral("Cmd %1: %2").arg(f.command).arg(f.text)
                                     + QStringLiteral("\nReading is off; disconnect or connect again."),
                       kConnect);
        }
    } else if (id > 0) {
        if (ui::Ask(m_window, QStringLiteral("Unit type '") + m_device->UnitName + QStringLiteral("' is not supported by DXP\nConnect anyway ?"), kConnect)) {
            emit unitInfoChanged(m_device->UnitName);
        } else {
            DisconnectNow();
            return false;
        }
    } else {
        if (!ui::Ask(m_window, QStringLiteral("No response from unit.\nMaintain Com port connection ?"), kConnect)) {
            DisconnectNow();
            return false;
        }
    }
    UpdateControls();
    if (configured) {
        rememberTarget();
        SetReadTimer(true);
        emit unitReady();
    }
    return result;
}

bool CDXP::ConnectNetwork(const QString& hostText, bool fromConnectBar)
{
    const QString host = hostText.trimmed();
    if (m_connecting)
        return false; // one connect at a time; its button stops it
    stopReconnect();
    if (m_linkState.IsOpen()) {
        if (!ConfirmDisconnect(host.isEmpty() ? QStringLiteral("Disconnect") : QStringLiteral("Reconnect")))
            return false;
        DisconnectNow();
    }
    setDemo(false);
    if (!host.isEmpty() && host != QLatin1String(CQJBus::kLocalGateway)) {
        AddToMru(GatewayHosts, host);
        FillHostList();
    }
    bool stopped = false;
    QString name = host;
    const int portOverride = SplitHostPort(&name);
    m_gatewayTcpPort = portOverride > 0 ? portOverride : m_settings->TCPPort;
    ++m_generation; // the gateway connection, if any, goes now
    if (OnLink([&] { return m_device->SetGateway(name); }) == 1) {
        if (!m_ipFind) {
            ui::Notice(m_window, QStringLiteral("Can't find site:\n") + name, kConnect);
            stopped = true;
        } else {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            emit remoteTextChanged(QStringLiteral("Finding site..."));
            const int found = m_ipFind->Lookup(name, fromConnectBar);
            QApplication::restoreOverrideCursor();
            if (found == ModalResult::OK) {
                const QString address = m_ipFind->Address();
                OnLink([&] {
                    m_device->SetGatewayAddress(address);
                    return 0;
                });
            } else {
                stopped = true;
                if (found != ModalResult::Cancel)
                    ui::Notice(m_window, QStringLiteral("Can't find site:\n") + name, kConnect);
            }
        }
    }
    bool failed = false;
    if (!stopped && !host.isEmpty()) {
        const QString address = m_linkState.GatewayAddress(); // a failed connect clears it
        const int tcpPort = m_gatewayTcpPort;
        // An address that never answers must not hold the panel for the system's minutes;
        // the user may allow more through the time-out setting.
        const int connectLimit = std::max(CQJBus::kConnectTimeoutMs, m_settings->Timeout);
        // A gateway that stays busy is given up on within the unit's own time-out.
        const int busyLimit = std::max(100, m_settings->Timeout);
        QString error;
        m_connectStopped = false;
        m_connecting = true;
        emit gatewayConnecting(true);
        const int generation = ++m_generation;
        QApplication::setOverrideCursor(Qt::BusyCursor);
        const int code = OnLink([&] {
            m_device->SetGatewayWaits(kGatewayWaitMs, busyLimit);
            const int result = m_device->ConnectGateway(tcpPort, connectLimit);
            error = m_device->ErrorText();
            return result;
        });
        QApplication::restoreOverrideCursor();
        m_connecting = false;
        emit gatewayConnecting(false);
        if (generation != m_generation)
            return false; // closed or replaced while connecting: nothing more to do here
        if (code != 0) {
            failed = true;
            // Stopped by the user: no notice, as with a search that was called off.
            if (!m_connectStopped)
                ui::Notice(m_window, QStringLiteral("Can't connect to ") + address + QLatin1Char('\n') + error, kConnect);
        }
    }
    if (stopped || failed) {
        ++m_generation;
        OnLink([this] { return m_device->SetGateway(QString()); });
        FillPortList();
        UpdateControls();
        return true;
    }
    FillPortList();
    if (!m_linkState.GatewayConnected()) {
        UpdateControls();
        return true;
    }
    const ConnMode mode = m_linkState.PortList().isEmpty() ? ConnMode::Gateway : ConnMode::GatewayPorts;
    if (mode != Mode) {
        Mode = mode;
        FillHostList();
    }
    UpdateControls();
    if (mode == ConnMode::GatewayPorts)
        return true;
    if (!CheckUnit()) {
        ++m_generation;
        OnLink([this] { return m_device->SetGateway(QString()); });
        FillPortList();
        UpdateControls();
        return false;
    }
    return true;
}

int CDXP::SplitHostPort(QString* host)
{
    const int colon = int(host->lastIndexOf(QLatin1Char(':')));
    if (colon <= 0)
        return 0;
    bool ok = false;
    const int port = host->mid(colon + 1).trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return 0; // not a port: the whole text is the host
    host->truncate(colon);
    *host = host->trimmed();
    return port;
}

void CDXP::StopConnecting()
{
    if (!m_connecting)
        return;
    m_connectStopped = true;
    m_device->Interrupt();
}

void CDXP::SetConnMode(ConnMode mode)
{
    if (mode == Mode) {
        UpdateControls();
        return;
    }
    if (m_linkState.GatewayConnected()) {
        if (!ConnectNetwork(QString(), true))
            return;
    } else if (!Disconnect()) {
        return;
    }
    Mode = mode;
    UpdateControls();
    FillHostList();
}

void CDXP::SetReadTimer(bool on)
{
    if (on)
        m_readTimer->start();
    else
        m_readTimer->stop();
    emit readTimerChanged(on);
}

void CDXP::ToggleReadTimer()
{
    SetReadTimer(!m_readTimer->isActive());
    emit errorCleared();
}

void CDXP::ReadTick()
{
    // A tick that comes while a cycle runs (a message box below runs a nested event loop) or
    // while another caller waits on the link (its sequence must not get a poll in between) is
    // dropped: ticks never pile up and run back to back.
    if (m_inReadTick || m_link.waiting() > 0) {
        // A long job (the internal log read, one exchange per step) waits on the link nearly
        // all the time, so its waits would swallow every tick and the display would stand
        // still until it ends; the tick runs right after the wait instead, between two steps.
        if (!m_inReadTick)
            m_tickOwed = true;
        return;
    }
    m_tickOwed = false;
    m_inReadTick = true;
    const int generation = m_generation;
    const int status = m_flows.ReadCycle();
    if (generation != m_generation) {
        // Disconnected or reconnected while the cycle waited: its outcome says nothing about
        // the connection now in force, whose timer and error count stay as they are.
    } else if (status == LinkStatus::Disconnected) {
        SetReadTimer(false);
        ReadErrorCount = 0;
        emit readingStopped();
        startReconnect(); // the port is gone: with reconnect on, look for it again
    } else if (status < 0) {
        ++ReadErrorCount;
        const TSettingsForm& s = *m_settings;
        if (s.AutoReconnect && ReadErrorCount >= std::max(1, s.MaxReadErrors) && startReconnect()) {
            ReadErrorCount = 0; // the status bar says it, no notice: the panel is on it
        } else if (s.UseMaxReadErrors && s.MaxReadErrors > 0 && ReadErrorCount >= s.MaxReadErrors) {
            SetReadTimer(false);
            const int count = ReadErrorCount;
            ReadErrorCount = 0;
            emit readingStopped();
            ui::Notice(m_window, QStringLiteral("Read timer is stopped after\n%1 communication errors").arg(count));
        }
    } else {
        ReadErrorCount = 0;
    }
    // The next cycle comes one interval after this one ended, however long it took.
    if (generation == m_generation && m_readTimer->isActive())
        m_readTimer->start();
    m_inReadTick = false;
}

void CDXP::setDemo(bool demo)
{
    if (demo == Demo)
        return;
    Demo = demo;
    emit demoChanged(Demo);
}

void CDXP::ToggleLock()
{
    const bool wasLocked = Locked;
    emit controlsChanged(); // the click itself changes nothing that shows
    QString typed;
    if (Locked) {
        if (LockPassword.isEmpty()) {
            Locked = false;
        } else if (AskPassword(m_window, QStringLiteral("Unlock DXP"), QStringLiteral("Enter password and click OK"), &typed)) {
            if (typed == LockPassword)
                Locked = false;
            else
                ui::Notice(m_window, QStringLiteral("Wrong password"));
        }
    } else if (AskPassword(m_window, QStringLiteral("Lock DXP"),
                           QStringLiteral("Click OK to lock DXP without password\nor enter a password and click OK"), &typed)) {
        Locked = true;
        LockPassword = typed;
    }
    UpdateControls();
    if (Locked != wasLocked)
        emit lockChanged(Locked);
}

void CDXP::ToggleDemo()
{
    setDemo(!Demo);
    emit errorCleared();
    UpdateControls();
}

void CDXP::ShowHelp(const QString& file)
{
    QString path = QDir(programDir()).filePath(file);
    if (!QFileInfo::exists(path))
        path = QDir(programDir()).filePath(QStringLiteral("Readme.txt"));
    if (QFileInfo::exists(path))
        ui::OpenWithShell(QUrl::fromLocalFile(path));
    else
        ui::Notice(m_window, QStringLiteral("No help file"), QStringLiteral("Help"));
}

void CDXP::ShowAbout()
{
    ui::TAboutForm about(ProductId, m_window);
    about.exec();
}

void CDXP::AddToMru(QStringList& list, const QString& entry)
{
    list.removeAll(entry);
    if (list.size() > kMruKeep)
        list.removeLast();
    list.prepend(entry);
}

void CDXP::FillHostList()
{
    emit hostListChanged(GatewayHosts);
}

void CDXP::FillPortList()
{
    QStringList ports = m_linkState.PortList().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (m_linkState.GatewayConnected())
        ports += GatewayPorts;
    emit portListChanged(ports);
}

void CDXP::UpdateTitle()
{
    const QString header = m_settings->Header;
    QString title = header.isEmpty() ? kProgram : header + QStringLiteral(" - ") + kProgram;
    if (IsPreliminary())
        title += QStringLiteral("   (UNRELEASED PRELIMINARY VERSION)");
    emit titleChanged(title);
}

void CDXP::UpdateControls()
{
    UpdateTitle();
    emit connectionChanged(Mode, m_linkState);
    emit controlsChanged();
}
