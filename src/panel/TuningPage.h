#pragma once
// The "Tuning" tab: the frequency limits group and the six parameters of the unit's automatic
// tuning, read and sent through the session's command entry; the reset to factory defaults.
#include <QWidget>

class CDXP;
class FrequencyLimits;
class QSpinBox;
class QToolButton;

class TuningPage : public QWidget {
    Q_OBJECT
public:
    explicit TuningPage(CDXP& session, QWidget* parent = nullptr);

    int ReadTuning();
    int SendTuning();
    void DefaultBtnClick();
    void UpdateControlStates(bool locked, bool hasFactoryDefaults);
    bool IsPending() const { return m_pending; }

    FrequencyLimits* FPanel;
    QSpinBox *C11, *C14, *C15, *C16, *C19, *C20;
    QToolButton *ReadAllTuningBtn, *SendAllTuningBtn, *DefaultBtn;

    struct Parameter {
        QSpinBox* edit;
        int readCommand;
        int sendCommand;
        int bytes; // on the wire, both ways
    };
    QList<Parameter> Parameters() const;

private:
    void markSend(bool pending);

    CDXP& m_session;
    bool m_pending = false;
};
