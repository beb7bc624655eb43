// The Info tab's three reports and the Internal Log tab against a simulated unit on a pty.
#include "PanelFixture.h"

#include "Commands.h"
#include "InfoPage.h"
#include "LogPage.h"
#include "ReplyLayout.h"
#include "TShowLogForm.h"
#include "TStatusFrame.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

// One command byte followed by its data, as it appears in the list takeSent() returns.
QByteArray cmd(int command, const QByteArray& data = {})
{
    return QByteArray(1, static_cast<char>(command)) + data;
}

QStringList memoLines(const InfoPage& info)
{
    // Splitting the memo's plain text on newlines gives the report one line per entry.
    return info.MemoInfo->toPlainText().split(QLatin1Char('\n'));
}

// Little-endian: the loop starts at byte 3 and shifts it up, so byte 0 ends up lowest. For
// example, "\x0A\0\0\0" gives 10. Expects at least four bytes.
std::uint32_t le32(const QByteArray& b)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b.at(i));
    return v;
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT
private slots:
    // QTest runs init() before every test function, so no stored setting carries over from one
    // test to the next.
    void init() { forgetStoredSettings(); }
    void configuration_data();
    void configuration();
    void statistics_data();
    void statistics();
    void faults_data();
    void faults();
    void alarmLineShowsTheFaults();
    void internalLogTab();
    void simulatedUnitKeepsItsHistory();
};

void TestReports::configuration_data()
{
    QTest::addColumn<int>("macId");
    QTest::addColumn<QByteArray>("serial"); // canned reply of command 250; empty: the unit's own
    QTest::addColumn<QByteArray>("status"); // canned reply of command 162; empty: the unit's own
    QTest::addColumn<QStringList>("dn");    // the DeviceNet lines
    QTest::addColumn<bool>("serialLine");
    QTest::addColumn<QStringList>("statusLines");
    const QStringList noDn{QStringLiteral("DN MAC ID=none")};
    const QStringList heartbeat{QStringLiteral("Configuration & status:"), QStringLiteral("Heartbeat Timeout off")};
    // A MAC ID of 255 gives "none" and no further DeviceNet lines. A MAC ID of 99 is shown as
    // "n/a" but still has baud rate and version lines.
    QTest::newRow("without DeviceNet") << 255 << QByteArray() << QByteArray() << noDn << true << heartbeat;
    QTest::newRow("with DeviceNet") << 10 << QByteArray() << QByteArray()
                                    << QStringList{"DN MAC ID=10", "DN baud rate= 500 kBd ", "DN sw ver=2.1"} << true << heartbeat;
    QTest::newRow("DeviceNet not available") << 99 << QByteArray() << QByteArray()
                                             << QStringList{"DN MAC ID=n/a", "DN baud rate= 500 kBd ", "DN sw ver=2.1"} << true << heartbeat;
    // A serial number of zero and a reply shorter than four bytes both leave out the serial number
    // line.
    QTest::newRow("serial number 0") << 255 << QByteArray(4, '\0') << QByteArray() << noDn << false << heartbeat;
    QTest::newRow("serial number too short") << 255 << QByteArray("\x01\x02", 2) << QByteArray() << noDn << false << heartbeat;
    QTest::newRow("every status bit") << 255 << QByteArray() << QByteArray("\xFF\xFF\xFF\xFF", 4) << noDn << true
                                      << QStringList{"Configuration & status:", "Output ON", "Load power regulation",
                                                     "Fixed frequency", "Setpoint scaled", "Wide bus voltage", "H2O valve off",
                                                     "Unit in diagnostic mode", "RF request", "Digital frequency display",
                                                     "Continuous load pwr tuning", "At setpoint", "Data logging enabled",
                                                     "Heartbeat Timeout off"};
    // Two bytes where the status word needs four: the report ends there, nothing made up.
    QTest::newRow("short status word") << 255 << QByteArray() << QByteArray("\xFF\xFF", 2) << noDn << true << QStringList{};
}

