// The data logger in the panel, against a simulated unit on a real pty: files read back by
// Python's csv module, the commands of a sample on the wire, the session's coupling (log at
// connect, stop on disconnect, lock, title, status bar), the settings dialog and section, and
// what a killed logger leaves on disk.
#include "LoggingFixture.h"

#include "Commands.h"
#include "IniFile.h"
#include "TLogSettingsForm.h"
#include "TStatusFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>

namespace {

// The one ceiling for every wait in this file: the sample count, the Python run, the helper's
// output and its exit. The QTRY macros and the waitFor calls return as soon as their condition
// holds, so the full time is spent only when a check is failing.
constexpr int kWaitMs = 60000; // generous: the machine is shared with other builds

// Reads a log file with Python's csv module; prints the data rows' count when every data row
// has as many fields as the heading names and each field is an integer.
const char* const kCsvCheck = R"(
import csv, sys
path, sep = sys.argv[1], sys.argv[2]
with open(path, newline='') as f:
    lines = f.read().splitlines()
head = [l for l in lines if l.startswith(';')]
heading = next(csv.reader([head[-1][1:]], delimiter=sep))
rows = 0
for row in csv.reader([l for l in lines if not l.startswith(';')], delimiter=sep):
    if len(row) != len(heading):
        sys.exit('row %d has %d fields, heading %d' % (rows, len(row), len(heading)))
    [int(v) for v in row]
    rows += 1
print(len(heading), rows)
)";

// Reads the whole file and splits it at '\n'. "a\nb\n" and "a\nb" both give two lines, with
// lastComplete true only for the first. A file that cannot be opened gives an empty list and
// leaves *lastComplete as the caller set it.
QStringList fileLines(const QString& path, bool* lastComplete = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    if (lastComplete)
        *lastComplete = all.isEmpty() || all.endsWith('\n');
    QStringList lines = QString::fromUtf8(all).split(QLatin1Char('\n'));
    // Splitting keeps the empty piece after a final newline; removing it makes the count equal the
    // lines actually written.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Takes the first byte of each frame, read as unsigned so that bytes above 127 come out positive
// rather than negative. takeSent puts the command byte first in each frame it returns.
QList<int> commandsOf(const QList<QByteArray>& frames)
{
    QList<int> out;
    for (const QByteArray& f : frames)
        out << static_cast<std::uint8_t>(f.at(0));
    return out;
}

} // namespace

class TestLogging : public QObject {
    Q_OBJECT
private slots:
    // Each test starts with the stored settings cleared, so values one test leaves there never
    // reach the next.
    void init() { forgetStoredSettings(); }
    // logFileReadByPythonCsv sets the default locale per row; going back to C after every test
    // keeps that locale out of the tests that follow.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void logFileReadByPythonCsv_data();
    void logFileReadByPythonCsv();
    void commandsOfASampleOnTheWire_data();
    void commandsOfASampleOnTheWire();
    void killedLoggerKeepsEveryCompletedRow();
    void existingFileIsKept();
    void missingFolderQuestionCreatesTheTree();
    void settingsDialog();
    void sessionCoupling();
    void settingsSection();
};

// Each row ties a locale to the separator the file must use, and a format to the number of columns
// expected: US English with the extended format gives ',' and 32 columns, German with the basic
// format gives ';' and 13.
void TestLogging::logFileReadByPythonCsv_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("columns");
    QTest::newRow("english extended") << QLocale(QLocale::English, QLocale::UnitedStates) << int(logcore::Extended) << "," << 32;
    QTest::newRow("german basic") << QLocale(QLocale::German, QLocale::Germany) << int(logcore::Basic) << ";" << 13;
}

