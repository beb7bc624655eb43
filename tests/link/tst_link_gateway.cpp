// The gateway side of the link over real loopback TCP against the simulated gateway, the
// tunnel codec, the socket error texts and the background name lookup.
#include "../common/TestBytes.h"
#include "CDevice.h"
#include "CGetHostByName.h"
#include "Commands.h"
#include "GatewayFrame.h"
#include "LinkStatus.h"
#include "SimGatewayServer.h"
#include "WinsockError.h"

#include <QTest>
#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Starts a simulated gateway on construction and aborts the whole run with qFatal if it cannot
// listen, so no test runs against a missing server.
struct Gateway {
    SimGatewayServer server;
    CDevice device;
    explicit Gateway(QStringList ports = {})
        : server([&] {
              SimGatewayServer::Options o;
              o.ports = ports;
              return o;
          }())
    {
        QString error;
        if (!server.start(&error))
            qFatal("gateway: %s", qPrintable(error));
        // The second value is the busy bound that appears as 400 ms in the busy error text. The
        // lost-connection test lowers the first value to 300, where a silent gateway must be given
        // up.
        device.SetGatewayWaits(2000, 400); // keep failing cases short
    }
    int connect()
    {
        device.SetGateway(QStringLiteral("127.0.0.1"));
        // Returns 0 on success and a socket error code such as 10061 otherwise.
        return device.ConnectGateway(server.port());
    }
    int run(int command, const QByteArray& data = {})
    {
        // Data is staged first and taken by the next Execute; an empty array stages nothing.
        device.PutData(data.constData(), int(data.size()));
        return device.Execute(command);
    }
};

// A TCP port on loopback where nothing listens.
int closedPort()
{
    // Binding to port 0 (the zeroed sin_port) lets the system pick a free port. getsockname reads
    // that port back, and closing the socket leaves it with no listener.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t len = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
    ::close(fd);
    return ntohs(at.sin_port);
}

// A socket closed when the test leaves, whatever happened.
struct Socket {
    // The descriptor is made when the struct is built, so the destructor closes it on every way
    // out of the test, including a failed QCOMPARE's early return.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ~Socket() { ::close(fd); }
};

