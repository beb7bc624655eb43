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
#include "TConnectBarFrame.h"
#include "TMainForm.h"
#include "TPasswordForm.h"
#include "TSettingsForm.h"
#include "TStatusFrame.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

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

CDXP::CDXP(TMainForm& main)
    : m_main(main)
{
}

bool CDXP::IsPreliminary()
{
    return ui::IsPreliminaryBuild(ProductId);
}

int CDXP::DoCommand(int command, bool ignoreCsr)
{
    if (Demo)
        return 0;
    TStatusFrame& status = *m_main.Status;
    status.SetCommState(1);
    int result = m_device->Execute(command);
    const QString errorText = m_device->ErrorText();
    if (result == LinkStatus::GatewayLost)
        DisconnectNow();
    if (result < 0)
        status.SetCommState(2);
    if (ignoreCsr && result > 0)
        result = 0;
    status.ShowCommandResult(result, command, errorText);
    return result;
}

bool CDXP::Start(const QStringList& arguments)
{
    if (!m_startPending)
        return true;
    m_startPending = false;
    ui::ShowSplash(&m_main);
    if (IsPreliminary() && !ui::RunAcceptForm(&m_main))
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
    m_main.ConfigureFromUnit(); // still in demo mode: lays the panel out for a default unit
    Demo = false;
    UpdateControls();
    m_main.Status->StartTimer();
    return true;
}

bool CDXP::CanClose()
{
    if (Locked && !ui::Ask(&m_main, QStringLiteral("DXP is locked. Close DXP anyway?"), QStringLiteral("Close DXP"))) {
        UpdateControls();
        return false;
    }
    if (m_device->IsOpen() && !ConfirmDisconnect(QStringLiteral("Disconnect and close")))
        return false;
    DisconnectNow();
    // A start-up that ended before the registry was read (the disclaimer declined) would
    // otherwise write the defaults over every stored setting.
    if (m_settingsLoaded)
        ExchangeSettings(false, nullptr);
    return true;
}

bool CDXP::ConfirmDisconnect(const QString& caption)
{
    if (m_device->IsOutputOn() <= 0)
        return true;
    if (ui::Ask(&m_main, OutputOnText + QStringLiteral(" !\n") + caption + QStringLiteral(" DXP anyway ?"), caption))
        return true;
    UpdateControls();
    return false;
}

bool CDXP::Disconnect()
{
    if (m_device->IsOpen() && !ConfirmDisconnect(QStringLiteral("Disconnect")))
        return false;
    DisconnectNow();
    return true;
}

void CDXP::DisconnectNow()
{
    SetReadTimer(false);
    m_device->Close();
    m_main.Status->SetInfo(QString());
    m_main.Status->ClearError();
    UpdateControls();
}

void CDXP::ConnectSerial(const QString& portText, bool /*fromConnectBar*/)
{
    const QString port = portText.trimmed();
    if (port.isEmpty())
        return;
    if (m_device->IsOpen()) {
        if (!ConfirmDisconnect(QStringLiteral("Reconnect")))
            return;
        DisconnectNow();
    }
    Demo = false;
    TSettingsForm& s = *m_main.Settings;
    if (m_device->GatewayConnected() && port.contains(QLatin1Char(':'))) {
        AddToMru(GatewayPorts, port);
        FillPortList();
    }
    // The unit search comes later; until then a failed connect is reported at once.
    if (m_device->Open(port, ui::TextToInt(s.BaudRate), s.Timeout, s.Addr) != 0) {
        UpdateControls();
        ui::Notice(&m_main, QStringLiteral("Can't connect to ") + port + QLatin1Char('\n') + m_device->ErrorText(), kConnect);
        return;
    }
    CheckUnit();
}

