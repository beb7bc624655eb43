// The serial side of the link against a simulated unit on a real pseudo-terminal.
#include "../common/TestBytes.h"
#include "CDevice.h"
#include "Commands.h"
#include "LinkStatus.h"
#include "QJFrame.h"
#include "SimSerialServer.h"

#include <QTest>
#include <memory>
#include <thread>

namespace {

constexpr int kAddress = 2; // not 1, so a link that ignores its address setting is caught
// A short time-out keeps the failing rows quick; lateAnswerIsNotTheNextReply uses its own 500 ms.
constexpr int kTimeoutMs = 100;

// Starts a simulated unit on a pseudo-terminal and opens the device on it at kAddress; any failure
// aborts the test run.
struct Unit {
    SimSerialServer server;
    CDevice device;
    explicit Unit(SimConfig config = {}, int timeoutMs = kTimeoutMs)
        : server([&] { config.address = kAddress; return config; }())
    {
        QString error;
        if (!server.start({}, &error))
            qFatal("simulator: %s", qPrintable(error));
        if (device.Open(server.portPath(), 19200, timeoutMs, kAddress) != 0)
            qFatal("open: %s", qPrintable(device.ErrorText()));
    }
    int run(int command, const QByteArray& data = {})
    {
        device.PutData(data.constData(), int(data.size()));
        return device.Execute(command);
    }
    QByteArray reply()
    {
        // GetData with no buffer returns the reply length, which sizes the copy.
        QByteArray out(device.GetData(nullptr, 0), '\0');
        device.GetData(out.data(), int(out.size()));
        return out;
    }
};

// A reply packet as the unit at kAddress sends it.
QByteArray packet(int command, const QByteArray& data)
{
    std::uint8_t out[qj::kMaxFrame];
    const int n = qj::buildFrame(kAddress, command, reinterpret_cast<const std::uint8_t*>(data.constData()),
                                 int(data.size()), out);
    return QByteArray(reinterpret_cast<const char*>(out), n);
}

} // namespace

Q_DECLARE_METATYPE(SimFault::Kind)

class TestLinkSerial : public QObject {
    Q_OBJECT
private slots:
    void requestOnTheWire_data();
    void requestOnTheWire();
    void linkFailures_data();
    void linkFailures();
    void noPortOpen();
    void commandZeroSendsNothing();
    void oversizedRequestIsRefused();
    void setCommandCsr_data();
    void setCommandCsr();
    void openFailureReportsSystemError();
    void traceSeesEveryByte();
    void finalAcknowledgeReachesTheUnit_data();
    void finalAcknowledgeReachesTheUnit();
    void lateAnswerIsNotTheNextReply_data();
    void lateAnswerIsNotTheNextReply();
    void identifyUnit_data();
    void identifyUnit();
    void getModel_data();
    void getModel();
    void isOutputOn();
};

void TestLinkSerial::requestOnTheWire_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");
    // The short-form head is 0x10 plus the data length. With no data the packet is 0x10, command
    // 0xA8, and checksum 0x10 ^ 0xA8 = 0xB8.
    QTest::newRow("no data") << 168 << QByteArray() << bytes({0x10, 0xA8, 0xB8});
    QTest::newRow("6 bytes, short header")
        << 6 << bytes({1, 2, 3, 4, 5, 6}) << bytes({0x16, 6, 1, 2, 3, 4, 5, 6, 0x16 ^ 6 ^ 1 ^ 2 ^ 3 ^ 4 ^ 5 ^ 6});
    // From 7 bytes on, the head becomes 0x17 and the length moves to its own byte after the
    // command.
    QTest::newRow("7 bytes, long header")
        << 6 << bytes({1, 2, 3, 4, 5, 6, 7})
        << bytes({0x17, 6, 7, 1, 2, 3, 4, 5, 6, 7, 0x17 ^ 6 ^ 7 ^ 1 ^ 2 ^ 3 ^ 4 ^ 5 ^ 6 ^ 7});
}

