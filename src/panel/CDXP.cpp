#include "CDXP.h"

#include "CDevice.h"
#include "Beep.h"
#include "CommaText.h"
#include "FileDialogs.h"
#include "IniFile.h"
#include "LinkStatus.h"
#include "MessageBoxes.h"
#include "Numbers.h"
#include "SettingsStore.h"
#include "Shell.h"
#include "StartupWindows.h"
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
const QString kSection = QStringLiteral("KRN DXP");
const QString kConnect = QStringLiteral("Connect");
const QString kLoadSettings = QStringLiteral("Load settings");
const QString kSettingsFilter = QStringLiteral("Settings files (*.dxp)|*.dxp|All files (*.*)|*.*");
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

int CDXP::OnLink(const std::function<int()>& work, LinkThread::Priority priority)
{
    int result = LinkStatus::Disconnected;
    LinkState state;
    quint64 seq = 0;
    const bool ran = m_link.run(
        [&] {
            result = work();
            m_device->ClearInterrupt(); // an interrupt ends the job it was meant for, no more
            // Taken here, on the link thread, while nothing else touches the link.
            state = linkStateOf(*m_device);
            seq = ++m_jobsDone;
        },
        priority);
    // Waits unwind innermost first, so a later job's copy may already be in: keep the newest.
    if (ran && seq > m_linkStateSeq) {
        m_linkState = std::move(state);
        m_linkStateSeq = seq;
    }
    return ran ? result : LinkStatus::Disconnected;
}

CommandReply CDXP::Command(int command, const QByteArray& request, bool ignoreCsr)
{
    CommandReply reply;
    if (Demo)
        return reply;
    const int generation = m_generation;
    emit commandStarted(command);
    QString errorText = LinkStatus::text(LinkStatus::Disconnected);
    // Set commands are the operator's (output, set point, modes): they go before reads that
    // are queued. A caller waits for its own command, so this only orders waiting callers.
    const auto priority = command >= 1 && command <= 127 ? LinkThread::Priority::Operator
                                                         : LinkThread::Priority::Background;
    reply.status = OnLink(
        [&] {
            m_device->PutData(request.constData(), static_cast<int>(request.size()));
            const int status = m_device->Execute(command);
            errorText = m_device->ErrorText();
            const int n = std::max(0, m_device->GetData(nullptr, 0));
            reply.data.resize(n);
            m_device->GetData(reply.data.data(), n);
            return status;
        },
        priority);
    if (generation != m_generation) {
        // The connection was closed or replaced while this command waited: whatever came back
        // belongs to a link that is gone.
        reply.status = LinkStatus::Disconnected;
        reply.data.clear();
        return reply;
    }
    if (reply.status == LinkStatus::GatewayLost)
        DisconnectNow();
    if (ignoreCsr && reply.status > 0)
        reply.status = 0;
    finishCommand(command, reply.status, errorText);
    if (reply.status < 0)
        reply.data.clear();
    return reply;
}

int CDXP::DoCommand(int command, bool ignoreCsr)
{
    return Command(command, {}, ignoreCsr).status;
}

void CDXP::ReportFailure(int command, int status, const QString& text)
{
    finishCommand(command, status, text);
}

void CDXP::finishCommand(int command, int status, const QString& errorText)
{
    if (status < 0)
        m_lastFailure = {command, status, errorText};
    emit commandFinished(command, status, errorText);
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
        if (QFileInfo(file).fileName() == file)
            file = QDir(programDir()).filePath(file);
        LoadSettingsFile(file);
    }
    UpdateTitle();
    FillPortList();
    m_flows.ConfigureFromUnit(); // still in demo mode: lays the panel out for a default unit
    Demo = false;
    UpdateControls();
    emit started();
    return true;
}