// Connects `client` to the gateway and sends it requests without ever reading an answer,
// until the gateway stops taking them (its answers have filled the connection) or drops it.
void floodWithoutReading(const Socket& client, int port)
{
    const int small = 4096; // a small receive window fills sooner
    ::setsockopt(client.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::connect(client.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    ::fcntl(client.fd, F_SETFL, ::fcntl(client.fd, F_GETFL) | O_NONBLOCK);

    // The gateway's information text: a long answer to a short request.
    std::uint8_t frame[gw::kMaxRequestFrame];
    const std::uint8_t code = gw::Control::Information;
    // Uses address 0 and the one-byte Information control code. Each answer is the long
    // information text, so replies fill the connection far faster than requests do.
    const int size = gw::buildRequest(0, &code, 1, frame);
    QByteArray batch;
    // Sending 256 requests per call keeps the pressure high with few system calls.
    for (int i = 0; i < 256; ++i)
        batch.append(reinterpret_cast<const char*>(frame), size);
    for (;;) {
        // MSG_NOSIGNAL makes a send on a dropped connection fail with an error instead of raising
        // SIGPIPE, which would end the test process.
        const ssize_t sent = ::send(client.fd, batch.constData(), static_cast<size_t>(batch.size()), MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return; // dropped by the gateway
        if (sent >= 0)
            continue; // a cut batch leaves a partial request behind, which is fine: it never ends
        // Waits up to 500 ms for room to send. A negative poll result falls through, and the loop
        // sends again.
        pollfd p{client.fd, POLLOUT, 0};
        if (::poll(&p, 1, 500) == 0)
            return; // nothing taken for a while: the gateway has stopped reading this client
    }
}

} // namespace

// Registers the fault kind with Qt's meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(SimGatewayFault::Kind)

class TestLinkGateway : public QObject {
    Q_OBJECT
private slots:
    void requestFrame_data();
    void requestFrame();
    void commandWithoutDataFrameIsExact();
    void hostKinds_data();
    void hostKinds();
    void singleUnitGatewayIsOpenAtOnce();
    void multiPortGatewayNeedsAnOpenPort();
    void gatewayInformation();
    void gatewayReportedFailuresKeepTheConnection_data();
    void gatewayReportedFailuresKeepTheConnection();
    void lostConnectionLeavesNothingBehind_data();
    void lostConnectionLeavesNothingBehind();
    void refusedConnect();
    void clientThatNeverReadsHoldsNoOneElse();
    void versionRule_data();
    void versionRule();
    void replyThatContradictsItself_data();
    void replyThatContradictsItself();
    void socketErrorTexts_data();
    void socketErrorTexts();
    void lookupResolves();
    void lookupAfterDetachWritesNothing();
};

// Registers count the data in two-byte units plus one: 0 bytes give 1, 1 and 2 bytes give 2, and 3
// bytes give 3.
void TestLinkGateway::requestFrame_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("registers");
    QTest::newRow("0 bytes") << QByteArray() << 1;
    QTest::newRow("1 byte") << bytes({0xAA}) << 2;
    QTest::newRow("2 bytes") << bytes({0xAA, 0xBB}) << 2;
    QTest::newRow("3 bytes") << bytes({0xAA, 0xBB, 0xCC}) << 3;
}

// The frame as the gateway receives it: length field, register count, byte count, command,
// request length, then the data padded to whole registers.
void TestLinkGateway::requestFrame()
{
    QFETCH(QByteArray, data);
    QFETCH(int, registers);
    Gateway g;
    QCOMPARE(g.connect(), 0);
    g.run(Cmd::ReadParameter, data);
    const QByteArray frame = g.server.lastRequest();
    // For 3 data bytes this means 3 registers, a 25-byte frame, and a length field of 19 at index
    // 5, counting the bytes after the six-byte prefix.
    QCOMPARE(frame.size(), 2 * registers + 19);
    QCOMPARE(frame.left(19), bytes({0, 0, 0, 0, 0, 2 * registers + 13, 1, 0x17, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0,
                                    registers, 2 * registers, Cmd::ReadParameter, int(data.size())}));
    // Only the data's own bytes are checked here; any padding after them is not.
    QCOMPARE(frame.mid(19, data.size()), data);
}

void TestLinkGateway::commandWithoutDataFrameIsExact()
{
    std::uint8_t frame[gw::kMaxRequestFrame];
    // Command 168 is 0xA8. No data gives the one-register, 21-byte frame whose length field is
    // 0x0F = 21 − 6.
    QCOMPARE(gw::buildRequest(168, nullptr, 0, frame), 21);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(frame), 19),
             bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x01, 0x17, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x01,
                    0x02, 0xA8, 0x00}));
    std::uint8_t data[256] = {};
    // 256 data bytes are refused with -1, the same limit the serial codec keeps.
    QCOMPARE(gw::buildRequest(6, data, 256, frame), -1);
}

void TestLinkGateway::hostKinds_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("lookupName");
    // A fixed text for the local gateway and a dotted address both return 0 with the address set
    // at once. A name needing a lookup returns 1 and leaves the address empty until it resolves.
    // An empty host sets nothing. GatewayHost always echoes the text given.
    QTest::newRow("local gateway") << "Local gateway" << 0 << "127.0.0.1" << "";
    QTest::newRow("dotted") << "192.168.10.20" << 0 << "192.168.10.20" << "";
    QTest::newRow("name") << "gateway.plant" << 1 << "" << "gateway.plant";
    QTest::newRow("empty") << "" << 0 << "" << "";
}

void TestLinkGateway::hostKinds()
{
    QFETCH(QString, host);
    QFETCH(int, result);
    QFETCH(QString, address);
    QFETCH(QString, lookupName);
    CDevice device;
    QCOMPARE(device.SetGateway(host), result);
    QCOMPARE(device.GatewayAddress(), address);
    QCOMPARE(device.GatewayLookupName(), lookupName);
    QCOMPARE(device.GatewayHost(), host);
}

