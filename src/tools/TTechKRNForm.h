#pragma once
// The technician console: the unit's host time-out and heartbeats, firmware checksum,
// diagnostic test, raw ADC readings, configuration flags (some behind the technician
// password), the firmware warnings seen, and a console that sends any command. It talks to
// the unit through the session only.
#include "ToolsHost.h"

#include <QDialog>
#include <optional>

class CDXP;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QLabel;
class QWidget;

class TTechKRNForm : public QDialog {
    Q_OBJECT
public:
    TTechKRNForm(CDXP& session, ToolsHost host, QWidget* parent = nullptr);
    ~TTechKRNForm() override;

    QTabWidget* PageControl1;
    QWidget *CommTab, *GenTab, *QJTab, *SWWTab, *QJBusTab;
    // Time-outs
    QSpinBox* HostTimeoutSpinEdit;
    QPushButton *ReadHostTimeoutBtn, *SetHostTimeoutBtn;
    QGroupBox* HBGroupBox;
    QLineEdit *HB0Edit, *HB1Edit, *HB2Edit;
    QSpinBox* HBSpinEdit;
    QPushButton *HBReadBtn, *HBSetBtn;
    // Diagnostics
    QPushButton* ReqCS;
    QLabel* CSum;
    QComboBox* SelADC;
    QSpinBox* AverSpinEdit;
    QPushButton *ReadBtn, *RepeatBtn;
    QLineEdit* ADCVal;
    QPushButton *DiagBtn, *ResetDiagBtn;
    QPlainTextEdit* Memo1;
    QTimer* RepeatTimer;
    // Configuration
    QGroupBox *ProtectedPanel, *ReadOnlyGroup;
    QCheckBox *ScSP, *ContTuning, *LowBusFlt, *DigitalFreq, *FFreq, *Wide, *H2O, *Diag;
    // Warnings
    QPlainTextEdit* MemoInfo;
    QPushButton* UpdatefaultsButton;
    // Raw console
    QLineEdit *CmdEdit, *WriteEdit;
    QPushButton* ExecuteBtn;
    QPlainTextEdit* ReadMemo;
    QLineEdit *WrBytesText, *RdBytesText, *ErrorText;

    // The handlers, callable without a click.
    void FormShow();
    void ReadHostTimeoutBtnClick();
    void SetHostTimeoutBtnClick();
    void HBReadBtnClick();
    void HBSetBtnClick();
    void ReqCSClick();
    void DiagBtnClick();
    void ResetDiagBtnClick();
    void ReadADC();
    void RepeatBtnClick();
    void RefreshFlags();
    void ProtectedClick(QCheckBox* box);
    void DigitalFreqClick();
    void ListWarnings();
    void ExecuteBtnClick();

    static const QString kCaption;
    static const QString kProtectedCaption; // the protected group before the password was asked
    static const QStringList kDiagnosticNames;
    static const QStringList kInstructions;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildTimeouts();
    void buildDiagnostics();
    void buildConfiguration();
    void buildWarnings();
    void buildConsole();
    // A value read with a command: the reply's first 2 bytes (signed or not); none when the
    // command failed or the reply was too short.
    std::optional<int> read16(int command, const QByteArray& request, bool isSigned);
    void sendAccessCode();
    void showProtectedAccess();
    void stopRepeat();

    CDXP& m_session;
    ToolsHost m_host;
    bool m_reading = false; // an ADC reading waits on the link
    int m_lastFinished = -1; // the last command that finished, and the link's text for it
    QString m_lastLinkText;
    int m_flags = 0;         // configuration byte as last read
};