bool CDXP::CanClose()
{
    if (Locked && !ui::Ask(m_window, QStringLiteral("DXP is locked. Close DXP anyway?"), QStringLiteral("Close DXP"))) {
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
    if (ui::Ask(m_window, OutputOnText + QStringLiteral(" !\n") + caption + QStringLiteral(" DXP anyway ?"), caption))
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
    SetReadTimer(false);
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

void CDXP::ConnectSerial(const QString& portText, bool /*fromConnectBar*/)
{
    const QString port = portText.trimmed();
    if (port.isEmpty() || m_connecting)
        return;
    if (m_linkState.IsOpen()) {
        if (!ConfirmDisconnect(QStringLiteral("Reconnect")))
            return;
        DisconnectNow();
    }
    Demo = false;
    const TSettingsForm& s = *m_settings;
    if (m_linkState.GatewayConnected() && port.contains(QLatin1Char(':'))) {
        AddToMru(GatewayPorts, port);
        FillPortList();
    }
    // The unit search comes later; until then a failed connect is reported at once.
    QString error;
    const int baud = ui::TextToInt(s.BaudRate);
    const int opened = OnLink([&] {
        const int code = m_device->Open(port, baud, s.Timeout, s.Addr);
        error = m_device->ErrorText();
        return code;
    });
    if (opened != 0) {
        UpdateControls();
        ui::Notice(m_window, QStringLiteral("Can't connect to ") + port + QLatin1Char('\n') + error, kConnect);
        return;
    }
    ++m_generation;
    CheckUnit();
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
    if (configured)
        SetReadTimer(true);
    return result;
}

bool CDXP::ConnectNetwork(const QString& hostText, bool /*fromConnectBar*/)
{
    const QString host = hostText.trimmed();
    if (m_connecting)
        return false; // one connect at a time; its button stops it
    if (m_linkState.IsOpen()) {
        if (!ConfirmDisconnect(host.isEmpty() ? QStringLiteral("Disconnect") : QStringLiteral("Reconnect")))
            return false;
        DisconnectNow();
    }
    Demo = false;
    if (!host.isEmpty() && host != QLatin1String(CQJBus::kLocalGateway)) {
        AddToMru(GatewayHosts, host);
        FillHostList();
    }
    bool stopped = false;
    ++m_generation; // the gateway connection, if any, goes now
    if (OnLink([&] { return m_device->SetGateway(host); }) == 1) {
        // Host names need the lookup window, which comes with the connection dialog.
        ui::Notice(m_window, QStringLiteral("Can't find site:\n") + host, kConnect);
        stopped = true;
    }
    bool failed = false;
    if (!stopped && !host.isEmpty()) {
        const QString address = m_linkState.GatewayAddress(); // a failed connect clears it
        const int tcpPort = m_settings->TCPPort;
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
    if (m_inReadTick || m_link.waiting() > 0)
        return;
    m_inReadTick = true;
    const int generation = m_generation;
    const int status = m_flows.ReadCycle();
    if (generation != m_generation) {
        // Disconnected or reconnected while the cycle waited: its outcome says nothing about
        // the connection now in force, whose timer and error count stay as they are.
    } else if (status == LinkStatus::Disconnected) {
        SetReadTimer(false);
        ReadErrorCount = 0;
    } else if (status < 0) {
        ++ReadErrorCount;
        const TSettingsForm& s = *m_settings;
        if (s.UseMaxReadErrors && s.MaxReadErrors > 0 && ReadErrorCount >= s.MaxReadErrors) {
            SetReadTimer(false);
            const int count = ReadErrorCount;
            ReadErrorCount = 0;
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

void CDXP::ToggleLock()
{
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
}

void CDXP::ToggleDemo()
{
    Demo = !Demo;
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

bool CDXP::ExchangeSettings(bool loading, IniFile* ini)
{
    SettingsStore store(loading, ini);
    store.SetSection(kSection);
    if (ini) {
        if (!loading)
            store.EraseAll();
        else if (!store.IsValid())
            return false;
    }
    const QString port = store.ExchangeString(QStringLiteral("ComPort"), m_flows.PortText());
    const QString remote = store.ExchangeString(QStringLiteral("Remote"), m_flows.HostText());
    GatewayHosts = FromCommaText(store.ExchangeList(QStringLiteral("ModbusList"), ToCommaText(GatewayHosts)));
    GatewayPorts = FromCommaText(store.ExchangeList(QStringLiteral("ComPortList"), ToCommaText(GatewayPorts)));
    Mode = connModeFromInt(store.ExchangeInteger(QStringLiteral("ConnMode"), static_cast<int>(Mode)));
    if (loading)
        emit connectTextsLoaded(port, remote);
    FillHostList();
    for (const SettingsOwner& owner : m_settingsOwners)
        owner(store);
    return true;
}

bool CDXP::LoadSettingsFile(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        ui::Notice(m_window, QStringLiteral("File  ") + path + QStringLiteral("  does not exist"), kLoadSettings);
        return false;
    }
    IniFile ini(path);
    if (!ExchangeSettings(true, &ini)) {
        // The reader's own reason when it refused the file (a folder, a device, too large,
        // binary, unreadable); a readable INI file without our section gets the usual text.
        const QString why = ini.loadProblem();
        ui::Notice(m_window, why.isEmpty()
                       ? QStringLiteral("Wrong settings file\nSection '") + kSection + QStringLiteral("' does not exist")
                       : QStringLiteral("Wrong settings file\n") + why,
                   kLoadSettings);
        return false;
    }
    SettingsFile = path;
    return true;
}

void CDXP::SaveSettingsTo(const QString& chosenPath)
{
    // A copy: the caller may pass SettingsFile itself, which a failure below clears, and the
    // notice must still name the file.
    const QString path = chosenPath;
    IniFile ini(path);
    ExchangeSettings(false, &ini);
    QString error;
    if (ini.save(&error)) {
        SettingsFile = path;
    } else {
        SettingsFile.clear();
        // Losing the user's settings silently would be worse than one more message.
        ui::Notice(m_window, QStringLiteral("Can't save settings to ") + path + QLatin1Char('\n') + error, QStringLiteral("Save settings"));
    }
}

void CDXP::LoadSettings()
{
    const QString path = ui::OpenFileName(m_window, QStringLiteral("Open"), kSettingsFilter, QStringLiteral("dxp"));
    if (path.isEmpty())
        return;
    LoadSettingsFile(path);
    UpdateTitle();
    UpdateControls();
}

void CDXP::SaveSettings()
{
    if (SettingsFile.isEmpty())
        SaveSettingsAs();
    else
        SaveSettingsTo(SettingsFile);
}

void CDXP::SaveSettingsAs()
{
    const QString path = ui::SaveFileName(m_window, QStringLiteral("Save As"), kSettingsFilter, QStringLiteral("dxp"));
    if (!path.isEmpty())
        SaveSettingsTo(path);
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
    emit controlsChanged();
}
