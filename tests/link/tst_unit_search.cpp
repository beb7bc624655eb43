// The unit search's order of attempts and its skip rules as pure steps, the port names a user
// sees (hints, plain open errors), and a search run against simulated units on real ptys that
// each answer at one baud rate only.
#include "CDevice.h"
#include "PortNames.h"
#include "SimCommandLine.h"
#include "SimLineSpeed.h"
#include "SimPortSet.h"
#include "UnitSearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <unistd.h>

// Registers the plan type with Qt's meta-type system, which QTest::addColumn and QFETCH need in
// order to carry a whole UnitSearch::Plan in each data row.
Q_DECLARE_METATYPE(UnitSearch::Plan)

class TestUnitSearch : public QObject {
    Q_OBJECT
private slots:
    void attemptOrder_data();
    void attemptOrder();
    void plainOpenErrors_data();
    void plainOpenErrors();
    void hintsNameTheAdapter();
    void searchOverSimulatedPorts();
    void portSetFromTheCommandLine();
};

namespace {
// Outcomes by port for the pure walk: what every attempt on that port gives.
using Outcomes = QMap<QString, UnitSearch::Outcome>;

// Drives the search with no serial I/O. Each attempt that Next hands out is written as
// "port@baud#progress", and Record gets the outcome mapped to that attempt's port, so a port
// missing from the map answers Silent every time. The list returned is the exact order of
// attempts, up to the point where Next gives nothing more.
QStringList walk(UnitSearch::Plan plan, const Outcomes& outcomes)
{
    UnitSearch search(std::move(plan));
    QStringList tried;
    while (const auto a = search.Next()) {
        tried << QStringLiteral("%1@%2#%3").arg(a->port).arg(a->baud).arg(a->progress);
        search.Record(outcomes.value(a->port, UnitSearch::Silent));
    }
    return tried;
}
} // namespace

void TestUnitSearch::attemptOrder_data()
{
    QTest::addColumn<UnitSearch::Plan>("plan");
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<QStringList>("expected");

    // Two ports and two rates make a grid of four positions. A at 19200 is the current setting and
    // counts as attempt #1, already done, so the first attempt handed out is #2 and the last is
    // #4.
    UnitSearch::Plan base;
    base.ports = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    base.bauds = QStringList{QStringLiteral("19200"), QStringLiteral("9600")};
    base.currentPort = QStringLiteral("A");
    base.currentBaud = QStringLiteral("19200");

    QTest::newRow("flag clear: the current port at every other rate")
        << base << Outcomes{} << QStringList{"A@9600#2", "B@19200#3", "B@9600#4"};
    // With the flag set, A's positions are still counted, so B's attempts keep the numbers 3 and
    // 4.
    UnitSearch::Plan skip = base;
    skip.skipCurrentPort = true;
    QTest::newRow("flag set: the current port never")
        << skip << Outcomes{} << QStringList{"B@19200#3", "B@9600#4"};
    // B fails to open at 19200, so its 9600 attempt is never made.
    QTest::newRow("a port that does not open costs one attempt")
        << base << Outcomes{{"B", UnitSearch::OpenFailed}} << QStringList{"A@9600#2", "B@19200#3"};
    // A has only 9600 left to try, so the order here is the same as in the plain row.
    QTest::newRow("an unsupported unit ends its port")
        << base << Outcomes{{"A", UnitSearch::Unsupported}} << QStringList{"A@9600#2", "B@19200#3", "B@9600#4"};
    QTest::newRow("found: nothing after it")
        << base << Outcomes{{"A", UnitSearch::Found}} << QStringList{"A@9600#2"};
    // Adding a third rate makes six positions. With no current pair counted as done, A@19200 is
    // #1, "x" goes out as rate 0 at #3, and B's failed open at #4 ends the search.
    UnitSearch::Plan odd = base;
    odd.currentBaud = QStringLiteral("fast"); // not a number: nothing counts as tried
    odd.bauds << QStringLiteral("x");         // not a number: tried as 0
    QTest::newRow("texts that are not numbers")
        << odd << Outcomes{{"B", UnitSearch::OpenFailed}} << QStringList{"A@19200#1", "A@9600#2", "A@0#3", "B@19200#4"};
    // An empty port list or an empty rate list leaves no attempt at all.
    UnitSearch::Plan noPorts = base;
    noPorts.ports.clear();
    QTest::newRow("no ports") << noPorts << Outcomes{} << QStringList{};
    UnitSearch::Plan noBauds = base;
    noBauds.bauds.clear();
    QTest::newRow("no baud rates") << noBauds << Outcomes{} << QStringList{};
}

void TestUnitSearch::attemptOrder()
{
    QFETCH(UnitSearch::Plan, plan);
    QFETCH(Outcomes, outcomes);
    QFETCH(QStringList, expected);
    QCOMPARE(walk(plan, outcomes), expected);
}

void TestUnitSearch::plainOpenErrors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("expected");
    // A bare port name gets "/dev/" in front, and a name already under /dev/ is kept as given. The
    // message opens with the system's text and then adds advice for that error.
    QTest::newRow("permission") << EACCES << "ttyUSB0"
                                << "Permission denied: /dev/ttyUSB0. Add your user to the group that owns the port (often 'dialout') and log in again.";
    QTest::newRow("missing") << ENOENT << "/dev/ttyUSB9"
                             << "No such file or directory: /dev/ttyUSB9. There is no such port on this computer; check the name, or plug the adapter in.";
    QTest::newRow("in use") << EBUSY << "ttyS1"
                            << "Device or resource busy: /dev/ttyS1. Another program is using the port; close it there first.";
    // An error with no advice of its own gives back the system's text alone, without the port.
    QTest::newRow("other errors keep the system's text") << EIO << "ttyS1" << "Input/output error";
}