void TestReports::configuration()
{
    QFETCH(int, macId);
    QFETCH(QByteArray, serial);
    QFETCH(QByteArray, status);
    QFETCH(QStringList, dn);
    QFETCH(bool, serialLine);
    QFETCH(QStringList, statusLines);
    SimConfig config;
    config.macId = macId;
    if (!serial.isEmpty())
        config.cannedReplies[Cmd::ReadSerialNumber] = serial;
    // A unit with the status block reads its status word only in the reports.
    if (!status.isEmpty())
        config.cannedReplies[Cmd::ReadStatus] = status;
    Panel p(config);
    QVERIFY(p.connectQuietly());
    // The expected serial number is read straight from the simulator's model, so the check follows
    // whatever number the simulator makes.
    const std::uint32_t number = le32(p.sim->withModel([](SimModel& m) { return m.handle(Cmd::ReadSerialNumber, {}); }));
    InfoPage& info = *p.main->Info;
    info.ShowPINBtn->click();
    QCOMPARE(info.InfoLabel->text(), QStringLiteral("Configuration"));
    QStringList expected{"Unit Type=KRN", "Unit Size=8000"};
    if (serialLine)
        expected << QStringLiteral("Serial Number=") + QString::number(number);
    expected << "SW Part Number=7421416" << "SW Revision Level=C07" << "SW ID=KRN SIMULATED GENERATOR 1.0";
    expected << dn << statusLines;
    QCOMPARE(memoLines(info), expected);
    // The report must leave the cursor at the start with nothing selected.
    QCOMPARE(info.MemoInfo->textCursor().position(), 0);
    QVERIFY(!info.MemoInfo->textCursor().hasSelection());
    QList<QByteArray> wire{cmd(Cmd::ReadUnitName), cmd(Cmd::ReadUnitSize), cmd(Cmd::ReadSerialNumber),
                           cmd(Cmd::ReadSoftwarePartNumber), cmd(Cmd::ReadSoftwareRevision), cmd(Cmd::ReadSoftwareId),
                           cmd(Cmd::ReadDnMacId)};
    // Baud rate and software version are asked for whenever the MAC ID is not 255, including the
    // "n/a" case.
    if (macId != 255)
        wire << cmd(Cmd::ReadDnBaudRate) << cmd(Cmd::ReadDnSoftwareVersion);
    wire << cmd(Cmd::ReadStatus);
    QCOMPARE(p.takeSent(), wire);
    QCOMPARE(p.main->Status->ErrorPanelText(),
             status.size() == 2 ? QStringLiteral("Cmd 162: Short reply: 2 of 4 bytes") : QString());
}

void TestReports::statistics_data()
{
    QTest::addColumn<bool>("statusBlock");
    QTest::addColumn<QByteArray>("canned"); // reply of the first counter command, empty: the unit's own
    QTest::newRow("with counters") << true << QByteArray();
    QTest::newRow("without counters") << false << QByteArray();
    QTest::newRow("counter 10 is 2.50 hours") << true << QByteArray("\x0A\0\0\0", 4);
    QTest::newRow("short counter writes nothing") << true << QByteArray("\x0A\0", 2);
    QTest::newRow("short total writes nothing") << false << QByteArray("\x0A", 1);
}

