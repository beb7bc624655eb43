#pragma once
// The frequency scan window: steps the generator across a frequency range, reads VSWR,
// forward and reflected power at each step and plots the tuning parameter against the
// frequency, beside a text table that can be printed, saved as a scan file and read back as
// a third curve. It talks to the unit through the session only.
#include "ScanFile.h"
#include "ToolsHost.h"

#include <QWidget>

class CDXP;
class ChartView;
class QLabel;
class QLineSeries;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

class TScan : public QWidget {
    Q_OBJECT
public:
    TScan(CDXP& session, ToolsHost host, QWidget* parent = nullptr);
    ~TScan() override;

    // Scan parameters (Hz)
    QSpinBox *Start, *Stop, *Step;
    // Speed buttons
    QToolButton *StartBtn, *DownBtn, *StopBtn, *ClearBtn, *PrintScanBtn, *SaveScanBtn, *ReadDatFile,
        *PrnBtnChart, *SavePicBtn, *CopyClip, *CopyClbBm;
    QPlainTextEdit* Memo1;
    QLabel *FLabel, *ErLabel, *Stat;
    ChartView* Chart;
    QLineSeries *UpSeries, *DownSeries, *FileSeries;

    bool Scanning() const { return m_scanning; }

    // The handlers, callable without a click.
    void StartBtnClick();
    void DownBtnClick();
    void StopBtnClick();
    void ClearBtnClick();
    void PrintScanBtnClick();
    void SaveScanBtnClick();
    void ReadDatFileClick();
    void PrnBtnChartClick();
    void SavePicBtnClick();

    // The file and picture work behind the dialogs. A failure is shown in a notice with the
    // system's reason and reported as false.
    bool SaveScanFile(const QString& path);
    bool ReadScanFile(const QString& path);
    bool SavePicture(const QString& path);

    static const QString kCaption;

signals:
    // After each completed step, once its point is in the table and the chart.
    void stepDone(int frequencyHz);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // One scan in the given direction; the button handler's body.
    void scan(bool up);
    void runFromButton(bool up);
    bool writeFile(const QString& path, const QByteArray& bytes);

    CDXP& m_session;
    ToolsHost m_host;
    bool m_scanning = false;
};
