// The packet codec and the reply listing, as pure functions.
#include "QJFrame.h"
#include "ReplyFormat.h"

#include <QTest>
#include <vector>

class TestLinkCodec : public QObject {
    Q_OBJECT
private slots:
    void frameRoundTrip_data();
    void frameRoundTrip();
    void frameRejectsImpossibleLengths();
    void parseNeedsTheWholePacket();
    void replyListing_data();
    void replyListing();
};

// Each row pairs a data length with the packet size and the low three bits of the first byte.
// Lengths up to 6 cost 3 extra bytes and carry the length in those bits. From 7 on, the bits read
// 7 and the packet costs 4 extra bytes, so 7 gives 11 and 255 gives 259.
void TestLinkCodec::frameRoundTrip_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("lowBits");
    QTest::newRow("0") << 0 << 3 << 0;
    QTest::newRow("6, last short form") << 6 << 9 << 6;
    QTest::newRow("7, first long form") << 7 << 11 << 7;
    QTest::newRow("255, largest") << 255 << 259 << 7;
}

// Build a packet, then decode it the way a receiver does: head first, then the remainder.
void TestLinkCodec::frameRoundTrip()
{
    QFETCH(int, length);
    QFETCH(int, size);
    QFETCH(int, lowBits);
    // The filler i*7+1 gives distinct bytes for every length up to 256, so a dropped or shifted
    // byte changes the comparison at the end.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        data[std::size_t(i)] = std::uint8_t(i * 7 + 1);
    std::uint8_t frame[qj::kMaxFrame + 1];
    QCOMPARE(qj::buildFrame(31, 201, data.data(), length, frame), size);
    QCOMPARE(qj::frameSize(length), size);
    QCOMPARE(frame[0] & 7, lowBits);
    // The last byte is the XOR of all the bytes before it, so the XOR over the whole packet must
    // come out zero.
    QCOMPARE(qj::xorOf(frame, std::size_t(size)), std::uint8_t(0));

    const qj::FrameHead head = qj::decodeHead(frame);
    QCOMPARE(head.address, 31);
    QCOMPARE(head.command, 201);
    QCOMPARE(head.dataLength, length);
    // The head alone must tell a receiver how many more bytes to wait for before parsing the rest.
    QCOMPARE(qj::kHeadSize + head.remainder(), size);

    const qj::ParsedFrame parsed = qj::parseFrame(frame, std::size_t(size));
    QVERIFY(parsed.state == qj::ParsedFrame::State::Complete);
    QVERIFY(parsed.checksumOk);
    QCOMPARE(parsed.size, size);
    QVERIFY(std::equal(data.begin(), data.end(), parsed.data));
}

void TestLinkCodec::frameRejectsImpossibleLengths()
{
    std::uint8_t frame[qj::kMaxFrame + 8] = {};
    std::uint8_t data[300] = {};
    // 256 is one past the largest length and -1 is no length at all; both calls return -1.
    QCOMPARE(qj::buildFrame(1, 6, data, 256, frame), -1);
    QCOMPARE(qj::buildFrame(1, 6, data, -1, frame), -1);
    QCOMPARE(frame[0], std::uint8_t(0)); // nothing written
}

void TestLinkCodec::parseNeedsTheWholePacket()
{
    const std::uint8_t data[] = {9, 8, 7, 6, 5, 4, 3, 2};
    std::uint8_t frame[qj::kMaxFrame];
    const int size = qj::buildFrame(1, 6, data, 8, frame);
    // Every prefix shorter than the full packet, the empty one included, must be reported
    // Incomplete rather than judged.
    for (int n = 0; n < size; ++n)
        QVERIFY(qj::parseFrame(frame, std::size_t(n)).state == qj::ParsedFrame::State::Incomplete);
    // With 8 data bytes the long form applies, so index 4 is the second data byte. The length
    // fields stay intact, so the parser still sees a whole packet and only the checksum fails.
    frame[4] ^= 0x01;
    const qj::ParsedFrame bad = qj::parseFrame(frame, std::size_t(size));
    QVERIFY(bad.state == qj::ParsedFrame::State::Complete);
    QVERIFY(!bad.checksumOk);
}

void TestLinkCodec::replyListing_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");
    // Each byte is printed right-aligned in three columns, separated by commas, ten to a line, and
    // every line ends in a newline. No bytes give an empty string, and exactly ten bytes give no
    // empty trailing line.
    QTest::newRow("none") << QByteArray() << "";
    QTest::newRow("three") << QByteArray("\x01\x14\xFF", 3) << "  1, 20,255\n";
    QTest::newRow("eleven") << QByteArray(11, '\x07')
                            << "  7,  7,  7,  7,  7,  7,  7,  7,  7,  7\n  7\n";
    QTest::newRow("exactly ten") << QByteArray(10, '\0') << "  0,  0,  0,  0,  0,  0,  0,  0,  0,  0\n";
}

void TestLinkCodec::replyListing()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, text);
    QCOMPARE(formatReplyBytes(reinterpret_cast<const std::uint8_t*>(reply.constData()), int(reply.size())), text);
}

QTEST_GUILESS_MAIN(TestLinkCodec)
#include "tst_link_codec.moc"