void TestLinkGateway::singleUnitGatewayIsOpenAtOnce()
{
    Gateway g;
    QCOMPARE(g.connect(), 0);
    QVERIFY(g.device.GatewayConnected());
    // An empty port list means the gateway serves one unit, which counts as open as soon as the
    // connection stands.
    QCOMPARE(g.device.PortList(), QString());
    QVERIFY(g.device.IsOpen());
    // The version comes from the "A07" firmware text, by the rule versionRule checks.
    QCOMPARE(g.device.GatewayVersion(), 107);
    // Open and Close do nothing here: no port name is recorded, and the unit stays open after
    // Close.
    QCOMPARE(g.device.Open(QStringLiteral("anything"), 19200, 500, 1), 0); // nothing to open
    QCOMPARE(g.device.PortName(), QString());
    QCOMPARE(g.device.IdentifyUnit(), 0);
    // A set command the unit refuses yields the CSR as the status, the same as on a serial line.
    QCOMPARE(g.run(Cmd::SetSetpoint, bytes({0x10, 0x27})), Csr::DataOutOfRange); // CSR through the tunnel
    // An answer without data bytes is CSR 0, and none of the request's bytes read back as reply.
    g.server.setFault({SimGatewayFault::Kind::Empty, 1, 0, {}});
    QCOMPARE(g.run(Cmd::SetSetpoint, bytes({0xE8, 0x03})), 0);
    QCOMPARE(g.device.ReplyLength(), 0);
    QCOMPARE(g.device.LinkBuffer()[1], 0);
    QCOMPARE(g.device.Close(), 0);
    QVERIFY(g.device.IsOpen()); // still the same single unit
}

void TestLinkGateway::multiPortGatewayNeedsAnOpenPort()
{
    Gateway g({QStringLiteral("COM1:"), QStringLiteral("COM2:")});
    QCOMPARE(g.connect(), 0);
    QCOMPARE(g.device.PortList(), QStringLiteral("COM1:,COM2:"));
    QVERIFY(!g.device.IsOpen());
    // Without an open port, every command is refused locally with Disconnected.
    QCOMPARE(g.run(Cmd::ReadUnitName), LinkStatus::Disconnected);

    // An unknown port name is reported by the gateway. Its text becomes the error text, and
    // nothing is opened.
    QCOMPARE(g.device.Open(QStringLiteral("COM3:"), 19200, 500, 1), LinkStatus::GatewayError);
    QCOMPARE(g.device.ErrorText(), QStringLiteral("No such port: COM3:"));
    QVERIFY(!g.device.IsOpen());

    QCOMPARE(g.device.Open(QStringLiteral("COM2:"), 9600, 700, 3), 0);
    QVERIFY(g.device.IsOpen());
    // The handle is whatever the simulated gateway hands out for the port.
    QCOMPARE(g.device.CommHandle(), 0x1001u);
    QCOMPARE(g.device.PortName(), QStringLiteral("COM2:"));
    QCOMPARE(g.device.LinkAddress(), 3);
    // The open request's data is code 3, then baud 9600 as four little-endian bytes 0x80 0x25 0 0
    // (0x2580), then time-out 700 as 0xBC 0x02 0 0, then address 3 in four bytes, then the port
    // name.
    QCOMPARE(g.server.lastRequest().mid(19, 18),
             bytes({3, 0x80, 0x25, 0, 0, 0xBC, 0x02, 0, 0, 3, 0, 0, 0}) + QByteArray("COM2:"));
    QCOMPARE(g.run(Cmd::ReadUnitName), 0);

    QCOMPARE(g.device.Close(), 0);
    QVERIFY(!g.device.IsOpen());
    QCOMPARE(g.device.PortName(), QString());
    // Offset 19 is the first data byte, which carries the request's code.
    QCOMPARE(g.server.lastRequest().at(19), char(4)); // the close request went out
}

void TestLinkGateway::gatewayInformation()
{
    Gateway g;
    QCOMPARE(g.connect(), 0);
    QString text;
    QCOMPARE(g.device.ReadGatewayInfo(&text), 0);
    QCOMPARE(text, QStringLiteral("KRN simulated gateway\nFirmware A07"));
}