void TestLinkSerial::requestOnTheWire()
{
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    Unit unit;
    unit.run(command, data);
    QCOMPARE(unit.server.lastRequest(), expected);
    // Execute consumes the staged data, so the write position is back at 0.
    QCOMPARE(unit.device.WritePos(), 0);
}

void TestLinkSerial::linkFailures_data()
{
    QTest::addColumn<SimFault::Kind>("fault");
    QTest::addColumn<int>("param");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    using K = SimFault::Kind;
    // Silence, a late reply or a cut reply gives -3. A bad checksum gives -4, a NAK gives -5, and
    // a first byte that is neither ACK nor NAK gives -6. Delay waits 300 ms, three times the
    // time-out.
    QTest::newRow("silent unit") << K::Silent << 0 << -3 << "Timeout";
    QTest::newRow("answer too late") << K::Delay << 3 * kTimeoutMs << -3 << "Timeout";
    QTest::newRow("half a reply") << K::Truncate << 0 << -3 << "Timeout";
    QTest::newRow("bad checksum") << K::BadChecksum << 0 << -4 << "Bad checksum";
    QTest::newRow("NAK") << K::Nak << 0 << -5 << "NAK received";
    QTest::newRow("neither ACK nor NAK") << K::BadAck << 0 << -6 << "Bad ACK or NAK";
    QTest::newRow("garbage") << K::Garbage << 0 << -6 << "Bad ACK or NAK";
}

// Each failure gives its status and text, leaves no reply behind, keeps the port open, and
// the next exchange succeeds.
void TestLinkSerial::linkFailures()
{
    QFETCH(SimFault::Kind, fault);
    QFETCH(int, param);
    QFETCH(int, status);
    QFETCH(QString, text);
    Unit unit;
    unit.server.setFault({fault, 1, param});
    QCOMPARE(unit.run(Cmd::ReadStatusBlock), status);
    QCOMPARE(unit.device.ErrorText(), text);
    QCOMPARE(unit.device.ReplyLength(), 0);
    QVERIFY(unit.device.IsOpen());

    // Sleeping for the delay lets the late answer arrive, so the next exchange meets it on the
    // wire.
    if (fault == SimFault::Kind::Delay) // let the late answer land before going on
        std::this_thread::sleep_for(std::chrono::milliseconds(param));
    QCOMPARE(unit.run(Cmd::ReadUnitName), 0);
    QCOMPARE(unit.reply(), QByteArray("KRN"));
    QCOMPARE(unit.device.ErrorText(), text); // a success does not clear the last failure
}

void TestLinkSerial::noPortOpen()
{
    CDevice device;
    QVERIFY(!device.IsOpen());
    // With no port open, the command is refused locally and the error text is set.
    QCOMPARE(device.Execute(Cmd::ReadUnitName), LinkStatus::Disconnected);
    QCOMPARE(device.ErrorText(), QStringLiteral("Disconnected"));

    CDevice fresh;
    // Command 0 returns 0 without touching a port or setting any error text, even with no port
    // open.
    QCOMPARE(fresh.Execute(0), 0);
    QCOMPARE(fresh.ErrorText(), QString());
}

void TestLinkSerial::commandZeroSendsNothing()
{
    Unit unit;
    QCOMPARE(unit.run(Cmd::ReadUnitName), 0);
    const QByteArray before = unit.server.lastRequest();
    const int answered = unit.server.requestsAnswered();
    // Command 0 sends nothing, yet it clears the staged data and the previous reply.
    QCOMPARE(unit.run(0, bytes({2})), 0);
    QCOMPARE(unit.device.WritePos(), 0);
    QCOMPARE(unit.device.ReplyLength(), 0);
    // 50 ms gives the simulator time to see anything that might have been sent.
    QTest::qWait(50);
    QCOMPARE(unit.server.lastRequest(), before);
    QCOMPARE(unit.server.requestsAnswered(), answered);
}

