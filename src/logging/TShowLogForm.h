#pragma once
// The viewer of the unit's internal tuning log: reads a range of samples (forward and
// reflected power) from the unit, draws them against the sample number and lists them as
// text; prints, saves and reloads the text; prints, saves and copies the chart.
//
// The read is a step object: one exchange per step, then the window repaints and serves
// input (the Stop click, the main window's read timer), then the next step; the chart and the
// text catch up with the samples read ten times a second. It talks to the unit through the
// session's command entry only.
#include "InternalLogFile.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointF>
#include <QStringList>
#include <QTimer>

class CDXP;
class ChartView;
class QLabel;
class QLineSeries;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

class TShowLogForm : public QDialog {
    Q_OBJECT
public:
    explicit TShowLogForm(CDXP& session, QWidget* parent = nullptr);

    // The chart's power axis runs from 0 to the unit's rated power.
    void SetPowerRange(int ratedPower);

    // Starts a read (ReadLogBtn while idle) or asks the running one to stop (while reading).
    void ReadLogBtnClick();
    bool IsReading() const { return m_reading; }
    void Clear(); // both series and the text
    // The text as it stands into a file; a file that cannot be written says why.
    bool SaveText(const QString& fileName);
    // Clears, then loads the file into the text and plots its samples.
    bool ReadFile(const QString& fileName);
    // The samples plotted now, as the chart holds them.
    std::vector<InternalLogFile::Sample> PlottedSamples() const;

    QToolButton *ReadLogBtn, *SpeedButton3, *SpeedButton1, *SpeedButton2, *ReadDatFile,
        *PrnBtnChart, *SavePicBtn, *CopyClip, *CopyClbBm;
    QSpinBox *Start, *Stop;
    QPlainTextEdit* Memo1;
    ChartView* Chart;

    static const QString kSaveFilter;
    static const QString kOpenFilter;
    static const QString kPictureFilter;

signals:
    void readFinished(); // a read from the unit has ended, for whatever reason

public slots:
    void done(int result) override; // closing empties the chart and the text

private:
    void step();
    void finishRead();
    void addSample(const InternalLogFile::Sample& s);
    void showPending(); // what was read since the last time goes onto the chart and the text
    void PrintText();
    void SaveTextWithDialog();
    void ReadFileWithDialog();
    void PrintChart();
    void SavePicture();

    CDXP& m_session;
    QLineSeries* m_fwd = nullptr;
    QLineSeries* m_refl = nullptr;
    QTimer m_stepTimer;
    bool m_reading = false;
    int m_next = 0;       // sample number of the next step
    int m_generation = 0; // goes up on every Clear: a reply that was waited for across one is dropped
    // Samples read but not shown yet, and when the chart and text were last brought up to date.
    QList<QPointF> m_pendingFwd, m_pendingRefl;
    QStringList m_pendingLines;
    QElapsedTimer m_sinceShown;
};
