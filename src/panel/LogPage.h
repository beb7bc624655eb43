#pragma once
// The "Internal Log" tab: switches the unit's own tuning log on and off and opens its viewer.
#include <QWidget>

class CDXP;
class QToolButton;
class TShowLogForm;

class LogPage : public QWidget {
    Q_OBJECT
public:
    explicit LogPage(CDXP& session, QWidget* parent = nullptr);

    void UpdateControlStates(bool locked);
    TShowLogForm* Viewer() const { return m_viewer; }

    QToolButton *EnableLogBtn, *DisableLogBtn, *ShowLogBtn;

private:
    void setLog(bool on);

    CDXP& m_session;
    TShowLogForm* m_viewer;
};
