// What keeps an operator at a live generator safe: the set point controls start from the
// unit's set point, risky questions default to No, and stale values never look live.
#include "PanelFixture.h"

#include "Commands.h"
#include "TzGauge.h"
#include "TzLed.h"
#include "TzScope.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QMap>
#include <cmath>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace {
// Packs v as two bytes, low byte first, the order the set point data takes in these tests; e.g.
// 1500 (0x05DC) gives 0xDC then 0x05. Only the low 16 bits of v are kept.
QByteArray le16(int v)
{
    const char bytes[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
    return QByteArray(bytes, 2);
}
// True when any captured frame starts with the given command byte. Empty frames are skipped so
// f[0] is never read past the end, and the byte is read unsigned so command numbers above 127
// still compare equal.
bool sentCommand(const QList<QByteArray>& sent, int command)
{
    for (const QByteArray& f : sent)
        if (!f.isEmpty() && static_cast<std::uint8_t>(f[0]) == command)
            return true;
    return false;
}
// Relative luminance of a colour as screens show it (sRGB), 0 black .. 1 white.
double luminance(QRgb c)
{
    // Turns one 8-bit channel into linear light: values up to the 0.03928 knee scale linearly,
    // larger ones follow the 2.4 power curve; 0 gives 0 and 255 gives 1.
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // Green carries most of the weight, so pure green (0,255,0) comes out near 0.7152 while pure
    // blue gives only 0.0722.
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The strongest contrast between the most common colour of the area (the background) and
// any other pixel in it (the text), as the ratio used for readable text: 1 is none, 21 is
// black on white.
double textContrast(const QImage& image, const QRect& area)
{
    // Counts every pixel colour in the area; QRect's right and bottom are inclusive, so the loops
    // cover the whole rectangle.
    QMap<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    // The most frequent colour is taken as the background. Only a strictly larger count replaces
    // it, so on a tie the colour first in key order wins. An empty area leaves background 0 and no
    // counts, giving a result of 1.
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    const double lb = luminance(background);
    // Starting at 1 means a single-colour area returns 1, and comparing the background with itself
    // never lowers the result.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = luminance(it.key());
        // The lighter luminance goes on top of the ratio, so it is never below 1; white against
        // black gives 1.05 / 0.05 = 21.
        best = std::max(best, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
    }
    return best;
}

// Light text on dark window, base and button colours, used by readableUnderADarkPalette to see
// whether the panel's controls stay readable under a dark desktop theme.
QPalette darkDesktop()
{
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230), dim(120, 120, 120);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    // setColor without a group set each role for every group above; this then overrides the
    // Disabled group for the three text roles only, so disabled text is mid grey.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dim);
    return p;
}

// Changes the set point inside the simulated unit through its model, as if set at the unit itself;
// the panel sends no frame for it, which the sentCommand checks rely on.
void setUnitSetpoint(Panel& p, int watts)
{
    p.sim->withModel([&](SimModel& m) { return m.handle(Cmd::SetSetpoint, le16(watts)); });
}
} // namespace

class TestOperator : public QObject {
    Q_OBJECT
private slots:
    // Each test starts with no stored settings, so nothing written by an earlier test, such as the
    // window position saved on close, carries over.
    void init() { forgetStoredSettings(); }
    void setpointControlsStartFromTheUnit_data();
    void setpointControlsStartFromTheUnit();
    void setpointFollowsReadsButNotOverTypedValue();
    void riskyQuestionsDefaultToNo_data();
    void riskyQuestionsDefaultToNo();
    void displayStateByConnection_data();
    void displayStateByConnection();
    void settingsFileNamedWithoutFolder_data();
    void settingsFileNamedWithoutFolder();
    void windowPositionDoesNotCreep();
    void windowIconIsTheDesktopIcon();
    void readableUnderADarkPalette_data();
    void readableUnderADarkPalette();
    void screenReaderNamesAndValues();
};