void TestReports::statistics()
{
    QFETCH(bool, statusBlock);
    QFETCH(QByteArray, canned);
    SimConfig config;
    config.statusBlock = statusBlock;
    // Canned replies are keyed by command. With the status block, all ten counters share the
    // ReadLifeCounter reply, which is why counter() below returns the canned value for every
    // index.
    if (!canned.isEmpty())
        config.cannedReplies[statusBlock ? Cmd::ReadLifeCounter : Cmd::ReadAcOnTime] = canned;
    Panel p(config);
    // A manual clock keeps the simulator's counters still, so the values the panel reads match the
    // ones read back here from the model.
    p.sim->setManualClock(true);
    QVERIFY(p.connectQuietly());
    QCOMPARE(p.device().HasCounters, statusBlock);
    InfoPage& info = *p.main->Info;
    info.ShowTotalsBtn->click();
    QCOMPARE(info.InfoLabel->text(), QStringLiteral("Statistics"));
    // A reply of one to three bytes is a short read. The memo stays empty, with nothing shown in
    // part, and the error panel names the length.
    if (canned.size() > 0 && canned.size() < 4) {
        QCOMPARE(info.MemoInfo->toPlainText(), QString());
        QVERIFY(p.main->Status->ErrorPanelText().contains(QStringLiteral("Short reply: %1 of 4 bytes").arg(canned.size())));
        return;
    }
    auto counter = [&](int i) -> qint64 {
        if (!canned.isEmpty())
            return le32(canned);
        return le32(p.sim->withModel([&](SimModel& m) {
            // ReadAcOnTime + i relies on the RF-on and delivered-energy commands following it in
            // that order.
            return statusBlock ? m.handle(Cmd::ReadLifeCounter, QByteArray(1, char(i)))
                               : m.handle(Cmd::ReadAcOnTime + i, {});
        }));
    };
    // Each count of the first three counters is a quarter hour, shown with two decimals. For
    // example, 10 × 0.25 gives "2.50".
    auto hours = [](qint64 v) { return QString::number(v * 0.25, 'f', 2); };
    QStringList expected{QStringLiteral("AC On hours = ") + hours(counter(0)),
                         QStringLiteral("RF On Total hours = ") + hours(counter(1)),
                         QStringLiteral("Delivered kWh = ") + hours(counter(2))};
    if (statusBlock) {
        const char* const names[] = {"Joules = ", "Powerup events = ", "RF On events = ", "Device Net faults = ",
                                     "RF Enabled w/o interlock faults = ", "Line faults = ", "Overtemp faults = "};
        for (int i = 3; i < 10; ++i)
            expected << QString::fromLatin1(names[i - 3]) + QString::number(counter(i));
    }
    QCOMPARE(memoLines(info), expected);
    if (canned.size() == 4)
        QCOMPARE(expected.first(), QStringLiteral("AC On hours = 2.50"));
    QList<QByteArray> wire;
    // With the status block, the ten counters are asked for by index byte 0 to 9 on one command;
    // without it, the three totals each have their own command.
    if (statusBlock)
        for (int i = 0; i < 10; ++i)
            wire << cmd(Cmd::ReadLifeCounter, QByteArray(1, char(i)));
    else
        wire << cmd(Cmd::ReadAcOnTime) << cmd(Cmd::ReadRfOnTime) << cmd(Cmd::ReadDeliveredEnergy);
    QCOMPARE(p.takeSent(), wire);
}

void TestReports::faults_data()
{
    QTest::addColumn<bool>("statusBlock");
    QTest::addColumn<uint>("alarms");
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QStringList>("lines");
    const QByteArray none(10, '\0');
    QTest::newRow("no faults") << true << 0u << none << QStringList{"There are no faults"};
    // Zero entries in the history are skipped. Code 2 is a line fault, and 7 has no name, so it
    // shows as "Undefined fault".
    QTest::newRow("history 0, 2, 0, 7") << true << 0u << QByteArray("\0\x02\0\x07\0\0\0\0\0\0", 10)
                                        << QStringList{"There are no faults", "", "Most recent faults:", "Line fault", "Undefined fault"};
    // Codes 1 to 4 have names; 5 and 0xFF both fall to "Undefined fault". The all-zero history of
    // the first row adds no history section.
    QTest::newRow("every code") << true << 0u << QByteArray("\x01\x02\x03\x04\x05\0\0\0\0\xFF", 10)
                                << QStringList{"There are no faults", "", "Most recent faults:", "Over temperature", "Line fault",
                                               "RF enable w/o interlock", "Device Net time-out", "Undefined fault", "Undefined fault"};
    // With alarms set, the current faults replace the "There are no faults" line, and an all-zero
    // history adds nothing after them.
    QTest::newRow("alarms now") << true << uint(StatusWord::AlarmMask) << none
                                << QStringList{"Over temperature", "Line fault", "RF enable w/o interlock", "Device Net time-out"};
    // Units without the status block have no fault history, so only the status word is read.
    QTest::newRow("line fault, older unit") << false << uint(StatusWord::LineFault) << none << QStringList{"Line fault"};
    // A four-byte history is treated as a failed read, so no history lines are added and the error
    // panel reports it.
    QTest::newRow("short history is a failed read") << true << 0u << QByteArray("\0\x02\0\x07", 4) << QStringList{"There are no faults"};
}

