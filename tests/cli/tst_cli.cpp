// krn-cmd as a user runs it: a real process against a simulated unit behind a symlink.
#include "SimGatewayServer.h"
#include "SimSerialServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the krn-cmd binary named by the compile-time KRN_CMD_PATH string with args and waits up to
// 20 s; a run still going then is killed, and its exit code and whatever it had written to
// standard output and standard error are returned as local 8-bit text, so a hang fails a
// comparison instead of stopping the test.
Run krnCmd(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(KRN_CMD_PATH), args);
    if (!p.waitForFinished(20000))
        p.kill();
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

// One simulated serial unit serves every test function here; each test starts a fresh krn-cmd
// process whose --port names the link path the unit was started on.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Destroys the simulated unit once the last test function has run.
    void cleanupTestCase() { m_server.reset(); }
    // QTest calls init before every test function and before every data row, so the Silent fault
    // one row of commands sets is gone for the row after it.
    void init() { m_server->clearFault(); }
    void commands_data();
    void commands();
    void identify();
    void traceShowsTheBytes();
    void throughAGateway();

private:
    // Owns the directory that holds the unit's link path for the life of the test object.
    QTemporaryDir m_dir;
    QString m_link;
    std::unique_ptr<SimSerialServer> m_server;
};

void TestCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_link = m_dir.filePath(QStringLiteral("unit"));
    SimConfig config;
    // The name comes back from command 128 as the bytes 75, 82, 78, 45, 76, the ASCII codes of
    // "KRN-L", and as unit name and type in identify.
    config.name = QStringLiteral("KRN-L");
    // Appears in identify as the number in the model text and as the 5000 W rated power.
    config.size = 5000;
    m_server = std::make_unique<SimSerialServer>(config);
    QString error;
    // The link is created here, so a failure to start stops the whole class with the server's
    // reason.
    QVERIFY2(m_server->start(m_link, &error), qPrintable(error));
}

void TestCli::commands_data()
{
    // Each row gives the arguments after --port, whether the unit stays silent, the expected exit
    // code and the exact standard output; an empty output sends the row to the usage or shape
    // checks in commands.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    // Decimal bytes are right-aligned in three characters and joined by a comma alone, so " 75"
    // and " 82" make " 75, 82".
    QTest::newRow("read") << QStringList{"128"} << false << 0
                          << "status: 0 OK\nreply bytes: 5\n 75, 82, 78, 45, 76\n";
    QTest::newRow("set, accepted") << QStringList{"6", "232", "3"} << false << 0
                                   << "status: 0 OK\nreply bytes: 1\n  0\n";
    // A status other than 0 from the unit gives exit code 1, and the refusing byte 4 is still
    // printed as the reply.
    QTest::newRow("set, refused") << QStringList{"6", "255", "255"} << false << 1
                                  << "status: 4 Data out of range\nreply bytes: 1\n  4\n";
    // Exit 0 with no expected text means the reply is checked by its shape in commands, not
    // compared whole.
    QTest::newRow("eleven reply bytes") << QStringList{"221"} << false << 0 << "";
    // The short timeout keeps the silent rows quick; the status -3 Timeout gives exit code 2.
    QTest::newRow("silent unit") << QStringList{"--timeout", "100", "128"} << true << 2
                                 << "status: -3 Timeout\nreply bytes: 0\n";
    // Every malformed command line from here down ends with exit code 64 before anything is sent.
    QTest::newRow("byte out of range") << QStringList{"6", "256"} << false << 64 << "";
    QTest::newRow("byte not decimal") << QStringList{"6", "0x10"} << false << 64 << "";
    QTest::newRow("command not a number") << QStringList{"abc"} << false << 64 << "";
    QTest::newRow("address out of range") << QStringList{"--addr", "32", "128"} << false << 64 << "";
    QTest::newRow("no command") << QStringList{} << false << 64 << "";
    QTest::newRow("unknown option") << QStringList{"--jason", "128"} << false << 64 << "";
    // With --hex each byte becomes two upper-case hex digits separated by single spaces.
    QTest::newRow("hex") << QStringList{"--hex", "128"} << false << 0
                         << "status: 0 OK\nreply bytes: 5\n4B 52 4E 2D 4C\n";
    // The JSON keys come out in alphabetical order, and without --hex the reply is an array of
    // numbers.
    QTest::newRow("json") << QStringList{"--json", "128"} << false << 0
                          << "{\"reply\":[75,82,78,45,76],\"status\":0,\"text\":\"OK\"}\n";
    // With --hex the JSON reply is one string instead of an array.
    QTest::newRow("json, hex") << QStringList{"--json", "--hex", "128"} << false << 0
                               << "{\"reply\":\"4B 52 4E 2D 4C\",\"status\":0,\"text\":\"OK\"}\n";
    QTest::newRow("json, refused") << QStringList{"--json", "6", "255", "255"} << false << 1
                                   << "{\"reply\":[4],\"status\":4,\"text\":\"Data out of range\"}\n";
    // A timeout still prints a full JSON object, with an empty reply array, and exits with 2.
    QTest::newRow("json, silent unit") << QStringList{"--json", "--timeout", "100", "128"} << true << 2
                                       << "{\"reply\":[],\"status\":-3,\"text\":\"Timeout\"}\n";
}

