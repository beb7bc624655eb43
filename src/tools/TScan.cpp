/*
 * Runs a frequency scan from a window: each step narrows the unit's frequency window to one
 * frequency, reads VSWR, forward and reflected power, turns them into a point with the scan
 * functions and adds it to the text table and the Up or Down curve. The scan runs inside the
 * button handler and keeps the event loop turning with processEvents, so an Interrupt click or a
 * close is seen between steps; a QPointer is checked after every command and event-loop turn in
 * case the window is gone. The unit's lower, upper and start frequencies are read first and put
 * back at the end. The table can be printed, saved and read back as the File curve, and the chart
 * saved as SVG or BMP or copied to the clipboard.
 */
#include "TScan.h"

#include "Beep.h"
#include "CDXP.h"
#include "ChartView.h"
#include "Commands.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QBuffer>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>
#include <QSpinBox>
#include <QSplitter>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtEndian>

const QString TScan::kCaption = QStringLiteral("   KRN DXP  Scanning");

namespace {

const QString kPleaseWait = QStringLiteral("Start Scanning. Please Wait !!");
const QString kErrors = QStringLiteral("ERRORS");
const QString kInterrupted = QStringLiteral("Was interrupted");
const QString kFinished = QStringLiteral("FINISHED");
const QString kHz = QStringLiteral(" Hz");
const QString kChartTitle = QStringLiteral("Tuning Parameter vs Frequency");
const QString kChartHint = QStringLiteral("Hold right mouse button to move\r\nSelect upper-left to bottom-right region to zoom.\r\n"
                                          "Select bottom-right to upper-left region to unzoom.");
const QString kSaveFilter = QStringLiteral("KRN scan  file (*.KRN)|*.KRN|All Files (*.*)|*.*");
const QString kOpenFilter = QStringLiteral("KRN scan file (*.KRN)|*.KRN|All files (*.*)|*.*");
const QString kScanExtension = QStringLiteral("krn");
// Pictures: a vector picture (this system's metafile) or a bitmap.
const QString kPictureFilter = QStringLiteral("Metafile (*.svg)|*.svg|Bitmap (*.bmp)|*.bmp");
const QString kPrintTitle = QStringLiteral("KRN Scan File");

// The band that the unit's window is opened to at the start of a scan and again before the saved
// window is put back. The Start spin box uses the same limits.
constexpr int kBandLow = 1765000;
constexpr int kBandHigh = 2165000;
// 16 << 20 = 16 777 216 bytes. ReadScanFile reads one byte more than this, so it can tell a longer
// file from one of exactly this size.
constexpr qint64 kMaxScanFileBytes = 16 << 20;
constexpr int kFrameMs = 40; // 25 pictures a second

// Four bytes of v, least significant first, as the frequency commands take them. For example,
// 1765000 = 0x1AEE88 gives 88 EE 1A 00.
QByteArray le32(int v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(static_cast<qint32>(v), b.data());
    return b;
}

} // namespace

