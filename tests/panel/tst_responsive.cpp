// The window never freezes while the link waits, an operator's command cuts into a running
// poll, and closing does not wait for queued work; against simulated units on a real pty.
#include "PanelFixture.h"

#include "../common/FullBacklog.h"
#include "SimGatewayServer.h"

#include "Commands.h"
#include "LinkStatus.h"
#include "TStatusFrame.h"

#include <QApplication>
#include <QToolButton>

namespace {

QList<int> commandsOf(const QList<QByteArray>& sent)
{
    QList<int> out;
    for (const QByteArray& request : sent)
        out << static_cast<std::uint8_t>(request.at(0));
    return out;
}

// Counts the turns of the event loop while it lives: a GUI thread blocked on the line counts
// none.
struct EventTurns {
    QTimer timer;
    int turns = 0;
    EventTurns()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++turns; });
        timer.start(0);
    }
};

// Runs step once, from the event loop, as soon as command is on the line: what a user's click
// during that exchange would do.
void whenOnTheLine(Panel& p, int command, std::function<void()> step)
{
    auto fired = std::make_shared<bool>(false);
    auto* poll = new QTimer(&p.session());
    QObject::connect(&p.session(), &CDXP::commandStarted, poll, [&p, poll, command, fired](int started) {
        if (started != command || *fired || poll->isActive())
            return;
        poll->setProperty("before", p.framesSent.load());
        poll->start(1);
    });
    QObject::connect(poll, &QTimer::timeout, poll, [&p, poll, fired, step] {
        if (p.framesSent == poll->property("before").toInt())
            return; // the link thread has not written it yet
        poll->stop();
        *fired = true;
        step();
    });
}

// A simulated single-unit gateway on loopback and a panel connected through it.
struct GatewayPanel {
    SimGatewayServer gateway{SimGatewayServer::Options{}};
    Panel p;
    explicit GatewayPanel(int timeoutMs = 100)
    {
        QString error;
        if (!gateway.start(&error))
            qFatal("gateway: %s", qPrintable(error));
        p.main->Settings->TCPPort = gateway.port();
        p.main->Settings->Timeout = timeoutMs;
        p.session().SetConnMode(ConnMode::Gateway);
        if (!p.session().ConnectNetwork(QStringLiteral("127.0.0.1"), true) || !p.device().GatewayConnected())
            qFatal("gateway: not connected");
    }
};

} // namespace

class TestResponsive : public QObject {
    Q_OBJECT
private slots:
    void init() { forgetStoredSettings(); }
    void offCutsIntoASlowCycle();
    void ticksDuringASlowCycleAreDropped();
    void silentUnitKeepsTheWindowAlive();
    void closingDuringASilentCycleSendsNothingMore();
    void gatewayConnectStopsFromItsButton();
    void busyGatewayKeepsTheWindowAlive();
    void closingDuringASilentGatewayDoesNotWait();
};

// An older unit answers each of a cycle's eight commands slowly. OFF clicked while the cycle's
// second command is on the line goes out right after it, before the rest of the cycle; the
// refresh OFF asks for runs after the cycle, not inside it.
void TestResponsive::offCutsIntoASlowCycle()
{
    SimConfig older;
    older.statusBlock = false;
    older.macId = 70; // the set point comes from parameter 17: eight commands a cycle
    Panel p(older);
    p.connect();
    TMainForm& w = *p.main;
    w.ReadTimer->stop();
    p.sim->setFault({SimFault::Kind::Delay, -1, 40});
    p.takeSent();

    whenOnTheLine(p, Cmd::ReadForwardPower, [&w] { w.DCOffBtn->click(); });
    EventTurns turns;
    p.session().ReadTick();
    QVERIFY(turns.turns > 0);

    const QList<int> cycle{Cmd::ReadStatus, Cmd::ReadForwardPower, Cmd::ReadReflectedPower, Cmd::ReadGamma,
                           Cmd::ReadVswr, Cmd::ReadFrequency, Cmd::ServiceAccess, Cmd::ReadParameter};
    QList<int> expected{Cmd::ReadStatus, Cmd::ReadForwardPower, Cmd::OutputOff};
    expected += cycle.mid(2); // the rest of the cycle
    expected += cycle;        // the refresh after OFF
    QCOMPARE(commandsOf(p.takeSent()), expected);
    QCOMPARE(p.session().ReadErrorCount, 0);
}

// Ticks that fall due while a slow cycle waits are dropped, not run back to back afterwards,
// and the next cycle comes one interval after this one ended.
void TestResponsive::ticksDuringASlowCycleAreDropped()
{
    SimConfig older;
    older.statusBlock = false;
    Panel p(older);
    p.connect();
    TMainForm& w = *p.main;
    w.ReadTimer->setInterval(1000);
    p.sim->setFault({SimFault::Kind::Delay, -1, 40});
    p.takeSent();
    int cycles = 0;
    QObject::connect(&p.session(), &CDXP::valuesRead, [&cycles] { ++cycles; });
    // Ticks arrive while the cycle waits: each one finds the cycle busy and does nothing.
    QTimer extraTicks;
    QObject::connect(&extraTicks, &QTimer::timeout, &p.session(), &CDXP::ReadTick);
    extraTicks.start(5);
    p.session().ReadTick();
    extraTicks.stop();
    QCOMPARE(cycles, 1);
    QCOMPARE(commandsOf(p.takeSent()).size(), 8); // one cycle of an older unit
    QVERIFY(w.ReadTimer->isActive());
    QVERIFY2(w.ReadTimer->remainingTime() > 900, qPrintable(QString::number(w.ReadTimer->remainingTime())));
}