// Rows cover a unit with the status block, one without it (the row name says its set point comes
// as parameter 17), and a unit at 0 W, where the controls must show 0 and not some other starting
// value.
void TestOperator::setpointControlsStartFromTheUnit_data()
{
    QTest::addColumn<bool>("statusBlock");
    QTest::addColumn<int>("macId");
    QTest::addColumn<int>("unitSetpoint");
    QTest::newRow("status block unit") << true << 255 << 1500;
    QTest::newRow("older unit, set point as parameter 17") << false << 100 << 1500;
    QTest::newRow("unit at 0 W") << true << 255 << 0;
}

void TestOperator::setpointControlsStartFromTheUnit()
{
    QFETCH(bool, statusBlock);
    QFETCH(int, macId);
    QFETCH(int, unitSetpoint);
    // size becomes the bar's maximum, checked as 5000 below; statusBlock and macId vary per row.
    SimConfig config;
    config.size = 5000;
    config.statusBlock = statusBlock;
    config.macId = macId;
    Panel p(config);
    // With a manual clock the simulator's time moves only when the test advances it.
    p.sim->setManualClock(true);
    // Set before connecting, so the panel can only learn it while connecting, not from a later
    // read.
    setUnitSetpoint(p, unitSetpoint);
    p.connect();
    TMainForm& w = *p.main;
    QVERIFY(w.ReadTimer->isActive());
    // With the timer stopped, only explicit calls and key presses talk to the unit, so the frames
    // checked below come from those alone.
    w.ReadTimer->stop();
    QVERIFY(w.SetpointScrollBar->isEnabled());
    QCOMPARE(w.SetpointScrollBar->maximum(), 5000);
    QCOMPARE(w.SetpointScrollBar->value(), unitSetpoint);
    QCOMPARE(w.SetpointEdit->text(), QString::number(unitSetpoint));
    QCOMPARE(w.Goal->text(), QString::number(unitSetpoint));
    // Learning the set point sent nothing to the unit.
    QVERIFY(!sentCommand(p.takeSent(), Cmd::SetSetpoint));
    // The unit still holds its starting value, so connecting wrote nothing back.
    QCOMPARE(p.sim->withModel([](SimModel& m) { return m.setpoint(); }), unitSetpoint);

    // One step up from there is a step up, not a cut to the bottom of the bar.
    w.SetpointScrollBar->setFocus();
    // Right is one small step: 50 on a 5000 W bar. From 1500 the unit must end at 1550, from 0 at
    // 50; a bar that still sat at its minimum would have sent 50 in the 1500 row.
    QTest::keyClick(w.SetpointScrollBar, Qt::Key_Right);
    QCOMPARE(p.sim->withModel([](SimModel& m) { return m.setpoint(); }), unitSetpoint + 50);
    QCOMPARE(w.SetpointEdit->text(), QString::number(unitSetpoint + 50));
}

