#pragma once
// The main window: the live front panel of one generator. It owns the session and the
// generator object, and the controls of the live display, output control and the status and
// connect bars, which it sets from what the session announces. Other windows talk to the
// session (CDXP::Command), not to this window.
#include <QDateTime>
#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>

#include "CDXP.h"
#include "LiveValues.h"

class CDevice;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QIcon;
class QLabel;
class QLineEdit;
class QPixmap;
class QScrollBar;
class QTabWidget;
class QTimer;
class QToolButton;
class SettingsStore;
class TAutoFindingForm;
class TBootPForm;
class TLoggingForm;
class TScan;
class TTechKRNForm;
class InfoPage;
class LogPage;
class TuningPage;
class TConnectBarFrame;
class TConnectionForm;
class TIPFindForm;
class TServerInfoForm;
class TSettingsForm;
class TStatusFrame;
class TzGauge;
class TzLed;
class TzPanelMeter;
class TzScope;

class TMainForm : public QMainWindow, public SessionWindow {
    Q_OBJECT
public:
    explicit TMainForm(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    CDXP& Session() { return *m_session; }
    CDevice& Device() { return *m_device; }

    // The read cycle's and output control's road to the session's command entry: request
    // bytes from DataBuf, reply bytes back into it. In demo mode nothing is sent and DataBuf
    // keeps what it held.
    int SendCommand(int command, int requestLength, int* replyLength = nullptr, bool quiet = false);
    void ClearError();
    std::array<std::uint8_t, 256> DataBuf{};

    // Live display
    int ConfigureFromUnit() override;
    int ReadCycle() override;
    QString PortText() const override;
    QString HostText() const override;
    QDateTime StatusBitTime[32];
    LiveValues Last; // the values of the last good cycle

    // Output control
    int ReadModes();
    void ShowModes();
    void SendSetpoint();
    // The bar and the edit follow the unit's set point as read, unless the operator has a
    // value under way (pending or the bar held); nothing is sent.
    void ShowUnitSetpoint(const LiveValues& v);
    void UpdateControlStates();
    // Every control that follows the session's state (lock, demo, connection).
    void ShowSessionState();
    // Whether the display shows a unit's current values. It does not while no unit is
    // connected or after reading stopped for errors: readouts greyed, lamps dark, the scope
    // frozen under NoDataMark, until the next good cycle.
    bool ShowsLiveValues() const { return m_live; }
    void SetLive(bool live);

    // Closes the panel without a question (a stop signal from the system): the port is closed
    // and the settings saved, then every open dialog and the window go.
    void CloseWithoutQuestions();

    // Settings section "Main"
    void Exchange(SettingsStore& store);
    void SetCaptionText(const QString& title);

    // Tool bar and menu
    TConnectBarFrame* ConnectBar;
    QToolButton *SettingsBtn, *ReadTimerBtn, *LockBtn, *LoggingBtn, *ScanBtn, *HelpBtn;
    QAction *ConnectionMenuItem, *SettingsMenuItem, *LoadSettingsMenuItem, *SaveSettingsMenuItem,
        *SaveSettingsAsMenuItem, *ReadTimerMenuItem, *LockMenuItem, *PrintMenuItem,
        *CopyToClipboardMenuItem, *ExitMenuItem, *LoggingMenuItem, *ScanMenuItem, *TechMenuItem,
        *BootPMenuItem, *HelpMenuItem, *AboutMenuItem, *DemoMenuItem;
    // Status strip
    QLabel *PRFON, *RFReq, *AtSP, *PInterlock, *PAlarm;
    QFrame* MutePanel;
    QToolButton* MuteBtn;
    // Left panel
    QToolButton *DCOnBtn, *DCOffBtn;
    TzLed *FMLed, *LMLed, *LinefaultLed, *OvertempLed, *RFLed, *DeviceNetLed, *FixedLed,
        *FixedFreqzLed, *H20Led, *ContinuousLed, *LoggingLed;
    QLabel* LoggingLabel;
    // Readouts and bars
    QLabel *Goal, *TuningP, *FreqLabel, *GAMMA, *VSWR;
    TzPanelMeter* FMeter;
    TzGauge *FPWRBar, *ReflectedBar, *LoadBar;
    QLabel *FPWRDig, *ReflectedDig, *LoadDig;
    // Output and modes
    QGroupBox *ControlModeGroupBox, *RegulationMode, *SetPointGroupBox;
    QToolButton *DXPControlBtn, *UnitControlBtn, *ForwBtn, *LoadBtn, *ExtBtn, *SetpointBtn;
    QScrollBar* SetpointScrollBar;
    QLineEdit* SetpointEdit;
    QCheckBox* SetpointCheckBox;
    // Pages
    QTabWidget* PageControl1;
    QWidget *ScopeTab, *InfoTab, *TuningTab, *LogTab;
    QLabel* InfoLabel;
    TzScope* zScope1;
    QComboBox *SelCh1, *SelCh2;
    QLabel *Ch1LabelUp, *Ch2LabelUp;
    // The Info, Tuning and Internal Log tabs are windows of their own on the session.
    InfoPage* Info;
    TuningPage* Tuning;
    LogPage* InternalLog;
    QLabel* NoDataMark = nullptr; // over the frozen scope while the values are stale
    // Foot
    TStatusFrame* Status;
    QTimer* ReadTimer;
    TSettingsForm* Settings;
    TBootPForm* BootP;
    TLoggingForm* Logging;
    // Connection windows: the dialog, the unit search, the name lookup, the gateway's info.
    TConnectionForm* Connection = nullptr;
    TAutoFindingForm* AutoFinding = nullptr;
    TIPFindForm* IPFind = nullptr;
    TServerInfoForm* ServerInfo = nullptr;
    void ShowConnectionDialog();
    TScan* Scan;
    TTechKRNForm* TechKRN;

    // The program's icon (the desktop entry's SVG), also every window's.
    static QIcon ProgramIcon();

    static const QString kNotSupported;
    static const QString kNotAvailable;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    QWidget* buildStatusStrip();
    QWidget* buildLeftPanel();
    QWidget* buildCentre();
    QWidget* buildPages();
    void wireSession();
    void wireConnectionWindows();
    void showValues(const LiveValues& v);
    void showIndicators(const LiveValues& v);
    int readOnce();
    int readValues(int command, int expected);
    QPixmap clientImage();
    void showReadouts(const LiveValues& v, int size);
    void updateScope(const LiveValues& v, int size, int tuning);
    void setPending(bool pending);
    bool setpointKey(int key);
    void setSetpointPosition(int value);
    void SetpointScrollBarChange(int value);
    void ShowSettings();
    void PrintImage();
    void CopyImage();

    std::unique_ptr<CDXP> m_session; // made first and destroyed first, before the generator object
    std::unique_ptr<CDevice> m_device;
    QStringList m_arguments;
    bool m_shown = false;
    bool m_pending = false;
    bool m_cycleRunning = false; // a read cycle waits on the link
    bool m_cycleAgain = false;   // and another was asked for meanwhile
    bool m_leftButtonOnSetpoint = false; // the set point bar acts only under a held left button
    int m_tuningParameter = 0;
    bool m_live = true; // the display's look; the first SetLive(false) greys it
    bool m_closedWithoutQuestions = false;
    QPoint m_wantedFrame;  // the stored frame place, checked once the frame is known
    int m_frameChecks = 0; // looks left (one every 100 ms after a restore)
    void checkFramePlace();
    // A unit is there to take commands (or demo mode answers them).
    bool unitReachable() const;
    void nameForAccessibility();
};
