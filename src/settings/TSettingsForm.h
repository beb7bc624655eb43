#pragma once

#include "KeptNumber.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class SettingsStore;

// The settings dialog. It lives for the whole run and holds the connection and read-cycle
// settings: the session, the unit search and the connection dialog read them from its public
// members, which always hold values the panel can run with. The dialog only copies the record
// into its controls when it is shown and back at OK; Cancel leaves the record untouched.
class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    // Ranges of the dialog's number fields. Those of the read interval, the address and the
    // time-out are also the ranges the panel runs with: a loaded value outside is used as the
    // nearest value inside, while the stored value is kept and saved back unchanged (see
    // Exchange). Any error count is usable.
    static constexpr int kMinReadTimer = 100, kMaxReadTimer = 10000;
    static constexpr int kMinMaxReadErrors = 1, kMaxMaxReadErrors = 1000;
    static constexpr int kMinAddr = 1, kMaxAddr = 31;
    static constexpr int kMinTimeout = 100, kMaxTimeout = 10000;
    static constexpr int kMaxTCPPort = 65535;
    static constexpr int kDefaultReadTimer = 1000;

    explicit TSettingsForm(QWidget* parent = nullptr);

    // The record, with its defaults.
    int MaxReadErrors = 5;           // 0 or less: never stop, however many reads fail
    bool UseMaxReadErrors = true;
    QString BaudRate = QStringLiteral("19200");
    int Addr = 1;
    int Timeout = 500;
    int TCPPort = 502;
    bool AutoFinding = false;
    bool ConnectAtStartup = false;   // stored and restored only
    // Off by default: a lost link then stops reading with a notice. On, the panel keeps
    // trying the same port or gateway and resumes reading when the same kind of unit answers.
    bool AutoReconnect = false;
    QString Header;                  // caption in front of the window titles; only in settings files
    // Baud rates offered per interface, as comma text; not stored.
    QStringList BaudLists{QStringLiteral("19200,9600,4800,1200"), QStringLiteral("57600,38400,19200,9600")};

    int InterfaceIndex() const;                 // 0 RS232, 1 RS485
    void SetInterfaceIndex(int index);          // anything but 0 or 1 is ignored
    // BaudRate as a number, 0 when it is not a positive number.
    int BaudRateValue() const;

    // The main window's read timer. The "ReadTimer" key and the update interval act on its
    // interval; the timer keeps the interval it has when it is handed over. Without a timer
    // the form keeps the interval itself (1000 ms at first).
    void SetReadTimer(QTimer* timer);
    int ReadInterval() const;
    void SetReadInterval(int ms);

    void SetLockedQuery(std::function<bool()> locked);        // OK is disabled while it returns true
    void SetSettingsFileQuery(std::function<QString()> path); // title "Settings - " + path when not empty
    // Greys out the auto-finding choice with `why` as its hint, keeping the stored value.
    void SetAutoFindingUnavailable(const QString& why);

    // Section "Settings", keys in a fixed order; "Header" only with an INI file. A loaded read
    // interval, address or time-out outside the dialog's ranges is used as the nearest value
    // inside; an unknown interface index or a TCP port outside 0..65535 leaves the value in
    // force in use. Either way the stored value is remembered, and saving writes it back
    // unchanged until the value in use is changed. "MaxReadErrors" is used as stored.
    void Exchange(SettingsStore& store);
    // Section "Reconnect" (key "AutoReconnect"): a section of its own, so the "Settings"
    // section keeps exactly the keys other tools and older files know.
    void ExchangeReconnect(SettingsStore& store);

    void ShowPage(int page);                    // 0 General, 1 Connection
    int CurrentPage() const;
    // Title, OK state and controls from the record: what ShowSettings does before it opens.
    // A number the record holds outside a field's range shows as the nearest one inside, and
    // OK takes a number field (or the read-error stop) only when the user changed it, so
    // opening the dialog and pressing OK changes no stored value.
    void FillControls();
    int ShowSettings();                         // FillControls, exec(); OK applies; returns the dialog result
    QStringList CurrentBaudList() const;        // items of BaudComboBox

    // The TCP port edit's text as a number, 0 when it is not a port number.
    static int PortFromText(const QString& text);

signals:
    void titlesChanged();                       // emitted after OK

public slots:
    void OKBtnClick();

private slots:
    void UseMaxReadErrorsCheckBoxClick();
    void InterfaceComboBoxChange(int index);

private:
    bool locked() const;
    void applyStopAfterRule();
    void setBaudList(int interfaceIndex);

    QTimer* m_readTimer = nullptr;
    int m_readInterval = kDefaultReadTimer;

    // Stored values the panel runs without, saved back while the value in use stays.
    KeptNumber m_storedReadTimer, m_storedInterface, m_storedAddr, m_storedTimeout, m_storedTCPPort;
    // What the number fields and the stop showed when the controls were filled.
    struct Shown {
        int readTimer = 0, maxReadErrors = 0, addr = 0, timeout = 0;
        bool stop = false;
    } m_shown;
    std::function<bool()> m_locked;
    std::function<QString()> m_settingsFile;

    QTabWidget* m_pages = nullptr;
    QSpinBox* ReadTimerSpinEdit = nullptr;
    QCheckBox* UseMaxReadErrorsCheckBox = nullptr;
    QSpinBox* MaxReadErrorsSpinEdit = nullptr;
    QLineEdit* CaptionEdit = nullptr;
    QCheckBox* ConnectAtStartupCheckBox = nullptr;
    QCheckBox* AutoReconnectCheckBox = nullptr;
    QComboBox* InterfaceComboBox = nullptr;
    QComboBox* BaudComboBox = nullptr;
    QSpinBox* AddrSpinEdit = nullptr;
    QSpinBox* TimeoutSpinEdit = nullptr;
    QLineEdit* TCPPortEdit = nullptr;
    QCheckBox* AutoFindingCheckBox = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
