#pragma once
// The "Info" tab: the unit's configuration, lifetime statistics and faults, each read from the
// unit through the session's command entry and written into the memo line by line.
#include <QWidget>

class CDXP;
class QLabel;
class QPlainTextEdit;
class QToolButton;

class InfoPage : public QWidget {
    Q_OBJECT
public:
    explicit InfoPage(CDXP& session, QWidget* parent = nullptr);

    // Each returns 0, or the status of the step that ended it (the lines so far stay).
    int ShowConfiguration();
    int ShowStatistics();
    int ShowFaults();

    QLabel *InfoLabel, *InfoHelpLabel;
    QPlainTextEdit* MemoInfo;
    QToolButton *ShowPINBtn, *ShowTotalsBtn, *FaultReadButton;

    static QString FaultText(int code);

private:
    void begin(const QString& title);
    int end(int status);
    void line(const QString& text);

    CDXP& m_session;
};