void TestOperator::setpointFollowsReadsButNotOverTypedValue()
{
    // Default configuration apart from the size; the unit starts at 1000 W before the panel
    // connects.
    SimConfig config;
    config.size = 5000;
    Panel p(config);
    p.sim->setManualClock(true);
    setUnitSetpoint(p, 1000);
    p.connect();
    TMainForm& w = *p.main;
    w.ReadTimer->stop();
    QCOMPARE(w.SetpointEdit->text(), QStringLiteral("1000"));

    // Changed at the unit (its user port, another host): the controls follow on the next read.
    setUnitSetpoint(p, 2500);
    // Drops the frames sent so far, so the check after the read covers that cycle only.
    p.takeSent();
    // ReadCycle gives 0 for a good cycle; failed cycles give negative values.
    QCOMPARE(w.ReadCycle(), 0);
    QCOMPARE(w.SetpointEdit->text(), QStringLiteral("2500"));
    QCOMPARE(w.SetpointScrollBar->value(), 2500);
    QVERIFY(!sentCommand(p.takeSent(), Cmd::SetSetpoint));

    // A value the operator typed and has not sent yet stays as typed.
    w.SetpointEdit->setFocus();
    // With the text selected, the typed digits replace 2500 instead of being appended to it.
    w.SetpointEdit->selectAll();
    QTest::keyClicks(w.SetpointEdit, QStringLiteral("3000"));
    // The unit moves to 2000 while 3000 is still typed and unsent: the read must update Goal, the
    // unit's value, but leave the edit as typed.
    setUnitSetpoint(p, 2000);
    QCOMPARE(w.ReadCycle(), 0);
    QCOMPARE(w.SetpointEdit->text(), QStringLiteral("3000"));
    QCOMPARE(w.Goal->text(), QStringLiteral("2000"));
    QVERIFY(!sentCommand(p.takeSent(), Cmd::SetSetpoint));
    // Sent, the bar and edit follow the unit again.
    QTest::keyClick(w.SetpointEdit, Qt::Key_Return);
    QCOMPARE(p.sim->withModel([](SimModel& m) { return m.setpoint(); }), 3000);
    setUnitSetpoint(p, 1200);
    QCOMPARE(w.ReadCycle(), 0);
    QCOMPARE(w.SetpointEdit->text(), QStringLiteral("1200"));
}

// Each row is one way to drop a running generator; caption and text are the exact question that
// must appear for it.
void TestOperator::riskyQuestionsDefaultToNo_data()
{
    QTest::addColumn<QString>("flow");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("disconnect while RF is on") << "disconnect" << "Disconnect" << "RF is On !\nDisconnect DXP anyway ?";
    QTest::newRow("reconnect while RF is on") << "reconnect" << "Reconnect" << "RF is On !\nReconnect DXP anyway ?";
    QTest::newRow("close while RF is on") << "close" << "Disconnect and close" << "RF is On !\nDisconnect and close DXP anyway ?";
    QTest::newRow("close while locked") << "locked" << "Close DXP" << "DXP is locked. Close DXP anyway?";
}

void TestOperator::riskyQuestionsDefaultToNo()
{
    QFETCH(QString, flow);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    Panel p;
    p.connect();
    p.main->ReadTimer->stop();
    // The locked row only needs the lock flag; the other rows turn RF output on through the
    // session, where status 0 means the unit accepted the command.
    if (flow == QLatin1String("locked")) {
        p.session().Locked = true;
    } else {
        QCOMPARE(p.session().Command(Cmd::OutputOn).status, 0);
    }
    // Forgets earlier dialogs, so exactly one question from the flow under test is expected.
    p.script.clear();
    // Disconnect and close return false when the answer is No; the reconnect flow is judged by the
    // dialog and the port still being open.
    if (flow == QLatin1String("disconnect"))
        QVERIFY(!p.session().Disconnect());
    else if (flow == QLatin1String("reconnect"))
        p.session().ConnectSerial(p.sim->portPath(), true);
    else
        QVERIFY(!p.main->close());
    const auto shown = p.script.shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, QStringLiteral("ask"));
    QCOMPARE(shown[0].caption, caption);
    QCOMPARE(shown[0].text, text);
    // defaultNo marks No as the button Enter picks, so an accidental Enter keeps the generator
    // connected.
    QVERIFY(shown[0].defaultNo);
    // The scripted No (what Enter now gives) keeps the unit connected.
    QVERIFY(p.device().IsOpen());
    // The window did not close either.
    QVERIFY(p.main->isVisible());
}

// live says whether the readouts count as current values, buttons whether ON, OFF and the mode
// buttons can be used; only the errors row splits the two, with stale values and usable buttons.
void TestOperator::displayStateByConnection_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("buttons"); // ON, OFF and the mode buttons usable
    QTest::newRow("never connected") << "start" << false << false;
    QTest::newRow("connected and reading") << "reading" << true << true;
    QTest::newRow("disconnected after reading") << "disconnected" << false << false;
    QTest::newRow("reading stopped for errors") << "errors" << false << true;
    QTest::newRow("port gone under the panel") << "gone" << false << false;
    QTest::newRow("demo mode, one cycle") << "demo" << true << true;
}

