#pragma once
// The panel session: demo mode, lock, connection mode, recently used hosts and ports, the
// current settings file, the read-error count; and every flow that spans several windows
// (start-up, connecting, checking the unit, disconnecting, closing, the read timer, the
// lock, titles, help).
//
// It is every window's one door to the unit: Command() runs a command with the demo handling,
// the CSR rule and the status feedback, and returns the status and the reply by value. It
// owns no window and sets no window's controls: it announces what changed with signals and
// each window sets its own controls from them.
#include "CommandReply.h"
#include "ConnMode.h"
#include "DeviceSession.h"
#include "LinkState.h"
#include "LinkThread.h"
#include "LiveValues.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class CDevice;
class IniFile;
class QTimer;
class QWidget;
class SettingsStore;
class TAutoFindingForm;
class TIPFindForm;
class TSettingsForm;

// What the flows need from the main window: the unit's set-up, one poll, and the connect
// bar's two texts for the settings pass.
class SessionWindow {
public:
    virtual ~SessionWindow() = default;
    virtual int ConfigureFromUnit() = 0;
    virtual int ReadCycle() = 0;
    virtual QString PortText() const = 0;
    virtual QString HostText() const = 0;
};

class CDXP : public QObject, public DeviceSession {
    Q_OBJECT
public:
    // window: parent of the session's dialogs and the flows' partner; readTimer: the poll.
    CDXP(QWidget* window, SessionWindow& flows, QTimer* readTimer);
    ~CDXP() override; // closes the port on the link thread, then stops it
    void AttachDevice(CDevice* device);
    void AttachSettings(TSettingsForm* settings) { m_settings = settings; }
    // The unit search and the name lookup windows the connect flows show.
    void AttachConnectionWindows(TAutoFindingForm* autoFinding, TIPFindForm* ipFind)
    {
        m_autoFinding = autoFinding;
        m_ipFind = ipFind;
    }
    // The TCP port of the gateway connection in force (the settings' unless the host said).
    int GatewayTcpPort() const { return m_gatewayTcpPort; }
    // "HOST:PORT" as the host box takes it: the port, when one is given, is taken out of host.
    static int SplitHostPort(QString* host);
    CDevice& Device() const { return *m_device; }
    // The connection as of the last job on the link thread; what windows show.
    const LinkState& Link() const { return m_linkState; }
    // Runs work with the generator object on the link thread and returns its result, keeping
    // the window alive meanwhile. Everything that touches the link goes through here;
    // -102 when the job was dropped (a disconnect or close came first).
    int OnLink(const std::function<int()>& work, LinkThread::Priority priority = LinkThread::Priority::Background);
    // How many callers wait on the link right now (a tick arriving then is dropped).
    int LinkWaits() const { return m_link.waiting(); }

    static const QString ProductId; // part number + revision
    static bool IsPreliminary();

    // The command entry every window uses. In demo mode nothing is sent, the status is 0 and
    // the reply empty. ignoreCsr: a refusal by the unit counts as success.
    CommandReply Command(int command, const QByteArray& request = {}, bool ignoreCsr = false);
    // A reply the caller could not use (too short for its layout): shown and counted like a
    // failed exchange.
    void ReportFailure(int command, int status, const QString& text);
    // The last failed command since the last call to ClearLastFailure, for set-up notices.
    struct Failure {
        int command = 0;
        int status = 0;
        QString text;
    };
    Failure LastFailure() const { return m_lastFailure; }
    // Empties the status bar's error panel, so that it shows only the outcome of what follows.
    void ClearError() { emit errorCleared(); }

    // DeviceSession: the generator object's own commands take the same road.
    bool IsDemo() const override { return Demo; }
    int DoCommand(int command, bool ignoreCsr) override;

    // A settings owner exchanges its section in the pass; owners are walked in the order they
    // register, after the session's own section.
    using SettingsOwner = std::function<void(SettingsStore&)>;
    void RegisterSettings(SettingsOwner owner) { m_settingsOwners.push_back(std::move(owner)); }

    bool Start(const QStringList& arguments);
    bool CanClose();
    // The close for a stop signal: reading stopped, port closed, settings saved; no question.
    void CloseWithoutQuestions();

    // Automatic reconnect (the settings' AutoReconnect): when reading stops for link errors,
    // the port is gone or the gateway is lost, the session closes what is left and tries the
    // same port or gateway every ReconnectIntervalMs, saying "Link lost — reconnecting (n)"
    // in the status bar instead of a notice, and reads again as soon as a unit of the same
    // type answers. Any connect, disconnect or close by the user ends it.
    bool IsReconnecting() const { return m_reconnecting; }
    int ReconnectTries() const { return m_reconnectTries; }
    static constexpr int ReconnectIntervalMs = 2000;
    void ConnectSerial(const QString& port, bool fromConnectBar);
    bool ConnectNetwork(const QString& host, bool fromConnectBar);
    // Calls off a gateway connect under way (the button that started it says "Stop").
    void StopConnecting();
    bool IsConnecting() const { return m_connecting; }
    bool Disconnect();
    void DisconnectNow();
    bool ConfirmDisconnect(const QString& caption);
    bool CheckUnit();
    void SetConnMode(ConnMode mode);