// The constructor builds the widgets, lays them out and connects each button to its handler; it
// sends no command itself.
TScan::TScan(CDXP& session, ToolsHost host, QWidget* parent)
    : QWidget(parent, Qt::Window), m_session(session), m_host(std::move(host))
{
    setObjectName(QStringLiteral("Scan"));
    setWindowTitle(kCaption);

    // Every spin box holds Hz and shows the " Hz" suffix; the range, step and starting value are
    // given per box.
    auto spin = [this](const QString& name, const QString& hint, int min, int max, int step, int value) {
        auto* s = new QSpinBox(this);
        s->setObjectName(name);
        s->setToolTip(hint);
        s->setRange(min, max);
        s->setSingleStep(step);
        s->setValue(value);
        s->setSuffix(kHz);
        return s;
    };
    // The defaults cover the whole band upward, from 1765000 to 2165000 in 10000 Hz steps:
    // (2165000 - 1765000) / 10000 + 1 = 41 points.
    Start = spin(QStringLiteral("Start"), QStringLiteral("Lower scan limit in Hz"), 1765000, 2165000, 10000, 1765000);
    Stop = spin(QStringLiteral("Stop"), QStringLiteral("Upper scan limit in Hz"), 1750000, 2165000, 10000, 2165000);
    // A step of at least 1 moves f on every pass, so the scan loop always reaches its end.
    Step = spin(QStringLiteral("Step"), QStringLiteral("Scan step in Hz"), 1, 1000000, 1000, 10000);

    // Only the three scan buttons are made checkable, and the scan reads their checked state. A
    // checked Interrupt asks the loop to stop, and a checked Up or Down marks a running scan for
    // StopBtnClick.
    auto button = [this](const QString& name, const QString& caption, const QString& hint, bool toggle = false) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        b->setCheckable(toggle);
        b->setAutoRaise(true);
        return b;
    };
    StartBtn = button(QStringLiteral("StartBtn"), QStringLiteral("Up"), QStringLiteral("Start Scanning UP"), true);
    DownBtn = button(QStringLiteral("DownBtn"), QStringLiteral("Down"), QStringLiteral("Start Scanning DOWN"), true);
    // Interrupt stays disabled except while runFromButton has a scan running.
    StopBtn = button(QStringLiteral("StopBtn"), QStringLiteral("Interrupt"), QStringLiteral("Interrupt"), true);
    StopBtn->setEnabled(false);
    ClearBtn = button(QStringLiteral("ClearBtn"), QStringLiteral("Clear"), QStringLiteral("Clear File Graph and Text"));
    PrintScanBtn = button(QStringLiteral("PrintScanBtn"), QStringLiteral("Print text"), QStringLiteral("Print contents of Text window"));
    SaveScanBtn = button(QStringLiteral("SaveScanBtn"), QStringLiteral("Save"), QStringLiteral("Save in file"));
    ReadDatFile = button(QStringLiteral("ReadDatFile"), QStringLiteral("Read"), QStringLiteral("Read KRN file into Text and Graph windows"));
    PrnBtnChart = button(QStringLiteral("PrnBtnChart"), QStringLiteral("Print graph"), QStringLiteral("Print Graph"));
    SavePicBtn = button(QStringLiteral("SavePicBtn"), QStringLiteral("Save graph"), QStringLiteral("Save Graph as BMP or WMF file"));
    CopyClip = button(QStringLiteral("CopyClip"), QStringLiteral("Copy vector"), QStringLiteral("Copy to Clipboard as WMF"));
    CopyClbBm = button(QStringLiteral("CopyClbBm"), QStringLiteral("Copy bitmap"), QStringLiteral("Copy to Clipboard as BMP"));

    // The table of the current scan or of the file read back; its text is what gets printed and
    // saved.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops nine digit-widths apart keep the tab-separated columns aligned, and the minimum
    // width leaves room for the five of them.
    Memo1->setTabStopDistance(Memo1->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 9);
    Memo1->setMinimumWidth(Memo1->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 48);

    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("FLabel"));
    // A fixed size: its text changes every step, and that must not lay the window out again.
    FLabel->setFixedSize(FLabel->fontMetrics().horizontalAdvance(QStringLiteral("0000000000 Hz")),
                         FLabel->fontMetrics().height() + 4);
    ErLabel = new QLabel(this);
    ErLabel->setObjectName(QStringLiteral("ErLabel"));
    Stat = new QLabel(this);
    Stat->setObjectName(QStringLiteral("Stat"));
    Stat->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    Chart = new ChartView(this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setTitle(kChartTitle);
    Chart->setToolTip(kChartHint);
    // Scans fill Up and Down, and ReadScanFile fills File.
    UpSeries = Chart->addLineSeries(QStringLiteral("Up"), QColor(Qt::blue));
    DownSeries = Chart->addLineSeries(QStringLiteral("Down"), QColor(0, 255, 0)); // lime
    FileSeries = Chart->addLineSeries(QStringLiteral("File"), QColor(Qt::yellow));
    // The x axis is in kHz (1765 to 2165), which is why every point is placed at hz * 0.001.
    Chart->setBottomAxis(1765, 2165, 10, QStringLiteral("Frequency"), QStringLiteral("%.0f"));
    Chart->setLeftAxis(-30, 2600, 0, QString(), QStringLiteral("%.0f"));

    auto* params = new QGroupBox(this);
    auto* grid = new QGridLayout(params);
    grid->addWidget(new QLabel(QStringLiteral("Start"), params), 0, 0);
    grid->addWidget(Start, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Stop"), params), 1, 0);
    grid->addWidget(Stop, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Step"), params), 2, 0);
    grid->addWidget(Step, 2, 1);

    auto* buttons = new QHBoxLayout;
    for (QToolButton* b : {StartBtn, DownBtn, StopBtn, ClearBtn, PrintScanBtn, SaveScanBtn, ReadDatFile,
                           PrnBtnChart, SavePicBtn, CopyClip, CopyClbBm})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(FLabel);
    buttons->addWidget(ErLabel);

    auto* left = new QVBoxLayout;
    left->addWidget(params);
    left->addWidget(Memo1, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 0);
    body->addWidget(Chart, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(buttons);
    column->addLayout(body, 1);
    column->addWidget(Stat);
    resize(900, 520);

    connect(StartBtn, &QToolButton::clicked, this, &TScan::StartBtnClick);
    connect(DownBtn, &QToolButton::clicked, this, &TScan::DownBtnClick);
    connect(StopBtn, &QToolButton::clicked, this, &TScan::StopBtnClick);
    connect(ClearBtn, &QToolButton::clicked, this, &TScan::ClearBtnClick);
    connect(PrintScanBtn, &QToolButton::clicked, this, &TScan::PrintScanBtnClick);
    connect(SaveScanBtn, &QToolButton::clicked, this, &TScan::SaveScanBtnClick);
    connect(ReadDatFile, &QToolButton::clicked, this, &TScan::ReadDatFileClick);
    connect(PrnBtnChart, &QToolButton::clicked, this, &TScan::PrnBtnChartClick);
    connect(SavePicBtn, &QToolButton::clicked, this, &TScan::SavePicBtnClick);
    // The copy connections use the chart as their context, so each one is removed together with
    // the chart.
    connect(CopyClip, &QToolButton::clicked, Chart, [this] { Chart->copySvgToClipboard(); });
    connect(CopyClbBm, &QToolButton::clicked, Chart, [this] { Chart->copyBitmapToClipboard(); });
}

TScan::~TScan() = default;

void TScan::StartBtnClick()
{
    runFromButton(true);
}

void TScan::DownBtnClick()
{
    runFromButton(false);
}

// Marks the pressed button, disables the other direction and enables Interrupt for the length of
// the scan, then undoes all three. scan() returns only when the scan ends, and the window can be
// destroyed while it runs, so nothing is touched afterwards unless self still holds.
void TScan::runFromButton(bool up)
{
    QToolButton* pressed = up ? StartBtn : DownBtn;
    QToolButton* other = up ? DownBtn : StartBtn;
    // A second entry is possible because scan() turns the event loop. The click has just unchecked
    // the toggle button, and setting it checked again makes it still show the running scan.
    if (m_scanning) {
        // A click on the running scan's own button does not start another one inside it.
        pressed->setChecked(true);
        return;
    }
    pressed->setChecked(true);
    QPointer<TScan> self(this);
    m_host.clearError();
    other->setEnabled(false);
    StopBtn->setEnabled(true);
    scan(up);
    if (!self)
        return;
    other->setEnabled(true);
    StopBtn->setEnabled(false);
    FLabel->clear();
}

// While a scan runs, the checked state is left alone for the loop to find after its processEvents.
void TScan::StopBtnClick()
{
    // Only a running scan can be interrupted; otherwise the button pops straight back up.
    if (!StartBtn->isChecked() && !DownBtn->isChecked())
        StopBtn->setChecked(false);
}

// Runs the whole scan synchronously. The session's read timer is off for the scan's length, so
// periodic reads do not interleave with its commands. Whenever self is found gone after a command
// or an event-loop turn, the function returns at once and touches no member.
void TScan::scan(bool up)
{
    QPointer<TScan> self(this);
    CDXP& s = m_session;
    // This is set first, so closeEvent and a second button click can see that a scan is running.
    m_scanning = true;
    s.SetReadTimer(false);

    // The unit's own window and start frequency, put back at the end.
    auto read32 = [&s](int command) -> std::optional<int> {
        // A failed reply, or one shorter than 4 bytes, gives no value, and the limit it belongs to
        // is then not written back at the end.
        const CommandReply r = s.Command(command, {}, true);
        if (r.status != 0 || r.size() < 4)
            return std::nullopt;
        return qFromLittleEndian<qint32>(r.bytes());
    };
    const std::optional<int> savedLower = read32(Cmd::ReadLowerFrequency);
    const std::optional<int> savedUpper = read32(Cmd::ReadUpperFrequency);
    const std::optional<int> savedStart = read32(Cmd::ReadStartFrequency);

    // Open the window to the whole band so each step can pin the unit anywhere in it.
    s.Command(Cmd::SetLowerFrequency, le32(kBandLow), true);
    s.Command(Cmd::SetUpperFrequency, le32(kBandHigh), true);
    s.Command(Cmd::SetStartFrequency, le32(up ? kBandLow : kBandHigh), true);

    (up ? UpSeries : DownSeries)->clear();
    Memo1->clear();
    ErLabel->clear();
    Memo1->appendPlainText(scan::kHeading);
    Stat->setText(kPleaseWait);

    bool failed = false;
    // The rated power is read once and used for every point of this scan.
    const int rated = m_host.ratedPower();
    // The frequency label shows every step. The table and the chart, which cost far more to
    // lay out and draw than a fast link takes for a step, take the new points at most at a
    // display's useful rate, and always at the end: a scan is paced by the unit, not by
    // drawing, and looks the same.
    QLineSeries* series = up ? UpSeries : DownSeries;
    // plotted holds every point of this scan so far and replaces the series as a whole.
    // pendingLines holds the table lines not yet shown.
    QList<QPointF> plotted;
    QStringList pendingLines;
    QElapsedTimer frame;
    frame.start();
    // Adds the lines gathered since the last call in one append. If the series has fewer points
    // than plotted, its points are replaced with the full list. The frame timer is then restarted.
    auto showPoints = [&] {
        if (!pendingLines.isEmpty())
            Memo1->appendPlainText(pendingLines.join(QLatin1Char('\n')));
        pendingLines.clear();
        if (series->count() != plotted.size())
            series->replace(plotted);
        frame.restart();
    };
    // f is 64-bit, so f plus or minus the step is formed without int overflow before the loop test
    // compares it.
    qint64 f = up ? Start->value() : Stop->value();
    // The limits are read from the spin boxes on every pass, so changing them during a scan moves
    // the end. With Start above Stop, no step runs. For example, up from 1765000 to 1785000 in
    // steps of 10000 gives 1765000, 1775000 and 1785000; the next value, 1795000, fails the test.
    while (up ? f <= Stop->value() : f >= Start->value()) {
        const int hz = static_cast<int>(f);
        const QByteArray at = le32(hz);
        // The start frequency never leaves the window: up, raise the upper limit first; down,
        // lower the lower limit first.
        const int order[3] = {up ? Cmd::SetUpperFrequency : Cmd::SetLowerFrequency, Cmd::SetStartFrequency,
                              up ? Cmd::SetLowerFrequency : Cmd::SetUpperFrequency};
        bool stepFailed = false;
        for (int command : order)
            stepFailed = s.Command(command, at).status != 0 || stepFailed;
        int value[3] = {0, 0, 0};
        const int reads[3] = {Cmd::ReadVswr, Cmd::ReadForwardPower, Cmd::ReadReflectedPower};
        for (int i = 0; i < 3; ++i) {
            const CommandReply r = s.Command(reads[i]);
            if (r.status != 0) {
                stepFailed = true;
            } else if (r.size() < 2 && !s.Demo) {
                // A reading cut short is a failed reading, not a value of 0.
                s.ReportFailure(reads[i], -2, QStringLiteral("Short reply: %1 of 2 bytes").arg(r.size()));
                stepFailed = true;
            } else {
                // Two bytes, low byte first, taken as a signed 16-bit value; the bytes FF FF give
                // -1.
                value[i] = static_cast<qint16>(r.at(0) | (r.at(1) << 8));
            }
        }
        if (!self)
            return;
        // The points gathered so far are shown, the label reads ERRORS and the direction buttons
        // are released. After the loop, Stat reads ERRORS unless Interrupt is checked.
        if (stepFailed) {
            showPoints();
            failed = true;
            FLabel->setText(kErrors);
            StartBtn->setChecked(false);
            DownBtn->setChecked(false);
            break;
        }
        const scan::Point p = scan::makePoint(hz, value[0], value[1], value[2], rated);
        pendingLines << scan::line(p);
        // The x value is in kHz, matching the bottom axis; the y value is the tuning parameter.
        plotted << QPointF(hz * 0.001, p.tuning);
        FLabel->setText(QString::number(hz) + kHz);
        // The first point is shown at once. Later ones are shown once at least kFrameMs have
        // passed since the last showing; at 40 ms, that is at most 25 times a second.
        if (plotted.size() == 1 || frame.elapsed() >= kFrameMs)
            showPoints();
        emit stepDone(hz);
        if (!self)
            return;
        // Clicks, Interrupt among them, and close events run here, and the window can be destroyed
        // during this call.
        QCoreApplication::processEvents();
        if (!self)
            return;
        // Interrupt becomes checked either through its own click or through closeEvent.
        if (StopBtn->isChecked())
            break;
        f += up ? Step->value() : -qint64(Step->value());
    }
    if (!self)
        return;
    // Shows whatever points are still waiting.
    showPoints();

    // This must run before Interrupt is released on the next line. Interrupted takes precedence
    // over errors, and errors over finished.
    Stat->setText(StopBtn->isChecked() ? kInterrupted : failed ? kErrors : kFinished);
    StopBtn->setChecked(false);
    StartBtn->setChecked(false);
    DownBtn->setChecked(false);
    ui::Beep();

    // Put the unit's window back. Its start frequency must stay inside the window at every
    // command, and the scan left the window pinned at one frequency: open it to the band,
    // then set the start frequency, the lower and the upper limit. Restoring the limits
    // straight away would see the start frequency refused whenever it lies outside the last
    // step's frequency.
    s.Command(Cmd::SetLowerFrequency, le32(kBandLow), true);
    s.Command(Cmd::SetUpperFrequency, le32(kBandHigh), true);
    if (savedStart)
        s.Command(Cmd::SetStartFrequency, le32(*savedStart), true);
    if (savedLower)
        s.Command(Cmd::SetLowerFrequency, le32(*savedLower), true);
    if (savedUpper)
        s.Command(Cmd::SetUpperFrequency, le32(*savedUpper), true);
    if (!self)
        return;
    // The flag is cleared only after the unit's window is back, and then the read timer resumes.
    // For example, take a saved window of 1800000 to 1900000 with start 1850000 and a scan that
    // ended at 2165000: the band is opened, the start is set to 1850000, the lower limit to
    // 1800000 and the upper limit to 1900000. The start lies inside the window at every step.
    m_scanning = false;
    s.SetReadTimer(true);
}

// Empties all three curves and the table. The unit is not involved.
void TScan::ClearBtnClick()
{
    UpSeries->clear();
    DownSeries->clear();
    FileSeries->clear();
    Memo1->clear();
}

void TScan::PrintScanBtnClick()
{
    // The table's plain text is printed, and the print title is used as both the job name and the
    // document title.
    QPrinter printer;
    if (!ui::ChoosePrinter(this, &printer))
        return;
    printer.setDocName(kPrintTitle);
    QTextDocument doc;
    doc.setPlainText(Memo1->toPlainText());
    doc.setMetaInformation(QTextDocument::DocumentTitle, kPrintTitle);
    doc.print(&printer);
}

void TScan::PrnBtnChartClick()
{
    // The chart is printed on a high-resolution landscape page, after the user has chosen a
    // printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!ui::ChoosePrinter(this, &printer))
        return;
    Chart->printTo(&printer);
}

void TScan::SaveScanBtnClick()
{
    // An empty path, when nothing was chosen, writes nothing.
    const QString path = ui::SaveFileName(this, QStringLiteral("Save scan"), kSaveFilter, kScanExtension);
    if (!path.isEmpty())
        SaveScanFile(path);
}

// Writes through QSaveFile, so the target file is replaced only when commit succeeds. On the first
// failing step, its error text is kept, the write is cancelled, a notice names the path and the
// reason, and false is returned.
bool TScan::writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly))
        reason = file.errorString();
    else if (file.write(bytes) != bytes.size())
        reason = file.errorString();
    else if (!file.commit())
        reason = file.errorString();
    if (reason.isEmpty())
        return true;
    file.cancelWriting();
    ui::Notice(this, QStringLiteral("Can't write ") + path + QLatin1Char('\n') + reason);
    return false;
}

