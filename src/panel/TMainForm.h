#pragma once
// The main window: the live front panel of one generator. It owns the session and the
// generator object, the shared command buffer every window uses, and the controls of the
// live display, output control and the status and connect bars.
#include <QDateTime>
#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>

#include "LiveValues.h"

class CDXP;
class CDevice;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPixmap;
class QScrollBar;
class QTabWidget;
class QTimer;
class QToolButton;
class SettingsStore;
class TConnectBarFrame;
class TSettingsForm;
class TStatusFrame;
class TzGauge;
class TzLed;
class TzPanelMeter;
class TzScope;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    CDXP& Session() { return *m_session; }
    CDevice& Device() { return *m_device; }

    // Every window sends its commands here: request bytes from DataBuf, reply bytes back
    // into it. In demo mode nothing is sent and the reply is empty.
    int SendCommand(int command, int requestLength, int* replyLength = nullptr, bool quiet = false);
    void ClearError();
    std::array<std::uint8_t, 256> DataBuf{};

    // Live display
    int ConfigureFromUnit();
    int ReadCycle();
    QDateTime StatusBitTime[32];
    LiveValues Last; // the values of the last good cycle

    // Output control
    int ReadModes();
    void ShowModes();
    void SendSetpoint();
    void UpdateControlStates();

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
    // Foot
    TStatusFrame* Status;
    QTimer* ReadTimer;
    TSettingsForm* Settings;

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
    void showIndicators(const LiveValues& v);
    int readValues(int command, int expected);
    QPixmap clientImage();
    void showReadouts(const LiveValues& v, int size);
    void updateScope(const LiveValues& v, int size, int tuning);
    void setPending(bool pending);
    bool setpointKey(int key);
    void setSetpointPosition(int value);
    void SetpointScrollBarChange(int value);
    void PrintImage();
    void CopyImage();

    std::unique_ptr<CDXP> m_session;
    std::unique_ptr<CDevice> m_device;
    QStringList m_arguments;
    bool m_shown = false;
    bool m_pending = false;
    int m_tuningParameter = 0;
};