void TestOperator::displayStateByConnection()
{
    QFETCH(QString, state);
    QFETCH(bool, live);
    QFETCH(bool, buttons);
    Panel p;
    p.sim->setManualClock(true);
    TMainForm& w = *p.main;
    // The style's standard button colour, which indicators must show when the values are not live.
    const QColor face = w.style()->standardPalette().color(QPalette::Button);
    const QColor lime(0, 255, 0);
    // Every row but start and demo first connects with live values, so disconnecting, read errors
    // and a lost port each begin from a live display.
    if (state != QLatin1String("start") && state != QLatin1String("demo")) {
        // With a limit of 2, two failed ticks are enough to stop the read timer in the errors row.
        w.Settings->MaxReadErrors = 2;
        p.connect();
        QVERIFY(w.ShowsLiveValues());
        w.ReadTimer->stop();
    }
    if (state == QLatin1String("disconnected")) {
        p.session().Disconnect();
    } else if (state == QLatin1String("errors")) {
        w.ReadTimer->start();
        // A count of -1 keeps the unit silent for every read until clearFault.
        p.sim->setFault({SimFault::Kind::Silent, -1, 0});
        p.session().ReadTick();
        p.session().ReadTick();
        QVERIFY(!w.ReadTimer->isActive());
        // The fault is cleared only after the timer has stopped, so the state checked is the
        // stopped one.
        p.sim->clearFault();
    } else if (state == QLatin1String("gone")) {
        w.ReadTimer->start();
        // The port closes under the running timer; the next tick finds it gone and stops reading.
        p.closePort();
        p.session().ReadTick();
        QVERIFY(!w.ReadTimer->isActive());
    } else if (state == QLatin1String("demo")) {
        w.DemoMenuItem->trigger();
        QVERIFY(p.session().Demo);
        // One cycle in demo mode, without p.connect, must still count as live with usable mode
        // buttons.
        w.ReadCycle();
    }

    QCOMPARE(w.ShowsLiveValues(), live);
    // Each readout is enabled exactly when the values are live; the object name in the message
    // tells which one disagreed.
    for (QWidget* r : std::initializer_list<QWidget*>{w.FPWRDig, w.ReflectedDig, w.LoadDig, w.Goal, w.FreqLabel, w.GAMMA, w.VSWR})
        QVERIFY2(r->isEnabled() == live, qPrintable(r->objectName()));
    // NoDataMark is the visible sign of stale values and shows whenever they are not live.
    QCOMPARE(w.NoDataMark->isVisible(), !live);
    if (!live) {
        // Lamps dark, indicators in the face colour: "Interlock Closed" is not green.
        for (TzLed* l : {w.FMLed, w.LMLed, w.FixedLed, w.FixedFreqzLed})
            QVERIFY2(!l->isLit(), qPrintable(l->objectName()));
        for (QLabel* l : {w.PRFON, w.PInterlock, w.PAlarm, w.AtSP, w.RFReq})
            QCOMPARE(l->palette().color(QPalette::Window), face);
    } else if (state == QLatin1String("reading")) {
        // Reading row only: the simulated unit reports the interlock closed, drawn lime, with the
        // FM lamp lit.
        QCOMPARE(w.PInterlock->palette().color(QPalette::Window), lime);
        QVERIFY(w.FMLed->isLit());
    }
    for (QToolButton* b : {w.ForwBtn, w.LoadBtn, w.ExtBtn})
        QVERIFY2(b->isEnabled() == buttons, qPrintable(b->objectName()));
    // Only rows that connected to the simulated unit, which has output control, check these
    // buttons.
    if (state != QLatin1String("start") && state != QLatin1String("demo")) {
        // The unit has output control: its own buttons follow the connection.
        for (QWidget* b : std::initializer_list<QWidget*>{w.DCOnBtn, w.DCOffBtn, w.DXPControlBtn, w.SetpointBtn})
            QVERIFY2(b->isEnabled() == buttons, qPrintable(b->objectName()));
    }
    // A click on ON without a unit is not left drawn pressed.
    if (!buttons) {
        // A click on a disabled ON button must leave it unchecked, so it never looks as if output
        // were on.
        QTest::mouseClick(w.DCOnBtn, Qt::LeftButton);
        QVERIFY(!w.DCOnBtn->isChecked());
    }
}

