// The scan window against a simulated generator on a real pty: the commands on the wire for
// each step, the table and the chart, the unit's window put back and the read timer running
// again on every way out, and the scan file written and read back.
#include "PanelFixture.h"

#include "Beep.h"
#include "ChartView.h"
#include "Commands.h"
#include "TScan.h"

#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QToolButton>
#include <QtEndian>

namespace {

QByteArray cmd(int command, const QByteArray& data = {})
{
    return QByteArray(1, static_cast<char>(command)) + data;
}

QByteArray le32(int v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(static_cast<qint32>(v), b.data());
    return b;
}

QByteArray le16(int v)
{
    QByteArray b(2, Qt::Uninitialized);
    qToLittleEndian(static_cast<qint16>(v), b.data());
    return b;
}

// The unit's window and start frequency, as the unit has them.
QList<int> unitWindow(Panel& p)
{
    // Reads run straight on the model, not over the link, so they add nothing to the frames the
    // test later takes.
    return p.sim->withModel([](SimModel& m) {
        // Each of these reads answers a little-endian 32-bit frequency, decoded from its first
        // four bytes.
        auto v = [&m](int c) { return qFromLittleEndian<qint32>(m.handle(c, {}).constData()); };
        return QList<int>{v(Cmd::ReadLowerFrequency), v(Cmd::ReadUpperFrequency), v(Cmd::ReadStartFrequency)};
    });
}

// A window of the unit's own that the scan must put back.
void setUnitWindow(Panel& p)
{
    // These limits differ from the scan's 1765000..2165000 span, so the final comparison proves
    // the window was put back rather than left open.
    p.sim->withModel([](SimModel& m) {
        m.handle(Cmd::SetStartFrequency, le32(1900000));
        m.handle(Cmd::SetLowerFrequency, le32(1800000));
        m.handle(Cmd::SetUpperFrequency, le32(2100000));
    });
}

} // namespace

class TestScan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Clears stored settings before each test, so a window or value saved by one test does not
    // change the defaults the next one sees.
    void init() { forgetStoredSettings(); }
    void windowDefaults();
    void scanEdges_data();
    void scanEdges();
    void savedScanReadsBackAsTheFileSeries();
    void saveFailuresSayWhy();
    void fileLinesThatDoNotParseAddNothing();
};

void TestScan::windowDefaults()
{
    Panel p;
    TScan& s = *p.main->Scan;
    QCOMPARE(s.windowTitle(), QStringLiteral("   KRN DXP  Scanning"));
    QCOMPARE(s.Start->value(), 1765000);
    QCOMPARE(s.Stop->minimum(), 1750000);
    QCOMPARE(s.Stop->value(), 2165000);
    QCOMPARE(s.Step->value(), 10000);
    QCOMPARE(s.Step->singleStep(), 1000);
    QVERIFY(!s.StopBtn->isEnabled());
    QCOMPARE(s.Chart->title(), QStringLiteral("Tuning Parameter vs Frequency"));
    QCOMPARE(s.UpSeries->name(), QStringLiteral("Up"));
    QCOMPARE(s.UpSeries->color(), QColor(Qt::blue));
    QCOMPARE(s.DownSeries->color(), QColor(0, 255, 0));
    QCOMPARE(s.FileSeries->color(), QColor(Qt::yellow));
    // The chart's frequency axis is in thousands of the spin-box units, matching the default Start
    // and Stop of 1765000 and 2165000.
    QCOMPARE(s.Chart->bottomAxis()->min(), 1765.0);
    QCOMPARE(s.Chart->bottomAxis()->max(), 2165.0);
    QCOMPARE(s.Chart->leftAxis()->min(), -30.0);
    QCOMPARE(s.Chart->leftAxis()->max(), 2600.0);
    // The panel's button and menu item open it.
    QVERIFY(p.main->ScanBtn->isEnabled());
    p.main->ScanBtn->click();
    QVERIFY(s.isVisible());
    s.close();
}

