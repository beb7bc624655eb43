// The internal log viewer against a simulated unit on a pty: reading a range, the end of the
// log, Stop, the main window's polls going on between samples; saving and reading back the
// text file; and the file reader on its own.
#include "PanelFixture.h"

#include "ChartView.h"
#include "Commands.h"
#include "InternalLogFile.h"
#include "LogPage.h"
#include "TShowLogForm.h"
#include "TStatusFrame.h"

#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QValueAxis>

using InternalLogFile::Sample;
// QTest::addColumn needs a registered metatype, so Sample can only be a data column once it is
// declared here.
Q_DECLARE_METATYPE(InternalLogFile::Sample)

namespace {

// Builds one frame as sent to the unit: the command byte followed by its data, so cmd(c,
// index16(4)) is three bytes.
QByteArray cmd(int command, const QByteArray& data = {})
{
    return QByteArray(1, static_cast<char>(command)) + data;
}

// Gives the low byte first, then the high byte; 300 (0x012C) becomes 2C 01.
QByteArray index16(int i)
{
    return QByteArray(1, static_cast<char>(i & 0xFF)) + QByteArray(1, static_cast<char>(i >> 8));
}

// Keeps, in send order, only the frames whose first byte is the log-sample read, so the count
// equals the number of samples requested.
QList<QByteArray> logReads(const QList<QByteArray>& sent)
{
    QList<QByteArray> out;
    for (const QByteArray& s : sent)
        if (static_cast<std::uint8_t>(s.at(0)) == Cmd::ReadInternalLogSample)
            out << s;
    return out;
}

} // namespace

class TestInternalLog : public QObject {
    Q_OBJECT
private slots:
    void init() { forgetStoredSettings(); }
    void fileLines_data();
    void fileLines();
    void fileOfAnyContent();
    void readsUntilTheLogEnds();
    void startAfterStop();
    void stopDuringARead();
    void pollsGoOnBetweenSamples();
    void savedFileReadsBackTheSamePoints();
    void saveThatFailsSaysWhy();
    void pictureAndClipboard();
    void recordsWhileTheOutputIsOn();

private:
    // Each test gets a simulated unit connected quietly and the log window already open;
    // destroying it closes the window, which empties the text and the plot.
    struct Viewer {
        Panel p;
        TShowLogForm* form;
        explicit Viewer(SimConfig config) : p(std::move(config))
        {
            p.connectQuietly();
            form = p.main->InternalLog->Viewer();
            form->show();
        }
        ~Viewer() { form->close(); }
        // Waits up to 120 s for readFinished. A finish that was already recorded before the wait
        // began also counts as success.
        bool read(int start, int stop)
        {
            form->Start->setValue(start);
            form->Stop->setValue(stop);
            QSignalSpy done(form, &TShowLogForm::readFinished);
            form->ReadLogBtn->click();
            return done.wait(120000) || done.size() == 1;
        }
    };
    // The simulated log holds this many samples, and the read after the last one answers zeros.
    static SimConfig logOf(int samples)
    {
        SimConfig c;
        c.logLength = samples;
        return c;
    }
};

// A line is a sample only if it begins with three whole numbers and the first is at least 1 and
// fits in an int. Further numbers are ignored, and 2147483648 is one past the int limit.
void TestInternalLog::fileLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("sample");
    QTest::addColumn<Sample>("expected");
    QTest::newRow("tabs") << "12\t340\t56" << true << Sample{12, 340, 56};
    QTest::newRow("blanks and CR") << "  7   8 9 \r" << true << Sample{7, 8, 9};
    QTest::newRow("negative powers") << "3\t-1\t-32768" << true << Sample{3, -1, -32768};
    QTest::newRow("more than three numbers") << "4 5 6 7" << true << Sample{4, 5, 6};
    QTest::newRow("heading") << "Sample\tForward\tReflected" << false << Sample{};
    QTest::newRow("two numbers") << "4 5" << false << Sample{};
    QTest::newRow("sample 0") << "0 5 6" << false << Sample{};
    QTest::newRow("negative sample") << "-3 5 6" << false << Sample{};
    QTest::newRow("not a whole number") << "1.5 2 3" << false << Sample{};
    QTest::newRow("letters after a number") << "1 2 3x" << false << Sample{};
    QTest::newRow("too large") << "2147483648 1 1" << false << Sample{};
    QTest::newRow("largest") << "2147483647 1 1" << true << Sample{2147483647, 1, 1};
    QTest::newRow("empty") << "" << false << Sample{};
}

