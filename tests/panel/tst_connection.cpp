// The connection dialog, the unit search, the name lookup and the gateway's information, as a
// user drives them, against simulated units on real ptys and simulated gateways on loopback.
#include "PanelFixture.h"
#include "../ui/ModalHelper.h"

#include "CGetHostByName.h"
#include "PortNames.h"
#include "SimGatewayServer.h"
#include "TAutoFindingForm.h"
#include "TConnectionForm.h"
#include "TIPFindForm.h"
#include "TServerInfoForm.h"
#include "TStatusFrame.h"
#include "TzGauge.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

// Simulated units for a test, and the machine's port list made of them.
struct Bench {
    // Only paths for "none" kinds are made here; they name files that are never created, so
    // opening them fails.
    QTemporaryDir dir;
    std::vector<std::unique_ptr<SimSerialServer>> units;
    // Listed in the order of kinds, so WireLog's index i and bench.units refer back to kinds[i]
    // (units skips the "none" entries).
    QStringList paths;

    // kinds: "silent" (no answer), "none" (no such port), "other" (an unsupported unit),
    // "krn@B" (a KRN answering only at B baud), "krn-l" (a KRN-L at any rate).
    explicit Bench(const QStringList& kinds)
    {
        for (const QString& kind : kinds) {
            if (kind == QLatin1String("none")) {
                // Each gets its own suffix, so two "none" entries give two distinct missing ports.
                paths << dir.filePath(QStringLiteral("no-such-port%1").arg(paths.size()));
                continue;
            }
            SimConfig c;
            if (kind == QLatin1String("other"))
                c.name = QStringLiteral("KRN-X");
            else if (kind == QLatin1String("krn-l"))
                c.name = QStringLiteral("KRN-L");
            else if (kind.startsWith(QLatin1String("krn@")))
                c.onlyBaud = kind.mid(4).toInt();
            auto unit = std::make_unique<SimSerialServer>(c);
            QString error;
            if (!unit->start({}, &error))
                qFatal("simulator: %s", qPrintable(error));
            // The fault is set after start, so the port exists but never answers.
            if (kind == QLatin1String("silent"))
                unit->setFault({SimFault::Kind::Silent, -1, 0});
            paths << unit->portPath();
            units.push_back(std::move(unit));
        }
        // The port list is captured by value, so the panel lists these paths for as long as the
        // source is set. The destructor and the test's cleanup both reset it.
        const QStringList list = paths;
        ports::SetSource([list] { return list; });
    }
    ~Bench() { ports::SetSource({}); }
};

// Every request the panel wrote, as "port index@baud", on the link thread as it went out.
struct WireLog {
    std::mutex mutex;
    QStringList entries;
    WireLog(Panel& p, const QStringList& paths)
    {
        CDevice* device = &p.device();
        device->SetTraceObserver([this, device, paths](const LinkTraceEvent& e) {
            if (e.direction != LinkTraceEvent::Direction::Sent || e.bytes.size() <= 1)
                return;
            std::lock_guard lock(mutex);
            entries << QStringLiteral("%1@%2").arg(paths.indexOf(device->PortName())).arg(device->LinkBaudRate());
        });
    }
    QStringList take()
    {
        std::lock_guard lock(mutex);
        // Returns the entries and leaves the list empty, so each take sees only the requests sent
        // since the one before.
        return std::exchange(entries, {});
    }
};

// Renders the dialog's control states as one line for exact comparison, 1 or 0 each. "radios" is 1
// only when both radio buttons are enabled. "remote" is two digits, enabled and then checked,
// followed by the button's text. The first arg call fills %1 to %9 and the second fills %10 and
// %11.
QString flags(const TConnectionForm& f)
{
    auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    return QStringLiteral("local=%1 radios=%2 remote=%3%4 %5 host=%6 info=%7 connect=%8 edit=%9 show=%10 list=%11")
        .arg(b(f.LocalRadioButton->isChecked()), b(f.LocalRadioButton->isEnabled() && f.ModbusRadioButton->isEnabled()),
             b(f.RemoteBtn->isEnabled()), b(f.RemoteBtn->isChecked()), f.RemoteBtn->text(),
             b(f.RemoteComboBox->isEnabled()), b(f.InfoBtn->isEnabled()), b(f.ConnectBtn->isEnabled()),
             b(f.ComPortEdit->isEnabled()))
        .arg(b(f.ShowBtn->isEnabled()), b(f.PortsListBox->isEnabled()));
}