bool CDXP::CheckUnit()
{
    const int id = m_device->IdentifyUnit();
    bool configured = false;
    bool result = true;
    if (id == 0) {
        configured = m_main.ConfigureFromUnit() >= 0;
        result = configured;
    } else if (id > 0) {
        if (ui::Ask(&m_main, QStringLiteral("Unit type '") + m_device->UnitName + QStringLiteral("' is not supported by DXP\nConnect anyway ?"), kConnect)) {
            m_main.Status->SetInfo(m_device->UnitName);
        } else {
            DisconnectNow();
            return false;
        }
    } else {
        if (!ui::Ask(&m_main, QStringLiteral("No response from unit.\nMaintain Com port connection ?"), kConnect)) {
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
    if (m_device->IsOpen()) {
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
    if (m_device->SetGateway(host) == 1) {
        // Host names need the lookup window, which comes with the connection dialog.
        ui::Notice(&m_main, QStringLiteral("Can't find site:\n") + host, kConnect);
        stopped = true;
    }
    bool failed = false;
    if (!stopped && !host.isEmpty()) {
        m_main.ConnectBar->RemoteBtn()->setEnabled(false);
        m_main.Status->SetRemoteText(QStringLiteral("Connecting..."));
        const QString address = m_device->GatewayAddress(); // a failed connect clears it
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const int code = m_device->ConnectGateway(m_main.Settings->TCPPort);
        QApplication::restoreOverrideCursor();
        if (code != 0) {
            failed = true;
            ui::Notice(&m_main, QStringLiteral("Can't connect to ") + address + QLatin1Char('\n') + m_device->ErrorText(), kConnect);
        }
        m_main.ConnectBar->RemoteBtn()->setEnabled(true);
    }
    if (stopped || failed) {
        m_device->SetGateway(QString());
        FillPortList();
        UpdateControls();
        return true;
    }
    FillPortList();
    if (!m_device->GatewayConnected()) {
        UpdateControls();
        return true;
    }
    const int mode = m_device->PortList().isEmpty() ? 1 : 2;
    if (mode != ConnMode) {
        ConnMode = mode;
        FillHostList();
    }
    UpdateControls();
    if (mode == 2)
        return true;
    if (!CheckUnit()) {
        m_device->SetGateway(QString());
        FillPortList();
        UpdateControls();
        return false;
    }
    return true;
}

void CDXP::SetConnMode(int mode)
{
    if (mode == ConnMode) {
        UpdateControls();
        return;
    }
    if (m_device->GatewayConnected()) {
        if (!ConnectNetwork(QString(), true))
            return;
    } else if (!Disconnect()) {
        return;
    }
    ConnMode = mode;
    UpdateControls();
    FillHostList();
}

void CDXP::SetReadTimer(bool on)
{
    if (on)
        m_main.ReadTimer->start();
    else
        m_main.ReadTimer->stop();
    m_main.ReadTimerBtn->setChecked(on);
    m_main.ReadTimerMenuItem->setChecked(on);
}

void CDXP::ToggleReadTimer()
{
    SetReadTimer(!m_main.ReadTimer->isActive());
    m_main.ClearError();
}

void CDXP::ReadTick()
{
    // A message box below runs a nested event loop in which the timer keeps firing.
    if (m_inReadTick)
        return;
    m_inReadTick = true;
    const int status = m_main.ReadCycle();
    if (status == LinkStatus::Disconnected) {
        SetReadTimer(false);
        ReadErrorCount = 0;
    } else if (status < 0) {
        ++ReadErrorCount;
        const TSettingsForm& s = *m_main.Settings;
        if (s.UseMaxReadErrors && s.MaxReadErrors > 0 && ReadErrorCount >= s.MaxReadErrors) {
            SetReadTimer(false);
            const int count = ReadErrorCount;
            ReadErrorCount = 0;
            ui::Notice(&m_main, QStringLiteral("Read timer is stopped after\n%1 communication errors").arg(count));
        }
    } else {
        ReadErrorCount = 0;
    }
    m_inReadTick = false;
}

void CDXP::ToggleLock()
{
    m_main.LockBtn->setChecked(Locked); // the click itself changes nothing that shows
    QString typed;
    if (Locked) {
        if (LockPassword.isEmpty()) {
            Locked = false;
        } else if (AskPassword(&m_main, QStringLiteral("Unlock DXP"), QStringLiteral("Enter password and click OK"), &typed)) {
            if (typed == LockPassword)
                Locked = false;
            else
                ui::Notice(&m_main, QStringLiteral("Wrong password"));
        }
    } else if (AskPassword(&m_main, QStringLiteral("Lock DXP"),
                           QStringLiteral("Click OK to lock DXP without password\nor enter a password and click OK"), &typed)) {
        Locked = true;
        LockPassword = typed;
    }
    UpdateControls();
}

void CDXP::ToggleDemo()
{
    Demo = !Demo;
    m_main.ClearError();
    UpdateControls();
}

void CDXP::ShowSettings()
{
    m_main.SettingsBtn->setChecked(true);
    m_main.Settings->ShowSettings();
    m_main.SettingsBtn->setChecked(false);
}

void CDXP::ShowHelp(const QString& file)
{
    QString path = QDir(programDir()).filePath(file);
    if (!QFileInfo::exists(path))
        path = QDir(programDir()).filePath(QStringLiteral("Readme.txt"));
    if (QFileInfo::exists(path))
        ui::OpenWithShell(QUrl::fromLocalFile(path));
    else
        ui::Notice(&m_main, QStringLiteral("No help file"), QStringLiteral("Help"));
}

void CDXP::ShowAbout()
{
    ui::TAboutForm about(ProductId, &m_main);
    about.exec();
}

void CDXP::AddToMru(QStringList& list, const QString& entry)
{
    list.removeAll(entry);
    while (list.size() > kMruKeep)
        list.removeLast();
    list.prepend(entry);
}

void CDXP::FillHostList()
{
    m_main.ConnectBar->SetHostList(GatewayHosts);
}

void CDXP::FillPortList()
{
    QStringList ports = m_device->PortList().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (m_device->GatewayConnected())
        ports += GatewayPorts;
    m_main.ConnectBar->SetPortList(ports);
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
    TConnectBarFrame& bar = *m_main.ConnectBar;
    const QString port = store.ExchangeString(QStringLiteral("ComPort"), bar.PortText());
    const QString remote = store.ExchangeString(QStringLiteral("Remote"), bar.HostText());
    GatewayHosts = FromCommaText(store.ExchangeList(QStringLiteral("ModbusList"), ToCommaText(GatewayHosts)));
    GatewayPorts = FromCommaText(store.ExchangeList(QStringLiteral("ComPortList"), ToCommaText(GatewayPorts)));
    ConnMode = std::clamp(store.ExchangeInteger(QStringLiteral("ConnMode"), ConnMode), 0, 2);
    if (loading) {
        bar.SetPortText(port);
        bar.SetHostText(remote);
    }
    FillHostList();
    m_main.Exchange(store);
    m_main.Settings->Exchange(store);
    return true;
}

bool CDXP::LoadSettingsFile(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        ui::Notice(&m_main, QStringLiteral("File  ") + path + QStringLiteral("  does not exist"), kLoadSettings);
        return false;
    }
    IniFile ini(path);
    if (!ExchangeSettings(true, &ini)) {
        ui::Notice(&m_main, QStringLiteral("Wrong settings file\nSection '") + kSection + QStringLiteral("' does not exist"), kLoadSettings);
        return false;
    }
    SettingsFile = path;
    return true;
}

void CDXP::SaveSettingsTo(const QString& path)
{
    IniFile ini(path);
    ExchangeSettings(false, &ini);
    QString error;
    if (ini.save(&error)) {
        SettingsFile = path;
    } else {
        SettingsFile.clear();
        // Losing the user's settings silently would be worse than one more message.
        ui::Notice(&m_main, QStringLiteral("Can't save settings to ") + path + QLatin1Char('\n') + error, QStringLiteral("Save settings"));
    }
}

void CDXP::LoadSettings()
{
    const QString path = ui::OpenFileName(&m_main, QStringLiteral("Open"), kSettingsFilter, QStringLiteral("dxp"));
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
    const QString path = ui::SaveFileName(&m_main, QStringLiteral("Save As"), kSettingsFilter, QStringLiteral("dxp"));
    if (!path.isEmpty())
        SaveSettingsTo(path);
}

void CDXP::UpdateTitle()
{
    const QString header = m_main.Settings->Header;
    QString title = header.isEmpty() ? kProgram : header + QStringLiteral(" - ") + kProgram;
    if (IsPreliminary())
        title += QStringLiteral("   (UNRELEASED PRELIMINARY VERSION)");
    m_main.SetCaptionText(title);
}

void CDXP::UpdateControls()
{
    UpdateTitle();
    TMainForm& w = m_main;
    const bool open = m_device->IsOpen();
    const bool gatewayPorts = m_device->GatewayConnected() && !m_device->PortList().isEmpty();
    for (QAction* a : {w.LoadSettingsMenuItem, w.SaveSettingsMenuItem, w.SaveSettingsAsMenuItem})
        a->setEnabled(!Locked);
    w.DemoMenuItem->setChecked(Demo);
    w.DemoMenuItem->setEnabled(!Locked && !open && !gatewayPorts);
    w.ReadTimerBtn->setEnabled(!Locked);
    w.ReadTimerMenuItem->setEnabled(!Locked);
    w.LockBtn->setChecked(Locked);
    w.LockBtn->setToolTip(Locked ? QStringLiteral("Unlock DXP") : QStringLiteral("Lock DXP"));
    w.LockMenuItem->setText(Locked ? QStringLiteral("&Unlock DXP") : QStringLiteral("&Lock DXP..."));
    w.LockMenuItem->setChecked(Locked);
    w.ConnectBar->UpdateBar(ConnMode, Locked, *m_device);
    w.Status->ShowConnection(ConnMode, Demo, *m_device);
    w.UpdateControlStates();
}
