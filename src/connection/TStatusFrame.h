#pragma once
// The status bar at the foot of the main window: communication indicator, gateway and port
// panels, the unit's model, the last command error, and the data-logging indicator. A 250 ms
// timer animates the indicators and blinks what needs the user's attention.
#include "CommState.h"
#include "ConnMode.h"
#include "LinkState.h"

#include <QFrame>
#include <functional>

class CQJBus;
class QLabel;
class QSplitter;
class QTimer;
class TzGauge;

// What the timer needs to know about the rest of the panel at each tick.
struct StatusContext {
    bool demo = false;
    bool portOpen = false;
    bool readTimerRunning = false;
    ConnMode connMode = ConnMode::Local;
    bool gatewayHasPortList = false; // the link's port list is not empty
    bool unitSearchVisible = false;
};

class TStatusFrame : public QFrame {
    Q_OBJECT
public:
    explicit TStatusFrame(QWidget* parent = nullptr);

    void SetContextProvider(std::function<StatusContext()> provider) { m_context = std::move(provider); }

    void SetCommState(CommState type);
    // errorText: the link's text for a failed exchange (used when status < 0).
    void ShowCommandResult(int status, int command, const QString& errorText);
    void ClearError();
    void SetInfo(const QString& text);
    void SetRemoteText(const QString& text);
    void SetLogState(int type);
    // The log indicator's hint: the data logger's file name and size.
    void SetLogHint(const QString& hint);
    QString LogHint() const;
    void ShowConnection(ConnMode mode, bool demo, const LinkState& link);
    void ShowConnection(ConnMode mode, bool demo, const CQJBus& link) { ShowConnection(mode, demo, linkStateOf(link)); }
    void StartTimer();
    TzGauge* ProgressBar() const { return m_progress; }

    // Read-outs for tests and for the panel.
    CommState CurrentCommState() const { return m_commState; }
    int ShownCommImage() const { return m_shownComm; }
    int ShownLogImage() const { return m_shownLog; }
    QString ErrorPanelText() const;
    QString PortPanelText() const;
    QString RemotePanelText() const;
    QString InfoPanelText() const;

    static const QColor kSilver;

public slots:
    void StatusTimerTimer();

signals:
    void connectionDialogRequested();
    void loggingWindowRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool showCommImage(int index); // true when the picture changed
    void showLogImage(int index);
    static void setPanelColour(QLabel* panel, const QColor& colour);

    QLabel* m_commImage;
    QLabel* m_remotePanel;
    QLabel* m_portPanel;
    TzGauge* m_progress;
    QLabel* m_infoPanel;
    QSplitter* m_splitter;
    QLabel* m_errorPanel;
    QLabel* m_logImage;
    QTimer* m_timer;
    std::function<StatusContext()> m_context;

    CommState m_commState = CommState::NoLink;
    int m_commCounter = 0;
    int m_shownComm = -1;
    int m_logState = 0;
    int m_logPhase = 0;
    int m_shownLog = -1;
    int m_lastError = 0;
    int m_readTimerOffCountdown = 0;
    bool m_portLit = false;   // demo blink phase of the port panel
    bool m_remoteLit = false; // blink phase of the remote panel
};