// Rows are clicked on the list's viewport, so the point is in viewport coordinates.
QPoint rowCentre(QListWidget* list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

} // namespace

class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void init() { forgetStoredSettings(); }
    void cleanup()
    {
        ports::SetSource({});
        // Fails a test that left a modal dialog no handler answered, which the helper had to close
        // by force.
        QVERIFY(!testing::modalForcedClosed());
    }
    void dialogOpensFromTheBarAndTheMenu();
    void dialogStateByMode_data();
    void dialogStateByMode();
    void probeShowsEveryPort();
    void autoFinderOrderOnTheWire_data();
    void autoFinderOrderOnTheWire();
    void stopBetweenAttempts_data();
    void stopBetweenAttempts();
    void emptyBaudListEndsAtOnce();
    void openErrorsInPlainWords();
    void lookupStoppedBeforeALateAnswer();
    void lookupOfAName_data();
    void lookupOfAName();
    void gatewayInformation();
    void portListFollowsTheMachine();
};

void TestConnection::dialogOpensFromTheBarAndTheMenu()
{
    Panel p;
    TMainForm& w = *p.main;
    QVERIFY(w.ConnectBar->ModeBtn()->isEnabled());
    QVERIFY(w.ConnectionMenuItem->isEnabled());
    // Counts how often the dialog came up. The handler clicks OK each time, and one is registered
    // before each click.
    int opened = 0;
    auto answer = [&](QWidget* modal) {
        if (modal == w.Connection)
            ++opened;
        QTest::mouseClick(w.Connection->OkBtn, Qt::LeftButton);
    };
    testing::whenModal(answer);
    w.ConnectBar->ModeBtn()->click();
    testing::whenModal(answer);
    w.ConnectionMenuItem->trigger();
    QCOMPARE(opened, 2);
    QVERIFY(!w.Connection->isVisible());
    // Locked, the mode button still opens the dialog.
    p.session().Locked = true;
    p.session().UpdateControls();
    testing::whenModal(answer);
    w.ConnectBar->ModeBtn()->click();
    QCOMPARE(opened, 3);
}

// The strings follow flags()' layout. "remote=11 Disconnect" is an enabled and checked network
// button while a gateway is connected. Locked with ports it reads "01": still checked but
// disabled, along with the radios, connect and edit.
void TestConnection::dialogStateByMode_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("local") << "local" << false
                           << "local=1 radios=1 remote=00 Connect host=0 info=0 connect=1 edit=1 show=1 list=1";
    QTest::newRow("local, locked") << "local" << true
                                   << "local=1 radios=0 remote=00 Connect host=0 info=0 connect=0 edit=0 show=1 list=1";
    QTest::newRow("network, no gateway yet") << "network" << false
                                             << "local=0 radios=1 remote=10 Connect host=1 info=0 connect=0 edit=0 show=0 list=0";
    QTest::newRow("single-unit gateway") << "gateway" << false
                                         << "local=0 radios=1 remote=11 Disconnect host=1 info=0 connect=0 edit=0 show=0 list=0";
    QTest::newRow("gateway with ports") << "ports" << false
                                        << "local=0 radios=1 remote=11 Disconnect host=0 info=1 connect=1 edit=1 show=1 list=1";
    QTest::newRow("gateway with ports, locked") << "ports" << true
                                                << "local=0 radios=0 remote=01 Disconnect host=0 info=1 connect=0 edit=0 show=1 list=1";
}