// A settings file given to the window by bare name is looked for in the current folder first, then
// beside the program; an empty loadedFrom means neither holds it and a notice names the path
// beside the program.
void TestOperator::settingsFileNamedWithoutFolder_data()
{
    QTest::addColumn<bool>("inCurrentFolder");
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<QString>("loadedFrom"); // "here", "program" or "" (the notice)
    QTest::newRow("in the current folder") << true << false << "here";
    QTest::newRow("in both: the current folder wins") << true << true << "here";
    QTest::newRow("beside the program only") << false << true << "program";
    QTest::newRow("nowhere") << false << false << "";
}

void TestOperator::settingsFileNamedWithoutFolder()
{
    QFETCH(bool, inCurrentFolder);
    QFETCH(bool, besideProgram);
    QFETCH(QString, loadedFrom);
    useTestSettings();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The process id keeps parallel runs apart in the program's folder, which every run shares.
    const QString name = QStringLiteral("operator-%1.dxp").arg(QCoreApplication::applicationPid());
    const QString here = dir.filePath(name);
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    // A failed QVERIFY here returns from the lambda only; the failure is still recorded and ends
    // the test at its next check.
    auto write = [](const QString& path, const QString& port) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The smallest file the loader accepts: the section it looks for and a port, whose value
        // tells which copy was loaded.
        f.write(QStringLiteral("[KRN DXP]\nComPort=%1\n").arg(port).toUtf8());
    };
    if (inCurrentFolder)
        write(here, QStringLiteral("from-here"));
    if (besideProgram)
        write(program, QStringLiteral("from-program"));
    const QString before = QDir::currentPath();
    // Makes the temporary folder the current one while the window loads its settings.
    QDir::setCurrent(dir.path());
    {
        ui::DialogScript script;
        TMainForm w({name});
        w.show();
        // The folder is restored and the copy beside the program removed before any QCOMPARE can
        // return early and leave them behind.
        QDir::setCurrent(before);
        QFile::remove(program);
        if (loadedFrom == QLatin1String("here")) {
            QCOMPARE(w.Session().SettingsFile, here);
            QCOMPARE(w.PortText(), QStringLiteral("from-here"));
        } else if (loadedFrom == QLatin1String("program")) {
            QCOMPARE(w.Session().SettingsFile, program);
            QCOMPARE(w.PortText(), QStringLiteral("from-program"));
        } else {
            QCOMPARE(w.Session().SettingsFile, QString());
            QCOMPARE(script.shown().size(), 1);
            // The notice names the path beside the program, the last place searched, with the
            // doubled spaces of the panel's own text.
            QCOMPARE(script.shown()[0].text, QStringLiteral("File  ") + program + QStringLiteral("  does not exist"));
        }
        w.close();
    }
}

void TestOperator::windowPositionDoesNotCreep()
{
    forgetStoredSettings();
    {
        // Scoped so the QSettings object is destroyed, and its values written, before the first
        // window reads them.
        QSettings stored{QLatin1String(kSettingsOrganisation), QLatin1String(kSettingsApplication)};
        stored.setValue(QStringLiteral("Main/Top"), 120);
        stored.setValue(QStringLiteral("Main/Left"), 150);
    }
    // Start and close a few times: the frame comes back where it was, and the same place is
    // stored again.
    for (int round = 0; round < 3; ++round) {
        ui::DialogScript script;
        auto w = std::make_unique<TMainForm>();
        w->show();
        // QTRY_COMPARE waits for the window system to place the window. Three rounds catch a
        // position that shifts a little on each save and restore, such as one stored for the
        // client area and restored as the frame.
        QTRY_COMPARE(w->frameGeometry().topLeft(), QPoint(150, 120));
        // Closing stores the position again, which must equal what was read.
        QVERIFY(w->close());
        QSettings stored{QLatin1String(kSettingsOrganisation), QLatin1String(kSettingsApplication)};
        QCOMPARE(stored.value(QStringLiteral("Main/Top")).toInt(), 120);
        QCOMPARE(stored.value(QStringLiteral("Main/Left")).toInt(), 150);
    }
}