void TestResponsive::silentUnitKeepsTheWindowAlive()
{
    Panel p;
    p.connect();
    TMainForm& w = *p.main;
    p.sim->setFault({SimFault::Kind::Silent, -1, 0});
    EventTurns turns;
    const int status = w.ReadCycle();
    QCOMPARE(status, LinkStatus::Timeout);
    QVERIFY(turns.turns > 0);
    // The status bar's own timer went on meanwhile: the error shows and the picture blinks.
    QCOMPARE(w.Status->ErrorPanelText(), QStringLiteral("Cmd 219: Timeout"));
}

// Closing while a poll waits on a silent unit: the poll's answer is not waited for twice and
// nothing queued after the close goes out.
void TestResponsive::closingDuringASilentCycleSendsNothingMore()
{
    SimConfig older;
    older.statusBlock = false;
    Panel p(older);
    p.connect();
    TMainForm& w = *p.main;
    p.sim->setFault({SimFault::Kind::Silent, -1, 0});
    p.takeSent();
    whenOnTheLine(p, Cmd::ReadStatus, [&w] { w.close(); });
    const int ticksBefore = p.sim->requestsAnswered();
    p.session().ReadTick();
    QVERIFY(!w.isVisible());
    QVERIFY(!p.device().IsOpen());
    // Only the command that was on the line when the window closed: the cycle stopped there.
    QCOMPARE(commandsOf(p.takeSent()), QList<int>{Cmd::ReadStatus});
    QCOMPARE(p.sim->requestsAnswered(), ticksBefore);
    QVERIFY(p.script.shown().isEmpty()); // the output was off: no question
}

// The network button that started a connect to an address that never answers says "Stop"
// and calls it off; nothing is left connected and no notice is shown.
void TestResponsive::gatewayConnectStopsFromItsButton()
{
    FullBacklog nobody;
    Panel p;
    TMainForm& w = *p.main;
    w.Settings->TCPPort = nobody.port();
    p.session().SetConnMode(ConnMode::Gateway);
    QToolButton* net = w.ConnectBar->RemoteBtn();
    QString caption;
    int turnsWhileConnecting = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!p.session().IsConnecting())
            return;
        if (++turnsWhileConnecting == 3) {
            caption = net->text();
            QVERIFY(net->isEnabled());
            net->click();
        }
    });
    watch.start(10);
    QVERIFY(p.session().ConnectNetwork(QStringLiteral("127.0.0.1"), true));
    QCOMPARE(caption, QStringLiteral("Stop"));
    QVERIFY(!p.device().GatewayConnected());
    QVERIFY(!p.session().IsConnecting());
    QVERIFY(p.script.shown().isEmpty());
    QCOMPARE(net->text(), QStringLiteral("Net"));
    QVERIFY(net->isEnabled());
}

void TestResponsive::busyGatewayKeepsTheWindowAlive()
{
    GatewayPanel g(300); // the unit's time-out bounds the busy repeats too
    Panel& p = g.p;
    SimGatewayServer& gateway = g.gateway;
    TMainForm& w = *p.main;
    w.ReadTimer->stop();
    const int before = gateway.requestsReceived();
    gateway.setFault({SimGatewayFault::Kind::Busy, -1, 4, {}});
    EventTurns turns;
    QCOMPARE(w.ReadCycle(), LinkStatus::GatewayError);
    QVERIFY(turns.turns > 0);
    QVERIFY(gateway.requestsReceived() - before <= 6); // not one every few milliseconds
    QVERIFY2(w.Status->ErrorPanelText().startsWith(QStringLiteral("Cmd 219: Gateway stayed busy for 300 ms")),
             qPrintable(w.Status->ErrorPanelText()));
    QVERIFY(p.device().GatewayConnected());
}

// A gateway that stops answering holds each command up to its long answer wait; closing the
// window meanwhile cuts that wait short and sends nothing more.
void TestResponsive::closingDuringASilentGatewayDoesNotWait()
{
    GatewayPanel g;
    Panel& p = g.p;
    SimGatewayServer& gateway = g.gateway;
    TMainForm& w = *p.main;
    gateway.setFault({SimGatewayFault::Kind::NoAnswer, -1, 4, {}});
    const int framesBefore = p.framesSent;
    whenOnTheLine(p, Cmd::ReadStatusBlock, [&w] { w.close(); });
    EventTurns turns;
    p.session().ReadTick();
    QVERIFY(turns.turns > 0);
    QVERIFY(!w.isVisible());
    QVERIFY(!p.device().GatewayConnected());
    QCOMPARE(p.framesSent - framesBefore, 1); // the cycle's first request, nothing after it
    QVERIFY(p.script.shown().isEmpty());
}

QTEST_MAIN(TestResponsive)
#include "tst_responsive.moc"
