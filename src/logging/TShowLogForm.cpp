#include "TShowLogForm.h"

#include "CDXP.h"
#include "ChartView.h"
#include "Commands.h"
#include "FileDialogs.h"
#include "LinkStatus.h"
#include "MessageBoxes.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QSpinBox>
#include <QSplitter>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtEndian>

const QString TShowLogForm::kSaveFilter = QStringLiteral("KRN log  file (*.log)|*.log|All Files (*.*)|*.*");
const QString TShowLogForm::kOpenFilter = QStringLiteral("KRN log file (*.log)|*.log|All files (*.*)|*.*");
// The vector picture is SVG where a Windows metafile would be.
const QString TShowLogForm::kPictureFilter = QStringLiteral("Metafile (*.svg)|*.svg|Bitmap (*.bmp)|*.bmp");

namespace {

const QString kCaption = QStringLiteral("Internal Log");
const QString kRead = QStringLiteral("Read");
const QString kStop = QStringLiteral("Stop");
const QString kChartHint = QStringLiteral(
    "Hold right mouse button to move\r\nSelect upper-left to bottom-right region to zoom.\r\n"
    "Select bottom-right to upper-left region to unzoom.");
const QColor kBlue(0, 0, 255);
const QColor kLime(0, 255, 0);
// The window is served after every sample, but what it shows is brought up to date ten times a
// second: a new path through every point so far and the layout of the new text lines would
// otherwise cost more than the exchange that brought the sample.
constexpr qint64 kShowEveryMs = 100;
constexpr int kMaxSample = 4000;
constexpr int kSampleBytes = 4; // forward and reflected, signed 16-bit each

QToolButton* button(const QString& name, const QString& caption, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumHeight(26);
    return b;
}

QSpinBox* range(const QString& name, const QString& hint, int value, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(1, kMaxSample);
    s->setValue(value);
    s->setToolTip(hint);
    return s;
}

} // namespace

TShowLogForm::TShowLogForm(CDXP& session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    // One step each time the event loop comes round: a timer, not posted events, which would go
    // before timers and keep the main window's read timer waiting. A timer does not fire again
    // while its step waits on the link.
    m_stepTimer.setInterval(0);
    connect(&m_stepTimer, &QTimer::timeout, this, &TShowLogForm::step);
    setObjectName(QStringLiteral("ShowLogForm"));
    setWindowTitle(kCaption);
    setMinimumSize(484, 290);
    resize(760, 480);
    setSizeGripEnabled(true);

    auto* column = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    ReadLogBtn = button(QStringLiteral("ReadLogBtn"), kRead, QStringLiteral("Read tuning log"), this);
    auto* startLabel = new QLabel(QStringLiteral("Start sample"), this);
    Start = range(QStringLiteral("Start"), QStringLiteral("Start sample number"), 1, this);
    auto* stopLabel = new QLabel(QStringLiteral("Stop sample"), this);
    Stop = range(QStringLiteral("Stop"), QStringLiteral("Stop sample number"), 200, this);
    SpeedButton3 = button(QStringLiteral("SpeedButton3"), QStringLiteral("Clear"), QStringLiteral("Clear file Graph and Text"), this);
    SpeedButton1 = button(QStringLiteral("SpeedButton1"), QStringLiteral("Print"), QStringLiteral("Print contents of Text window"), this);
    SpeedButton2 = button(QStringLiteral("SpeedButton2"), QStringLiteral("Save"), QStringLiteral("Save in file"), this);
    ReadDatFile = button(QStringLiteral("ReadDatFile"), QStringLiteral("Open"), QStringLiteral("Read KRN file into Text and Graph windows"), this);
    PrnBtnChart = button(QStringLiteral("PrnBtnChart"), QStringLiteral("Print Graph"), QStringLiteral("Print Graph"), this);
    SavePicBtn = button(QStringLiteral("SavePicBtn"), QStringLiteral("Save Graph"), QStringLiteral("Save Graph as BMP or WMF file"), this);
    CopyClip = button(QStringLiteral("CopyClip"), QStringLiteral("Copy SVG"), QStringLiteral("Copy to Clipboard as WMF"), this);
    CopyClbBm = button(QStringLiteral("CopyClbBm"), QStringLiteral("Copy BMP"), QStringLiteral("Copy to Clipboard as BMP"), this);
    // The read and its range on the first row; the text's and the chart's own buttons below.
    tools->addWidget(ReadLogBtn);
    tools->addSpacing(8);
    tools->addWidget(startLabel);
    tools->addWidget(Start);
    tools->addSpacing(8);
    tools->addWidget(stopLabel);
    tools->addWidget(Stop);
    tools->addStretch(1);
    tools->addWidget(SpeedButton3);
    column->addLayout(tools);
    auto* files = new QHBoxLayout;
    for (QToolButton* b : {SpeedButton1, SpeedButton2, ReadDatFile})
        files->addWidget(b);
    files->addStretch(1);
    for (QToolButton* b : {PrnBtnChart, SavePicBtn, CopyClip, CopyClbBm})
        files->addWidget(b);
    column->addLayout(files);

    auto* split = new QSplitter(Qt::Horizontal, this);
    Memo1 = new QPlainTextEdit(split);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setUndoRedoEnabled(false); // a read-only log: nothing to undo, and no undo record per line
    Memo1->setTabStopDistance(Memo1->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8);
    Chart = new ChartView(split);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setTitle(QStringLiteral("Internal log"));
    Chart->setToolTip(kChartHint);
    Chart->setBottomAxis(1, 200, 10, QStringLiteral("Sample number"), QStringLiteral("%.0f"));
    Chart->setLeftAxis(0, 8000, 0, QString(), QStringLiteral("%.0f"));
    // Thousands of points in one-pixel lines: smoothing their edges costs more than it shows.
    Chart->setRenderHint(QPainter::Antialiasing, false);
    m_fwd = Chart->addLineSeries(QStringLiteral("Fwd"), kBlue);
    m_refl = Chart->addLineSeries(QStringLiteral("Refl"), kLime);
    split->addWidget(Memo1);
    split->addWidget(Chart);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 560});
    column->addWidget(split, 1);

    connect(ReadLogBtn, &QToolButton::clicked, this, &TShowLogForm::ReadLogBtnClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TShowLogForm::Clear);
    connect(SpeedButton1, &QToolButton::clicked, this, &TShowLogForm::PrintText);
    connect(SpeedButton2, &QToolButton::clicked, this, &TShowLogForm::SaveTextWithDialog);
    connect(ReadDatFile, &QToolButton::clicked, this, &TShowLogForm::ReadFileWithDialog);
    connect(PrnBtnChart, &QToolButton::clicked, this, &TShowLogForm::PrintChart);
    connect(SavePicBtn, &QToolButton::clicked, this, &TShowLogForm::SavePicture);
    connect(CopyClip, &QToolButton::clicked, Chart, &ChartView::copySvgToClipboard);
    connect(CopyClbBm, &QToolButton::clicked, Chart, &ChartView::copyBitmapToClipboard);
}