void TestOperator::windowIconIsTheDesktopIcon()
{
    useTestSettings();
    TMainForm w;
    const QIcon icon = w.windowIcon();
    QVERIFY(!icon.isNull());
    // Drawn from the SVG: something on a transparent ground, at a size a dock would use.
    const QImage image = icon.pixmap(128, 128).toImage();
    QCOMPARE(image.size(), QSize(128, 128));
    // A transparent corner and a drawn centre show the icon was rendered with its transparent
    // ground, not onto a filled square.
    QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
    QVERIFY(qAlpha(image.pixel(64, 64)) > 0);
}

// Live and stale forms of the same control are separate rows, since each is drawn in its own
// colours.
void TestOperator::readableUnderADarkPalette_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("forward power digits") << "digits";
    QTest::newRow("forward power digits, no data") << "stale digits";
    QTest::newRow("interlock indicator, lit") << "interlock";
    QTest::newRow("interlock indicator, no data") << "stale interlock";
    QTest::newRow("scope channel box") << "channel";
    QTest::newRow("set point typed, not sent") << "pending";
    QTest::newRow("connect bar port box") << "port";
}

void TestOperator::readableUnderADarkPalette()
{
    QFETCH(QString, control);
    useTestSettings();
    const QPalette before = QApplication::palette();
    QApplication::setPalette(darkDesktop());
    // Puts the original application palette back on every exit, including an early return from a
    // failed QVERIFY, so later tests do not run dark.
    struct Restore {
        QPalette p;
        ~Restore() { QApplication::setPalette(p); }
    } restore{before};
    ui::DialogScript script;
    TMainForm w;
    w.show(); // start-up: demo layout, then no unit: the values are stale

    QWidget* target = nullptr;
    QString expectedText;
    if (control.endsWith(QLatin1String("digits"))) {
        if (control == QLatin1String("digits")) {
            // Default values published and marked live make the digits current; the stale row
            // skips this and stays as start-up left it.
            w.Session().PublishValues(LiveValues{});
            w.SetLive(true);
        }
        // Eight wide digits give plenty of text pixels to measure.
        w.FPWRDig->setText(QStringLiteral("8888"));
        target = w.FPWRDig;
    } else if (control.endsWith(QLatin1String("interlock"))) {
        // Both interlock rows publish the same values; only the live flag differs.
        w.Session().PublishValues(LiveValues{}); // interlock closed: lime
        w.SetLive(control == QLatin1String("interlock"));
        target = w.PInterlock;
    } else if (control == QLatin1String("channel")) {
        target = w.SelCh1;
    } else if (control == QLatin1String("pending")) {
        // Without a unit the edit starts disabled, so it is enabled by hand to type a pending
        // value.
        w.SetpointEdit->setEnabled(true);
        w.SetpointEdit->setFocus();
        w.SetpointEdit->selectAll();
        QTest::keyClicks(w.SetpointEdit, QStringLiteral("8888"));
        // Deselecting keeps the selection colours out of the measured area.
        w.SetpointEdit->deselect();
        target = w.SetpointEdit;
    } else {
        w.ConnectBar->SetPortText(QStringLiteral("/dev/ttyUSB8"));
        // Looked up by name first; otherwise the visible combo box showing the port text just set
        // is used.
        target = w.ConnectBar->findChild<QComboBox*>(QStringLiteral("ComPortComboBox"));
        if (!target)
            for (QComboBox* c : w.ConnectBar->findChildren<QComboBox*>())
                if (c->isVisible() && c->currentText() == QLatin1String("/dev/ttyUSB8"))
                    target = c;
    }
    QVERIFY(target);
    QVERIFY(target->isVisible());
    const QImage image = target->grab().toImage();
    // The inside, clear of frames and of a combo box's arrow.
    const QRect inside = image.rect().adjusted(4, 4, -4, -4);
    const QRect area = qobject_cast<QComboBox*>(target) ? inside.adjusted(0, 0, -inside.width() / 3, 0) : inside;
    const double contrast = textContrast(image, area);
    // One legible stroke is enough to pass, since the strongest pixel counts; the message prints
    // the measured ratio.
    QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1: contrast %2").arg(control).arg(contrast)));
}

