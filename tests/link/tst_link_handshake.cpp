// The serial handshake byte by byte, over a line whose far end is a script: what the unit
// had already sent before the request, and what it sends after it. No timing is involved, so
// every interleaving of late answers can be spelled out exactly.
#include "../common/TestBytes.h"
#include "CQJBus.h"
#include "Commands.h"
#include "LinkStatus.h"
#include "QJFrame.h"
#include "SerialIo.h"

#include <QTest>
#include <memory>

namespace {

constexpr int kAddress = 2;

// A serial line that never blocks or waits. Reads hand out whatever scripted bytes are pending and
// return 0 once none are left.
class ScriptLine final : public SerialIo {
public:
    ScriptLine(QByteArray before, QByteArray after) : m_pending(std::move(before)), m_after(std::move(after)) {}

    // Only the first write, the request, releases the after bytes. Later writes, the link's ACKs
    // and NAKs, are just recorded.
    int write(const std::uint8_t* bytes, int count) override
    {
        // The unit's answer starts once the request is out.
        if (m_written.isEmpty())
            m_pending += m_after;
        m_written.append(reinterpret_cast<const char*>(bytes), count);
        return count;
    }
    // The time-out argument is ignored; an empty script answers 0 at once.
    int read(std::uint8_t* out, int count, int) override
    {
        const int n = std::min(count, int(m_pending.size()));
        std::memcpy(out, m_pending.constData(), std::size_t(n));
        m_pending.remove(0, n);
        return n;
    }
    // Both methods clear only pending input. Bytes staged before the request can be discarded,
    // while after bytes, added at the first write, survive.
    void purge() override { m_pending.clear(); }
    void discardInput() override { m_pending.clear(); }

    QByteArray written() const { return m_written; }

private:
    QByteArray m_pending;
    QByteArray m_after;
    QByteArray m_written;
};

QByteArray packet(int address, int command, const QByteArray& data)
{
    std::uint8_t out[qj::kMaxFrame];
    const int n = qj::buildFrame(address, command, reinterpret_cast<const std::uint8_t*>(data.constData()),
                                 int(data.size()), out);
    return QByteArray(reinterpret_cast<const char*>(out), n);
}

const QByteArray ack(1, char(qj::kAck));
const QByteArray nak(1, char(qj::kNak));

} // namespace

class TestLinkHandshake : public QObject {
    Q_OBJECT
private slots:
    void exchange_data();
    void exchange();
    void babblingLineEndsTheWait();
};

void TestLinkHandshake::exchange_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("answers"); // what the link sent after its request

    const int size = Cmd::ReadUnitSize;
    const QByteArray own = packet(kAddress, size, "8000");
    const QByteArray late = packet(kAddress, Cmd::ReadUnitName, "KRN");
    // Each row gives the bytes waiting before the request, the script after it, the expected
    // status and reply, and the ACKs or NAKs the link must send, one per packet it reads.
    QTest::newRow("own reply") << size << QByteArray() << QByteArray() << ack + own << 0 << QByteArray("8000") << ack;
    QTest::newRow("late answer already waiting is cleared")
        << size << QByteArray() << ack + late << ack + own << 0 << QByteArray("8000") << ack;
    QTest::newRow("late answer to another command, then own")
        << size << QByteArray() << QByteArray() << ack + late + ack + own << 0 << QByteArray("8000") << ack + ack;
    QTest::newRow("another unit's reply, then own")
        << size << QByteArray() << QByteArray() << ack + packet(5, size, "3000") + ack + own << 0
        << QByteArray("8000") << ack + ack;
    // The CSR 4 in the reply's data becomes the status, and the byte stays readable as the reply.
    QTest::newRow("refused set behind a late read")
        << int(Cmd::SetSetpoint) << bytes({0x28, 0x23}) << QByteArray()
        << ack + late + ack + packet(kAddress, Cmd::SetSetpoint, bytes({4})) << Csr::DataOutOfRange << bytes({4})
        << ack + ack;
    QTest::newRow("late answer, then NAK of the request")
        << size << QByteArray() << QByteArray() << ack + late + nak << int(LinkStatus::NakReceived) << QByteArray()
        << ack;
    QTest::newRow("late answer, then nothing")
        << size << QByteArray() << QByteArray() << ack + late << int(LinkStatus::Timeout) << QByteArray() << ack;
    QByteArray corrupt = late;
    corrupt[3] = 'X';
    // Index 3 is a data byte of the short-form late packet, so its checksum fails. The link
    // answers NAK and stops without ever reading its own reply.
    QTest::newRow("late answer damaged on the line")
        << size << QByteArray() << QByteArray() << ack + corrupt + ack + own << int(LinkStatus::BadChecksum)
        << QByteArray() << nak;
}

void TestLinkHandshake::exchange()
{
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, answers);
    CQJBus link;
    auto line = std::make_unique<ScriptLine>(before, after);
    ScriptLine* script = line.get();
    // The link takes ownership of the line; the raw pointer is kept to read the written log
    // afterwards.
    link.OpenWith(std::move(line), QStringLiteral("script"), 19200, 100, kAddress);

    link.PutData(data.constData(), int(data.size()));
    QCOMPARE(link.Execute(command), status);
    QCOMPARE(link.ReplyLength(), int(reply.size()));
    QByteArray got(reply.size(), '\0');
    link.GetData(got.data(), int(got.size()));
    QCOMPARE(got, reply);
    if (status < 0)
        QCOMPARE(link.ErrorText(), LinkStatus::text(status));
    const QByteArray request = packet(kAddress, command, data);
    // The wire log must hold exactly the request followed by the listed answers, and nothing else.
    QCOMPARE(script->written(), request + answers);
}

// A line that keeps sending answers to other requests must not hold the link for ever.
void TestLinkHandshake::babblingLineEndsTheWait()
{
    const QByteArray late = ack + packet(kAddress, Cmd::ReadUnitName, "KRN");
    CQJBus link;
    // The script answers instantly, so ending with Timeout shows the wait is bounded by the
    // foreign traffic rather than by a clock. Fewer than 100 ACKs means the link quit before the
    // late packets ran out.
    auto line = std::make_unique<ScriptLine>(QByteArray(), late.repeated(100) + ack + packet(kAddress, Cmd::ReadUnitSize, "8000"));
    ScriptLine* script = line.get();
    link.OpenWith(std::move(line), QStringLiteral("script"), 19200, 100, kAddress);
    QCOMPARE(link.Execute(Cmd::ReadUnitSize), LinkStatus::Timeout);
    QCOMPARE(link.ReplyLength(), 0);
    QVERIFY(script->written().count(char(qj::kAck)) < 100);
}

QTEST_GUILESS_MAIN(TestLinkHandshake)
#include "tst_link_handshake.moc"