void TestLogging::logFileReadByPythonCsv()
{
    QFETCH(QLocale, locale);
    QFETCH(int, format);
    QFETCH(QString, separator);
    QFETCH(int, columns);
    // Skips rather than fails where python3 is absent, since the check needs that reader.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    // Set before the panel is built, so the logger writes under this locale.
    QLocale::setDefault(locale);
    LoggingPanel p;
    p.connect();
    p.logger().FormatSelect = format;
    p.form().StartBtn->click();
    QVERIFY(p.logger().Logging());
    // Five samples give several data rows after the three heading lines, hence the check of at
    // least 8 lines below.
    QTRY_VERIFY_WITH_TIMEOUT(p.logger().SampleCount() >= 5, kWaitMs);
    // Taken before Stop, because stopping moves FileN on and FileName() would then name the next
    // file.
    const QString file = p.logger().FileName();
    p.form().StopBtn->click();
    QVERIFY(!p.logger().Logging());
    // Starting and stopping through the buttons must show no dialog.
    QVERIFY(p.script.shown().isEmpty());

    const QStringList lines = fileLines(file);
    QVERIFY(lines.size() >= 8);
    // The third heading line names the columns and begins with the separator chosen by the locale.
    // The Python check reads the last ';' line as its heading.
    QVERIFY(lines[2].startsWith(QStringLiteral(";Sample number") + separator));
    QProcess py;
    // The file path and the separator are passed as argv[1] and argv[2]. A row of the wrong width
    // exits with a message; a field that is not an integer ends Python with a traceback. Either
    // way the exit code is non-zero and QVERIFY2 shows stderr.
    py.start(python, {QStringLiteral("-c"), QString::fromLatin1(kCsvCheck), file, separator});
    QVERIFY(py.waitForFinished(kWaitMs));
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    const QStringList out = QString::fromLatin1(py.readAllStandardOutput()).split(QLatin1Char(' '));
    QCOMPARE(out.value(0).toInt(), columns);
    // The output is "columns rows\n". The row count must equal every line after the three heading
    // lines, so no data line is skipped by the reader; trimmed() drops the newline.
    QCOMPARE(out.value(1).trimmed().toInt(), lines.size() - 3);
}

// Each row lists the command byte of every frame one logging tick sends. The combined read appears
// only when the simulator offers a status block, and with RFON set a single command is all that
// goes out.
void TestLogging::commandsOfASampleOnTheWire_data()
{
    QTest::addColumn<bool>("statusBlock");
    QTest::addColumn<bool>("rfon");
    QTest::addColumn<QList<int>>("commands");
    QTest::newRow("single reads") << false << false << QList<int>{162, 136, 137, 147, 142, 144};
    QTest::newRow("combined read") << true << false << QList<int>{136, 137, 219};
    QTest::newRow("output off") << true << true << QList<int>{162};
}

void TestLogging::commandsOfASampleOnTheWire()
{
    QFETCH(bool, statusBlock);
    QFETCH(bool, rfon);
    QFETCH(QList<int>, commands);
    SimConfig config;
    config.statusBlock = statusBlock;
    LoggingPanel p(config);
    p.connect();
    // With the read timer stopped, its polling frames cannot mix with the sample's frames.
    p.main->ReadTimer->stop();
    p.logger().RFON = rfon;
    QVERIFY(p.form().Start());
    p.form().LogTimer->stop(); // the test ticks by hand
    // Empties the record of what connecting and Start sent, so the next takeSent returns one
    // tick's frames only.
    p.takeSent();
    p.form().LogTimerTimer();
    QCOMPARE(commandsOf(p.takeSent()), commands);
    // Three heading lines plus one row per tick: 4 lines when a row was written, and 3 when RFON
    // is set and the tick wrote none.
    QCOMPARE(fileLines(p.logger().FileName()).size(), rfon ? 3 : 4);
}

// KILL_HELPER logs into the given folder and prints "rows N" as rows complete. After at least 8
// rows it is killed outright, and the file must still hold every row it reported.
void TestLogging::killedLoggerKeepsEveryCompletedRow()
{
    QTemporaryDir dir;
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    helper.setProcessEnvironment(env);
    helper.start(QStringLiteral(KILL_HELPER), {dir.path()});
    QVERIFY(helper.waitForStarted(kWaitMs));
    int rows = 0;
    QElapsedTimer waited;
    waited.start();
    // Ends at 8 rows, at the time-out, or when the helper exits early; in those last two cases the
    // QVERIFY2 below shows the helper's stderr.
    while (rows < 8 && waited.elapsed() < kWaitMs && helper.state() == QProcess::Running) {
        // Waits at most a second per round, so the elapsed and state checks run often.
        helper.waitForReadyRead(1000);
        while (helper.canReadLine()) {
            const QByteArray line = helper.readLine().trimmed();
            // mid(5) skips the "rows " prefix.
            if (line.startsWith("rows "))
                rows = line.mid(5).toInt();
        }
    }
    QVERIFY2(rows >= 8, helper.readAllStandardError().constData());
    helper.kill(); // SIGKILL: no destructor, no close, no flush of ours runs
    QVERIFY(helper.waitForFinished(kWaitMs));
    // CrashExit shows the kill ended it, not a normal exit that could have flushed the file.
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

    bool lastComplete = false;
    QStringList lines = fileLines(dir.filePath(QStringLiteral("log_0.csv")), &lastComplete);
    // A file that does not end in '\n' was cut in mid-line, so only that last line is dropped; a
    // complete last line is kept and checked.
    if (!lastComplete && !lines.isEmpty())
        lines.removeLast(); // at most the line being written is cut short
    // Every row the helper reported must be on disk after the three heading lines.
    QVERIFY(lines.size() >= 3 + rows);
    for (int i = 3; i < lines.size(); ++i) {
        QCOMPARE(lines[i].count(QLatin1Char(',')), 31);
        QVERIFY(lines[i].startsWith(QString::number(i - 3) + QLatin1Char(',')));
    }
}

