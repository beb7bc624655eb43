#pragma once
// "Logging": the small always-on-top window of the data logger. It shows the file being
// written and how full it is, and starts, stops and pauses the logger, whose state and
// settings (CDataLogger) it owns. It reaches the unit only through the session's command
// entry; what the main window shows of it (the status bar's indicator and hint, the Logging
// button) it announces with signals. Closing the window only hides it; logging goes on.
#include "DataLogger.h"

#include <QWidget>

class CDXP;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTimer;
class SettingsStore;
class TLogSettingsForm;
class TzGauge;

class TLoggingForm : public QWidget {
    Q_OBJECT
public:
    // parent: the main window (the logging window stays a window of its own).
    TLoggingForm(CDXP& session, QWidget* parent = nullptr);
    ~TLoggingForm() override;

    CDataLogger Logger;

    QLineEdit* FileNameEdit;
    TzGauge* ProgressBar;
    QPushButton *StartBtn, *StopBtn, *PauseBtn, *SettingsBtn;
    QTimer* LogTimer;
    TLogSettingsForm* LogSettings;

    bool Start();
    void Stop();
    void Pause(bool paused);
    // One tick of LogTimer. Dropped while a sample runs or any caller waits on the link:
    // a sequence on the line is never split by a sample, and samples never pile up.
    void LogTimerTimer();
    void ShowSettings();

    // Shows or hides the window; the main window's Logging button and menu item follow.
    void ShowWindow(bool show);
    void ToggleLoggingWindow() { ShowWindow(!isVisible()); }
    bool WindowShown() const { return m_shown; }
    // The user's caption from the settings, in front of "Logging" (empty: none).
    void SetCaptionPrefix(const QString& header);
    // Section "Logging". Refused while logging, when reading.
    void Exchange(SettingsStore& store);
    // Lock and connection changed: Start and Stop follow the lock; unconnected stops and hides.
    void SessionChanged();
    // After a unit was set up and reading started.
    void UnitReady();

    static const QString kTitle;

signals:
    void logStateChanged(int state); // 0 stopped, 1 paused, 2 logging
    void hintChanged(const QString& hint);
    void shownChanged(bool shown);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateButtons();
    void showProgress();

    CDXP& m_session;
    QButtonGroup* m_startStop;
    bool m_shown = false;
};
