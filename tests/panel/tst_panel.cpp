// The live panel against a simulated generator over a real pty, with the GUI offscreen and
// every message box answered by a script.
#include "PanelFixture.h"

#include "Beep.h"
#include "SimGatewayServer.h"
#include "Commands.h"
#include "TStatusFrame.h"
#include "TzGauge.h"
#include "TzLed.h"
#include "TzScope.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {
// Builds an expected frame: the command byte, then each data value as one byte, so cmd(12, {2}) is
// the two bytes 12, 2. The char cast keeps only the low 8 bits of each value.
QByteArray cmd(int command, std::initializer_list<int> data = {})
{
    QByteArray b(1, static_cast<char>(command));
    for (int d : data)
        b += static_cast<char>(d);
    return b;
}
} // namespace

class TestPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { forgetStoredSettings(); }
    void startsDisconnectedWithTheDemoLayout();
    void connectIdentifiesConfiguresAndReads_data();
    void connectIdentifiesConfiguresAndReads();
    void unitThatIsNotSupportedOrSilent_data();
    void unitThatIsNotSupportedOrSilent();
    void disconnectAsksOnlyWhileTheOutputIsOn();
    void readErrorsStopTheTimer();
    void alarmsBeepUntilMuted();
    void handlersSendTheirCommands_data();
    void handlersSendTheirCommands();
    void setpointScrollBarKeys();
    void statusBarKeepsRefusalsUntilTheNextAction();
    void settingsRoundTrip();
    void settingsFileNotices();
    void lockDisablesEverythingThatSends();
    void throughANetworkGateway();
};

// Test mode points QStandardPaths at test locations, so the run leaves the user's own files alone.
void TestPanel::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestPanel::startsDisconnectedWithTheDemoLayout()
{
    // Before any connection the window lays itself out with nothing sent and no dialog shown.
    Panel p;
    TMainForm& w = *p.main;
    QVERIFY(!p.session().Demo);
    QVERIFY(!p.device().IsOpen());
    QVERIFY(!w.ReadTimer->isActive());
    // Laid out from an all-zero reply buffer: no MAC ID, no status block, no output control.
    QCOMPARE(p.device().DnMacId, 0);
    QCOMPARE(w.Goal->text(), QStringLiteral("n/a"));
    QVERIFY(!p.device().HasStatusBlock);
    QVERIFY(!p.device().HasOutputControl);
    QVERIFY(p.device().HasFactoryDefaults);
    QVERIFY(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.LogTab)));
    for (QWidget* c : std::initializer_list<QWidget*>{w.DCOnBtn, w.DCOffBtn, w.SetpointEdit, w.SetpointBtn, w.DXPControlBtn})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    // Disabled output controls explain themselves with the not-supported tooltip.
    QCOMPARE(w.DCOnBtn->toolTip(), TMainForm::kNotSupported);
    QCOMPARE(w.DXPControlBtn->toolTip(), TMainForm::kNotSupported);
    QVERIFY(!w.ForwBtn->isEnabled()); // no unit to take the mode yet
    // Default ranges without a unit. The scope runs 10% above the gauge: 8000 gives 8800, as a
    // 5000 W unit gives 5500 after connecting.
    QCOMPARE(w.FPWRBar->max(), 8000);
    QCOMPARE(w.zScope1->max(), 8800);
    QCOMPARE(w.SelCh1->currentIndex(), 0);
    QCOMPARE(w.SelCh2->currentIndex(), 1);
    QVERIFY(w.zScope1->showBeam2());
    // Arrow keys step through a closed channel list; closing an opened list hands the focus on.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &w)
            top->close(); // the splash would keep the keyboard
    // Once the other top-level windows are closed the main window can take the keyboard, and the
    // wait below makes sure key events reach it.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.PageControl1->setCurrentWidget(w.ScopeTab);
    w.SelCh1->setFocus();
    // Two Down presses on a closed list move from channel 0 to 2, and the focus stays on the box.
    QTest::keyClick(w.SelCh1, Qt::Key_Down);
    QTest::keyClick(w.SelCh1, Qt::Key_Down);
    QCOMPARE(w.SelCh1->currentIndex(), 2);
    QVERIFY(w.SelCh1->hasFocus());
    // Opening and closing the list must pass the focus on to the tab widget.
    w.SelCh1->showPopup();
    w.SelCh1->hidePopup();
    QVERIFY(w.PageControl1->hasFocus());
    QCOMPARE(w.Status->PortPanelText(), QStringLiteral("Disconnected"));
    // The window's picture is everything below the menu bar, tool bar and status bar included.
    w.CopyToClipboardMenuItem->trigger();
    const QImage picture = QApplication::clipboard()->image();
    // The picture keeps the full width and loses only the menu bar's height.
    QCOMPARE(picture.width(), w.width());
    QCOMPARE(picture.height(), w.height() - w.menuBar()->height());
    // No port is open, so nothing was sent and no dialog appeared.
    QVERIFY(p.sent.isEmpty());
    QVERIFY(p.script.shown().isEmpty());
}