void TestConnection::dialogStateByMode()
{
    QFETCH(QString, setup);
    QFETCH(bool, locked);
    QFETCH(QString, expected);
    Panel p;
    CDXP& s = p.session();
    SimGatewayServer::Options o;
    if (setup == QLatin1String("ports"))
        o.ports = QStringList{QStringLiteral("COM1:"), QStringLiteral("COM2:")};
    SimGatewayServer gateway(o);
    QString error;
    QVERIFY2(gateway.start(&error), qPrintable(error));
    // "local" keeps the serial mode. "network" switches to the gateway mode without connecting.
    // "gateway" and "ports" connect to the simulated gateway on loopback; only "ports" offers two
    // port names, which enables the list, the port edit and the connect button.
    if (setup != QLatin1String("local")) {
        s.SetConnMode(ConnMode::Gateway);
        if (setup != QLatin1String("network"))
            s.ConnectNetwork(QStringLiteral("127.0.0.1:%1").arg(gateway.port()), true);
    }
    // Setting the mode and connecting to the gateway must show no dialog.
    QVERIFY(p.script.shown().isEmpty());
    s.Locked = locked;
    s.UpdateControls();
    TConnectionForm& f = *p.main->Connection;
    f.show();
    QCOMPARE(flags(f), expected);
    // The host box and the port edit follow the bar's.
    QCOMPARE(f.RemoteComboBox->currentText(), p.main->ConnectBar->HostText());
    QCOMPARE(f.ComPortEdit->text(), p.main->ConnectBar->PortText());
    f.hide();
    s.Locked = false;
}

// Three ports: one silent, one held open by another program, and one with a unit that answers.
// Show probes them in turn; rows are added as each answer arrives, and the probe opens no link.
void TestConnection::probeShowsEveryPort()
{
    Bench bench({QStringLiteral("silent"), QStringLiteral("krn@19200"), QStringLiteral("krn-l")});
    Panel p;
    p.main->Settings->Timeout = 250;
    // Another program holds the second port.
    QSerialPort holder(bench.paths[1]);
    QVERIFY(holder.open(QIODevice::ReadWrite));

    TConnectionForm& f = *p.main->Connection;
    f.show();
    // Before Show the rows hold only the port name and a tab.
    QCOMPARE(f.PortsListBox->count(), 3); // listed, not probed
    QCOMPARE(f.PortsListBox->item(2)->text(), bench.paths[2] + QLatin1Char('\t'));
    // Rows appear one by one: the first is in the list before the last port is asked at all.
    QStringList seen;
    int lastAskedWhenFirstShown = -1;
    // When row 0 is added, the third unit must not yet have answered anything, which shows rows
    // appear before later ports are even asked.
    QObject::connect(f.PortsListBox->model(), &QAbstractItemModel::rowsInserted, &f, [&](const QModelIndex&, int first) {
        seen << f.PortsListBox->item(first)->text();
        if (first == 0)
            lastAskedWhenFirstShown = bench.units[2]->requestsAnswered();
    });
    // The window is served while the silent port keeps the probe waiting for its time-out.
    int ticks = 0;
    // The click returns only once the probe is done, so ticks counted meanwhile show the event
    // loop kept running while the silent port timed out.
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    QTest::mouseClick(f.ShowBtn, Qt::LeftButton);
    ticker.stop();
    QVERIFY(ticks > 0);
    QCOMPARE(seen.size(), 3);
    QCOMPARE(lastAskedWhenFirstShown, 0);
    QVERIFY(bench.units[2]->requestsAnswered() > 0);
    QCOMPARE(f.PortsListBox->item(0)->text(), bench.paths[0] + QLatin1Char('\t'));
    const QString held = f.PortsListBox->item(1)->text();
    // The held port's row carries an error text after the tab instead of a unit.
    QVERIFY2(held.startsWith(bench.paths[1] + QLatin1Char('\t')) && held.contains(QStringLiteral("Another program is using the port")),
             qPrintable(held));
    // An answering port's row gets two more tab-separated fields from the unit.
    QCOMPARE(f.PortsListBox->item(2)->text(), bench.paths[2] + QStringLiteral("\tKRN-L\tKRN-L"));
    // The probe selects no row and leaves the link closed.
    QCOMPARE(f.PortsListBox->currentRow(), -1);
    QVERIFY(!p.session().Link().IsOpen());
    QVERIFY(p.script.shown().isEmpty());

    // A click copies the bare port name, a double click connects to it.
    QTest::mouseClick(f.PortsListBox->viewport(), Qt::LeftButton, {}, rowCentre(f.PortsListBox, 2));
    // A single click puts only the path in the port edit, without the tab and the fields.
    QCOMPARE(f.ComPortEdit->text(), bench.paths[2]);
    QTest::mouseDClick(f.PortsListBox->viewport(), Qt::LeftButton, {}, rowCentre(f.PortsListBox, 2));
    QTRY_VERIFY(p.session().Link().IsOpen());
    QCOMPARE(p.session().Link().PortName(), bench.paths[2]); // the probe left no lock behind
    // Every refresh marks the open port's row with its unit and selects it; nothing is probed.
    QCOMPARE(f.PortsListBox->item(2)->text(), bench.paths[2] + QStringLiteral("\tKRN-L\tKRN-L"));
    // The row of the open port is selected, and the silent port's row still holds nothing after
    // its tab.
    QCOMPARE(f.PortsListBox->currentRow(), 2);
    QCOMPARE(f.PortsListBox->item(0)->text(), bench.paths[0] + QLatin1Char('\t'));
    QVERIFY(f.ConnectBtn->isChecked());
    QCOMPARE(f.ConnectBtn->text(), QStringLiteral("Disconnect"));

    // Locked, a double click connects nothing.
    p.session().Locked = true;
    p.session().UpdateControls();
    f.UpdateDialog();
    // Row 1 is the held port; while locked the link stays on row 2's port and no message is shown.
    QTest::mouseDClick(f.PortsListBox->viewport(), Qt::LeftButton, {}, rowCentre(f.PortsListBox, 1));
    QCOMPARE(p.session().Link().PortName(), bench.paths[2]);
    QVERIFY(p.script.shown().isEmpty());
    f.hide();
}