// log_0.csv already exists, so Start takes log_1.csv, the old file keeps its one line, and Stop
// moves FileN on to 2.
void TestLogging::existingFileIsKept()
{
    LoggingPanel p;
    QFile earlier(p.dir.filePath(QStringLiteral("log_0.csv")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("yesterday's log\n");
    earlier.close();
    p.connect();
    p.form().StartBtn->click();
    QVERIFY(p.logger().Logging());
    QCOMPARE(p.form().FileNameEdit->text(), p.dir.filePath(QStringLiteral("log_1.csv")));
    p.form().StopBtn->click();
    QCOMPARE(fileLines(earlier.fileName()), QStringList{QStringLiteral("yesterday's log")});
    QCOMPARE(p.logger().FileN, 2);
}

// With a folder three levels deep that does not exist, declining the question leaves nothing
// created, the logger stopped and FileN at 0. Accepting creates the whole tree and starts logging
// into log_0.csv.
void TestLogging::missingFolderQuestionCreatesTheTree()
{
    LoggingPanel p;
    p.connect();
    const QString folder = p.dir.filePath(QStringLiteral("runs/2026/march"));
    p.logger().Path = folder;
    // Scripts the reply to the next question box the panel asks.
    p.script.answerAsk(false);
    p.form().StartBtn->click();
    QVERIFY(!p.logger().Logging());
    QVERIFY(p.form().StopBtn->isChecked());
    QVERIFY(!QFile::exists(folder));
    QCOMPARE(p.logger().FileN, 0);
    // Forgets the first question, so shownTexts below holds only the second one.
    p.script.clear();
    p.script.answerAsk(true);
    p.form().StartBtn->click();
    QCOMPARE(p.shownTexts(), QStringList{QStringLiteral("ask|Logging error|Can't create log file:\n") + folder
                                         + QStringLiteral("/log_0.csv\nNo such file or directory\nCreate directory and continue?")});
    QVERIFY(p.logger().Logging());
    QVERIFY(QFile::exists(folder + QStringLiteral("/log_0.csv")));
    QVERIFY(p.form().StartBtn->isChecked());
    QVERIFY(p.form().PauseBtn->isEnabled());
}

void TestLogging::settingsDialog()
{
    LoggingPanel p;
    p.connect();
    TLogSettingsForm& d = *p.form().LogSettings;
    d.FillControls();
    QVERIFY(d.OKBtn->isEnabled());
    // Enabling rules.
    d.UseMaxFilesCheckBox->setChecked(true);
    QVERIFY(d.MaxFilesSpinEdit->isEnabled());
    d.UseMaxFilesCheckBox->setChecked(false);
    QVERIFY(!d.MaxFilesSpinEdit->isEnabled());
    // The disabled spin box's background is painted in the style's Button colour.
    QCOMPARE(d.MaxFilesSpinEdit->palette().color(QPalette::Base), d.style()->standardPalette().color(QPalette::Button));
    d.WriteHeaderCheckBox->setChecked(false);
    QVERIFY(d.CommentEdit->isReadOnly());
    d.WriteHeaderCheckBox->setChecked(true);
    QVERIFY(!d.CommentEdit->isReadOnly());
    // Preview, and OK hands the values to the logger and the window.
    d.PathEdit->setText(p.dir.path() + QLatin1Char('/'));
    d.NameEdit->setText(QStringLiteral("run"));
    d.FileNSpinEdit->setValue(3);
    QCOMPARE(d.FileNameEdit->text(), p.dir.path() + QStringLiteral("/run_3.csv"));
    d.PathEdit->clear();
    QCOMPARE(d.FileNameEdit->text(), QStringLiteral("run_3.csv"));
    d.PathEdit->setText(p.dir.path());
    // Item 2 of the list is the third column; after OK, Current()[2] is no longer selected.
    d.DefCheckListBox->item(2)->setCheckState(Qt::Unchecked);
    d.OKBtnClick();
    QCOMPARE(p.logger().Name, QStringLiteral("run"));
    QCOMPARE(p.logger().FileN, 3);
    QCOMPARE(p.form().FileNameEdit->text(), p.dir.filePath(QStringLiteral("run_3.csv")));
    QVERIFY(!p.logger().Current()[2].selected);

    // Folder picker: the chosen folder goes into the path.
    p.script.answerFile(p.dir.filePath(QStringLiteral("picked")));
    d.BrowseBtnClick();
    QCOMPARE(d.PathEdit->text(), p.dir.filePath(QStringLiteral("picked")));

    // While logging, or locked, OK is off.
    QVERIFY(p.form().Start());
    d.FillControls();
    QVERIFY(!d.OKBtn->isEnabled());
    p.form().Stop();
    d.FillControls();
    QVERIFY(d.OKBtn->isEnabled());
    p.session().Locked = true;
    d.FillControls();
    QVERIFY(!d.OKBtn->isEnabled());
    p.session().Locked = false;
}

void TestLogging::sessionCoupling()
{
    LoggingPanel p;
    TLoggingForm& f = p.form();
    // The Logging button and menu item show and hide the window.
    QVERIFY(p.main->LoggingBtn->isEnabled());
    QVERIFY(p.main->LoggingMenuItem->isEnabled());
    p.connect();
    p.main->LoggingBtn->click();
    QVERIFY(f.isVisible());
    QVERIFY(p.main->LoggingBtn->isChecked());
    QVERIFY(p.main->LoggingMenuItem->isChecked());
    p.main->LoggingMenuItem->trigger();
    QVERIFY(!f.isVisible());
    QVERIFY(!p.main->LoggingBtn->isChecked());
    // Brings the window back for the checks that follow.
    f.ShowWindow(true);

    // Title prefix.
    p.main->Settings->Header = QStringLiteral("Lab 2");
    p.session().UpdateTitle();
    // The settings' Header comes first, followed by " - Logging".
    QCOMPARE(f.windowTitle(), QStringLiteral("Lab 2 - Logging"));

    // Lock: Start, Stop and Pause off.
    p.session().Locked = true;
    p.session().UpdateControls();
    QVERIFY(!f.StartBtn->isEnabled());
    QVERIFY(!f.StopBtn->isEnabled());
    p.session().Locked = false;
    p.session().UpdateControls();
    QVERIFY(f.StartBtn->isEnabled());

    // The status bar's indicator follows logging, pause and stop.
    {
        // Records every state the form reports: 2 while logging, 1 on pause, 0 on stop.
        QSignalSpy states(&f, &TLoggingForm::logStateChanged);
        QVERIFY(f.Start());
        f.PauseBtn->click();
        f.PauseBtn->click();
        f.StopBtn->click();
        QList<int> seen;
        for (const QList<QVariant>& s : states)
            seen << s.at(0).toInt();
        seen.removeAll(2); // samples taken meanwhile say "logging" again
        // Once the 2s are removed, what is left is the 1 from Pause and the 0 from Stop. The
        // second Pause click, which resumes logging, reports 2 and is removed with the samples'
        // reports.
        QCOMPARE(seen, (QList<int>{1, 0}));
        // The first report comes from Start itself.
        QCOMPARE(states.first().at(0).toInt(), 2);
    }

    // Log at connect; the status bar's hint names the file and its size.
    p.session().Disconnect();
    QVERIFY(!f.isVisible()); // unconnected: hidden
    // Set while disconnected, so the next connect starts logging with no click.
    p.logger().LogAtConnect = true;
    p.connect();
    QVERIFY(p.logger().Logging());
    QTRY_VERIFY_WITH_TIMEOUT(p.logger().SampleCount() >= 1, kWaitMs);
    const QString file = p.logger().FileName();
    // The hint is the file name, two spaces, then the progress caption, which ends in " KB".
    QCOMPARE(p.main->Status->LogHint(), file + QStringLiteral("  ") + p.logger().CurrentProgress().caption);
    QVERIFY(p.logger().CurrentProgress().caption.endsWith(QStringLiteral(" KB")));
    f.PauseBtn->click();
    QVERIFY(p.logger().Paused());
    // Pause stops the log timer; the second click restarts it.
    QVERIFY(!f.LogTimer->isActive());
    f.PauseBtn->click();
    QVERIFY(f.LogTimer->isActive());

    // A disconnect stops logging and moves the number on.
    const int fileN = p.logger().FileN;
    p.session().Disconnect();
    QVERIFY(!p.logger().Logging());
    QCOMPARE(p.logger().FileN, fileN + 1);
    QVERIFY(f.StopBtn->isChecked());
    QVERIFY(!f.PauseBtn->isEnabled());
    QVERIFY(p.script.shown().isEmpty());
}

// Saves the session to an ini file and checks where the [Logging] section sits and the order of
// its keys. Loading it again is refused with a notice while logging, and applied once logging has
// stopped.
void TestLogging::settingsSection()
{
    LoggingPanel p;
    p.connect();
    const QString ini = p.dir.filePath(QStringLiteral("panel.dxp"));
    p.logger().Comment = QStringLiteral("Oven 3");
    p.session().SaveSettingsTo(ini);
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Dropping '\r' lets the checks hold whether lines end in CRLF or LF.
    const QString text = QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r'));
    f.close();
    // Between the settings dialog's section and BootP's, keys in their order.
    const qsizetype logging = text.indexOf(QStringLiteral("[Logging]"));
    QVERIFY(logging > text.indexOf(QStringLiteral("[Settings]")));
    QVERIFY(logging < text.indexOf(QStringLiteral("[BootP]")));
    QStringList keys;
    // Takes the lines after the [Logging] heading, up to the next section or a blank line, and
    // keeps the text before '=' as the key.
    for (const QString& line : text.mid(logging).split(QLatin1Char('\n')).mid(1)) {
        if (line.startsWith(QLatin1Char('[')) || line.trimmed().isEmpty())
            break;
        keys << line.section(QLatin1Char('='), 0, 0);
    }
    QCOMPARE(keys.join(QLatin1Char(',')),
             QStringLiteral("Visible,Top,Left,Width,Path,Name,MaxLen,MaxFiles,FileN,UseMaxFiles,Interval,MaxLogErrors,"
                            "UseMaxLogErrors,RFON,WriteHeader,Comment,FormatSelect,DefLogFormat,ExtLogFormat,LogAtConnect"));
    QVERIFY(text.contains(QStringLiteral("Comment=Oven 3")));
    // Thirteen characters, one per column of the 13-column basic format. The edit below puts a 0
    // at the third place, and the same string comes back from FormatString(Current()) after
    // loading.
    QVERIFY(text.contains(QStringLiteral("DefLogFormat=1111111111111\n")));

    // Loading while logging changes nothing and says so.
    {
        // Kept in its own scope, so the file is saved and the IniFile released before the panel
        // loads it.
        IniFile edit(ini);
        edit.setValue(QStringLiteral("Logging"), QStringLiteral("Comment"), QStringLiteral("changed"));
        edit.setValue(QStringLiteral("Logging"), QStringLiteral("DefLogFormat"), QStringLiteral("1101111111111"));
        QVERIFY(edit.save());
    }
    QVERIFY(p.form().Start());
    // Loading still returns true while logging; only the logging section is held back, and a
    // notice says so.
    QVERIFY(p.session().LoadSettingsFile(ini));
    QCOMPARE(p.shownTexts(), QStringList{QStringLiteral("notice|Load settings|Logging is On. Log settings not changed")});
    QCOMPARE(p.logger().Comment, QStringLiteral("Oven 3"));
    p.form().Stop();
    QVERIFY(p.session().LoadSettingsFile(ini));
    QCOMPARE(p.logger().Comment, QStringLiteral("changed"));
    QCOMPARE(logcore::FormatString(p.logger().Current()), QStringLiteral("1101111111111"));
}

QTEST_MAIN(TestLogging)
#include "tst_logging.moc"
