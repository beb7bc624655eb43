#pragma once
// "Log Settings": edits the data logger's settings and its column choice. Every showing copies
// the logger's values in; only OK copies them back (and only while the panel is unlocked and
// nothing is being logged, so settings never change under a running log).
#include <QDialog>
#include <functional>

class CDataLogger;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

class TLogSettingsForm : public QDialog {
    Q_OBJECT
public:
    TLogSettingsForm(CDataLogger& logger, std::function<bool()> locked, QWidget* parent = nullptr);

    // Controls from the logger's values, OK's state: what ShowSettings does before it opens.
    void FillControls();
    int ShowSettings(); // FillControls, exec(); OK applies
    // The preview of the file name for a path, a name and a number.
    static QString Preview(const QString& path, const QString& name, qint64 fileN);

    QTabWidget* Pages;
    // General
    QSpinBox* IntervalSpinEdit;
    QCheckBox* UseMaxLogErrorsCheckBox;
    QSpinBox* MaxLogErrorsSpinEdit;
    QCheckBox* LogAtConnectCheckBox;
    QCheckBox* RFONCheckBox;
    // File Select
    QLineEdit* FileNameEdit;
    QLineEdit* PathEdit;
    QLineEdit* NameEdit;
    QSpinBox* FileNSpinEdit;
    QPushButton* BrowseBtn;
    QSpinBox* MaxLenSpinEdit;
    QCheckBox* UseMaxFilesCheckBox;
    QSpinBox* MaxFilesSpinEdit;
    // Format
    QCheckBox* WriteHeaderCheckBox;
    QLineEdit* CommentEdit;
    QRadioButton *BasicRadio, *ExtendedRadio; // FormatSelectRadioGroup
    QStackedWidget* ListPages;
    QListWidget* DefCheckListBox;
    QListWidget* ExtCheckListBox;
    QPushButton *OKBtn, *CancelBtn;

signals:
    void applied(); // after OK: the logging window shows the resulting file name

public slots:
    void OKBtnClick();
    void BrowseBtnClick();

private:
    void refreshPreview();
    void applyEnabling();

    CDataLogger& m_logger;
    std::function<bool()> m_locked;
    // What the number fields showed: a stored value outside a field's range is taken back
    // only when the user changed the field.
    struct Shown {
        int interval = 0, maxLogErrors = 0, fileN = 0, maxLen = 0, maxFiles = 0;
    } m_shown;
};