void TestUnitSearch::plainOpenErrors()
{
    QFETCH(int, code);
    QFETCH(QString, port);
    QFETCH(QString, expected);
    // The system's text comes from strerror, so the expected strings hold where strerror yields
    // the usual English texts.
    QCOMPARE(ports::PlainOpenError(code, QString::fromLocal8Bit(strerror(code)), port), expected);
}

void TestUnitSearch::hintsNameTheAdapter()
{
    // Each non-empty part goes on its own line, with "Maker: " and "Serial number: " in front of
    // those two parts.
    QCOMPARE(ports::HintText(QStringLiteral("USB-Serial Controller"), QStringLiteral("Prolific"), QStringLiteral("A1B2"),
                             QStringLiteral("/dev/serial/by-id/usb-Prolific-A1B2-if00-port0")),
             QStringLiteral("USB-Serial Controller\nMaker: Prolific\nSerial number: A1B2\n/dev/serial/by-id/usb-Prolific-A1B2-if00-port0"));
    // Empty parts leave no blank lines behind.
    QCOMPARE(ports::HintText({}, QStringLiteral("FTDI"), {}, {}), QStringLiteral("Maker: FTDI"));
    QVERIFY(ports::HintText({}, {}, {}, {}).isEmpty());

    // The stable name is the by-id link that leads to the port's device.
    QTemporaryDir dir;
    // A plain file stands in for the device node. The by-id folder gets one dangling link and one
    // link to that file, and StableName must pass over the dangling one and return the link whose
    // target is the device.
    const QString device = dir.filePath(QStringLiteral("ttyFAKE0"));
    QFile f(device);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QDir(dir.path()).mkdir(QStringLiteral("by-id"));
    const QString byId = dir.filePath(QStringLiteral("by-id"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("missing")), byId + QStringLiteral("/usb-dangling")));
    QVERIFY(QFile::link(device, byId + QStringLiteral("/usb-Maker_Adapter_0042-if00-port0")));
    QCOMPARE(ports::StableName(device, byId), byId + QStringLiteral("/usb-Maker_Adapter_0042-if00-port0"));
    // No link leads to this name, so there is no stable name.
    QVERIFY(ports::StableName(dir.filePath(QStringLiteral("ttyOTHER")), byId).isEmpty());
    QVERIFY(ports::Hint(QStringLiteral("COM1:")).isEmpty()); // a gateway's port
}

void TestUnitSearch::searchOverSimulatedPorts()
{
    // no unit / unsupported / KRN at 9600 only / KRN-L at the next address, 19200 only.
    SimPortSet set;
    QString error;
    QVERIFY2(set.start(4, SimConfig{}, {}, &error), qPrintable(error));
    QCOMPARE(set.port(2).config.onlyBaud, 9600);

    // No current port or rate is set, so every pair is open to the search. It walks the ports in
    // order and tries 19200, 9600 and 4800 on each.
    UnitSearch::Plan plan;
    plan.ports = set.portPaths();
    plan.bauds = QStringList{QStringLiteral("19200"), QStringLiteral("9600"), QStringLiteral("4800")};
    plan.timeoutMs = 250;
    plan.address = 1;
    CDevice device;
    UnitSearch search(plan);
    QStringList tried;
    while (const auto a = search.Next()) {
        // Try performs a real exchange at the attempt's port and rate. On Found it leaves the
        // device open and set up, and the checks after the loop depend on that.
        const UnitSearch::Outcome o = UnitSearch::Try(device, *a, plan.timeoutMs, plan.address);
        // Attempts are logged by port index rather than by path, because pty paths differ on each
        // run. The outcome numbers here are 0 for Found, 1 for Unsupported and 2 for Silent.
        tried << QStringLiteral("%1@%2=%3").arg(plan.ports.indexOf(a->port)).arg(a->baud).arg(int(o));
        search.Record(o);
    }
    // Port 2's unit ignores 19200 and answers at 9600; the unsupported one ends port 1 at once.
    QCOMPARE(tried, (QStringList{"0@19200=2", "0@9600=2", "0@4800=2", "1@19200=1", "2@19200=2", "2@9600=0"}));
    QVERIFY(device.IsOpen());
    QCOMPARE(device.PortName(), plan.ports[2]);
    QCOMPARE(device.LinkBaudRate(), 9600);
    QCOMPARE(device.UnitName, QStringLiteral("KRN"));
    // An invalid descriptor reads as rate 0 rather than as an error.
    QCOMPARE(sim::lineBaud(-1), 0);
    device.Close();
}

void TestUnitSearch::portSetFromTheCommandLine()
{
    SimCommandLine cl;
    QString error;
    // In serial mode --ports is a count of simulated ports.
    QVERIFY(cl.parse({"serial", "--link", "/tmp/x", "--ports", "4", "--only-baud", "4800"}, &error));
    QCOMPARE(cl.serialPorts, 4);
    QCOMPARE(cl.config.onlyBaud, 4800);
    QVERIFY(cl.gateway.ports.isEmpty());
    // A list of gateway port names is refused in serial mode, and the error names the option.
    QVERIFY(!SimCommandLine().parse({"serial", "--link", "/tmp/x", "--ports", "COM1:,COM2:"}, &error));
    QVERIFY(error.contains(QStringLiteral("--ports")));
    SimCommandLine gw;
    // In gateway mode --ports takes a comma-separated list, and no serial ports are made.
    QVERIFY(gw.parse({"gateway", "--ports", "COM1:,COM2:"}, &error));
    QCOMPARE(gw.gateway.ports.size(), 2);
    QCOMPARE(gw.serialPorts, 0);
}

QTEST_GUILESS_MAIN(TestUnitSearch)
#include "tst_unit_search.moc"