void TestInternalLog::fileLines()
{
    QFETCH(QString, line);
    QFETCH(bool, sample);
    QFETCH(Sample, expected);
    // Filled with -1 so that a rejected line can be shown to leave the output untouched.
    Sample s{-1, -1, -1};
    QCOMPARE(InternalLogFile::ParseLine(line, &s), sample);
    if (sample)
        QCOMPARE(s, expected);
    else
        QCOMPARE(s, (Sample{-1, -1, -1}));
}

void TestInternalLog::fileOfAnyContent()
{
    // Binary bytes, a zero byte, lone CRs and a missing last line end: only the sample lines count.
    static const char raw[] = "Sample\tForward\tReflected\r\n1\t10\t2\r\n\xFF\xFE\x00garbage\n2 20 3\r3 30 4";
    // sizeof minus one drops only the string's terminating zero, keeping the zero byte in the
    // middle, which a C-string constructor would stop at.
    const QByteArray bytes(raw, sizeof raw - 1);
    // The lone CR ends the "2 20 3" line, and the last line counts even though nothing ends it.
    const QString text = InternalLogFile::TextOf(bytes);
    QCOMPARE(InternalLogFile::Parse(text), (std::vector<Sample>{{1, 10, 2}, {2, 20, 3}, {3, 30, 4}}));
    QVERIFY(!text.contains(QChar(0)));
    QVERIFY(InternalLogFile::Parse(QString()).empty());
}

// With 120 samples and a range of 1 to 200, indices 0 to 120 are read, since sample k is index
// k-1. The plot and the text then hold 120 samples, and the text has one heading line on top.
void TestInternalLog::readsUntilTheLogEnds()
{
    Viewer v(logOf(120));
    QVERIFY(v.read(1, 200));
    const QList<QByteArray> reads = logReads(v.p.takeSent());
    QCOMPARE(reads.size(), 121); // sample 121 answers 0 and 0: the log has ended
    QCOMPARE(reads.first(), cmd(Cmd::ReadInternalLogSample, index16(0)));
    QCOMPARE(reads.last(), cmd(Cmd::ReadInternalLogSample, index16(120)));
    const QStringList lines = v.form->Memo1->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 121);
    QCOMPARE(lines.first(), QStringLiteral("Sample\tForward\tReflected"));
    // The expected values come from asking the model directly for index 0. The answer is two
    // low-byte-first 16-bit numbers, forward then reflected.
    const QByteArray first = v.p.sim->withModel([](SimModel& m) { return m.handle(Cmd::ReadInternalLogSample, index16(0)); });
    // The qint16 cast keeps the sign, so FF FF becomes -1 and not 65535.
    const int fwd = static_cast<qint16>(std::uint8_t(first[0]) | std::uint8_t(first[1]) << 8);
    const int refl = static_cast<qint16>(std::uint8_t(first[2]) | std::uint8_t(first[3]) << 8);
    QCOMPARE(lines[1], QStringLiteral("1\t%1\t%2").arg(fwd).arg(refl));
    const auto plotted = v.form->PlottedSamples();
    QCOMPARE(int(plotted.size()), 120);
    QCOMPARE(plotted.front(), (Sample{1, fwd, refl}));
    QCOMPARE(plotted.back().n, 120);
    // The bottom axis follows the requested range of 1 to 200, not the 120 samples actually read.
    QCOMPARE(v.form->Chart->bottomAxis()->min(), 1.0);
    QCOMPARE(v.form->Chart->bottomAxis()->max(), 200.0);
    QCOMPARE(v.form->Chart->leftAxis()->max(), 8000.0);
    QCOMPARE(v.form->ReadLogBtn->text(), QStringLiteral("Read"));
    QVERIFY(v.form->ReadLogBtn->isEnabled());
    // The legend: Fwd in blue, Refl in lime.
    const QList<QLineSeries*> series = v.form->Chart->lineSeries();
    QCOMPARE(series[0]->name(), QStringLiteral("Fwd"));
    QCOMPARE(series[0]->color(), QColor(0, 0, 255));
    QCOMPARE(series[1]->name(), QStringLiteral("Refl"));
    QCOMPARE(series[1]->color(), QColor(0, 255, 0));
    // Closing the window empties it.
    v.form->close();
    QCOMPARE(v.form->Memo1->toPlainText(), QString());
    QVERIFY(v.form->PlottedSamples().empty());
}