void TestPanel::connectIdentifiesConfiguresAndReads_data()
{
    QTest::addColumn<bool>("statusBlock");
    QTest::newRow("with the status block") << true;
    QTest::newRow("older unit") << false;
}

void TestPanel::connectIdentifiesConfiguresAndReads()
{
    QFETCH(bool, statusBlock);
    SimConfig config;
    config.statusBlock = statusBlock;
    config.size = 5000;
    Panel p(config);
    // Under the manual clock the simulator only moves when advanced.
    p.sim->setManualClock(true);
    p.connect();
    TMainForm& w = *p.main;
    QVERIFY(p.device().IsOpen());
    QVERIFY(w.ReadTimer->isActive());
    w.ReadTimer->stop();
    QCOMPARE(p.device().HasStatusBlock, statusBlock);
    QVERIFY(p.device().HasOutputControl);
    QCOMPARE(p.device().RatedPower, 5000);
    QCOMPARE(w.Status->InfoPanelText(), QStringLiteral("KRN  5000"));
    QCOMPARE(w.zScope1->max(), 5500);

    // Set point and output are changed inside the model, so the panel only learns of them by
    // reading.
    p.sim->withModel([](SimModel& m) {
        m.handle(Cmd::SetSetpoint, QByteArray("\xD0\x07", 2)); // 2000 W
        m.handle(Cmd::OutputOn, {});
    });
    // Moves the simulator's clock 4 s on; the expected readouts are then taken from the model
    // itself, so the test does not depend on where the output stands.
    p.sim->advanceClock(4000);
    p.takeSent();
    QCOMPARE(w.ReadCycle(), 0);
    const auto [forward, reflected, frequency] = p.sim->withModel([](SimModel& m) {
        return std::tuple(m.forwardPower(), m.reflectedPower(), m.frequency());
    });
    QCOMPARE(w.FPWRDig->text(), QString::number(forward));
    QCOMPARE(w.ReflectedDig->text(), QString::number(reflected));
    QCOMPARE(w.FreqLabel->text(), QString::number(frequency) + QStringLiteral(" Hz"));
    QCOMPARE(w.Goal->text(), QStringLiteral("2000"));
    QCOMPARE(w.PRFON->text(), QStringLiteral("RF ON"));
    QVERIFY(w.DCOnBtn->isChecked());
    // Reflected power scaled to the rated 5000 W over forward power, in integer arithmetic; e.g.
    // 12 reflected at 2000 forward gives 12 * 5000 / 2000 = 30.
    QCOMPARE(w.TuningP->text(), QString::number(reflected * 5000 / forward));
    QCOMPARE(w.Ch1LabelUp->text(), QString::number(forward));
    const QList<QByteArray> cycle = p.takeSent();
    // The first frame of the cycle shows which read the panel chose: 219 with the status block,
    // 162 without.
    QCOMPARE(cycle.first(), statusBlock ? cmd(219) : cmd(162));
}

void TestPanel::unitThatIsNotSupportedOrSilent_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("question");
    const QString unsupported = QStringLiteral("Unit type 'ACME' is not supported by DXP\nConnect anyway ?");
    const QString silent = QStringLiteral("No response from unit.\nMaintain Com port connection ?");
    // keep is the scripted answer to the single Connect question for each kind of unit.
    QTest::newRow("unsupported, keep") << false << true << unsupported;
    QTest::newRow("unsupported, drop") << false << false << unsupported;
    QTest::newRow("silent, keep") << true << true << silent;
    QTest::newRow("silent, drop") << true << false << silent;
}

