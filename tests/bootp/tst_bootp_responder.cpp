// The responder end to end on loopback: a real UDP client socket sends datagrams to the
// responder's port and reads what comes back. High ports and a loopback reply address stand in
// for 67, 68 and the broadcast address so the test needs no privileges.
#include "BootpResponder.h"

#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace bootp;

namespace {

// The same MAC as the chaddr bytes that request() writes, passed to setConfiguration as the unit
// to answer.
const HardwareAddress kUnit = {0x02, 0x00, 0x5E, 0x0A, 0x7C, 0x6D};
// Unit address, mask and gateway, whose texts appear in answeredLines.
const Configuration kConfig = {{10, 1, 2, 3}, {255, 255, 0, 0}, {10, 1, 0, 1}};

// A UDP socket on a loopback port the system chose; closed with the object.
class UdpSocket {
public:
    // Binds to any local address with port 0, which lets the system pick a free port. getsockname
    // then reads the chosen port back.
    UdpSocket()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_ANY);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        socklen_t len = sizeof at;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &len);
        m_port = ntohs(at.sin_port);
    }
    ~UdpSocket() { ::close(m_fd); }
    // Not copyable, so exactly one destructor closes the descriptor.
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    int port() const { return m_port; }

    // Always sends to the loopback address, at the port given.
    void sendTo(int port, const QByteArray& datagram) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        ::sendto(m_fd, datagram.constData(), std::size_t(datagram.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    // The next datagram, or an empty array when none came within the wait.
    QByteArray receive(int waitMs) const
    {
        // Any result other than one ready descriptor, such as a timeout (0) or an error (-1), ends
        // the wait with an empty array.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) != 1)
            return {};
        // A 2048-byte buffer holds a full reply of kReplySize bytes. The array is then cut to the
        // length recv reported, or to empty if recv failed.
        QByteArray in(2048, '\0');
        const ssize_t n = ::recv(m_fd, in.data(), std::size_t(in.size()), 0);
        in.resize(n < 0 ? 0 : int(n));
        return in;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A port no one holds right now: the system picks it, then it is let go.
int freePort()
{
    // The probe socket closes as the function returns, which leaves its port free for the
    // responder to bind.
    const UdpSocket probe;
    return probe.port();
}

// Builds a zero-filled request with op, hardware type 1, address length 6 and the MAC, plus the
// magic cookie when the size reaches 240 bytes. xid goes into byte 7, the last xid byte, so a
// reply can be matched by its byte 7.
QByteArray request(std::uint8_t xid, int size = kReplySize)
{
    QByteArray r(size, '\0');
    r[0] = char(kBootRequest);
    r[1] = 1;
    r[2] = 6;
    r[7] = char(xid);
    const char chaddr[6] = {0x02, 0x00, 0x5E, 0x0A, 0x7C, 0x6D};
    for (int i = 0; i < 6 && kChaddrOffset + i < size; ++i)
        r[kChaddrOffset + i] = chaddr[i];
    if (size >= 240) {
        r[236] = char(99);
        r[237] = char(130);
        r[238] = char(83);
        r[239] = char(99);
    }
    return r;
}

// Log lines for a datagram seen from the unit: a blank line, the sender with two spaces before
// Port, then the MAC taken from chaddr.
QStringList receivedLines(int clientPort)
{
    return {QString(), QStringLiteral("Received from 127.0.0.1  Port %1 :").arg(clientPort),
            QStringLiteral("MAC=02:00:5E:0A:7C:6D")};
}

// An answered request adds a blank line, the reply's destination and the configuration texts given
// to setConfiguration. The destination is the client's own port because makeResponder sets
// ports.reply to it.
QStringList answeredLines(int clientPort)
{
    return receivedLines(clientPort)
        + QStringList{QString(), QStringLiteral("Sent to 127.0.0.1  Port %1 :").arg(clientPort),
                      QStringLiteral("IP=10.1.2.3  Mask=255.255.0.0  Gate=10.1.0.1")};
}

} // namespace

class TstBootpResponder : public QObject {
    Q_OBJECT

    // Each test gets a client and a responder on a fresh port that replies to that client.
    std::unique_ptr<UdpSocket> m_client;
    std::unique_ptr<BootpResponder> m_responder;
    int m_port = 0;

    void makeResponder()
    {
        m_client = std::make_unique<UdpSocket>();
        m_port = freePort();
        BootpResponder::Ports ports;
        ports.listen = m_port;
        ports.reply = m_client->port();
        ports.replyAddress = QStringLiteral("127.0.0.1");
        m_responder = std::make_unique<BootpResponder>(ports);
        // The binary configuration goes into replies; the three texts go only into the log line
        // IP=… Mask=… Gate=….
        m_responder->setConfiguration(kUnit, kConfig, QStringLiteral("10.1.2.3"), QStringLiteral("255.255.0.0"),
                                      QStringLiteral("10.1.0.1"));
    }

private slots:
    // Qt Test calls init before and cleanup after every test function, so each test gets fresh
    // sockets and a fresh responder.
    void init() { makeResponder(); }
    void cleanup()
    {
        m_responder.reset();
        m_client.reset();
    }

    // With no overrides, the responder uses the standard BOOTP server and client ports and replies
    // by broadcast.
    void defaultsAreTheBootpPorts()
    {
        const BootpResponder::Ports ports;
        QCOMPARE(ports.listen, 67);
        QCOMPARE(ports.reply, 68);
        QCOMPARE(ports.replyAddress, QStringLiteral("255.255.255.255"));
    }

    void answersEachRequestFromTheUnit()
    {
        QStringList log;
        // A successful open adds nothing to the log.
        QVERIFY(m_responder->open(&log));
        QVERIFY(log.isEmpty());
        for (std::uint8_t xid : {1, 2}) {
            const QByteArray in = request(xid);
            m_client->sendTo(m_port, in);
            // Each request is followed by one step. The reply read back must equal buildReply's
            // output for that request byte for byte, so the two xids give two distinct replies.
            QVERIFY(m_responder->step(2000, &log));
            const QByteArray reply = m_client->receive(2000);
            QCOMPARE(reply, buildReply(reinterpret_cast<const std::uint8_t*>(in.constData()), in.size(), kConfig));
        }
        // Two requests give two full sets of answered lines, in order.
        QCOMPARE(log, answeredLines(m_client->port()) + answeredLines(m_client->port()));
        QVERIFY(m_responder->isOpen());
    }

    void shortRequestGetsAFullReply()
    {
        QStringList log;
        QVERIFY(m_responder->open(&log));
        m_client->sendTo(m_port, request(7, kMinRequest));
        QVERIFY(m_responder->step(2000, &log));
        const QByteArray reply = m_client->receive(2000);
        QCOMPARE(reply.size(), kReplySize);
        QCOMPARE(reply.mid(240, 13), QByteArray::fromHex("0104ffff000003040a010001ff"));
        // From offset 253 to the end, the reply is all zero.
        QCOMPARE(reply.mid(253), QByteArray(kReplySize - 253, '\0'));
        QCOMPARE(log, answeredLines(m_client->port()));
    }

    // Datagrams that get no reply: the log says what was seen, and the next reply the client
    // reads is the one for the unit's following request.
    void unansweredDatagrams_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("logged");
        // Rows: a different last MAC byte and a set chaddr padding byte are logged as received but
        // get no reply. A reply-op datagram and one that is a byte under kMinRequest are dropped
        // without a log line.
        QByteArray other = request(9);
        other[kChaddrOffset + 5] = 0x6E;
        QTest::newRow("other unit") << other << true;
        QByteArray padded = request(9);
        padded[kChaddrOffset + 10] = 0x01;
        QTest::newRow("right MAC, chaddr byte 10 set") << padded << true;
        QByteArray reply = request(9);
        reply[0] = char(kBootReply);
        QTest::newRow("op 2") << reply << false;
        QTest::newRow("43 bytes") << request(9, kMinRequest - 1) << false;
    }
    void unansweredDatagrams()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, logged);
        QStringList log;
        QVERIFY(m_responder->open(&log));
        m_client->sendTo(m_port, datagram);
        QVERIFY(m_responder->step(2000, &log));
        QStringList expected;
        if (logged) {
            expected = receivedLines(m_client->port());
            // The logged MAC is the first six chaddr bytes, so for the padding row it reads as the
            // unit's MAC even though no reply is sent.
            expected[2] = QStringLiteral("MAC=") + macToText(reinterpret_cast<const std::uint8_t*>(datagram.constData()) + kChaddrOffset);
        }
        QCOMPARE(log, expected);

        // A following request with xid 3 must produce the first reply the client reads. This shows
        // the unanswered datagram left nothing in the client's queue.
        m_client->sendTo(m_port, request(3));
        QVERIFY(m_responder->step(2000, &log));
        const QByteArray next = m_client->receive(2000);
        QCOMPARE(next.size(), kReplySize);
        QCOMPARE(int(next[7]), 3);
        QCOMPARE(log, expected + answeredLines(m_client->port()));
    }

    void quietWaitEndsTheStepOnly()
    {
        QStringList log;
        QVERIFY(m_responder->open(&log));
        // A zero wait with nothing sent returns true at once, logs nothing and leaves the
        // responder open. In these tests, step returns false only after close.
        QVERIFY(m_responder->step(0, &log));
        QVERIFY(log.isEmpty());
        QVERIFY(m_responder->isOpen());
    }

    // Any host can send an empty datagram; it is too short to be a request, and listening
    // goes on.
    void emptyDatagramIsIgnored()
    {
        QStringList log;
        QVERIFY(m_responder->open(&log));
        m_client->sendTo(m_port, QByteArray());
        QVERIFY(m_responder->step(2000, &log));
        QVERIFY(log.isEmpty());
        QVERIFY(m_responder->isOpen());
    }

    void bindErrorWhenThePortIsTaken()
    {
        // The holder already has the port bound, so open fails and logs the two lines compared
        // below, and the responder stays closed.
        UdpSocket holder;
        BootpResponder::Ports ports;
        ports.listen = holder.port();
        BootpResponder responder(ports);
        QStringList log;
        QVERIFY(!responder.open(&log));
        QCOMPARE(log, (QStringList{QStringLiteral("Bind error"), QStringLiteral("[10048] Address already in use")}));
        QVERIFY(!responder.isOpen());
    }

    void privilegedPortSaysHowToAllowIt()
    {
        // Run as root, the refusal is seen from a child process that gives up root first.
        QStringList log;
        // As root the bind could succeed, so a forked child drops to an unprivileged group and
        // user and tries port 67 there. setgid comes first because a process that has dropped root
        // can no longer change its group.
        if (::geteuid() == 0) {
            int pipeEnds[2];
            QVERIFY(::pipe(pipeEnds) == 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::close(pipeEnds[0]);
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(1);
                BootpResponder responder; // port 67
                QStringList childLog;
                // The child sends either the word opened or its log joined by newlines through the
                // pipe.
                const QByteArray out = responder.open(&childLog) ? QByteArray("opened")
                                                                 : childLog.join(QLatin1Char('\n')).toUtf8();
                // _exit skips the atexit handlers the forked copy inherited. The exit status tells
                // the parent whether the whole message was written.
                const ssize_t written = ::write(pipeEnds[1], out.constData(), std::size_t(out.size()));
                ::_exit(written == out.size() ? 0 : 1);
            }
            ::close(pipeEnds[1]);
            QByteArray out;
            char buffer[512];
            // The parent has closed its write end, so read returns 0 once the child has exited and
            // the pipe is drained.
            for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
                out.append(buffer, int(n));
            ::close(pipeEnds[0]);
            int status = 0;
            ::waitpid(child, &status, 0);
            // A child that could not drop root or could not write its result makes the test skip
            // rather than fail.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                QSKIP("could not give up root in a child process");
            if (out == "opened")
                QSKIP("low ports are open to every user here");
            log = QString::fromUtf8(out).split(QLatin1Char('\n'));
        } else {
            BootpResponder responder;
            if (responder.open(&log))
                QSKIP("this process may bind port 67");
        }
        // Only a permission refusal is checked. Any other outcome skips, with the log joined by
        // slashes.
        if (log.value(1) != QLatin1String("[10013] Permission denied"))
            QSKIP(qPrintable(QStringLiteral("port 67 refused otherwise: ") + log.join(QLatin1Char('/'))));
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0], QStringLiteral("Bind error"));
        // The third line explains the refusal and names the cap_net_bind_service capability, which
        // lets a program bind low ports.
        QVERIFY(log[2].startsWith(QLatin1String("Port 67 needs privileges")));
        QVERIFY(log[2].contains(QLatin1String("cap_net_bind_service")));
    }

    void closeThenOpenAgain()
    {
        QStringList log;
        QVERIFY(m_responder->open(&log));
        m_responder->close();
        QVERIFY(!m_responder->isOpen());
        // After close, step returns false even with a zero wait.
        QVERIFY(!m_responder->step(0, &log));
        QVERIFY(m_responder->open(&log));
        // Reopening gives a valid descriptor again, and replies work as before.
        QVERIFY(m_responder->socket() >= 0);
        m_client->sendTo(m_port, request(5));
        QVERIFY(m_responder->step(2000, &log));
        QCOMPARE(m_client->receive(2000).size(), kReplySize);
        QCOMPARE(log, answeredLines(m_client->port()));
    }

    void openWhileOpenKeepsOneSocket()
    {
        QStringList log;
        QVERIFY(m_responder->open(&log));
        // A second open must not fail on its own port nor leave the first socket behind.
        QVERIFY(m_responder->open(&log));
        // Neither open logs anything.
        QVERIFY(log.isEmpty());
    }

    void hostIdentity()
    {
        const QStringList lines = hostIdentityLines();
        QVERIFY(!lines.isEmpty());
        // When the host name cannot be read, there are exactly two lines and the first is this
        // fixed error.
        if (lines[0] == QLatin1String("Error getting local host name")) {
            QCOMPARE(lines.size(), 2);
            return;
        }
        QVERIFY(lines[0].startsWith(QLatin1String("Host name: ")));
        // Longer than the 11-character prefix, so the host name is not empty.
        QVERIFY(lines[0].size() > 11);
        if (lines.value(1) == QLatin1String("Bad host lookup")) {
            QCOMPARE(lines.size(), 2);
            return;
        }
        QVERIFY(lines.size() >= 2);
        // Otherwise, each further line is Address n: with n counting from 0, followed by a dotted
        // address that addressFromText accepts.
        for (int i = 1; i < lines.size(); ++i) {
            const QString prefix = QStringLiteral("Address %1:").arg(i - 1);
            QVERIFY2(lines[i].startsWith(prefix), qPrintable(lines[i]));
            QVERIFY2(addressFromText(lines[i].mid(prefix.size())).has_value(), qPrintable(lines[i]));
        }
    }
};

// No QApplication is created; the responder is driven through step calls.
QTEST_APPLESS_MAIN(TstBootpResponder)
#include "tst_bootp_responder.moc"