// Each row's list names every request in order as "port index@baud", starting with the connect's
// own request. The finder tries each listed port at the rates of the baud list, sending two
// requests per rate to a port that does not answer. It skips a port that does not open and moves
// on once a port answers with a different unit type.
void TestConnection::autoFinderOrderOnTheWire_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QStringList>("expected"); // the connect's own request first
    // Row one, traced: the connect asks port 0 at 19200 and gets no answer. The finder tries port
    // 0 at 9600, 4800 and 1200, two requests each, and sends nothing to the missing port 1. Port 2
    // answers at 19200 as another unit type, and port 3 answers on its first request at 4800.
    QTest::addColumn<QString>("found");        // "port@baud"
    // Port 0 is the bar's port, tried by the connect at 19200 (the settings' rate).
    QTest::newRow("flag clear: port 0 at the other rates; no port; other type; the unit")
        << QStringList{"silent", "none", "other", "krn@4800"}
        << QStringList{"0@19200", "0@9600", "0@9600", "0@4800", "0@4800", "0@1200", "0@1200",
                       "2@19200", "2@19200", "3@19200", "3@19200", "3@9600", "3@9600", "3@4800"}
        << "3@4800";
    // Here port 0's other unit type answers the connect itself, so the finder starts at port 1. In
    // the last row port 0 does not open and port 1 answers at 19200, so only one request precedes
    // the set-up.
    QTest::newRow("flag set by another unit type: its port is left out")
        << QStringList{"other", "krn@9600"}
        << QStringList{"0@19200", "1@19200", "1@19200", "1@9600"} << "1@9600";
    QTest::newRow("flag set by a port that does not open")
        << QStringList{"none", "krn@19200"} << QStringList{"1@19200"} << "1@19200";
}

