// Every wait of the link is bounded and can be cut short: a gateway address that never
// answers the connect, a gateway that stays busy, a silent gateway or unit while the panel
// closes. Against the simulators on loopback TCP and a real pty.
#include "../common/FullBacklog.h"
#include "CDevice.h"
#include "Commands.h"
#include "LinkStatus.h"
#include "SimGatewayServer.h"
#include "SimSerialServer.h"

#include <QTest>
#include <chrono>
#include <future>
#include <thread>

namespace {

// Runs work on another thread, raises the link's interrupt once work is under way, and tells
// whether work came back soon after (a generous bound: it only tells "stopped" from "sat out
// its whole wait").
template <class Work>
bool endsWhenInterrupted(CQJBus& link, Work work, int* result)
{
    auto done = std::async(std::launch::async, work);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    link.Interrupt();
    const bool ended = done.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    *result = done.get();
    link.ClearInterrupt();
    return ended;
}

// A simulated single-unit gateway on loopback with a link connected to it.
struct ConnectedGateway {
    SimGatewayServer server{SimGatewayServer::Options{}};
    CDevice device;
    ConnectedGateway()
    {
        QString error;
        if (!server.start(&error))
            qFatal("gateway: %s", qPrintable(error));
        device.SetGateway(QStringLiteral("127.0.0.1"));
        if (device.ConnectGateway(server.port()) != 0)
            qFatal("gateway: %s", qPrintable(device.ErrorText()));
    }
};

} // namespace

class TestLinkWaits : public QObject {
    Q_OBJECT
private slots:
    void connectToAnAddressThatNeverAnswersIsBounded();
    void connectStopsWhenInterrupted();
    void busyGatewayIsAskedLessAndLess();
    void silentGatewayStopsWhenInterrupted();
    void silentUnitStopsWhenInterrupted();
};

void TestLinkWaits::connectToAnAddressThatNeverAnswersIsBounded()
{
    FullBacklog nobody;
    CDevice device;
    QCOMPARE(device.SetGateway(QStringLiteral("127.0.0.1")), 0);
    QCOMPARE(device.ConnectGateway(nobody.port(), 300), 10060);
    QCOMPARE(device.ErrorText(), QStringLiteral("[10060] Connection timed out"));
    QVERIFY(!device.GatewayConnected());
}

void TestLinkWaits::connectStopsWhenInterrupted()
{
    FullBacklog nobody;
    CDevice device;
    device.SetGateway(QStringLiteral("127.0.0.1"));
    int code = 0;
    QVERIFY(endsWhenInterrupted(device, [&] { return device.ConnectGateway(nobody.port(), 20000); }, &code));
    QCOMPARE(code, 10004);
    QVERIFY(!device.GatewayConnected());
    // Nothing of the stop stays behind: the next connect runs its course.
    device.SetGateway(QStringLiteral("127.0.0.1"));
    QCOMPARE(device.ConnectGateway(nobody.port(), 100), 10060);
}

// A gateway that keeps answering "busy" is asked again after pauses that double (20, 40, 80
// ms...), not every few milliseconds, and given up within the bound.
void TestLinkWaits::busyGatewayIsAskedLessAndLess()
{
    ConnectedGateway g;
    SimGatewayServer& server = g.server;
    CDevice& device = g.device;
    device.SetGatewayWaits(2000, 300);
    const int before = server.requestsReceived();
    server.setFault({SimGatewayFault::Kind::Busy, -1, 4, {}});
    QCOMPARE(device.Execute(Cmd::ReadUnitName), LinkStatus::GatewayError);
    QVERIFY2(device.ErrorText().startsWith(QStringLiteral("Gateway stayed busy for 300 ms")), qPrintable(device.ErrorText()));
    const int asked = server.requestsReceived() - before;
    QVERIFY2(asked >= 3 && asked <= 6, qPrintable(QString::number(asked))); // 0, 20, 60, 140, 300 ms
    QVERIFY(device.GatewayConnected()); // busy is the gateway's word, not a lost connection
}

void TestLinkWaits::silentGatewayStopsWhenInterrupted()
{
    ConnectedGateway g;
    SimGatewayServer& server = g.server;
    CDevice& device = g.device;
    device.SetGatewayWaits(20000, 300);
    server.setFault({SimGatewayFault::Kind::NoAnswer, -1, 4, {}});
    int status = 0;
    QVERIFY(endsWhenInterrupted(device, [&] { return device.Execute(Cmd::ReadUnitName); }, &status));
    QCOMPARE(status, LinkStatus::GatewayLost);
    QCOMPARE(device.ErrorText(), QStringLiteral("Stopped"));
    QVERIFY(!device.GatewayConnected()); // an answer could still come: the stream is out of step
}

void TestLinkWaits::silentUnitStopsWhenInterrupted()
{
    SimSerialServer unit{SimConfig{}};
    QString error;
    QVERIFY2(unit.start({}, &error), qPrintable(error));
    CDevice device;
    QCOMPARE(device.Open(unit.portPath(), 19200, 10000, 1), 0);
    unit.setFault({SimFault::Kind::Silent, -1, 0});
    int status = 0;
    QVERIFY(endsWhenInterrupted(device, [&] { return device.Execute(Cmd::ReadUnitName); }, &status));
    QCOMPARE(status, LinkStatus::Timeout);
    unit.clearFault();
    QCOMPARE(device.Execute(Cmd::ReadUnitName), 0); // the line is usable again
    device.Close();
}

QTEST_GUILESS_MAIN(TestLinkWaits)
#include "tst_link_waits.moc"