// When Start is above Stop, Stop is raised to 5, so exactly one read goes out, for index 4, and
// one sample numbered 5 is plotted.
void TestInternalLog::startAfterStop()
{
    Viewer v(logOf(200));
    QVERIFY(v.read(5, 3));
    QCOMPARE(v.form->Stop->value(), 5);
    QCOMPARE(logReads(v.p.takeSent()), QList<QByteArray>{cmd(Cmd::ReadInternalLogSample, index16(4))});
    QCOMPARE(int(v.form->PlottedSamples().size()), 1);
    QCOMPARE(v.form->PlottedSamples().front().n, 5);
}

void TestInternalLog::stopDuringARead()
{
    Viewer v(logOf(4000));
    v.p.sim->setFault({SimFault::Kind::Delay, -1, 3}); // a slow line: the read is still going when Stop comes
    TShowLogForm& f = *v.form;
    f.Start->setValue(1);
    f.Stop->setValue(4000);
    QSignalSpy done(&f, &TShowLogForm::readFinished);
    f.ReadLogBtn->click();
    // The read is still running right after the click, and the button has turned into Stop for its
    // duration.
    QVERIFY(f.IsReading());
    QCOMPARE(f.ReadLogBtn->text(), QStringLiteral("Stop"));
    // Waits for at least five samples, so that Stop arrives in the middle of the read and not
    // before it starts.
    QTRY_VERIFY_WITH_TIMEOUT(f.PlottedSamples().size() >= 5, 60000);
    QVERIFY(f.IsReading());
    f.ReadLogBtn->click();
    QVERIFY(!f.ReadLogBtn->isEnabled()); // at once, until the loop has noticed
    QVERIFY(done.wait(60000) || done.size() == 1);
    QCOMPARE(f.ReadLogBtn->text(), QStringLiteral("Read"));
    QVERIFY(f.ReadLogBtn->isEnabled());
    // Whatever was plotted before the Stop was seen stays, and it is fewer than the 4000
    // requested.
    const int n = int(f.PlottedSamples().size());
    QVERIFY(n < 4000);
    QCOMPARE(int(logReads(v.p.takeSent()).size()), n); // nothing read after the Stop was seen
    // One heading line plus one line per plotted sample.
    QCOMPARE(f.Memo1->toPlainText().split(QLatin1Char('\n')).size(), n + 1);
}

// The main window's timer fires every 5 ms during a 2000-sample read, so its polls must interleave
// with the sample reads.
void TestInternalLog::pollsGoOnBetweenSamples()
{
    Viewer v(logOf(4000));
    TMainForm& w = *v.p.main;
    w.ReadTimer->setInterval(5);
    w.ReadTimer->start();
    QVERIFY(v.read(1, 2000));
    w.ReadTimer->stop();
    const QList<QByteArray> sent = v.p.takeSent();
    // The first read (index 0) and the last (index 1999) bound the span in which a status-block
    // poll must appear.
    const qsizetype first = sent.indexOf(cmd(Cmd::ReadInternalLogSample, index16(0)));
    const qsizetype last = sent.indexOf(cmd(Cmd::ReadInternalLogSample, index16(1999)));
    QVERIFY(first >= 0 && last > first);
    // The main window's polls ran while the log was read, between its samples.
    QVERIFY(sent.mid(first, last - first).contains(cmd(Cmd::ReadStatusBlock)));
    QCOMPARE(int(v.form->PlottedSamples().size()), 2000);
}