void TestConnection::autoFinderOrderOnTheWire()
{
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, expected);
    QFETCH(QString, found);
    Bench bench(kinds);
    Panel p;
    TMainForm& w = *p.main;
    w.Settings->AutoFinding = true;
    w.Settings->Timeout = 250; // a unit that answers does so well within it, even under load
    w.Settings->BaudRate = QStringLiteral("19200");
    WireLog wire(p, bench.paths);
    w.ConnectBar->SetPortText(bench.paths[0]);
    p.session().ConnectSerial(bench.paths[0], true);

    const QStringList log = wire.take();
    // The leading requests must match exactly; every later one is the unit's set-up and must go to
    // the found port at the found rate.
    QCOMPARE(log.mid(0, expected.size()), expected);
    for (const QString& after : log.mid(expected.size())) // the unit's set-up, on the found port
        QCOMPARE(after, found);
    const int port = found.section(QLatin1Char('@'), 0, 0).toInt();
    const QString baud = found.section(QLatin1Char('@'), 1);
    const LinkState link = p.session().Link();
    QVERIFY(link.IsOpen());
    QCOMPARE(link.PortName(), bench.paths[port]);
    QCOMPARE(QString::number(link.LinkBaudRate()), baud);
    // Both are kept: the bar's port text and the settings' baud rate are saved with the rest.
    QCOMPARE(w.ConnectBar->PortText(), bench.paths[port]);
    QCOMPARE(w.Settings->BaudRate, baud);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("found.dxp"));
    p.session().SaveSettingsTo(file);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Splits on CRLF or LF, so the exact-line checks hold for either ending.
    const QStringList lines = QString::fromUtf8(saved.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    QVERIFY(lines.contains(QStringLiteral("BaudRate=") + baud));
    QVERIFY(lines.contains(QStringLiteral("ComPort=") + bench.paths[port]));
    // After a find the read timer runs as after any connect, and neither the finder window, nor
    // the gauge, nor any message remains.
    QVERIFY(w.ReadTimer->isActive());
    QVERIFY(!w.AutoFinding->isVisible());
    QVERIFY(!w.Status->ProgressBar()->isVisible());
    QVERIFY2(p.script.shown().isEmpty(), qPrintable(p.shownTexts().join(QLatin1Char('\n'))));
}

void TestConnection::stopBetweenAttempts_data()
{
    QTest::addColumn<bool>("fromConnectBar");
    QTest::newRow("from the connect bar") << true;
    QTest::newRow("from the connection dialog") << false;
}

void TestConnection::stopBetweenAttempts()
{
    QFETCH(bool, fromConnectBar);
    Bench bench({QStringLiteral("silent"), QStringLiteral("silent")});
    Panel p;
    TMainForm& w = *p.main;
    w.Settings->AutoFinding = true;
    w.Settings->Timeout = 400;
    TAutoFindingForm& finder = *w.AutoFinding;
    // The finder window is placed over this button; the rest of the run checks size and position
    // against it.
    QWidget* anchor = fromConnectBar ? static_cast<QWidget*>(w.ConnectBar->ConnectBtn()) : w.Connection->ConnectBtn;
    int attempts = 0;
    bool stopShown = false, otherHidden = false, sameSize = false, samePlace = false, gaugeShown = false;
    // Runs when each attempt starts; the checks and the press happen only at the second.
    QObject::connect(&finder, &TAutoFindingForm::attemptStarting, &finder, [&] {
        if (++attempts != 2)
            return;
        QToolButton* stop = fromConnectBar ? finder.StopBtn : finder.Stop1Btn;
        QToolButton* other = fromConnectBar ? finder.Stop1Btn : finder.StopBtn;
        stopShown = stop->isVisible() && stop->isEnabled() && !stop->isChecked();
        otherHidden = !other->isVisible();
        sameSize = stop->geometry() == QRect(QPoint(0, 0), anchor->size()) && finder.size() == anchor->size();
        samePlace = finder.mapToGlobal(QPoint(0, 0)) == anchor->mapToGlobal(QPoint(0, 0));
        // The connect tried 19200 at port 0: the second attempt is 4800, third of 2 x 4.
        const TzGauge* gauge = w.Status->ProgressBar();
        gaugeShown = gauge->isVisible() && gauge->value() == 3 && gauge->max() == 8 && gauge->caption() == bench.paths[0];
        // Pressed while the attempt waits on a silent port.
        QTimer::singleShot(20, stop, [stop] { stop->click(); });
    });
    if (fromConnectBar) {
        w.ConnectBar->SetPortText(bench.paths[0]);
        w.ConnectBar->ConnectBtn()->click();
    } else {
        w.Connection->show();
        w.Connection->ComPortEdit->setText(bench.paths[0]);
        w.Connection->ConnectBtn->click();
    }
    // No third attempt started, so the stop ended the search and not only the current attempt.
    QCOMPARE(attempts, 2);
    QVERIFY(stopShown);
    QVERIFY(otherHidden);
    QVERIFY(sameSize);
    QVERIFY(samePlace);
    QVERIFY(gaugeShown);
    QCOMPARE(finder.Stop1Btn->text(), QStringLiteral("Stop"));
    QCOMPARE(finder.StopBtn->toolTip(), QStringLiteral("Stop auto finding"));
    // Cancel: no message, nothing open, the gauge gone.
    QVERIFY2(p.script.shown().isEmpty(), qPrintable(p.shownTexts().join(QLatin1Char('\n'))));
    QVERIFY(!p.session().Link().IsOpen());
    QVERIFY(!w.Status->ProgressBar()->isVisible());
    QVERIFY(!finder.isVisible());
    // The stop ended that attempt only: the next connect talks to its unit as usual.
    w.Settings->AutoFinding = false;
    w.Connection->hide();
    p.connect();
    QVERIFY(p.session().Link().IsOpen());
    QVERIFY(p.script.shown().isEmpty());
}