void TShowLogForm::SetPowerRange(int ratedPower)
{
    Chart->setLeftAxis(0, ratedPower > 0 ? ratedPower : 8000, 0, QString(), QStringLiteral("%.0f"));
}

void TShowLogForm::ReadLogBtnClick()
{
    if (m_reading) {
        // The step under way finishes; the button comes back when the read has ended.
        m_reading = false;
        ReadLogBtn->setEnabled(false);
        return;
    }
    m_reading = true;
    ReadLogBtn->setText(kStop);
    Clear();
    Memo1->appendPlainText(InternalLogFile::HeadingLine());
    if (Stop->value() < Start->value())
        Stop->setValue(Start->value());
    Chart->setBottomAxis(Start->value(), Stop->value(), 10, QStringLiteral("Sample number"), QStringLiteral("%.0f"));
    m_next = Start->value();
    m_sinceShown.invalidate(); // the first sample shows at once
    m_stepTimer.start();
}

void TShowLogForm::step()
{
    // The range is read afresh at every step: the user may change it while the read runs.
    if (!m_reading || m_next > Stop->value()) {
        finishRead();
        return;
    }
    const int n = m_next;
    QByteArray request(2, Qt::Uninitialized);
    qToLittleEndian<quint16>(static_cast<quint16>(n - 1), request.data());
    const int generation = m_generation;
    const CommandReply reply = m_session.Command(Cmd::ReadInternalLogSample, request);
    if (reply.status < 0 || generation != m_generation) {
        finishRead(); // a link failure ends the read with what came so far
        return;
    }
    if (reply.size() < kSampleBytes && !m_session.IsDemo()) {
        // Too short to hold both powers: a failed read, never stale bytes drawn as a sample.
        m_session.ReportFailure(Cmd::ReadInternalLogSample, LinkStatus::ReadFailed,
                                QStringLiteral("Short reply: %1 of %2 bytes").arg(reply.size()).arg(kSampleBytes));
        finishRead();
        return;
    }
    const int forward = static_cast<qint16>(reply.at(0) | reply.at(1) << 8);
    const int reflected = static_cast<qint16>(reply.at(2) | reply.at(3) << 8);
    if (forward == 0 && reflected == 0) {
        finishRead(); // the end of the log
        return;
    }
    addSample({n, forward, reflected});
    ++m_next;
    // The window repaints and serves input (a Stop click, the read timer) before the next step.
}

void TShowLogForm::finishRead()
{
    m_stepTimer.stop();
    showPending();
    Chart->update();
    const bool wasReading = m_reading || !ReadLogBtn->isEnabled() || ReadLogBtn->text() == kStop;
    m_reading = false;
    ReadLogBtn->setText(kRead);
    ReadLogBtn->setEnabled(true);
    if (wasReading)
        emit readFinished();
}

