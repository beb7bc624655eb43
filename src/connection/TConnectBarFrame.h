#pragma once
// The connect bar at the left of the main window's tool bar: the connection mode, the gateway
// host box with its network button, and the port box with its port button. It connects
// nothing itself; every action is a request the session carries out.
#include "ConnMode.h"
#include "LinkState.h"

#include <QFrame>

class CQJBus;
class QComboBox;
class QMenu;
class QAction;
class QToolButton;

class TConnectBarFrame : public QFrame {
    Q_OBJECT
public:
    explicit TConnectBarFrame(QWidget* parent = nullptr);

    // Lays out and enables the bar for the connection mode and the link's state.
    void UpdateBar(ConnMode mode, bool locked, const LinkState& link);
    void UpdateBar(ConnMode mode, bool locked, const CQJBus& link) { UpdateBar(mode, locked, linkStateOf(link)); }
    // The host list: "Local gateway" followed by the recently used hosts.
    void SetHostList(const QStringList& recentHosts);
    // The port list: the link's ports, then (while a gateway is connected) recent gateway ports.
    void SetPortList(const QStringList& ports);
    void ClearSelections();
    // While a gateway connect is under way the network button says "Stop" and calls it off.
    void SetConnecting(bool connecting);

    QString PortText() const;
    void SetPortText(const QString& text);
    QString HostText() const;
    void SetHostText(const QString& text);

    QComboBox* RemoteComboBox() const { return m_remoteBox; }
    QComboBox* ComPortComboBox() const { return m_portBox; }
    QToolButton* ConnectBtn() const { return m_connectBtn; }
    QToolButton* RemoteBtn() const { return m_remoteBtn; }
    QToolButton* ModeBtn() const { return m_modeBtn; }

signals:
    void connectSerialRequested(const QString& port);
    void connectNetworkRequested(const QString& host); // "" disconnects from the gateway
    void disconnectRequested();
    void connModeRequested(ConnMode mode);
    void connectionDialogRequested();
    void stopConnectingRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectBtnClick();
    void RemoteBtnClick();

    QToolButton* m_modeBtn;
    QToolButton* m_selectBtn;
    QMenu* m_popup;
    QAction* m_localItem;
    QAction* m_modbusItem;
    QComboBox* m_remoteBox;
    QToolButton* m_remoteBtn;
    QComboBox* m_portBox;
    QToolButton* m_connectBtn;
    bool m_portOpen = false;
    bool m_gatewayConnected = false;
    bool m_connecting = false;
};
