#pragma once
// The connection dialog: local port or network, the gateway host and the port to connect to,
// every port of the list with the unit found on it (probed on request), the gateway's
// information and the settings. It connects nothing itself: every action is a request the
// session carries out, and the dialog then shows the state the session is in.
#include "ConnMode.h"
#include "LinkDoor.h"
#include "TConnectBarFrame.h"
#include "TServerInfoForm.h"
#include "TSettingsForm.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class TConnectionForm : public QDialog {
    Q_OBJECT
public:
    explicit TConnectionForm(QWidget* parent = nullptr);

    struct SessionView {
        ConnMode mode = ConnMode::Local;
        bool locked = false;
    };
    void SetDoor(LinkDoor door) { m_door = std::move(door); }
    void SetSessionView(std::function<SessionView()> view) { m_view = std::move(view); }
    void SetConnectBar(TConnectBarFrame* bar) { m_bar = bar; }
    void SetSettings(TSettingsForm* settings) { m_settings = settings; }
    void SetServerInfo(TServerInfoForm* info) { m_info = info; }

    // Every control from the session's and the link's state; the list refilled without probing.
    void UpdateDialog();
    // One row per entry of the connect bar's port list; with probe every port is opened and
    // asked for its unit, the rows appearing one by one.
    void FillPortsList(bool probe);
    bool IsProbing() const { return m_filling; }
    // While a gateway connect is under way the network button says "Stop" and calls it off.
    void SetConnecting(bool connecting);
    // The port list changed while the dialog is open (an adapter came or went).
    void PortListChanged();

    QGroupBox* ConnectToGroup;
    QRadioButton* LocalRadioButton;
    QRadioButton* ModbusRadioButton;
    QGroupBox* NetworkGroup;
    QComboBox* RemoteComboBox;
    QPushButton* RemoteBtn;
    QPushButton* InfoBtn;
    QGroupBox* PortGroup;
    QLineEdit* ComPortEdit;
    QPushButton* ConnectBtn;
    QPushButton* ShowBtn;
    QListWidget* PortsListBox;
    QPushButton* SettingsBtn;
    QPushButton* OkBtn;

signals:
    void connectSerialRequested(const QString& port);
    void connectNetworkRequested(const QString& host); // "" disconnects from the gateway
    void disconnectRequested();
    void connModeRequested(ConnMode mode);
    void settingsRequested(); // on the Connection page
    void stopConnectingRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RadioButtonClick(bool local);
    void RemoteBtnClick();
    void ConnectBtnClick();
    void PortsListBoxClick();
    void PortsListBoxDblClick();
    void InfoBtnClick();
    QStringList barPorts() const;
    SessionView view() const;

    LinkDoor m_door;
    std::function<SessionView()> m_view;
    QPointer<TConnectBarFrame> m_bar;
    QPointer<TSettingsForm> m_settings;
    QPointer<TServerInfoForm> m_info;
    bool m_filling = false;
    bool m_connecting = false;
    bool m_gatewayConnected = false;
    bool m_portOpen = false;
};
