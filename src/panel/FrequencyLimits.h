#pragma once
// The group " Frequency limits" (FPanel): the lower and upper limit of the unit's automatic
// tuning and the start frequency, each on a track bar and in an edit box in kHz or MHz. It
// reads and sets them through the session's command entry; a value moved or typed but not
// sent yet is marked.
#include <QGroupBox>
#include <cstdint>

class CDXP;
class QLineEdit;
class QRadioButton;
class QSlider;
class QToolButton;

class FrequencyLimits : public QGroupBox {
    Q_OBJECT
public:
    explicit FrequencyLimits(CDXP& session, QWidget* parent = nullptr);

    static constexpr int kMinHz = 1765000;
    static constexpr int kMaxHz = 2165000;

    int ReadFrequencyLimits();
    int SendFrequencyLimits();
    // Lock and capability rules of the controls.
    void UpdateControlStates(bool locked);

    // Frequency in the edits' present unit, and an edit's text back to whole Hz (truncated
    // toward zero; a text that is not a number gives 0).
    QString FrequencyText(std::int64_t hz) const;
    std::int64_t TextToHz(const QString& text) const;
    bool InMHz() const;
    bool IsPending() const { return m_pending; }

    QSlider *Lo, *Up, *St;
    QLineEdit *LoF, *UpF, *StF;
    QRadioButton *kHzRadioButton, *MHzRadioButton;
    QToolButton *SetFBtn, *FRdBtn, *DefBtn, *CntBtn, *MidBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void barChanged(QSlider* bar);
    QLineEdit* editOf(QSlider* bar) const;
    void markEdit(QLineEdit* edit, bool pending);
    void markSetButton(bool pending);
    void sendAndReadBack();
    void unitChanged();

    CDXP& m_session;
    bool m_pending = false;
    int m_ruleDepth = 0;
};