void TestPanel::unitThatIsNotSupportedOrSilent()
{
    QFETCH(bool, silent);
    QFETCH(bool, keep);
    QFETCH(QString, question);
    SimConfig config;
    config.name = QStringLiteral("ACME");
    Panel p(config);
    // A count of -1 keeps the unit silent for every request.
    if (silent)
        p.sim->setFault({SimFault::Kind::Silent, -1, 0});
    p.script.answerAsk(keep);
    p.connect();
    // Each shown dialog is listed as kind|caption|text.
    QCOMPARE(p.shownTexts(), QStringList{QStringLiteral("ask|Connect|") + question});
    QCOMPARE(p.device().IsOpen(), keep);
    QVERIFY(!p.main->ReadTimer->isActive());
    // The info panel names the unit only when the port was kept and the unit answered; a silent
    // unit leaves it empty either way.
    QCOMPARE(p.main->Status->InfoPanelText(), keep && !silent ? QStringLiteral("ACME") : QString());
}

void TestPanel::disconnectAsksOnlyWhileTheOutputIsOn()
{
    Panel p;
    p.connect();
    QVERIFY(p.session().Disconnect()); // output off: no question
    QVERIFY(p.script.shown().isEmpty());
    QVERIFY(!p.device().IsOpen());

    p.connect();
    // Output is turned on inside the model, so the next disconnect must ask.
    p.sim->withModel([](SimModel& m) { m.handle(Cmd::OutputOn, {}); });
    // A scripted No makes Disconnect return false with the port still open.
    p.script.answerAsk(false);
    QVERIFY(!p.session().Disconnect());
    QVERIFY(p.device().IsOpen());
    QCOMPARE(p.shownTexts(), QStringList{QStringLiteral("ask|Disconnect|RF is On !\nDisconnect DXP anyway ?")});
    p.script.answerAsk(true);
    QVERIFY(p.session().Disconnect());
    QVERIFY(!p.device().IsOpen());
    QVERIFY(!p.main->ReadTimer->isActive());
}

void TestPanel::readErrorsStopTheTimer()
{
    Panel p;
    p.main->Settings->MaxReadErrors = 3;
    p.connect();
    QVERIFY(p.main->ReadTimer->isActive());
    // Silent for the next 2 reads, then answering: two ticks fail and the third succeeds, bringing
    // the count back to 0.
    p.sim->setFault({SimFault::Kind::Silent, 2, 0});
    p.session().ReadTick();
    p.session().ReadTick();
    p.session().ReadTick(); // a good cycle starts the count again
    QCOMPARE(p.session().ReadErrorCount, 0);
    // From here every read fails; after two ticks the count is 2 and the timer still runs.
    p.sim->setFault({SimFault::Kind::Silent, -1, 0});
    p.session().ReadTick();
    p.session().ReadTick();
    QVERIFY(p.main->ReadTimer->isActive());
    p.session().ReadTick();
    // The third failure reaches MaxReadErrors 3 and stops the timer.
    QVERIFY(!p.main->ReadTimer->isActive());
    // The timer button is released to match, and one notice gives the count.
    QVERIFY(!p.main->ReadTimerBtn->isChecked());
    QCOMPARE(p.shownTexts(), QStringList{QStringLiteral("notice|KRN DXP|Read timer is stopped after\n3 communication errors")});

    // A closed port stops it without a word.
    p.script.clear();
    // The timer is running again before the port closes.
    p.session().SetReadTimer(true);
    p.closePort();
    p.session().ReadTick();
    QVERIFY(!p.main->ReadTimer->isActive());
    // A closed port stops reading without a notice.
    QVERIFY(p.script.shown().isEmpty());
}