    void SetReadTimer(bool on);
    void ToggleReadTimer();
    void ReadTick();
    void ToggleLock();
    void ToggleDemo();
    void ShowHelp(const QString& file);
    void ShowAbout();
    // The values of a completed poll, for every window that shows or keeps them.
    void PublishValues(const LiveValues& values);

    // Settings files and the registry pass.
    bool ExchangeSettings(bool loading, IniFile* ini);
    bool LoadSettingsFile(const QString& path);
    void SaveSettingsTo(const QString& path);
    void LoadSettings();
    void SaveSettings();
    void SaveSettingsAs();

    void UpdateTitle();
    void UpdateControls();
    void FillHostList();
    void FillPortList();
    // Moves entry to the front; a list that grew past 13 loses its last entry.
    static void AddToMru(QStringList& list, const QString& entry);

    bool Demo = true;
    bool Locked = false;
    QString LockPassword;
    ConnMode Mode = ConnMode::Local;
    QStringList GatewayHosts;
    QStringList GatewayPorts;
    QString SettingsFile;
    int ReadErrorCount = 0;
    QString OutputOnText = QStringLiteral("DC output is On");

signals:
    // Every control that depends on the session's state should be set again.
    void controlsChanged();
    // The connection as it stands after a change: how the unit is reached, and the link.
    void connectionChanged(ConnMode mode, const LinkState& link);
    void lockChanged(bool locked);
    void demoChanged(bool demo);
    void titleChanged(const QString& title);
    void readTimerChanged(bool running);
    void valuesRead(const LiveValues& values);
    void commandStarted(int command);
    void commandFinished(int command, int status, const QString& errorText);
    void errorCleared();
    void unitInfoChanged(const QString& text);
    // A gateway connect is under way (the remote panel says so) or over.
    void gatewayConnecting(bool busy);
    void hostListChanged(const QStringList& recentHosts);
    void portListChanged(const QStringList& ports);
    // Loaded from settings: the connect bar's port and host texts.
    void connectTextsLoaded(const QString& port, const QString& host);
    // The status bar's remote panel should say this ("Finding site...").
    void remoteTextChanged(const QString& text);
    // The unit search found its unit on this port: the connect bar's port text.
    void portTextChanged(const QString& port);
    void started();
    // A unit was identified and set up, and reading has started (the data logger may start).
    void unitReady();
    // The connection is about to close: what uses it (the data logger) stops now.
    void disconnecting();
    // The read timer stopped on its own: too many failed cycles, or the port is gone.
    void readingStopped();
    // Automatic reconnect began (true) or ended (false).
    void reconnectingChanged(bool reconnecting);

private:
    // Automatic reconnect
    bool startReconnect(); // false when it is off or there is nothing to go back to
    void stopReconnect();
    void reconnectTick();
    void rememberTarget();
    struct Target {
        bool valid = false;
        ConnMode mode = ConnMode::Local;
        QString port;     // the port (local or the gateway's); empty for a single-unit gateway
        QString host;     // the gateway's address, empty for a local port
        QString unitType; // the unit must answer as this type again
    } m_target;
    bool m_reconnecting = false;
    bool m_inReconnectTick = false;
    int m_reconnectTries = 0;
    QTimer* m_reconnectTimer = nullptr;

    void finishCommand(int command, int status, const QString& errorText);
    void setDemo(bool demo);

    QWidget* m_window;
    SessionWindow& m_flows;
    QTimer* m_readTimer;
    CDevice* m_device = nullptr;
    TSettingsForm* m_settings = nullptr;
    std::vector<SettingsOwner> m_settingsOwners;
    Failure m_lastFailure;
    std::optional<LiveValues> m_lastValues; // of this connection's last good cycle
    bool m_startPending = true;
    bool m_settingsLoaded = false; // only what was loaded may be saved back over the registry
    bool m_inReadTick = false;
    // A tick came while another caller waited on the link (a long job between two of its
    // steps): it is owed, and runs once that caller's wait is over.
    bool m_tickOwed = false;
    void payOwedTick();
    // Goes up with every connect and disconnect: a caller that waited across one gets -102,
    // not a reply from a link that is gone.
    int m_generation = 0;
    TAutoFindingForm* m_autoFinding = nullptr;
    TIPFindForm* m_ipFind = nullptr;
    int m_gatewayTcpPort = 502;
    bool m_connecting = false;     // a gateway connect waits on the link
    bool m_connectStopped = false; // and the user called it off
    static constexpr int kGatewayWaitMs = 10000; // one wait for a gateway's answer
    LinkState m_linkState;
    quint64 m_linkStateSeq = 0;
    quint64 m_jobsDone = 0; // on the link thread only
    LinkThread m_link;      // last: stopped first, while everything its jobs use still exists
};