void TShowLogForm::addSample(const InternalLogFile::Sample& s)
{
    m_pendingFwd.append(QPointF(s.n, s.forward));
    m_pendingRefl.append(QPointF(s.n, s.reflected));
    m_pendingLines.append(InternalLogFile::Line(s));
    if (!m_sinceShown.isValid() || m_sinceShown.elapsed() >= kShowEveryMs)
        showPending();
}

void TShowLogForm::showPending()
{
    m_sinceShown.start();
    if (m_pendingLines.isEmpty())
        return;
    // One replace is one update of the chart; appending a list updates it once per point.
    QList<QPointF> fwd = m_fwd->points();
    QList<QPointF> refl = m_refl->points();
    fwd += m_pendingFwd;
    refl += m_pendingRefl;
    m_fwd->replace(fwd);
    m_refl->replace(refl);
    Memo1->appendPlainText(m_pendingLines.join(QLatin1Char('\n')));
    m_pendingFwd.clear();
    m_pendingRefl.clear();
    m_pendingLines.clear();
}

void TShowLogForm::Clear()
{
    ++m_generation;
    m_pendingFwd.clear();
    m_pendingRefl.clear();
    m_pendingLines.clear();
    Chart->clearSeries();
    Memo1->clear();
}

std::vector<InternalLogFile::Sample> TShowLogForm::PlottedSamples() const
{
    std::vector<InternalLogFile::Sample> out;
    const QList<QPointF> fwd = m_fwd->points();
    const QList<QPointF> refl = m_refl->points();
    for (qsizetype i = 0; i < fwd.size() && i < refl.size(); ++i)
        out.push_back({int(fwd[i].x()), int(fwd[i].y()), int(refl[i].y())});
    return out;
}

void TShowLogForm::done(int result)
{
    // A read still under way ends at its next step; what it read goes with the window.
    if (m_reading) {
        m_reading = false;
        ReadLogBtn->setEnabled(false);
    }
    Clear();
    QDialog::done(result);
}

void TShowLogForm::PrintText()
{
    QPrinter printer;
    if (!ui::ChoosePrinter(this, &printer))
        return;
    printer.setDocName(QStringLiteral("KRN Log File"));
    QTextDocument document(Memo1->toPlainText());
    document.setDefaultFont(Memo1->font());
    document.print(&printer);
}

bool TShowLogForm::SaveText(const QString& fileName)
{
    QString text = Memo1->toPlainText();
    QFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    if (ok) {
        // Every line as shown, each with its line end (the last one too).
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        const QByteArray bytes = text.toLocal8Bit();
        ok = file.write(bytes) == bytes.size() && file.flush();
    }
    if (!ok) {
        // Not written: say so, with the system's reason, rather than leave the user believing
        // the log is safe in a file.
        const QString reason = file.errorString();
        file.close();
        ui::Notice(this, QStringLiteral("Can't save ") + fileName + QStringLiteral("\n") + reason);
    }
    return ok;
}

bool TShowLogForm::ReadFile(const QString& fileName)
{
    Clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::Notice(this, QStringLiteral("Can't open ") + fileName + QStringLiteral("\n") + file.errorString());
        return false;
    }
    if (file.size() > InternalLogFile::kMaxFileBytes) {
        ui::Notice(this, QStringLiteral("Can't open ") + fileName + QStringLiteral("\nThe file is too large for a KRN log file"));
        return false;
    }
    const QByteArray bytes = file.read(InternalLogFile::kMaxFileBytes + 1);
    const QString text = InternalLogFile::TextOf(bytes.left(InternalLogFile::kMaxFileBytes));
    Memo1->setPlainText(text.endsWith(QLatin1Char('\n')) ? text.chopped(1) : text);
    QList<QPointF> fwd, refl;
    for (const InternalLogFile::Sample& s : InternalLogFile::Parse(text)) {
        fwd.append(QPointF(s.n, s.forward));
        refl.append(QPointF(s.n, s.reflected));
    }
    m_fwd->replace(fwd);
    m_refl->replace(refl);
    return true;
}

void TShowLogForm::SaveTextWithDialog()
{
    const QString name = ui::SaveFileName(this, QStringLiteral("Save in file"), kSaveFilter, QStringLiteral("krn"));
    if (!name.isEmpty())
        SaveText(name);
}

void TShowLogForm::ReadFileWithDialog()
{
    const QString name = ui::OpenFileName(this, QStringLiteral("Read KRN file"), kOpenFilter, QStringLiteral("krn"));
    if (!name.isEmpty())
        ReadFile(name);
}

void TShowLogForm::PrintChart()
{
    QPrinter printer;
    if (ui::ChoosePrinter(this, &printer))
        Chart->printTo(&printer);
}

void TShowLogForm::SavePicture()
{
    const QString name = ui::SaveFileName(this, QStringLiteral("Save Graph"), kPictureFilter, QStringLiteral("svg"));
    if (name.isEmpty())
        return;
    if (!Chart->savePicture(name)) {
        QFile probe(name);
        const QString reason = probe.open(QIODevice::WriteOnly | QIODevice::Append) ? QString() : probe.errorString();
        ui::Notice(this, QStringLiteral("Can't save ") + name + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
    }
}