bool TScan::SaveScanFile(const QString& path)
{
    // Every line of the table as shown, each with a line end of the platform's text files.
    QByteArray bytes;
    const QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
#ifdef Q_OS_WIN
    const char* eol = "\r\n";
#else
    const char* eol = "\n";
#endif
    // An empty table writes an empty file. Otherwise every line, the heading and the last line
    // included, ends with the line end. The text is written in the local 8-bit encoding, which
    // ReadScanFile reads back with fromLocal8Bit.
    if (!Memo1->toPlainText().isEmpty())
        for (const QString& l : lines)
            bytes += l.toLocal8Bit() + eol;
    return writeFile(path, bytes);
}

void TScan::ReadDatFileClick()
{
    // The table and the File curve are cleared before the dialog opens, so a cancelled dialog
    // leaves both empty.
    Memo1->clear();
    FileSeries->clear();
    const QString path = ui::OpenFileName(this, QStringLiteral("Open scan"), kOpenFilter, kScanExtension);
    if (!path.isEmpty())
        ReadScanFile(path);
}

// Accepts either line end: the text is split at \n and one trailing \r is dropped from each line.
// The table gets every line as read, the heading and any unparsable lines included; only the lines
// plottedPoints accepts become File points.
bool TScan::ReadScanFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::Notice(this, QStringLiteral("Can't read ") + path + QLatin1Char('\n') + file.errorString());
        return false;
    }
    // A scan file is a few kilobytes; anything far larger (or a device that never ends) is
    // not one, and is not loaded into the window.
    const QByteArray bytes = file.read(kMaxScanFileBytes + 1);
    if (bytes.size() > kMaxScanFileBytes) {
        ui::Notice(this, QStringLiteral("Can't read ") + path + QStringLiteral("\nNot a scan file: larger than %1 MB")
                             .arg(kMaxScanFileBytes >> 20));
        return false;
    }
    QStringList lines;
    // raw is taken by value, so chop changes only the copy and not bytes.
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        lines << QString::fromLocal8Bit(raw);
    }
    // For example, "A\nB\n" splits into "A", "B" and "", and the empty piece is dropped. An empty
    // file gives one empty line.
    if (bytes.endsWith('\n'))
        lines.removeLast(); // the line end of the last line starts no new one
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    QList<QPointF> points;
    for (const scan::Point& p : scan::plottedPoints(lines))
        points << QPointF(p.frequency * 0.001, p.tuning);
    // The points are appended to whatever the File curve already holds. ReadDatFileClick clears it
    // first; a direct call does not.
    FileSeries->append(points);
    return true;
}

void TScan::SavePicBtnClick()
{
    const QString path = ui::SaveFileName(this, QStringLiteral("Save graph"), kPictureFilter, QStringLiteral("svg"));
    if (!path.isEmpty())
        SavePicture(path);
}

bool TScan::SavePicture(const QString& path)
{
    QByteArray bytes;
    // Only a .bmp suffix, in any letter case, gives a bitmap. Any other suffix, or none at all,
    // gives SVG.
    if (QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0) {
        // The image is encoded into memory, so the file goes through writeFile and its atomic save
        // like the other outputs.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "bmp");
        if (!writer.write(Chart->toImage())) {
            ui::Notice(this, QStringLiteral("Can't write ") + path + QLatin1Char('\n') + writer.errorString());
            return false;
        }
    } else {
        bytes = Chart->toSvg();
    }
    return writeFile(path, bytes);
}

// The event is passed on unchanged. The loop sees the checked Interrupt after its processEvents,
// and while the window still exists it puts the unit's window back.
void TScan::closeEvent(QCloseEvent* event)
{
    // A scan running when the window closes stops after its step.
    if (m_scanning)
        StopBtn->setChecked(true);
    QWidget::closeEvent(event);
}