void TestScan::scanEdges_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("stop");
    QTest::addColumn<bool>("connected");
    // Unit 1 answers forward power 0 with reflected 3. Unit 2 refuses every upper-limit set, so
    // the scan fails on its first command of that kind.
    QTest::addColumn<int>("unit"); // 0 as simulated, 1 forward power 0, 2 refuses the upper limit
    QTest::addColumn<bool>("interrupt");
    QTest::addColumn<QList<int>>("points");
    QTest::addColumn<QString>("stat");
    const QList<int> three = {1765000, 1775000, 1785000};
    QTest::newRow("up, three points") << true << 1765000 << 1785000 << true << 0 << false << three << "FINISHED";
    QTest::newRow("down, three points") << false << 1765000 << 1785000 << true << 0 << false
                                        << QList<int>{1785000, 1775000, 1765000} << "FINISHED";
    // With start above stop no point is taken, yet the scan still ends normally.
    QTest::newRow("start above stop") << true << 1900000 << 1800000 << true << 0 << false << QList<int>{} << "FINISHED";
    QTest::newRow("forward 0") << true << 1765000 << 1775000 << true << 1 << false << QList<int>{1765000, 1775000}
                               << "FINISHED";
    QTest::newRow("link closed") << true << 1765000 << 1785000 << false << 0 << false << QList<int>{} << "ERRORS";
    QTest::newRow("unit refuses") << true << 1765000 << 1785000 << true << 2 << false << QList<int>{} << "ERRORS";
    // A down scan stopped from its first stepDone keeps just that first point, 1785000.
    QTest::newRow("interrupted") << false << 1765000 << 1785000 << true << 0 << true << QList<int>{1785000}
                                 << "Was interrupted";
}

void TestScan::scanEdges()
{
    QFETCH(bool, up);
    QFETCH(int, start);
    QFETCH(int, stop);
    QFETCH(bool, connected);
    QFETCH(int, unit);
    const bool zeroForward = unit == 1;
    QFETCH(bool, interrupt);
    QFETCH(QList<int>, points);
    QFETCH(QString, stat);

    SimConfig config;
    // Unit size 5000 is the scale factor in the tuning parameter checked below.
    config.size = 5000;
    if (zeroForward) {
        config.cannedReplies[Cmd::ReadForwardPower] = le16(0);
        config.cannedReplies[Cmd::ReadReflectedPower] = le16(3);
    }
    if (unit == 2)
        config.cannedReplies[Cmd::SetUpperFrequency] = QByteArray(1, char(Csr::DataOutOfRange));
    Panel p(config);
    // With a manual clock, the unit's power only moves when advanceClock is called, so readings
    // between steps do not drift.
    p.sim->setManualClock(true);
    if (connected) {
        p.connect();
        QVERIFY(p.device().IsOpen());
        p.sim->withModel([](SimModel& m) {
            m.handle(Cmd::SetSetpoint, le16(2000));
            m.handle(Cmd::OutputOn, {});
        });
        // Lets the unit reach its set point before the scan, then gives it a window of its own for
        // the scan to restore.
        p.sim->advanceClock(4000);
        setUnitWindow(p);
    }
    const QList<int> before = unitWindow(p);
    TScan& s = *p.main->Scan;
    s.show();
    s.Start->setValue(start);
    s.Stop->setValue(stop);
    s.Step->setValue(10000);
    if (interrupt)
        connect(&s, &TScan::stepDone, &s, [&s] { s.StopBtn->click(); });
    const int beeps = ui::BeepCount();
    // Discards the frames sent while connecting, so the list taken at the end holds only the
    // scan's commands.
    p.takeSent();

    (up ? s.StartBtn : s.DownBtn)->click();

    QCOMPARE(s.Stat->text(), stat);
    // The end of the scan beeps once; every failed command beeps in the status bar besides.
    if (connected && unit != 2)
        QCOMPARE(ui::BeepCount(), beeps + 1);
    else
        QVERIFY(ui::BeepCount() > beeps);
    // These checks run after every outcome, finished, failed or interrupted.
    QVERIFY(p.main->ReadTimer->isActive()); // on again after every way out
    QVERIFY(!s.StartBtn->isChecked() && !s.DownBtn->isChecked() && !s.StopBtn->isChecked());
    QVERIFY(!s.StopBtn->isEnabled() && s.StartBtn->isEnabled() && s.DownBtn->isEnabled());
    QVERIFY(s.FLabel->text().isEmpty());
    // With unit 2 the window goes back through the refused command as well, so the unit's limits
    // are not compared.
    if (unit != 2)
        QCOMPARE(unitWindow(p), before);

    // The table: the heading, then one line per point.
    const QStringList lines = s.Memo1->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("Freq.\tVSWR\tFWD\tRFL\tT_P"));
    // One heading line plus one line per point, with no trailing empty line.
    QCOMPARE(lines.size(), points.size() + 1);
    QLineSeries* series = up ? s.UpSeries : s.DownSeries;
    QCOMPARE(series->count(), points.size());
    QCOMPARE((up ? s.DownSeries : s.UpSeries)->count(), 0);
    for (int i = 0; i < points.size(); ++i) {
        const QStringList f = lines[i + 1].split(QLatin1Char('\t'));
        QCOMPARE(f.size(), 5);
        QCOMPARE(f[0].toInt(), points[i]);
        const int fwd = f[2].toInt(), rfl = f[3].toInt();
        QVERIFY(fwd != 0);
        // T_P is unit size × reflected / forward, using integer division. A reading of forward 0
        // is recorded as 1, so the row holds 5000 × 3 / 1 = 15000.
        QCOMPARE(f[4].toInt(), 5000 * rfl / fwd);
        if (zeroForward) {
            QCOMPARE(fwd, 1);
            QCOMPARE(f[4].toInt(), 15000);
        }
        // The chart point's x is the frequency divided by 1000, e.g. 1765000 plots at 1765.0, and
        // its y is the T_P column.
        QCOMPARE(series->at(i), QPointF(points[i] * 0.001, f[4].toInt()));
    }

    if (!connected) {
        QVERIFY(p.takeSent().isEmpty());
        return;
    }
    if (unit == 2) {
        // The whole first step went out, then the scan ended and the window went back.
        const QList<QByteArray> sent = p.takeSent();
        // The first six frames read and open the window; the next six are the first step's three
        // sets and three reads. The total of 17 leaves 5 frames for putting the window back.
        QCOMPARE(sent.mid(6, 6), (QList<QByteArray>{cmd(4, le32(1765000)), cmd(5, le32(1765000)), cmd(3, le32(1765000)),
                                                     cmd(144), cmd(136), cmd(137)}));
        QCOMPARE(sent.size(), 17);
        return;
    }
    // On the wire: the window read and opened, each step pinned in the order that keeps the
    // start frequency inside the window, then read; at the end the window put back.
    QList<QByteArray> expected = {cmd(133), cmd(134), cmd(135), cmd(3, le32(1765000)), cmd(4, le32(2165000)),
                                  cmd(5, le32(up ? 1765000 : 2165000))};
    for (int f : points) {
        const QByteArray at = le32(f);
        // Going up from a window pinned at the previous point, the upper limit is raised first,
        // then the start, then the lower limit. Going down runs the other way, so the start never
        // falls outside the limits. Example: moving from 1765000 to 1775000 raises the upper limit
        // to 1775000 before the start follows.
        if (up)
            expected << cmd(4, at) << cmd(5, at) << cmd(3, at);
        else
            expected << cmd(3, at) << cmd(5, at) << cmd(4, at);
        expected << cmd(144) << cmd(136) << cmd(137);
    }
    // To restore, the limits are first widened, then the unit's own start is set, and finally its
    // own lower and upper limits, with before holding {lower, upper, start}.
    expected << cmd(3, le32(1765000)) << cmd(4, le32(2165000)) << cmd(5, le32(before[2])) << cmd(3, le32(before[0]))
             << cmd(4, le32(before[1]));
    QCOMPARE(p.takeSent(), expected);
}