void TestConnection::emptyBaudListEndsAtOnce()
{
    Bench bench({QStringLiteral("none"), QStringLiteral("krn@19200")});
    Panel p;
    TMainForm& w = *p.main;
    w.Settings->AutoFinding = true;
    // With the first baud list empty and FillControls run, CurrentBaudList() is empty. Port 0 is a
    // "none" port, so even the connect's own open fails, and no request reaches the unit on port
    // 1.
    w.Settings->BaudLists[0].clear();
    w.Settings->FillControls();
    QVERIFY(w.Settings->CurrentBaudList().isEmpty());
    WireLog wire(p, bench.paths);
    p.session().ConnectSerial(bench.paths[0], true);
    QVERIFY(wire.take().isEmpty());
    QCOMPARE(p.shownTexts(), QStringList{QStringLiteral("notice|Connect|Can't find unit")});
    QVERIFY(!p.session().Link().IsOpen());
}

void TestConnection::openErrorsInPlainWords()
{
    Panel p;
    const QString missing = QStringLiteral("/dev/krn-no-such-port");
    p.session().ConnectSerial(missing, true);
    // The notice joins the port name, the system error text and a hint on what to do.
    QCOMPARE(p.shownTexts(),
             QStringList{QStringLiteral("notice|Connect|Can't connect to ") + missing + QStringLiteral("\nNo such file or directory: ")
                         + missing + QStringLiteral(". There is no such port on this computer; check the name, or plug the adapter in.")});
}

void TestConnection::lookupStoppedBeforeALateAnswer()
{
    Panel p;
    TMainForm& w = *p.main;
    // The flags are shared with the resolver, which runs on a lookup thread, instead of referring
    // to the test's locals.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto asked = std::make_shared<std::atomic<int>>(0);
    // Counts each call, then blocks until released, so the lookup is still running when Stop is
    // pressed.
    w.IPFind->SetResolver([release, asked](const QString&) -> std::optional<QString> {
        ++*asked;
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return QStringLiteral("127.0.0.1");
    });
    p.session().SetConnMode(ConnMode::Gateway);
    bool placed = false;
    testing::whenModal(
        [&](QWidget*) {
            QToolButton* stop = w.IPFind->StopBtn;
            QToolButton* bar = w.ConnectBar->RemoteBtn();
            // The window may be shown a moment before it is placed and the status bar says so.
            placed = QTest::qWaitFor(
                [&] {
                    return stop->isVisible() && !w.IPFind->Stop1Btn->isVisible()
                        && stop->geometry() == QRect(QPoint(0, 0), bar->size())
                        && w.IPFind->mapToGlobal(QPoint(0, 0)) == bar->mapToGlobal(QPoint(0, 0))
                        && w.Status->RemotePanelText() == QStringLiteral("Finding site...");
                },
                5000);
            stop->click();
        },
        w.IPFind);
    QVERIFY(p.session().ConnectNetwork(QStringLiteral("slow.test"), true));
    QVERIFY(placed);
    QVERIFY(!w.IPFind->isVisible());
    // Exactly one lookup was started.
    QTRY_COMPARE(asked->load(), 1);
    QVERIFY(p.script.shown().isEmpty()); // stopped: no message
    *release = true;
    // Waits until no lookup thread runs, so the released answer has already come back before the
    // checks below.
    QTRY_COMPARE(CGetHostByName::Running(), 0);
    QTest::qWait(250); // a poll or two of a window that would still be listening
    QVERIFY(w.IPFind->Address().isEmpty());
    QVERIFY(!p.session().Link().GatewayConnected());
    QVERIFY(p.session().Link().GatewayAddress().isEmpty());
    QVERIFY(p.script.shown().isEmpty());
}