void TestPanel::alarmsBeepUntilMuted()
{
    Panel p;
    p.connect();
    p.main->ReadTimer->stop();
    TMainForm& w = *p.main;
    // Two extra status bits at once give the multiple-faults line, two lit lamps and one beep.
    p.sim->withModel([](SimModel& m) { m.setExtraStatusBits(0x80 | 0x20); });
    int beeps = ui::BeepCount();
    QCOMPARE(w.ReadCycle(), 0);
    QCOMPARE(w.PAlarm->text(), QStringLiteral("Multiple faults (click for details)"));
    QVERIFY(!w.MutePanel->isHidden());
    QCOMPARE(ui::BeepCount(), beeps + 1);
    QVERIFY(w.LinefaultLed->isLit() && w.OvertempLed->isLit());

    // Muting stops the beeps on later cycles while the alarm line stays.
    w.MuteBtn->click();
    beeps = ui::BeepCount();
    QCOMPARE(w.ReadCycle(), 0);
    QCOMPARE(ui::BeepCount(), beeps); // muted, the alarm line stays
    QCOMPARE(w.PAlarm->text(), QStringLiteral("Multiple faults (click for details)"));

    // With one bit left the line names that single fault; with none it reads No Alarms.
    p.sim->withModel([](SimModel& m) { m.setExtraStatusBits(0x80); });
    QCOMPARE(w.ReadCycle(), 0);
    QCOMPARE(w.PAlarm->text(), QStringLiteral("Line fault"));
    p.sim->withModel([](SimModel& m) { m.setExtraStatusBits(0); });
    QCOMPARE(w.ReadCycle(), 0);
    QCOMPARE(w.PAlarm->text(), QStringLiteral("No Alarms"));
    // The mute is released and its panel hidden once no alarm remains.
    QVERIFY(!w.MuteBtn->isChecked());
    QVERIFY(w.MutePanel->isHidden());
}

void TestPanel::handlersSendTheirCommands_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QByteArray>("expected");
    // Each row gives the control to click (or SetpointEdit for Return), the text put in the set
    // point edit first, and the first frame that must go out.
    QTest::newRow("output on") << "DCOnBtn" << "" << cmd(2);
    QTest::newRow("output off") << "DCOffBtn" << "" << cmd(1);
    QTest::newRow("forward regulation") << "ForwBtn" << "" << cmd(12, {2});
    QTest::newRow("load regulation") << "LoadBtn" << "" << cmd(12, {3});
    QTest::newRow("rear panel switch") << "ExtBtn" << "" << cmd(12, {1});
    QTest::newRow("user control") << "UnitControlBtn" << "" << cmd(43, {4});
    QTest::newRow("panel control") << "DXPControlBtn" << "" << cmd(43, {2});
    // 1500 is 0x05DC, sent low byte first as 0xDC, 0x05.
    QTest::newRow("set point") << "SetpointBtn" << "1500" << cmd(6, {0xDC, 0x05});
    // A negative or non-integer text goes out as 0.
    QTest::newRow("set point, negative") << "SetpointBtn" << "-5" << cmd(6, {0, 0});
    QTest::newRow("set point, not a number") << "SetpointBtn" << "0.00" << cmd(6, {0, 0});
    // 70000 must not wrap round to 4464 W: it goes out as the largest value, which the unit refuses.
    QTest::newRow("set point beyond 16 bits") << "SetpointBtn" << "70000" << cmd(6, {0xFF, 0xFF});
    // 2500 is 0x09C4, sent as 0xC4, 0x09.
    QTest::newRow("set point, Enter") << "SetpointEdit" << "2500" << cmd(6, {0xC4, 0x09});
}

void TestPanel::handlersSendTheirCommands()
{
    QFETCH(QString, control);
    QFETCH(QString, edit);
    QFETCH(QByteArray, expected);
    Panel p;
    p.connect();
    p.main->ReadTimer->stop();
    p.takeSent();
    // Only the set point rows fill the edit.
    if (!edit.isEmpty())
        p.main->SetpointEdit->setText(edit);
    if (control == QLatin1String("SetpointEdit")) {
        QTest::keyClick(p.main->SetpointEdit, Qt::Key_Return);
    } else {
        // Found by object name, so each row's control must match a widget's objectName exactly.
        auto* b = p.main->findChild<QToolButton*>(control);
        QVERIFY(b && b->isEnabled());
        b->click();
    }
    const QList<QByteArray> sent = p.takeSent();
    QVERIFY(!sent.isEmpty());
    // Only the first frame is compared.
    QCOMPARE(sent.first(), expected);
}