void TestScan::savedScanReadsBackAsTheFileSeries()
{
    Panel p;
    p.sim->setManualClock(true);
    p.connect();
    p.sim->withModel([](SimModel& m) {
        m.handle(Cmd::SetSetpoint, le16(3000));
        m.handle(Cmd::OutputOn, {});
        m.setResonance(1965000);
    });
    p.sim->advanceClock(4000);
    TScan& s = *p.main->Scan;
    s.Start->setValue(1865000);
    s.Stop->setValue(2065000);
    // From 1865000 to 2065000 in steps of 20000 gives 11 points, with the resonance at 1965000 in
    // the middle.
    s.Step->setValue(20000);
    s.StartBtn->click();
    QCOMPARE(s.Stat->text(), QStringLiteral("FINISHED"));
    QCOMPARE(s.UpSeries->count(), 11);
    // The curve dips at the resonance.
    const QList<QPointF> up = s.UpSeries->points();
    const auto lowest = std::min_element(up.begin(), up.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
    QCOMPARE(qRound(lowest->x()), 1965);
    // Both ends of the curve lie more than 100 above the dip, so the dip is a real minimum and not
    // noise.
    QVERIFY(up.front().y() > lowest->y() + 100 && up.back().y() > lowest->y() + 100);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.krn"));
    // The file dialog is answered by the script, which also records each dialog the test later
    // inspects.
    p.script.answerFile(path);
    s.SaveScanBtn->click();
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QVERIFY(bytes.startsWith("Freq.\tVSWR\tFWD\tRFL\tT_P\n"));
    // Twelve newlines: the heading plus one line for each of the 11 points.
    QCOMPARE(bytes.count('\n'), 12);
    const QString table = s.Memo1->toPlainText();

    s.ClearBtnClick();
    QCOMPARE(s.UpSeries->count(), 0);
    QVERIFY(s.Memo1->toPlainText().isEmpty());
    p.script.answerFile(path);
    s.ReadDatFile->click();
    QCOMPARE(s.Memo1->toPlainText(), table);
    // Reading the saved file back fills the file series with the same points as the up series, and
    // the table with the same text.
    QCOMPARE(s.FileSeries->points(), up);
    const QStringList kinds = {p.script.shown().at(0).kind, p.script.shown().at(1).kind};
    QCOMPARE(kinds, (QStringList{QStringLiteral("save"), QStringLiteral("open")}));
    // The save and open filter texts are compared character for character, and they differ from
    // each other.
    QCOMPARE(p.script.shown().at(0).text, QStringLiteral("KRN scan  file (*.KRN)|*.KRN|All Files (*.*)|*.*"));
    QCOMPARE(p.script.shown().at(1).text, QStringLiteral("KRN scan file (*.KRN)|*.KRN|All files (*.*)|*.*"));

    // The chart as pictures, by extension.
    for (const char* name : {"chart.bmp", "chart.svg"}) {
        const QString picture = dir.filePath(QLatin1String(name));
        p.script.answerFile(picture);
        s.SavePicBtn->click();
        QFile f(picture);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(64);
        // name[6] is the first letter of the extension, so "chart.bmp" is checked for the BM
        // header and "chart.svg" for an XML prolog.
        QVERIFY2(name[6] == 'b' ? head.startsWith("BM") : head.contains("<?xml"), name);
    }
}

void TestScan::saveFailuresSayWhy()
{
    Panel p;
    TScan& s = *p.main->Scan;
    QTemporaryDir dir;
    s.Memo1->setPlainText(QStringLiteral("Freq.\tVSWR\tFWD\tRFL\tT_P"));
    // Each path lies inside a subdirectory that does not exist, so opening it for writing fails.
    for (const QString& name : {QStringLiteral("missing/scan.krn"), QStringLiteral("missing/chart.bmp"),
                                QStringLiteral("missing/chart.svg")}) {
        const QString path = dir.filePath(name);
        p.script.clear();
        const bool saved = name.endsWith(QLatin1String(".krn")) ? s.SaveScanFile(path) : s.SavePicture(path);
        QVERIFY(!saved);
        QCOMPARE(p.script.shown().size(), 1);
        const auto shown = p.script.shown().first();
        QCOMPARE(shown.kind, QStringLiteral("notice"));
        const QString lead = QStringLiteral("Can't write ") + path + QLatin1Char('\n');
        // The notice is "Can't write <path>" followed by a line break and more text giving the
        // reason, and no file is left behind.
        QVERIFY2(shown.text.startsWith(lead) && shown.text.size() > lead.size(), qPrintable(shown.text));
        QVERIFY(!QFile::exists(path));
    }
    // Reading a file that is not there says so too, and leaves the table and series empty.
    p.script.clear();
    QVERIFY(!s.ReadScanFile(dir.filePath(QStringLiteral("none.krn"))));
    QVERIFY(p.script.shown().first().text.startsWith(QStringLiteral("Can't read ")));
    QCOMPARE(s.FileSeries->count(), 0);
    // Nor is something that never ends loaded into the window.
    p.script.clear();
    // /dev/zero never ends, so the read must stop at its size limit instead of loading without
    // bound.
    QVERIFY(!s.ReadScanFile(QStringLiteral("/dev/zero")));
    QCOMPARE(p.script.shown().first().text, QStringLiteral("Can't read /dev/zero\nNot a scan file: larger than 16 MB"));
}

void TestScan::fileLinesThatDoNotParseAddNothing()
{
    Panel p;
    TScan& s = *p.main->Scan;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.krn"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Only the first line and the space-separated 1785000 line give points. The free text, the
    // three-field line, the frequency-0 line and the binary bytes give none.
    static const char bytes[] = "Freq.\tVSWR\tFWD\tRFL\tT_P\r\n1765000\t1\t2\t3\t40\r\nnot a line\r\n"
                                "1775000\t1\t2\r\n0\t1\t1\t1\t1\r\n1785000 1 2 3 50\r\n\0\xff\r\n";
    f.write(bytes, sizeof bytes - 1);
    f.close();
    QVERIFY(s.ReadScanFile(path));
    QCOMPARE(s.FileSeries->points(), (QList<QPointF>{{1765.0, 40}, {1785.0, 50}}));
    // All seven lines read from the file reach the table; only the series leaves out the lines
    // that do not parse.
    QCOMPARE(s.Memo1->toPlainText().split(QLatin1Char('\n')).size(), 7);
}

QTEST_MAIN(TestScan)
#include "tst_scan.moc"