void TestCli::commands()
{
    QFETCH(QStringList, args);
    QFETCH(bool, silent);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    if (silent)
        m_server->setFault({SimFault::Kind::Silent, -1, 0});
    // --port and the link always come first, so rows list only what follows them.
    const Run r = krnCmd(QStringList{"--port", m_link} + args);
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 64) {
        // One line with the reason and a pointer to the help, not the whole help.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("krn-cmd: ")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("krn-cmd --help")), qPrintable(r.err));
        // A usage error writes nothing to standard output.
        QVERIFY(r.out.isEmpty());
    } else if (!out.isEmpty()) {
        QCOMPARE(r.out, out);
    } else {
        // The fault history: ten bytes fill exactly one line of ten.
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[1], QStringLiteral("reply bytes: 10"));
        // Ten fields three characters wide joined by nine single commas: 10 × 3 + 9 = 39
        // characters.
        QCOMPARE(lines[2].size(), 10 * 3 + 9);
    }
}

void TestCli::identify()
{
    const Run r = krnCmd({"--port", m_link, "identify"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("unit name: KRN-L\nunit type: KRN-L\nmodel: KRN-L  5000\nrated power: 5000 W\n"));

    // A port path that does not exist exits with 2 and puts the system's error text on standard
    // error.
    const Run missing = krnCmd({"--port", m_dir.filePath(QStringLiteral("nothing")), "identify"});
    QCOMPARE(missing.exitCode, 2);
    QVERIFY(missing.err.contains(QStringLiteral("No such file or directory")));

    // For a script: one JSON object, failures included (on standard output, status -102:
    // nothing was sent).
    const Run json = krnCmd({"--port", m_link, "--json", "identify"});
    QCOMPARE(json.exitCode, 0);
    QCOMPARE(json.out, QStringLiteral("{\"model\":\"KRN-L  5000\",\"ratedPower\":5000,\"reply\":[],\"status\":0,"
                                      "\"text\":\"OK\",\"unitName\":\"KRN-L\",\"unitType\":\"KRN-L\"}\n"));
    const Run jsonMissing = krnCmd({"--port", m_dir.filePath(QStringLiteral("nothing")), "--json", "128"});
    QCOMPARE(jsonMissing.exitCode, 2);
    // The text names the port that failed to open, followed by the system's reason.
    QVERIFY2(jsonMissing.out.startsWith(QStringLiteral("{\"reply\":[],\"status\":-102,\"text\":\"Can't open ")), qPrintable(jsonMissing.out));
    QVERIFY(jsonMissing.out.contains(QStringLiteral("No such file or directory")));
}

void TestCli::traceShowsTheBytes()
{
    const Run r = krnCmd({"--port", m_link, "--trace", "128"});
    QCOMPARE(r.exitCode, 0);
    // Each trace line on standard error holds a time, " ms  ", and then bytes: square brackets for
    // what krn-cmd wrote, angle brackets for what it read.
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList bytes;
    for (const QString& line : lines) {
        QVERIFY2(line.contains(QStringLiteral(" ms  ")), qPrintable(line));
        bytes << line.section(QStringLiteral(" ms  "), 1);
    }
    // address 1, command 128, checksum; the unit's ACK; its reply; our ACK
    QCOMPARE(bytes.first(), QStringLiteral("[08 80 88]"));
    QCOMPARE(bytes[1], QStringLiteral("<06>"));
    QCOMPARE(bytes.last(), QStringLiteral("[06]"));
    // The unit's reply may be read in several pieces, so the lines between the first ACK and the
    // last are joined and their angle brackets removed before comparing; 4B 52 4E 2D 4C inside it
    // is "KRN-L".
    QCOMPARE(bytes.mid(2, bytes.size() - 3).join(QLatin1Char(' ')).remove(QLatin1Char('<')).remove(QLatin1Char('>')),
             QStringLiteral("0D 80 4B 52 4E 2D 4C BB"));
}

// The same output through a gateway: a single-unit one, a multi-port one with its port, its
// information text, and a connect that is refused.
void TestCli::throughAGateway()
{
    SimGatewayServer::Options single;
    single.info = QStringLiteral("Line one\nLine two");
    SimGatewayServer::Options multi;
    multi.ports = QStringList{QStringLiteral("COM1:"), QStringLiteral("COM2:")};
    SimGatewayServer a(single), b(multi);
    QString error;
    // Both gateways must start; error holds the reason of the one that failed.
    QVERIFY(a.start(&error) && b.start(&error));
    const QString hostA = QStringLiteral("127.0.0.1:%1").arg(a.port());
    const QString hostB = QStringLiteral("127.0.0.1:%1").arg(b.port());

    Run r = krnCmd({"--gateway", hostA, "128"});
    QCOMPARE(r.exitCode, 0);
    // Through this gateway the reply to command 128 is three bytes long, not the five the serial
    // unit sends.
    QCOMPARE(r.out, QStringLiteral("status: 0 OK\nreply bytes: 3\n 75, 82, 78\n"));

    // info prints the gateway's information text, each of its lines ended by a newline.
    r = krnCmd({"--gateway", hostA, "info"});
    QCOMPARE(r.out, QStringLiteral("Line one\nLine two\n"));

    r = krnCmd({"--gateway", hostB, "128"}); // no port opened on a multi-port gateway
    QCOMPARE(r.exitCode, 2);
    // Without a chosen port the command fails with status -102 Disconnected and exit code 2.
    QCOMPARE(r.out, QStringLiteral("status: -102 Disconnected\nreply bytes: 0\n"));
    r = krnCmd({"--gateway", hostB, "--gateway-port", "COM2:", "128"});
    QCOMPARE(r.exitCode, 0);

    // The port number is kept so that exactly this address can be tried again once nothing listens
    // on it.
    const int port = a.port();
    a.stop();
    r = krnCmd({"--gateway", QStringLiteral("127.0.0.1:%1").arg(port), "128"});
    QCOMPARE(r.exitCode, 2);
    // A refused connect exits with 2, and its reason on standard error includes the number 10061.
    QVERIFY2(r.err.contains(QStringLiteral("[10061] No server application running")), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