void TestPanel::setpointScrollBarKeys()
{
    Panel p;
    p.connect();
    p.main->ReadTimer->stop();
    TMainForm& w = *p.main;
    QScrollBar* bar = w.SetpointScrollBar;
    // The default simulated unit gives the bar a range of 0..8000.
    QCOMPARE(bar->maximum(), 8000);
    p.takeSent();
    // PageUp moves a tenth of the range (800), arrows a hundredth (80), End and Home to the ends.
    // Each key must send exactly one set point frame for the new position.
    const struct { Qt::Key key; int position; } steps[] = {
        {Qt::Key_PageUp, 800}, {Qt::Key_Right, 880}, {Qt::Key_Down, 800}, {Qt::Key_End, 8000},
        {Qt::Key_PageDown, 7200}, {Qt::Key_Home, 0},
    };
    for (const auto& s : steps) {
        QTest::keyClick(bar, s.key);
        QCOMPARE(bar->value(), s.position);
        const QList<QByteArray> sent = p.takeSent();
        QCOMPARE(sent.size(), 1);
        // The position is split low byte first; e.g. 880 is 0x0370, sent as 0x70, 0x03.
        QCOMPARE(sent.first(), cmd(6, {s.position & 0xFF, s.position >> 8}));
    }
    QTest::keyClick(bar, Qt::Key_Left); // already at 0: nothing
    QTest::keyClick(bar, Qt::Key_A);    // not in the table: swallowed
    QVERIFY(p.takeSent().isEmpty());
    QCOMPARE(bar->value(), 0);

    // With the box unchecked, moving the bar only fills the edit and marks it pending in light
    // yellow until Return sends it.
    w.SetpointCheckBox->setChecked(false);
    QTest::keyClick(bar, Qt::Key_PageUp);
    QCOMPARE(w.SetpointEdit->text(), QStringLiteral("800"));
    QVERIFY(p.takeSent().isEmpty()); // marked as pending, not sent
    QCOMPARE(w.SetpointEdit->palette().color(QPalette::Base), QColor(255, 255, 207));
    QTest::keyClick(bar, Qt::Key_Return);
    // Return sends the pending 800 (0x0320 as 0x20, 0x03) and clears the mark.
    QCOMPARE(p.takeSent().value(0), cmd(6, {0x20, 0x03}));
    QVERIFY(w.SetpointEdit->palette().color(QPalette::Base) != QColor(255, 255, 207));

    // Only the left mouse button moves the unit: a click on the track sends the new position.
    w.SetpointCheckBox->setChecked(true);
    // A left click near the right end of the track moves the bar up, and the new position is sent
    // at once.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 30, bar->height() / 2));
    QVERIFY(bar->value() > 800);
    QCOMPARE(w.SetpointEdit->text(), QString::number(bar->value()));
    QCOMPARE(p.takeSent().value(0), cmd(6, {bar->value() & 0xFF, bar->value() >> 8}));
    // A wheel notch and the bar's own context menu are too easy to hit by accident over a
    // running generator: the wheel changes nothing, no menu opens, and the menu's moves (what
    // "Right edge" would do) send nothing.
    const int held = bar->value();
    // One notch of the wheel (an angle of -120) delivered straight to the bar.
    QWheelEvent wheel(QPointF(10, 5), bar->mapToGlobal(QPointF(10, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    QCOMPARE(bar->value(), held);
    QCOMPARE(bar->contextMenuPolicy(), Qt::NoContextMenu);
    // Moves the bar the way the context menu's edge entries do: nothing is sent and the edit keeps
    // the held value.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QVERIFY(p.takeSent().isEmpty());
    QCOMPARE(w.SetpointEdit->text(), QString::number(held));
    // A new unit's range moves nothing on the wire.
    bar->setMaximum(500);
    QVERIFY(p.takeSent().isEmpty());
}

void TestPanel::statusBarKeepsRefusalsUntilTheNextAction()
{
    Panel p;
    p.connect();
    p.main->ReadTimer->stop();
    TMainForm& w = *p.main;
    // 9000 is above the unit's 8000 W, so the unit refuses it and the refusal stands in the error
    // panel.
    w.SetpointEdit->setText(QStringLiteral("9000"));
    w.SetpointBtn->click();
    const QString refused = QStringLiteral("Cmd 6: CSR Data out of range");
    QCOMPARE(w.Status->ErrorPanelText(), refused);
    QCOMPARE(w.ReadCycle(), 0);
    QCOMPARE(w.Status->ErrorPanelText(), refused); // a good cycle leaves it standing

    p.sim->setFault({SimFault::Kind::Silent, 1, 0});
    // One silent read makes the cycle return -3 and shows a timeout with the link in the error
    // state; the next good cycle clears it, unlike a refusal.
    QCOMPARE(w.ReadCycle(), -3);
    QCOMPARE(w.Status->ErrorPanelText(), QStringLiteral("Cmd 219: Timeout"));
    QCOMPARE(w.Status->CurrentCommState(), CommState::Error);
    QCOMPARE(w.ReadCycle(), 0);
    QCOMPARE(w.Status->ErrorPanelText(), QString()); // a link error clears at once

    // A reply too short for its layout is a failed read, not stale bytes shown as live values.
    p.sim->setFault({SimFault::Kind::Empty, 1, 0});
    // An empty reply gives -2 and names how many bytes the status read needed.
    QCOMPARE(w.ReadCycle(), -2);
    QCOMPARE(w.Status->ErrorPanelText(), QStringLiteral("Cmd 219: Short reply: 0 of 21 bytes"));
    QCOMPARE(w.ReadCycle(), 0);

    w.SetpointEdit->setText(QStringLiteral("9000"));
    w.SetpointBtn->click();
    w.DCOffBtn->click(); // the next action clears the refusal
    QCOMPARE(w.Status->ErrorPanelText(), QString());
}

void TestPanel::settingsRoundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("line3.dxp"));
    {
        Panel p;
        TMainForm& w = *p.main;
        w.Settings->MaxReadErrors = 7;
        w.Settings->BaudRate = QStringLiteral("9600");
        w.Settings->Header = QStringLiteral("Line 3");
        w.ReadTimer->setInterval(2000);
        // A host with a space checks that values are stored as typed.
        p.session().GatewayHosts = QStringList{QStringLiteral("gw-a"), QStringLiteral("gw b")};
        p.session().Mode = ConnMode::Gateway;
        w.ConnectBar->SetPortText(QStringLiteral("/dev/ttyUSB3"));
        w.SelCh1->setCurrentIndex(3);
        // SaveSettingsTo writes the file and CanClose stores the settings; the Panel is destroyed
        // at the end of the block.
        p.session().SaveSettingsTo(file);
        QVERIFY(p.session().CanClose()); // saves to the registry
    }
    QFile text(file);
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QString ini = QString::fromUtf8(text.readAll());
    // Each line must appear in the file verbatim; ModbusList2 holds the second host, so the
    // entries count from 1.
    for (const char* line : {"[KRN DXP]", "ComPort=/dev/ttyUSB3", "ModbusListN=2", "ModbusList2=gw b", "Header=Line 3", "BaudRate=9600"})
        QVERIFY2(ini.contains(QLatin1String(line)), line);

    // A fresh panel that has only the stored settings to go by.
    Panel fromRegistry;
    TMainForm& r = *fromRegistry.main;
    QCOMPARE(r.Settings->MaxReadErrors, 7);
    QCOMPARE(r.Settings->BaudRate, QStringLiteral("9600"));
    QCOMPARE(r.ReadTimer->interval(), 2000);
    QCOMPARE(fromRegistry.session().GatewayHosts, (QStringList{QStringLiteral("gw-a"), QStringLiteral("gw b")}));
    QCOMPARE(fromRegistry.session().Mode, ConnMode::Gateway);
    QCOMPARE(r.ConnectBar->PortText(), QStringLiteral("/dev/ttyUSB3"));
    QCOMPARE(r.Settings->Header, QString()); // never in the registry
    QCOMPARE(r.SelCh1->currentIndex(), 0);   // start-up always begins with forward power

    // Loading the file brings back what the stored settings leave out: the header and the channel
    // choice.
    QVERIFY(fromRegistry.session().LoadSettingsFile(file));
    QCOMPARE(r.Settings->Header, QStringLiteral("Line 3"));
    QCOMPARE(r.SelCh1->currentIndex(), 3);
    QCOMPARE(fromRegistry.session().SettingsFile, file);

    // A window closed before its start-up read the registry leaves the stored settings alone.
    {
        // A bare window that was never shown, so its start-up never read the stored settings.
        TMainForm neverStarted;
        QVERIFY(neverStarted.Session().CanClose());
    }
    Panel again;
    // Still 7: closing the never-started window overwrote nothing.
    QCOMPARE(again.main->Settings->MaxReadErrors, 7);
}

void TestPanel::settingsFileNotices()
{
    QTemporaryDir dir;
    Panel p;
    const QString missing = dir.filePath(QStringLiteral("missing.dxp"));
    QVERIFY(!p.session().LoadSettingsFile(missing));
    const QString other = dir.filePath(QStringLiteral("other.dxp"));
    QFile f(other);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A valid key in the wrong section; the whole file must be refused.
    f.write("[Settings]\nMaxReadErrors=99\n");
    f.close();
    QVERIFY(!p.session().LoadSettingsFile(other));
    // 5 is the default limit, untouched by the refused file.
    QCOMPARE(p.main->Settings->MaxReadErrors, 5); // nothing changed, not even other sections
    QCOMPARE(p.shownTexts(), (QStringList{
                                 QStringLiteral("notice|Load settings|File  ") + missing + QStringLiteral("  does not exist"),
                                 QStringLiteral("notice|Load settings|Wrong settings file\nSection 'KRN DXP' does not exist"),
                             }));
    // After both failures no settings file is recorded.
    QCOMPARE(p.session().SettingsFile, QString());
}

void TestPanel::lockDisablesEverythingThatSends()
{
    Panel p;
    p.connect();
    p.main->ReadTimer->stop();
    TMainForm& w = *p.main;
    QTest::keyClicks(w.SetpointEdit, QStringLiteral("1")); // typed, not sent: pending
    // The scripted password dialog answers OK with a password, which then guards the lock.
    p.script.answerPassword(true, QStringLiteral("s3cret"));
    p.session().ToggleLock();
    QVERIFY(p.session().Locked);
    QVERIFY(w.LockBtn->isChecked());
    QCOMPARE(w.LockMenuItem->text(), QStringLiteral("&Unlock DXP"));
    // While locked, the pending edit is drawn in the button colour instead of the pending yellow.
    QCOMPARE(w.SetpointEdit->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
    // A disabled Send button keeps the style's greyed caption, pending mark or not.
    const QColor greyed = QApplication::palette(w.SetpointBtn).color(QPalette::Disabled, QPalette::ButtonText);
    QCOMPARE(w.SetpointBtn->palette().color(QPalette::Disabled, QPalette::ButtonText), greyed);
    // Every control that sends, the connect button included, is disabled.
    for (QWidget* c : std::initializer_list<QWidget*>{w.DCOnBtn, w.DCOffBtn, w.ForwBtn, w.LoadBtn, w.ExtBtn,
                                                      w.DXPControlBtn, w.UnitControlBtn, w.SetpointEdit,
                                                      w.SetpointBtn, w.SetpointScrollBar, w.SetpointCheckBox,
                                                      w.ReadTimerBtn, w.ConnectBar->ConnectBtn()})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    for (QAction* a : {w.LoadSettingsMenuItem, w.SaveSettingsMenuItem, w.SaveSettingsAsMenuItem, w.DemoMenuItem, w.ReadTimerMenuItem})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    // No key reaches a sending handler either.
    p.takeSent();
    // Keys that would send through the bar or the edit are ignored while locked.
    QTest::keyClick(w.SetpointScrollBar, Qt::Key_PageUp);
    QTest::keyClick(w.SetpointEdit, Qt::Key_Return);
    QVERIFY(p.takeSent().isEmpty());

    // A wrong password keeps the lock and shows a notice; a cancelled dialog below keeps it
    // silently.
    p.script.answerPassword(true, QStringLiteral("wrong"));
    p.session().ToggleLock();
    QVERIFY(p.session().Locked);
    QVERIFY(w.LockBtn->isChecked());
    p.script.answerPassword(false, {});
    p.session().ToggleLock();
    QVERIFY(p.session().Locked);
    p.script.answerPassword(true, QStringLiteral("s3cret"));
    p.session().ToggleLock();
    QVERIFY(!p.session().Locked);
    QCOMPARE(w.SetpointEdit->palette().color(QPalette::Base), QColor(255, 255, 207)); // the mark is back
    QVERIFY(w.DCOnBtn->isEnabled());
    QCOMPARE(p.script.shown().count(), 5); // four password dialogs and one notice
    // The notice comes third, after the locking dialog and the wrong-password dialog.
    QCOMPARE(p.shownTexts().at(2), QStringLiteral("notice|KRN DXP|Wrong password"));

    // Locked without a password: the next click unlocks without asking.
    p.script.answerPassword(true, QString());
    // Locking with an empty password leaves nothing to check on unlock.
    p.session().ToggleLock();
    QVERIFY(p.session().Locked);
    p.script.clear();
    p.session().ToggleLock();
    QVERIFY(!p.session().Locked);
    QVERIFY(p.script.shown().isEmpty());
}

void TestPanel::throughANetworkGateway()
{
    SimGatewayServer gateway{SimGatewayServer::Options{}};
    QString error;
    QVERIFY(gateway.start(&error));
    Panel p;
    TMainForm& w = *p.main;
    // The panel is pointed at the port the local test gateway listens on.
    w.Settings->TCPPort = gateway.port();
    p.session().SetConnMode(ConnMode::Gateway);
    QVERIFY(p.session().ConnectNetwork(QStringLiteral("127.0.0.1"), true));
    QCOMPARE(p.session().Mode, ConnMode::Gateway); // the gateway serves its unit directly
    QVERIFY(p.device().IsOpen());
    QVERIFY(w.ReadTimer->isActive());
    QCOMPARE(w.Status->RemotePanelText(), QStringLiteral("127.0.0.1"));
    // The host that connected is remembered in the gateway list.
    QCOMPARE(p.session().GatewayHosts, QStringList{QStringLiteral("127.0.0.1")});
    QVERIFY(p.script.shown().isEmpty());

    QVERIFY(p.session().ConnectNetwork(QString(), true)); // an empty host only disconnects
    QVERIFY(!p.device().GatewayConnected());
    QVERIFY(!w.ReadTimer->isActive());
    // Multi-port mode with no gateway yet: the gateway is what to connect to, so its panel blinks
    // (the local port list is no gateway's list).
    p.session().Mode = ConnMode::GatewayPorts;
    // Reads the Window colour of the named status panel.
    auto colour = [&w](const char* panel) {
        return w.Status->findChild<QWidget*>(QLatin1String(panel))->palette().color(QPalette::Window);
    };
    QSet<QRgb> remote, port;
    // Two status timer ticks: the remote panel must change colour between them while the port
    // panel keeps one colour.
    for (int tick = 0; tick < 2; ++tick) {
        w.Status->StatusTimerTimer();
        remote << colour("RemotePanel").rgb();
        port << colour("PortPanel").rgb();
    }
    QCOMPARE(remote.size(), 2);
    QCOMPARE(port.size(), 1);

    // The server is stopped but the same port kept, so the next connect is refused.
    const int tcpPort = gateway.port();
    gateway.stop();
    w.Settings->TCPPort = tcpPort;
    // ConnectNetwork returns true for both hosts; the refused connection and the unknown name show
    // only as notices.
    QVERIFY(p.session().ConnectNetwork(QStringLiteral("127.0.0.1"), true));
    QVERIFY(p.session().ConnectNetwork(QStringLiteral("gateway.plant.example"), true));
    QCOMPARE(p.shownTexts(), (QStringList{
                                 QStringLiteral("notice|Connect|Can't connect to 127.0.0.1\n[10061] No server application running"),
                                 QStringLiteral("notice|Connect|Can't find site:\ngateway.plant.example"),
                             }));
    QVERIFY(!p.device().GatewayConnected());
}

QTEST_MAIN(TestPanel)
#include "tst_panel.moc"