void TestConnection::lookupOfAName_data()
{
    QTest::addColumn<bool>("resolves");
    QTest::newRow("a name that resolves") << true;
    QTest::newRow("a name that does not") << false;
}

// "localhost" goes through the default resolver, which must give 127.0.0.1. The failing row swaps
// in a resolver that returns no address. A gateway offering one port name puts the session in
// GatewayPorts mode.
void TestConnection::lookupOfAName()
{
    QFETCH(bool, resolves);
    Panel p;
    TMainForm& w = *p.main;
    SimGatewayServer::Options o;
    o.ports = QStringList{QStringLiteral("COM1:")};
    SimGatewayServer gateway(o);
    QString error;
    QVERIFY2(gateway.start(&error), qPrintable(error));
    if (!resolves)
        w.IPFind->SetResolver([](const QString&) { return std::optional<QString>(); });
    p.session().SetConnMode(ConnMode::Gateway);
    // From the dialog: its own "Stop" button lies over its network button meanwhile.
    w.Connection->show();
    const QString name = resolves ? QStringLiteral("localhost") : QStringLiteral("nosuch.test");
    w.Connection->RemoteComboBox->setEditText(name + QStringLiteral(":%1").arg(gateway.port()));
    w.Connection->RemoteBtn->click();
    // The lookup was started from the dialog, not from the connect bar.
    QCOMPARE(w.IPFind->FromConnectBar, false);
    const LinkState link = p.session().Link();
    if (resolves) {
        QVERIFY2(p.script.shown().isEmpty(), qPrintable(p.shownTexts().join(QLatin1Char('\n'))));
        QVERIFY(link.GatewayConnected());
        QCOMPARE(link.GatewayAddress(), QStringLiteral("127.0.0.1"));
        QCOMPARE(link.GatewayLookupName(), QStringLiteral("localhost"));
        QCOMPARE(p.session().GatewayTcpPort(), gateway.port());
        QCOMPARE(p.session().Mode, ConnMode::GatewayPorts);
        QCOMPARE(w.Connection->RemoteBtn->text(), QStringLiteral("Disconnect"));
        QVERIFY(w.Connection->InfoBtn->isEnabled());
    } else {
        QCOMPARE(p.shownTexts(), QStringList{QStringLiteral("notice|Connect|Can't find site:\nnosuch.test")});
        QVERIFY(!link.GatewayConnected());
        QCOMPARE(w.Connection->RemoteBtn->text(), QStringLiteral("Connect"));
    }
    w.Connection->hide();
}