void TestLinkSerial::oversizedRequestIsRefused()
{
    Unit unit;
    QCOMPARE(unit.run(Cmd::ReadUnitName), 0);
    const int answered = unit.server.requestsAnswered();

    // 256 bytes are too many for the long form and are refused before sending. The error text
    // names the count, and the staged data is discarded.
    QCOMPARE(unit.run(Cmd::SetSetpoint, QByteArray(256, 'x')), LinkStatus::WriteFailed);
    QVERIFY(unit.device.ErrorText().contains(QStringLiteral("256")));
    QCOMPARE(unit.device.WritePos(), 0);
    QTest::qWait(50);
    QCOMPARE(unit.server.requestsAnswered(), answered); // nothing went out

    // 255 bytes still fit the long form; the unit judges the byte count.
    QCOMPARE(unit.run(Cmd::SetSetpoint, QByteArray(255, 'x')), Csr::WrongByteCount);
    // 255 + 4 = 259 bytes went out.
    QCOMPARE(unit.server.lastRequest().size(), 259);
}

void TestLinkSerial::setCommandCsr_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("emptyReply");
    // The status is the CSR: 0 when accepted, 4 for out of range, 9 for a wrong byte count, and 99
    // for an unknown command. A read command's reply data is never taken as a CSR.
    QTest::newRow("set point accepted") << Cmd::SetSetpoint << bytes({0xE8, 0x03}) << 0 << false;
    QTest::newRow("set point above rated power") << Cmd::SetSetpoint << bytes({0x28, 0x23}) << 4 << false;
    QTest::newRow("wrong byte count") << Cmd::SetSetpoint << bytes({1}) << 9 << false;
    QTest::newRow("unknown set command") << 50 << QByteArray() << 99 << false;
    QTest::newRow("read command is never a CSR") << Cmd::ReadDnMacId << QByteArray() << 0 << false;
    // The short form's third byte is then the checksum (0x0E here), not a refusal.
    QTest::newRow("reply without data is no CSR") << Cmd::SetSetpoint << bytes({0xE8, 0x03}) << 0 << true;
}

void TestLinkSerial::setCommandCsr()
{
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(int, status);
    QFETCH(bool, emptyReply);
    Unit unit;
    // The Empty fault makes one reply come back with no data bytes.
    if (emptyReply)
        unit.server.setFault({SimFault::Kind::Empty, 1, 0});
    QCOMPARE(unit.run(command, data), status);
    if (emptyReply)
        QCOMPARE(unit.device.ReplyLength(), 0);
}

void TestLinkSerial::openFailureReportsSystemError()
{
    CDevice device;
    const int code = device.Open(QStringLiteral("/nonexistent/port"), 19200, kTimeoutMs, 1);
    // The open error is the errno itself, here ENOENT.
    QCOMPARE(code, ENOENT);
    // The system's message first, then what it means for the user.
    QVERIFY2(device.ErrorText().startsWith(QString::fromLocal8Bit(std::strerror(ENOENT)) + QStringLiteral(": /nonexistent/port. ")),
             qPrintable(device.ErrorText()));
    QVERIFY(!device.IsOpen());
    QCOMPARE(device.PortName(), QString());

    // A file that is no terminal opens but cannot be set up; the message says why.
    QVERIFY(device.Open(QStringLiteral("/dev/null"), 19200, kTimeoutMs, 1) != 0);
    QCOMPARE(device.ErrorText(), QString::fromLocal8Bit(std::strerror(ENOTTY)));
    QVERIFY(!device.IsOpen());
}