void TestReports::faults()
{
    QFETCH(bool, statusBlock);
    QFETCH(uint, alarms);
    QFETCH(QByteArray, history);
    QFETCH(QStringList, lines);
    SimConfig config;
    config.statusBlock = statusBlock;
    config.cannedReplies[Cmd::ReadFaultHistory] = history;
    Panel p(config);
    QVERIFY(p.connectQuietly());
    // The alarm bits are set on the model after connecting, so the fault report's ReadStatus reads
    // them.
    p.sim->withModel([&](SimModel& m) { m.setExtraStatusBits(alarms); });
    InfoPage& info = *p.main->Info;
    info.FaultReadButton->click();
    QCOMPARE(info.InfoLabel->text(), QStringLiteral("Faults"));
    QCOMPARE(memoLines(info), lines);
    QList<QByteArray> wire{cmd(Cmd::ReadStatus)};
    if (statusBlock)
        wire << cmd(Cmd::ReadFaultHistory);
    QCOMPARE(p.takeSent(), wire);
    if (history.size() < 10)
        QCOMPARE(p.main->Status->ErrorPanelText(), QStringLiteral("Cmd 221: Short reply: 4 of 10 bytes"));
}

void TestReports::alarmLineShowsTheFaults()
{
    Panel p;
    QVERIFY(p.connectQuietly());
    p.sim->withModel([](SimModel& m) { m.setExtraStatusBits(StatusWord::LineFault); });
    TMainForm& w = *p.main;
    w.PageControl1->setCurrentWidget(w.ScopeTab);
    QCOMPARE(w.PAlarm->toolTip(), QStringLiteral("Click to show Error code\r\non Info Tab"));
    // A click on the alarm line switches to the Info tab and runs the fault report there.
    QTest::mouseClick(w.PAlarm, Qt::LeftButton);
    QCOMPARE(w.PageControl1->currentWidget(), w.InfoTab);
    QCOMPARE(w.Info->InfoLabel->text(), QStringLiteral("Faults"));
    QCOMPARE(memoLines(*w.Info).first(), QStringLiteral("Line fault"));
    QCOMPARE(p.takeSent().first(), cmd(Cmd::ReadStatus));
}