void TestLinkGateway::gatewayReportedFailuresKeepTheConnection_data()
{
    QTest::addColumn<SimGatewayFault::Kind>("fault");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    using K = SimGatewayFault::Kind;
    // count is how many answers the fault spoils; -1 keeps it up for every answer, so the 400 ms
    // busy bound runs out. Busy and split answers are waited out. Gateway-reported failures give
    // status -100 with the gateway's text.
    QTest::newRow("busy, then an answer") << K::Busy << 3 << 0 << "";
    QTest::newRow("answer in pieces") << K::Split << 1 << 0 << "";
    QTest::newRow("exception") << K::Exception << 1 << -100 << "Gateway failure";
    QTest::newRow("length field below 5") << K::ShortLength << 1 << -100 << "Wrong packet length";
    QTest::newRow("busy beyond the bound") << K::Busy << -1 << -100 << "Gateway stayed busy for 400 ms (Gateway busy)";
}

void TestLinkGateway::gatewayReportedFailuresKeepTheConnection()
{
    QFETCH(SimGatewayFault::Kind, fault);
    QFETCH(int, count);
    QFETCH(int, status);
    QFETCH(QString, text);
    Gateway g;
    QCOMPARE(g.connect(), 0);
    // Counting from here isolates the requests this one exchange makes.
    const int before = g.server.requestsReceived();
    g.server.setFault({fault, count, 4, QStringLiteral("Gateway failure")});
    QCOMPARE(g.run(Cmd::ReadUnitName), status);
    if (status == 0) {
        QCOMPARE(g.device.ReplyLength(), 3);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.device.LinkBuffer()), 3), QByteArray("KRN"));
        if (fault == SimGatewayFault::Kind::Busy)
            QCOMPARE(g.server.requestsReceived() - before, count + 1); // the same request again
    } else {
        QCOMPARE(g.device.ErrorText(), text);
        // A failed exchange leaves no reply behind.
        QCOMPARE(g.device.ReplyLength(), 0);
    }
    // After the fault, the same single connection must still serve a command: none of these
    // failures drop or reopen it.
    g.server.clearFault();
    QVERIFY(g.device.GatewayConnected());
    QCOMPARE(g.server.openConnections(), 1);
    QCOMPARE(g.run(Cmd::ReadUnitName), 0);
}

void TestLinkGateway::lostConnectionLeavesNothingBehind_data()
{
    QTest::addColumn<SimGatewayFault::Kind>("fault");
    QTest::addColumn<QString>("text");
    // Each of these ends the connection with GatewayLost, and the text tells which case it was.
    // 1115 is the size the oversized answer announces.
    QTest::newRow("peer closes") << SimGatewayFault::Kind::Close << "Unexpected close of connection";
    QTest::newRow("no answer") << SimGatewayFault::Kind::NoAnswer << "Timeout (recv)";
    QTest::newRow("answer over 1024 bytes") << SimGatewayFault::Kind::Oversize
                                             << "Wrong packet length (1115 bytes announced, at most 1024)";
}

void TestLinkGateway::lostConnectionLeavesNothingBehind()
{
    QFETCH(SimGatewayFault::Kind, fault);
    QFETCH(QString, text);
    // One port is listed, so Open really opens something and the test can see the loss undo it.
    Gateway g({QStringLiteral("COM1:")});
    g.device.SetGatewayWaits(300, 400);
    QCOMPARE(g.connect(), 0);
    QCOMPARE(g.device.Open(QStringLiteral("COM1:"), 19200, 500, 1), 0);
    g.server.setFault({fault, 1, 0, {}});
    QCOMPARE(g.run(Cmd::ReadUnitName), LinkStatus::GatewayLost);
    QCOMPARE(g.device.ErrorText(), text);
    QVERIFY(!g.device.GatewayConnected());
    QVERIFY(!g.device.IsOpen());
    QCOMPARE(g.device.CommHandle(), 0u);
    QCOMPARE(g.device.PortName(), QString());
    QCOMPARE(g.device.GatewayAddress(), QString());
    // Losing the gateway resets every gateway-derived value: the handle, the port name, the
    // address, and the port list, which returns to what a fresh device lists.
    QCOMPARE(g.device.PortList(), CDevice().PortList()); // the local list is back
    // The server notices the close on its own thread, so the count is polled until it reaches 0.
    QTRY_COMPARE(g.server.openConnections(), 0);
    // The device does not reconnect by itself; later commands get Disconnected.
    QCOMPARE(g.run(Cmd::ReadUnitName), LinkStatus::Disconnected);
}

