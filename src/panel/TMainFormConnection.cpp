// The connection windows and how they meet the session: the connection dialog, the unit
// search, the name lookup and the gateway's information. They reach the unit through a
// LinkDoor made of the session's own doors, and ask for connections with signals.
#include "TMainForm.h"

#include "CDevice.h"
#include "PortNames.h"
#include "TAutoFindingForm.h"
#include "TConnectBarFrame.h"
#include <QPushButton>
#include "TConnectionForm.h"
#include "TIPFindForm.h"
#include "TServerInfoForm.h"
#include "TSettingsForm.h"
#include "TStatusFrame.h"

#include <QAction>
#include <QTimer>
#include <QToolButton>

namespace {
constexpr int kPortPollMs = 2000; // how often the machine's port list is looked at
} // namespace

void TMainForm::wireConnectionWindows()
{
    CDXP& s = *m_session;
    LinkDoor door;
    door.run = [&s](const std::function<int(CDevice&)>& work) {
        return s.OnLink([&s, &work] { return work(s.Device()); });
    };
    door.interrupt = [&s] { s.Device().Interrupt(); };
    door.link = [&s] { return s.Link(); };
    door.command = [&s](int command, const QByteArray& request) { return s.Command(command, request); };
    door.gatewayTcpPort = [&s] { return s.GatewayTcpPort(); };

    AutoFinding = new TAutoFindingForm(this);
    IPFind = new TIPFindForm(this);
    Connection = new TConnectionForm(this);
    ServerInfo = new TServerInfoForm(this);

    AutoFinding->SetDoor(door);
    AutoFinding->SetAnchors(ConnectBar->ConnectBtn(), Connection->ConnectBtn);
    AutoFinding->SetProgressBar(Status->ProgressBar());
    IPFind->SetAnchors(ConnectBar->RemoteBtn(), Connection->RemoteBtn);
    ServerInfo->SetDoor(door);
    Connection->SetDoor(door);
    Connection->SetConnectBar(ConnectBar);
    Connection->SetSettings(Settings);
    Connection->SetServerInfo(ServerInfo);
    Connection->SetSessionView([&s] { return TConnectionForm::SessionView{s.Mode, s.Locked}; });
    s.AttachConnectionWindows(AutoFinding, IPFind);

    connect(Connection, &TConnectionForm::connectSerialRequested, this, [&s](const QString& p) { s.ConnectSerial(p, false); });
    connect(Connection, &TConnectionForm::connectNetworkRequested, this, [&s](const QString& h) { s.ConnectNetwork(h, false); });
    connect(Connection, &TConnectionForm::disconnectRequested, this, [&s] { s.Disconnect(); });
    connect(Connection, &TConnectionForm::connModeRequested, this, [&s](ConnMode m) { s.SetConnMode(m); });
    connect(Connection, &TConnectionForm::stopConnectingRequested, this, [&s] { s.StopConnecting(); });
    connect(Connection, &TConnectionForm::settingsRequested, this, [this] {
        Settings->ShowPage(1);
        ShowSettings();
    });
    connect(&s, &CDXP::gatewayConnecting, Connection, &TConnectionForm::SetConnecting);
    connect(&s, &CDXP::portListChanged, Connection, &TConnectionForm::PortListChanged, Qt::QueuedConnection);
    connect(&s, &CDXP::remoteTextChanged, Status, &TStatusFrame::SetRemoteText);
    connect(&s, &CDXP::portTextChanged, ConnectBar, &TConnectBarFrame::SetPortText);

    connect(ConnectBar, &TConnectBarFrame::connectionDialogRequested, this, &TMainForm::ShowConnectionDialog);
    connect(ConnectionMenuItem, &QAction::triggered, this, &TMainForm::ShowConnectionDialog);
    connect(Status, &TStatusFrame::connectionDialogRequested, this, &TMainForm::ShowConnectionDialog);

    // A serial adapter plugged in or pulled out shows in the port lists without a restart. The
    // list is only looked at while no port is open, no gateway is connected and nothing
    // searches the ports: the open port's list is the one the user chose from.
    auto* portPoll = new QTimer(this);
    portPoll->setObjectName(QStringLiteral("PortPollTimer"));
    portPoll->setInterval(kPortPollMs);
    connect(portPoll, &QTimer::timeout, this, [this, &s] {
        const LinkState link = s.Link();
        if (link.IsOpen() || link.GatewayConnected() || s.LinkWaits() > 0 || s.IsConnecting()
            || AutoFinding->IsSearching() || Connection->IsProbing())
            return;
        const QStringList now = ports::Available();
        const QString listed = now.isEmpty() ? CQJBus::FallbackPortList() : now.join(QLatin1Char(','));
        if (listed == link.PortList())
            return;
        s.OnLink([&s] {
            s.Device().ReadPortList();
            return 0;
        });
        s.FillPortList();
        s.UpdateControls();
    });
    connect(&s, &CDXP::started, portPoll, [portPoll] { portPoll->start(); });
}

void TMainForm::ShowConnectionDialog()
{
    Connection->exec();
    ConnectBar->ClearSelections();
}