void TestReports::internalLogTab()
{
    {
        // This inner scope destroys its panel, simulator included, before the second panel is
        // built.
        SimConfig config;
        config.internalLog = false;
        Panel p(config);
        QVERIFY(p.connectQuietly());
        QVERIFY(!p.main->PageControl1->isTabVisible(p.main->PageControl1->indexOf(p.main->LogTab)));
    }
    Panel p;
    QVERIFY(p.connectQuietly());
    TMainForm& w = *p.main;
    QVERIFY(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.LogTab)));
    QCOMPARE(w.PageControl1->tabText(w.PageControl1->indexOf(w.LogTab)), QStringLiteral("Internal Log"));
    LogPage& log = *w.InternalLog;
    log.EnableLogBtn->click();
    // The simulated unit's status word reflects the enable command at once.
    QVERIFY(p.sim->withModel([](SimModel& m) { return (m.statusWord() & StatusWord::InternalLogging) != 0; }));
    log.DisableLogBtn->click();
    QCOMPARE(p.takeSent(), (QList<QByteArray>{cmd(Cmd::SetInternalLog, QByteArray(1, '\x01')),
                                              cmd(Cmd::SetInternalLog, QByteArray(1, '\0'))}));
    QVERIFY(p.sim->withModel([](SimModel& m) { return (m.statusWord() & StatusWord::InternalLogging) == 0; }));
    // Show... opens the viewer modally; it is closed from inside its own loop.
    bool shown = false;
    // The click below blocks in the viewer's modal loop. A zero-delay timer runs inside that loop,
    // checks the viewer and closes it, which returns control to the test.
    QTimer::singleShot(0, &w, [&] {
        shown = log.Viewer()->isVisible() && log.Viewer()->isModal();
        log.Viewer()->close();
    });
    log.ShowLogBtn->click();
    QVERIFY(shown);
    QVERIFY(!log.Viewer()->isVisible());
    p.session().Locked = true;
    // Setting Locked changes nothing on screen until UpdateControls() applies it.
    p.session().UpdateControls();
    for (QToolButton* b : {log.EnableLogBtn, log.DisableLogBtn, log.ShowLogBtn})
        QVERIFY(!b->isEnabled());
    p.session().Locked = false;
    p.session().UpdateControls();
    for (QToolButton* b : {log.EnableLogBtn, log.DisableLogBtn, log.ShowLogBtn})
        QVERIFY(b->isEnabled());
}

void TestReports::simulatedUnitKeepsItsHistory()
{
    SimConfig config;
    SimModel m{config};
    // Indices used below: 0 AC-on time, 1 RF-on time, 3 joules, 5 RF-on events, 8 line faults.
    auto counter = [&](int i) { return le32(m.handle(Cmd::ReadLifeCounter, QByteArray(1, char(i)))); };
    const std::uint32_t ac = counter(0), rf = counter(1), joules = counter(3), rfEvents = counter(5), lineFaults = counter(8);
    m.advanceTo(15 * 60 * 1000); // a quarter of an hour with the output off
    // Fifteen minutes with the output off adds one quarter hour to AC-on time and nothing to RF-on
    // time or energy.
    QCOMPARE(counter(0), ac + 1);
    QCOMPARE(counter(1), rf);
    QCOMPARE(counter(3), joules);
    // Little-endian 0x03E8 is 1000.
    m.handle(Cmd::SetSetpoint, QByteArray("\xE8\x03", 2)); // 1000 W
    m.handle(Cmd::OutputOn, {});
    m.advanceTo(30 * 60 * 1000);
    QCOMPARE(counter(1), rf + 1);
    QCOMPARE(counter(5), rfEvents + 1);
    // 1000 W for 900 s would be 900000 J; the lower bound of 800000 leaves room for the ramp up to
    // the setpoint.
    QVERIFY(counter(3) > joules + 800000u); // about 1000 W for 900 s, after the ramp
    // The older units' totals are the same counters.
    QCOMPARE(le32(m.handle(Cmd::ReadRfOnTime, {})), counter(1));
    m.setExtraStatusBits(StatusWord::LineFault);
    // The line fault bit counts as a new fault within 20 ms, and the newest history entry becomes
    // code 2.
    m.advanceTo(30 * 60 * 1000 + 20);
    QCOMPARE(counter(8), lineFaults + 1);
    QCOMPARE(m.handle(Cmd::ReadFaultHistory, {}).at(0), '\x02');
    m.advanceTo(30 * 60 * 1000 + 40); // still there: not a new fault
    // The bit stayed set, so the second 20 ms adds no second count.
    QCOMPARE(counter(8), lineFaults + 1);
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