void TestLinkGateway::refusedConnect()
{
    CDevice device;
    device.SetGateway(QStringLiteral("127.0.0.1"));
    // ECONNREFUSED is reported as the Windows socket code 10061 with its matching text.
    QCOMPARE(device.ConnectGateway(closedPort()), 10061);
    QCOMPARE(device.ErrorText(), QStringLiteral("[10061] No server application running"));
    QVERIFY(!device.GatewayConnected());
    QVERIFY(!device.IsOpen());
    QCOMPARE(device.GatewayAddress(), QString());
}

// One client floods the gateway with requests and never reads; a second client still
// connects and gets its answers. (The flooding client is still connected when the gateway
// stops, so stopping must not wait on it either.)
void TestLinkGateway::clientThatNeverReadsHoldsNoOneElse()
{
    Socket flooder;
    Gateway g;
    // Flooding finishes before this test's own client connects, so the gateway has already stopped
    // taking the flooder's requests when the next client arrives.
    floodWithoutReading(flooder, g.server.port());
    // At least some requests were taken before the gateway stopped reading.
    QVERIFY(g.server.requestsReceived() > 0);

    QCOMPARE(g.connect(), 0);
    QCOMPARE(g.run(Cmd::ReadUnitName), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.device.LinkBuffer()), g.device.ReplyLength()), QByteArray("KRN"));
    QString text;
    QCOMPARE(g.device.ReadGatewayInfo(&text), 0);
    QCOMPARE(text, QStringLiteral("KRN simulated gateway\nFirmware A07"));
}

void TestLinkGateway::versionRule_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("version");
    // Per these rows, three bytes give a hundreds value from the first character (A 1, B 2, '_' 0)
    // plus the two digits. Any other length gives 0.
    QTest::newRow("A07") << QByteArray("A07") << 107;
    QTest::newRow("B10") << QByteArray("B10") << 210;
    QTest::newRow("_42") << QByteArray("_42") << 42;
    QTest::newRow("two bytes") << QByteArray("A0") << 0;
    QTest::newRow("four bytes") << QByteArray("A071") << 0;
}

void TestLinkGateway::versionRule()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, version);
    QCOMPARE(gw::versionFrom(reinterpret_cast<const std::uint8_t*>(reply.constData()), int(reply.size())), version);
}

void TestLinkGateway::replyThatContradictsItself_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("replyLength");
    // A well-formed reply carrying the three bytes KRN, built by the shared test helpers.
    const QByteArray good = gatewayReplyFrame(128, QByteArray("KRN"));
    QTest::newRow("good") << good << 0 << 3;
    QByteArray claimsMore = good;
    // Byte 10 is the reply length; 9 claims more bytes than the 3 that follow.
    claimsMore[10] = 9; // reply length beyond the data that came
    QTest::newRow("reply length beyond data") << claimsMore << -100 << 0;
    QTest::newRow("cut short") << good.left(good.size() - 2) << -100 << 0;
    // A length field of 4 is below the minimum of 5 and is rejected.
    QTest::newRow("length below 5") << bytes({0, 0, 0, 0, 0, 4, 1, 0x17, 0, 0, 0}) << -100 << 0;
    // Exception code 6 means busy and gets its own status, -103, rather than the general -100.
    QTest::newRow("busy") << gatewayExceptionFrame(6, QStringLiteral("busy")) << -103 << 0;
    QByteArray unterminated = gatewayExceptionFrame(2, QStringLiteral("no zero"));
    // The terminating zero is dropped and the length field at index 5 is lowered by one to match,
    // so only the missing zero is wrong. The text is still read as "no zero", yet the status is
    // -100.
    unterminated.chop(1);
    unterminated[5] = static_cast<char>(unterminated[5] - 1);
    QTest::newRow("exception text without its zero") << unterminated << -100 << 0;
}