void TestLinkSerial::traceSeesEveryByte()
{
    Unit unit;
    QByteArray sent, received;
    qint64 last = 0;
    bool ordered = true;
    // The observer gets every chunk sent and received, with its direction and a monotonic time in
    // ns; ordered checks that the times never go back.
    unit.device.SetTraceObserver([&](const LinkTraceEvent& e) {
        (e.direction == LinkTraceEvent::Direction::Sent ? sent : received) += e.bytes;
        ordered = ordered && e.monotonicNs >= last;
        last = e.monotonicNs;
    });
    QCOMPARE(unit.run(Cmd::ReadUnitName), 0);
    // The request is 0x10, 128, and 0x10 ^ 0x80 = 0x90, followed by the final ACK.
    QCOMPARE(sent, bytes({0x10, 128, 0x90}) + bytes({qj::kAck}));
    // The ACK comes first, then a short-form reply whose head 0x13 announces three data bytes.
    QCOMPARE(received, bytes({qj::kAck, 0x13, 128, 'K', 'R', 'N', 0x13 ^ 128 ^ 'K' ^ 'R' ^ 'N'}));
    QVERIFY(ordered);
}

void TestLinkSerial::finalAcknowledgeReachesTheUnit_data()
{
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("commands");
    QTest::addColumn<bool>("closeAfter");
    // Either nine commands on one opening, or twenty open-command-close rounds. Each exchange must
    // leave one true entry in the unit's final-ACK list.
    QTest::newRow("back-to-back commands") << 1 << 9 << false;
    QTest::newRow("last command before close") << 20 << 1 << true;
}

// The one-byte ACK ending an exchange must reach the unit even when the next request (or the
// close) follows at once: a unit that misses it counts its reply as never received.
void TestLinkSerial::finalAcknowledgeReachesTheUnit()
{
    QFETCH(int, rounds);
    QFETCH(int, commands);
    QFETCH(bool, closeAfter);
    Unit unit;
    const int mix[] = {Cmd::ReadUnitName, Cmd::ReadStatusBlock, Cmd::ReadUnitSize};
    for (int round = 0; round < rounds; ++round) {
        // The device is already open in round 0; later rounds reopen it after the close at the end
        // of the previous round.
        if (!unit.device.IsOpen())
            QCOMPARE(unit.device.Open(unit.server.portPath(), 19200, kTimeoutMs, kAddress), 0);
        for (int i = 0; i < commands; ++i)
            QCOMPARE(unit.run(mix[i % 3]), 0);
        if (closeAfter)
            QCOMPARE(unit.device.Close(), 0);
    }
    // The simulator records ACKs on its own, so the list is polled until all rounds*commands
    // entries are true.
    QTRY_COMPARE(unit.server.finalAcks(), QList<bool>(rounds * commands, true));
}

void TestLinkSerial::lateAnswerIsNotTheNextReply_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("read behind a late read") << Cmd::ReadUnitSize << QByteArray() << 0 << QByteArray("8000");
    QTest::newRow("refused set behind a late read")
        << Cmd::SetSetpoint << bytes({0x28, 0x23}) << Csr::DataOutOfRange << bytes({Csr::DataOutOfRange});
}

// A unit answers 700 ms late against a 500 ms time-out: the first request times out and the
// next goes out at once, before the late answer arrives. On the wire the next exchange then
// sees the late ACK (taken as its own), the late reply (another command: acknowledged and
// dropped), then its own ACK and reply.
void TestLinkSerial::lateAnswerIsNotTheNextReply()
{
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    Unit unit({}, 500);
    unit.server.setFault({SimFault::Kind::Delay, 1, 700});
    QCOMPARE(unit.run(Cmd::ReadUnitName), LinkStatus::Timeout);

    QByteArray sent, received;
    // The observer is set after the time-out, so only the second exchange is recorded.
    unit.device.SetTraceObserver([&](const LinkTraceEvent& e) {
        (e.direction == LinkTraceEvent::Direction::Sent ? sent : received) += e.bytes;
    });
    QCOMPARE(unit.run(command, data), status);
    QCOMPARE(unit.reply(), reply);
    const QByteArray ack(1, char(qj::kAck));
    QCOMPARE(received, ack + packet(Cmd::ReadUnitName, "KRN") + ack + packet(command, reply));
    // The link sent its request, then an ACK for the late reply, then one for its own reply.
    QCOMPARE(sent, unit.server.lastRequest() + ack + ack);
    // The unit learns that both replies arrived, the late one too.
    QTRY_COMPARE(unit.server.finalAcks(), QList<bool>({true, true}));
}