void TestConnection::gatewayInformation()
{
    Panel p;
    TMainForm& w = *p.main;
    SimGatewayServer::Options o;
    o.ports = QStringList{QStringLiteral("COM1:"), QStringLiteral("COM2:")};
    // Mixed CRLF and LF endings must come out as three plain lines, with the '\r' gone.
    o.info = QStringLiteral("KRN gateway\r\nFirmware A07\nSerial 0042");
    SimGatewayServer gateway(o);
    QString error;
    QVERIFY2(gateway.start(&error), qPrintable(error));
    p.session().SetConnMode(ConnMode::Gateway);
    QVERIFY(p.session().ConnectNetwork(QStringLiteral("127.0.0.1:%1").arg(gateway.port()), true));
    QVERIFY(p.session().Link().GatewayHasPorts());

    // Through the dialog's Info button, as a user opens it.
    w.Connection->show();
    QString shown;
    // The connection dialog below is modal too, and the info is read (events served) before
    // the info window shows: answer that window only.
    testing::whenModal(
        [&](QWidget*) {
            shown = w.ServerInfo->RemoteMemo->toPlainText();
            QTest::mouseClick(w.ServerInfo->CloseBtn, Qt::LeftButton);
        },
        w.ServerInfo);
    w.Connection->InfoBtn->click();
    QCOMPARE(shown, QStringLiteral("KRN gateway\nFirmware A07\nSerial 0042"));
    QCOMPARE(w.ServerInfo->RemoteMemo->document()->blockCount(), 3);
    QCOMPARE(w.ServerInfo->windowTitle(), QStringLiteral("Server Info"));

    // A refusal, and a connection that is lost, each give the one error line.
    SimGatewayFault refuse;
    refuse.kind = SimGatewayFault::Kind::Exception;
    refuse.count = 1;
    gateway.setFault(refuse);
    w.ServerInfo->FillInfo();
    QCOMPARE(w.ServerInfo->RemoteMemo->toPlainText(), QStringLiteral("Error reading gateway info"));
    QVERIFY(p.session().Link().GatewayConnected());
    SimGatewayFault drop;
    drop.kind = SimGatewayFault::Kind::Close;
    gateway.setFault(drop);
    w.ServerInfo->FillInfo();
    QCOMPARE(w.ServerInfo->RemoteMemo->toPlainText(), QStringLiteral("Error reading gateway info"));
    QVERIFY(!p.session().Link().GatewayConnected());
    w.Connection->hide();
}

void TestConnection::portListFollowsTheMachine()
{
    QTemporaryDir dir;
    const QString plugged = dir.filePath(QStringLiteral("ttyKRN0"));
    const QString later = dir.filePath(QStringLiteral("ttyKRN1"));
    // Checks the file system at each call, so starting a simulator at one of these paths plugs an
    // adapter in and destroying it unplugs it.
    ports::SetSource([plugged, later] {
        QStringList present;
        for (const QString& path : {plugged, later})
            if (QFileInfo::exists(path))
                present << path;
        return present;
    });
    Panel p;
    TMainForm& w = *p.main;
    auto* poll = w.findChild<QTimer*>(QStringLiteral("PortPollTimer"));
    QVERIFY(poll);
    QVERIFY(poll->isActive());
    QCOMPARE(poll->interval(), 2000);
    poll->setInterval(50); // the test need not wait for the real pace
    auto listed = [&] {
        QStringList items;
        for (int i = 0; i < w.ConnectBar->ComPortComboBox()->count(); ++i)
            items << w.ConnectBar->ComPortComboBox()->itemText(i);
        return items;
    };
    // With neither path present the bar falls back to a fixed list, given as one comma-separated
    // string.
    QCOMPARE(listed(), CQJBus::FallbackPortList().split(QLatin1Char(',')));

    // An adapter comes: the bar and the open dialog list it.
    auto adapter = std::make_unique<SimSerialServer>(SimConfig{});
    QString error;
    QVERIFY2(adapter->start(plugged, &error), qPrintable(error));
    w.Connection->show();
    QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringList{plugged}, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(w.Connection->PortsListBox->count(), 1, 10000);
    QCOMPARE(w.Connection->PortsListBox->item(0)->text(), plugged + QLatin1Char('\t'));
    w.Connection->hide();

    // While a port is open the list stays as the user chose from it.
    p.connect();
    QVERIFY(p.session().Link().IsOpen());
    auto second = std::make_unique<SimSerialServer>(SimConfig{});
    QVERIFY2(second->start(later, &error), qPrintable(error));
    // At 50 ms per poll, 400 ms covers several polls, none of which may change the list while the
    // port is open.
    QTest::qWait(400); // several polls
    QCOMPARE(listed(), QStringList{plugged});
    p.session().Disconnect();
    // After the disconnect the next poll brings the list up to date with both adapters.
    QTRY_COMPARE_WITH_TIMEOUT(listed(), (QStringList{plugged, later}), 10000);

    // It goes: the list follows.
    adapter.reset();
    second.reset();
    QTRY_COMPARE_WITH_TIMEOUT(listed(), CQJBus::FallbackPortList().split(QLatin1Char(',')), 10000);
}

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