void TestLinkGateway::replyThatContradictsItself()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(int, replyLength);
    const gw::Reply r = gw::parseReply(reinterpret_cast<const std::uint8_t*>(reply.constData()), int(reply.size()));
    // In every rejected row, replyLength comes back 0.
    QCOMPARE(r.status, status);
    QCOMPARE(r.replyLength, replyLength);
    if (QByteArray(QTest::currentDataTag()).startsWith("exception"))
        QCOMPARE(r.errorText, QStringLiteral("no zero"));
}

void TestLinkGateway::socketErrorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused") << 10061 << "[10061] No server application running";
    // A code missing from the table still prints its number, followed by Unknown error.
    QTest::newRow("not listed") << 10099 << "[10099] Unknown error";
    QTest::newRow("host not found") << 11001 << "[11001] Host not found";
    // errno and getaddrinfo codes map onto Windows socket codes, which then select the text.
    QTest::newRow("from ECONNREFUSED") << WinsockCodeFromErrno(ECONNREFUSED) << "[10061] No server application running";
    QTest::newRow("from EADDRINUSE") << WinsockCodeFromErrno(EADDRINUSE) << "[10048] Address already in use";
    QTest::newRow("from ETIMEDOUT") << WinsockCodeFromErrno(ETIMEDOUT) << "[10060] Connection timed out";
    QTest::newRow("from ECONNRESET") << WinsockCodeFromErrno(ECONNRESET) << "[10054] Connection reset by peer";
    QTest::newRow("from EAI_NONAME") << WinsockCodeFromLookupError(EAI_NONAME) << "[11001] Host not found";
}

void TestLinkGateway::socketErrorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(WinsockText(code), text);
}

void TestLinkGateway::lookupResolves()
{
    // The second argument replaces the system resolver: it receives the name and returns an
    // address or nothing. Status 1 means resolved and -1 means failed. The lookup runs on its own
    // thread, hence QTRY.
    CGetHostByName ok(QStringLiteral("gateway"), [](const QString&) { return std::optional<QString>(QStringLiteral("10.1.2.3")); });
    QTRY_COMPARE(ok.Status(), 1);
    QCOMPARE(ok.Address(), QStringLiteral("10.1.2.3"));

    CGetHostByName fails(QStringLiteral("nowhere"), [](const QString&) { return std::optional<QString>(); });
    QTRY_COMPARE(fails.Status(), -1);

    // Without a resolver, the system's own lookup runs; localhost must give 127.0.0.1.
    CGetHostByName real(QStringLiteral("localhost"));
    QTRY_COMPARE(real.Status(), 1);
    QCOMPARE(real.Address(), QStringLiteral("127.0.0.1"));
}

// A caller that stops waiting must never be written to, and the late thread must end on its
// own, whether the caller only detached or is gone altogether.
void TestLinkGateway::lookupAfterDetachWritesNothing()
{
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // The resolver blocks until release is set, so both lookups are still in flight when one is
    // detached and the other destroyed.
    auto slow = [&](const QString&) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return release; });
        return std::optional<QString>(QStringLiteral("10.9.9.9"));
    };
    CGetHostByName detached(QStringLiteral("slow"), slow);
    auto destroyed = std::make_unique<CGetHostByName>(QStringLiteral("slow"), slow);
    // Running counts the lookup threads still alive across all instances.
    QTRY_COMPARE(CGetHostByName::Running(), 2);
    detached.Detach();
    // Destroys the object while its thread is still blocked inside the resolver.
    destroyed.reset();
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    // Both threads must finish after the release, though neither has an owner waiting for it.
    QTRY_COMPARE(CGetHostByName::Running(), 0);
    // The detached object keeps status 0 and an empty address, so the late result was dropped.
    QCOMPARE(detached.Status(), 0);
    QCOMPARE(detached.Address(), QString());
}

QTEST_GUILESS_MAIN(TestLinkGateway)
#include "tst_link_gateway.moc"