void TestLinkSerial::identifyUnit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("unitName");
    QTest::addColumn<QString>("unitType");
    // UnitType is set only for the exact names KRN and KRN-L, with result 0. A lower-case name,
    // another suffix or an empty reply keeps the name, leaves the type empty and returns 1.
    QTest::newRow("KRN") << "KRN" << false << 0 << "KRN" << "KRN";
    QTest::newRow("KRN-L") << "KRN-L" << false << 0 << "KRN-L" << "KRN-L";
    QTest::newRow("lower case") << "krn-l" << false << 1 << "krn-l" << "";
    QTest::newRow("other suffix") << "KRN-LX" << false << 1 << "KRN-LX" << "";
    QTest::newRow("empty reply") << "" << false << 1 << "" << "";
    // count -1 keeps the unit silent for every request. The result is -3, and the name falls back
    // to KRN instead of staying stale.
    QTest::newRow("no answer") << "KRN-L" << true << -3 << "KRN" << "";
}

void TestLinkSerial::identifyUnit()
{
    QFETCH(QString, name);
    QFETCH(bool, silent);
    QFETCH(int, result);
    QFETCH(QString, unitName);
    QFETCH(QString, unitType);
    SimConfig config;
    config.name = name;
    Unit unit(config);
    // Stale values show that every row overwrites both fields.
    unit.device.UnitName = QStringLiteral("stale");
    unit.device.UnitType = QStringLiteral("stale");
    if (silent)
        unit.server.setFault({SimFault::Kind::Silent, -1, 0});
    QCOMPARE(unit.device.IdentifyUnit(), result);
    QCOMPARE(unit.device.UnitName, unitName);
    QCOMPARE(unit.device.UnitType, unitType);
}

void TestLinkSerial::getModel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("ratedPower");
    QTest::addColumn<QString>("model");
    QTest::newRow("KRN-L 5000") << "KRN-L" << 5000 << 5000 << "KRN-L  5000";
    QTest::newRow("KRN 3000") << "KRN" << 3000 << 3000 << "KRN  3000";
    // RatedPower follows a known size such as 5000 or 3000. An unknown size of 6000 leaves 8000,
    // though the model text still shows 6000.
    QTest::newRow("unknown size keeps 8000") << "KRN" << 6000 << 8000 << "KRN  6000";
}

void TestLinkSerial::getModel()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(int, ratedPower);
    QFETCH(QString, model);
    SimConfig config;
    config.name = name;
    config.size = size;
    Unit unit(config);
    QCOMPARE(unit.device.IdentifyUnit(), 0);
    // Setting 1 first proves that GetModel writes RatedPower itself.
    unit.device.RatedPower = 1;
    QString text;
    QCOMPARE(unit.device.GetModel(text), 0);
    QCOMPARE(text, model);
    QCOMPARE(unit.device.RatedPower, ratedPower);

    unit.server.setFault({SimFault::Kind::Silent, 1, 0});
    // On time-out, the text keeps only the unit type.
    QCOMPARE(unit.device.GetModel(text), LinkStatus::Timeout);
    QCOMPARE(text, name); // the type only
}

void TestLinkSerial::isOutputOn()
{
    Unit unit;
    QCOMPARE(unit.device.IsOutputOn(), 0);
    QCOMPARE(unit.run(Cmd::OutputOn), 0);
    QCOMPARE(unit.device.IsOutputOn(), 8);
    unit.server.withModel([](SimModel& m) { m.setInterlockOpen(true); });
    QCOMPARE(unit.device.IsOutputOn(), 0); // requested, but the interlock keeps it off
    unit.server.setFault({SimFault::Kind::Silent, 1, 0});
    // A silent unit makes the query return the link status instead of an output state.
    QCOMPARE(unit.device.IsOutputOn(), LinkStatus::Timeout);
}

QTEST_GUILESS_MAIN(TestLinkSerial)
#include "tst_link_serial.moc"