void TestInternalLog::savedFileReadsBackTheSamePoints()
{
    Viewer v(logOf(50));
    QVERIFY(v.read(1, 200));
    const auto read = v.form->PlottedSamples();
    QCOMPARE(int(read.size()), 50);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tuning"));
    // The next file dialog answers with this path, which has no extension.
    v.p.script.answerFile(path);
    v.form->SpeedButton2->click();
    QCOMPARE(v.p.script.shown().size(), 1);
    QCOMPARE(v.p.script.shown().first().kind, QStringLiteral("save"));
    QCOMPARE(v.p.script.shown().first().text, TShowLogForm::kSaveFilter);
    // A name without a suffix gets ".krn" added.
    QFile file(path + QStringLiteral(".krn"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    // The file ends with a line end, so splitting yields an empty last element: 1 + 50 + 1 = 52.
    QCOMPARE(lines.size(), 52); // heading, 50 samples, and the last line's end
    QCOMPARE(lines.first(), QStringLiteral("Sample\tForward\tReflected"));
    QCOMPARE(lines.last(), QString());
    file.close();
    v.form->SpeedButton3->click(); // Clear
    QVERIFY(v.form->PlottedSamples().empty());
    v.p.script.answerFile(file.fileName());
    v.form->ReadDatFile->click();
    QCOMPARE(v.form->PlottedSamples(), read);
    // The text box has no final line end, so it matches only the first 51 pieces of the file.
    QCOMPARE(v.form->Memo1->toPlainText().split(QLatin1Char('\n')), lines.mid(0, 51));
}

// The folder does not exist, so SaveText fails. The notice gives the path on its first line and
// the system's reason after it, and nothing is written.
void TestInternalLog::saveThatFailsSaysWhy()
{
    Viewer v(logOf(10));
    QVERIFY(v.read(1, 200));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no-such-folder/tuning.log"));
    QVERIFY(!v.form->SaveText(path));
    QCOMPARE(v.p.script.shown().size(), 1);
    const auto notice = v.p.script.shown().first();
    QCOMPARE(notice.kind, QStringLiteral("notice"));
    QCOMPARE(notice.caption, QStringLiteral("KRN DXP"));
    QVERIFY2(notice.text.startsWith(QStringLiteral("Can't save ") + path + QStringLiteral("\n")), qPrintable(notice.text));
    QVERIFY(notice.text.section(QLatin1Char('\n'), 1).size() > 0); // the system's reason
    QVERIFY(!QFile::exists(path));
    QCOMPARE(int(v.form->PlottedSamples().size()), 10); // nothing else changes
}

void TestInternalLog::pictureAndClipboard()
{
    Viewer v(logOf(30));
    QVERIFY(v.read(1, 200));
    QTemporaryDir dir;
    // Two answers for two clicks, in order: the first has a .bmp name and gives a bitmap, the
    // second has no suffix and gets .svg.
    v.p.script.answerFile(dir.filePath(QStringLiteral("log.bmp")));
    v.p.script.answerFile(dir.filePath(QStringLiteral("log")));
    v.form->SavePicBtn->click();
    v.form->SavePicBtn->click();
    QCOMPARE(v.p.script.shown().first().text, TShowLogForm::kPictureFilter);
    QImage bitmap(dir.filePath(QStringLiteral("log.bmp")), "BMP");
    QVERIFY(!bitmap.isNull());
    QFile svg(dir.filePath(QStringLiteral("log.svg"))); // the vector picture by default
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));
    // CopyClbBm puts a bitmap on the clipboard, and CopyClip puts SVG data under the image/svg+xml
    // type.
    v.form->CopyClbBm->click();
    QVERIFY(!QApplication::clipboard()->image().isNull());
    v.form->CopyClip->click();
    QVERIFY(!QApplication::clipboard()->mimeData()->data(QStringLiteral("image/svg+xml")).isEmpty());
}

// Drives the model directly, with no window or pty. logSamples sets a recorded run already in the
// log, which is clipped to 30 samples.
void TestInternalLog::recordsWhileTheOutputIsOn()
{
    SimConfig c;
    c.logSamples = 30;
    SimModel m{c};
    // Index 29 must not be all four zero bytes, while index 30 is past the recorded run and
    // answers zeros.
    QCOMPARE(m.handle(Cmd::ReadInternalLogSample, index16(29)).count('\0') == 4, false); // recorded run, clipped to 30
    QCOMPARE(m.handle(Cmd::ReadInternalLogSample, index16(30)), QByteArray(4, '\0'));
    // Enabling starts a new log; it fills only while the output is on, and stops when full.
    QCOMPARE(m.handle(Cmd::SetInternalLog, QByteArray(1, '\x01')), QByteArray(1, '\0'));
    QCOMPARE(m.handle(Cmd::ReadInternalLogSample, index16(0)), QByteArray(4, '\0'));
    // Time passing with the output off adds nothing to the log.
    m.advanceTo(1000);
    QCOMPARE(m.handle(Cmd::ReadInternalLogSample, index16(0)), QByteArray(4, '\0'));
    m.handle(Cmd::SetSetpoint, QByteArray("\xE8\x03", 2));
    m.handle(Cmd::OutputOn, {});
    m.advanceTo(2000);
    QVERIFY(m.handle(Cmd::ReadInternalLogSample, index16(5)) != QByteArray(4, '\0'));
    // Given ample time with the output on, the log fills up to index 29 and stops there, so index
    // 30 stays zero.
    m.advanceTo(60000);
    QVERIFY(m.handle(Cmd::ReadInternalLogSample, index16(29)) != QByteArray(4, '\0'));
    QCOMPARE(m.handle(Cmd::ReadInternalLogSample, index16(30)), QByteArray(4, '\0'));
}

QTEST_MAIN(TestInternalLog)
#include "tst_internal_log.moc"
