#pragma once
// The panel session: demo mode, lock, connection mode, recently used hosts and ports, the
// current settings file, the read-error count; and every flow that spans several windows
// (start-up, connecting, checking the unit, disconnecting, closing, the read timer, the
// lock, titles, help). It owns no window; the main window owns it and the generator object.
#include "DeviceSession.h"

#include <QString>
#include <QStringList>

class CDevice;
class IniFile;
class TMainForm;

class CDXP : public DeviceSession {
public:
    explicit CDXP(TMainForm& main);
    void AttachDevice(CDevice* device) { m_device = device; }

    static const QString ProductId; // part number + revision
    static bool IsPreliminary();

    // DeviceSession
    bool IsDemo() const override { return Demo; }
    int DoCommand(int command, bool ignoreCsr) override;

    bool Start(const QStringList& arguments);
    bool CanClose();
    void ConnectSerial(const QString& port, bool fromConnectBar);
    bool ConnectNetwork(const QString& host, bool fromConnectBar);
    bool Disconnect();
    void DisconnectNow();
    bool ConfirmDisconnect(const QString& caption);
    bool CheckUnit();
    void SetConnMode(int mode);

    void SetReadTimer(bool on);
    void ToggleReadTimer();
    void ReadTick();
    void ToggleLock();
    void ToggleDemo();
    void ShowSettings();
    void ShowHelp(const QString& file);
    void ShowAbout();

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
    // Moves entry to the front; at most 13 entries.
    static void AddToMru(QStringList& list, const QString& entry);

    bool Demo = true;
    bool Locked = false;
    QString LockPassword;
    int ConnMode = 0;
    QStringList GatewayHosts;
    QStringList GatewayPorts;
    QString SettingsFile;
    int ReadErrorCount = 0;
    QString OutputOnText = QStringLiteral("DC output is On");

private:
    TMainForm& m_main;
    CDevice* m_device = nullptr;
    bool m_startPending = true;
    bool m_settingsLoaded = false; // only what was loaded may be saved back over the registry
    bool m_inReadTick = false;
};