void TestOperator::screenReaderNamesAndValues()
{
    useTestSettings();
    ui::DialogScript script;
    TMainForm w;
    w.show();
    // Distinct values let each readout be matched to its control; the status lights the
    // overtemperature lamp only.
    LiveValues v;
    v.forward = 2001;
    v.reflected = 12;
    v.load = 1989;
    v.setpoint = 2000;
    v.frequency = 1950000;
    v.status = Status::Overtemperature;
    w.Session().PublishValues(v);
    w.SetLive(true);

    // Returns a marker text when a widget has no accessible interface, so the compare fails with a
    // readable message instead of crashing.
    auto read = [](QObject* o, QAccessible::Text t) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
        return iface ? iface->text(t) : QStringLiteral("(no interface)");
    };
    // What a screen reader says: "Forward Power 2001 Watts".
    const struct {
        QObject* object;
        QString name, value;
    } readouts[] = {
        {w.FPWRDig, QStringLiteral("Forward Power"), QStringLiteral("2001 Watts")},
        {w.ReflectedDig, QStringLiteral("Reflected Power"), QStringLiteral("12 Watts")},
        {w.LoadDig, QStringLiteral("Load Power"), QStringLiteral("1989 Watts")},
        {w.Goal, QStringLiteral("Set point"), QStringLiteral("2000 Watts")},
        {w.FreqLabel, QStringLiteral("Frequency"), QStringLiteral("1950000 Hz")},
    };
    for (const auto& r : readouts) {
        QCOMPARE(read(r.object, QAccessible::Name), r.name);
        QCOMPARE(read(r.object, QAccessible::Value), r.value);
        // The desktop bridge hands screen readers a label's text interface, not its value.
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(r.object)->textInterface();
        QVERIFY(text);
        // The full text, from 0 to characterCount, must equal the spoken value with its unit.
        QCOMPARE(text->text(0, text->characterCount()), r.value);
    }
    // Lamps say whether they are lit.
    QCOMPARE(read(w.OvertempLed, QAccessible::Name), QStringLiteral("Overtemp"));
    QCOMPARE(read(w.OvertempLed, QAccessible::Description), QStringLiteral("on"));
    // Line fault stays off because only the overtemperature status was published.
    QCOMPARE(read(w.LinefaultLed, QAccessible::Description), QStringLiteral("off"));
    // The connect bar's mode button and host box are named.
    QCOMPARE(read(w.ConnectBar->ModeBtn(), QAccessible::Name), QStringLiteral("Connection mode"));
    QCOMPARE(read(w.ConnectBar->findChild<QComboBox*>(QStringLiteral("RemoteComboBox")), QAccessible::Name),
             QStringLiteral("Gateway host"));
    // Stale values are not read out as if live.
    w.SetLive(false);
    // With the same values still published, a stale display reads "no data" and lamps report off.
    QCOMPARE(read(w.FPWRDig, QAccessible::Value), QStringLiteral("no data"));
    QCOMPARE(read(w.OvertempLed, QAccessible::Description), QStringLiteral("off"));
}

QTEST_MAIN(TestOperator)
#include "tst_operator.moc"
