// The BOOTP codec: which datagrams are requests from the unit, the 300-byte reply, and the
// texts typed for the MAC and the addresses.
#include "BootpMessage.h"

#include <QTest>
#include <cstring>

using namespace bootp;

namespace {

// The MAC that request() writes into chaddr, so isFrom against it holds for an unchanged request.
const HardwareAddress kUnit = {0x02, 0x00, 0x5E, 0x0A, 0x7C, 0x6D};
const Configuration kConfig = {{10, 1, 2, 3}, {255, 255, 0, 0}, {10, 1, 0, 1}};

// A request as a client sends it, with every byte set to something recognisable so that an
// unchanged byte can be told from a zero.
QByteArray request(int size = kReplySize)
{
    // Fill byte i is 0x40 + i % 61, so bytes run from 0x40 to 0x7C and repeat from offset 61. No
    // fill byte is zero, so a byte the reply wrongly cleared is caught.
    QByteArray r(size, '\0');
    for (int i = 0; i < size; ++i)
        r[i] = char(0x40 + i % 61);
    // Writes the listed bytes from offset at onward and drops any at or past size. A short request
    // therefore keeps whatever part of the header fits.
    const auto put = [&](int at, std::initializer_list<int> bytes) {
        for (int b : bytes) {
            if (at < size)
                r[at] = char(b);
            ++at;
        }
    };
    // Start of the BOOTP header: op, hardware type 1 (Ethernet), hardware address length 6 and
    // hops 0.
    put(0, {kBootRequest, 1, 6, 0});
    put(4, {0xDE, 0xAD, 0xBE, 0xEF});               // xid
    // Sixteen chaddr bytes: the unit's six MAC bytes, then ten zero padding bytes. matchesTheUnit
    // shows that isFrom checks the padding too.
    put(kChaddrOffset, {0x02, 0x00, 0x5E, 0x0A, 0x7C, 0x6D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    put(236, {99, 130, 83, 99});                    // magic cookie
    return r;
}

// Views the array's bytes as unsigned for the codec. The pointer stays valid only while that
// QByteArray lives unmodified.
const std::uint8_t* bytes(const QByteArray& b)
{
    return reinterpret_cast<const std::uint8_t*>(b.constData());
}

// Offsets the reply writes whatever the request held.
bool isWritten(int at)
{
    // Offset 0 is op, 16 to 19 the assigned address, and 240 to 252 the thirteen option bytes. The
    // tests require every other byte to come from the request.
    return at == 0 || (at >= 16 && at < 20) || (at >= 240 && at <= 252);
}

} // namespace

class TstBootpMessage : public QObject {
    Q_OBJECT
private slots:
    void replyCarriesTheConfiguration()
    {
        const QByteArray in = request();
        const QByteArray out = buildReply(bytes(in), in.size(), kConfig);
        QCOMPARE(out.size(), kReplySize);
        // Option 1 (subnet mask, length 4), option 3 (router, length 4), then the end byte 0xff.
        // That gives 6 + 6 + 1 = 13 bytes, filling offsets 240 to 252.
        const QByteArray expectedOptions = QByteArray::fromHex("0104ffff0000" "03040a010001" "ff");
        QCOMPARE(quint8(out[0]), quint8(kBootReply));
        QCOMPARE(out.mid(16, 4), QByteArray::fromHex("0a010203"));
        QCOMPARE(out.mid(240, 13), expectedOptions);
        QCOMPARE(out.mid(4, 4), QByteArray::fromHex("deadbeef"));
        QCOMPARE(out.mid(kChaddrOffset, kChaddrSize), in.mid(kChaddrOffset, kChaddrSize));
        QCOMPARE(out.mid(236, 4), QByteArray::fromHex("63825363"));
        for (int i = 0; i < kReplySize; ++i) {
            if (!isWritten(i))
                QVERIFY2(out[i] == in[i], qPrintable(QStringLiteral("byte %1 changed").arg(i)));
        }
    }

    // Sizes run from the smallest accepted request to one longer than a reply. Every row expects a
    // reply of exactly kReplySize bytes.
    void shortRequest_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("just the client address") << kMinRequest;
        QTest::newRow("up to the cookie") << 236;
        QTest::newRow("into the options") << 245;
        QTest::newRow("one short") << kReplySize - 1;
        QTest::newRow("longer than a reply") << kMaxDatagram;
    }
    void shortRequest()
    {
        QFETCH(int, size);
        const QByteArray in = request(size);
        QVERIFY(isRequest(bytes(in), in.size()));
        QVERIFY(isFrom(bytes(in), in.size(), kUnit));
        const QByteArray out = buildReply(bytes(in), in.size(), kConfig);
        QCOMPARE(out.size(), kReplySize);
        QCOMPARE(out.mid(240, 13), QByteArray::fromHex("0104ffff000003040a010001ff"));
        for (int i = 0; i < kReplySize; ++i) {
            if (isWritten(i))
                continue;
            // Bytes the short request lacked must come back zero. For example, with size 236 the
            // cookie offsets 236 to 239 are zero, because isWritten leaves them out. With size
            // kMaxDatagram, only the first kReplySize bytes are compared.
            const char expected = i < size ? in[i] : '\0';
            QVERIFY2(out[i] == expected, qPrintable(QStringLiteral("byte %1").arg(i)));
        }
    }

    // A datagram counts as a request only with at least 44 bytes and op equal to kBootRequest. The
    // 43-byte row shows that the length bound is exact.
    void whichDatagramsAreRequests_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("isRequest");
        QTest::newRow("full request") << request() << true;
        QTest::newRow("44 bytes") << request(44) << true;
        QTest::newRow("43 bytes") << request(43) << false;
        QTest::newRow("one byte") << request(1) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QByteArray reply = request();
        reply[0] = char(kBootReply);
        QTest::newRow("op 2") << reply << false;
        QByteArray zero = request();
        zero[0] = 0;
        QTest::newRow("op 0") << zero << false;
    }
    void whichDatagramsAreRequests()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, isRequest);
        QCOMPARE(bootp::isRequest(bytes(datagram), datagram.size()), isRequest);
    }

    // changedOffset names a byte whose lowest bit is flipped before matching. A MAC text that
    // parses to the unit's address must still fail to match when any chaddr byte differs,
    // including the padding bytes at 6 and 15.
    void matchesTheUnit_data()
    {
        QTest::addColumn<QString>("macText");
        QTest::addColumn<int>("changedOffset"); // -1: the request as sent by the unit
        QTest::addColumn<bool>("matches");
        QTest::newRow("same unit") << "02:00:5E:0A:7C:6D" << -1 << true;
        QTest::newRow("lower case text") << "02:00:5e:0a:7c:6d" << -1 << true;
        QTest::newRow("single digit fields") << "2:0:5e:a:7c:6d" << -1 << true;
        QTest::newRow("other unit") << "02:00:5E:0A:7C:6E" << -1 << false;
        QTest::newRow("byte 6 of chaddr set") << "02:00:5E:0A:7C:6D" << kChaddrOffset + 6 << false;
        QTest::newRow("byte 15 of chaddr set") << "02:00:5E:0A:7C:6D" << kChaddrOffset + 15 << false;
        QTest::newRow("first byte differs") << "02:00:5E:0A:7C:6D" << kChaddrOffset << false;
    }
    void matchesTheUnit()
    {
        QFETCH(QString, macText);
        QFETCH(int, changedOffset);
        QFETCH(bool, matches);
        QByteArray in = request();
        if (changedOffset >= 0)
            in[changedOffset] = char(in[changedOffset] ^ 0x01);
        const std::optional<HardwareAddress> mac = macFromText(macText);
        QVERIFY(mac.has_value());
        QCOMPARE(isFrom(bytes(in), in.size(), *mac), matches);
        // macToText reads only the first six chaddr bytes, so its text keeps the unit's MAC unless
        // the flipped byte is one of those six. The -1 row counts as unchanged because -1 is below
        // kChaddrOffset.
        QCOMPARE(macToText(bytes(in) + kChaddrOffset) == QLatin1String("02:00:5E:0A:7C:6D"),
                 changedOffset < kChaddrOffset || changedOffset >= kChaddrOffset + 6);
    }

    // Accepted input is exactly six colon-separated fields of one or two hex digits, in either
    // case; it is shown back as two upper-case digits per field. Other separators, blanks, signs,
    // and empty or over-long fields are rejected.
    void macText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // empty: no value
        QTest::newRow("upper") << "02:00:5E:0A:7C:6D" << "02:00:5E:0A:7C:6D";
        QTest::newRow("lower, short fields") << "2:0:5e:a:7c:6d" << "02:00:5E:0A:7C:6D";
        QTest::newRow("all ones") << "ff:FF:ff:FF:ff:FF" << "FF:FF:FF:FF:FF:FF";
        QTest::newRow("five fields") << "02:00:5E:0A:7C" << "";
        QTest::newRow("seven fields") << "02:00:5E:0A:7C:6D:01" << "";
        QTest::newRow("three digits") << "02:00:5E:0A:7C:16D" << "";
        QTest::newRow("not hex") << "02:00:5G:0A:7C:6D" << "";
        QTest::newRow("empty field") << "02::5E:0A:7C:6D" << "";
        QTest::newRow("dashes") << "02-00-5E-0A-7C-6D" << "";
        QTest::newRow("blank inside") << "02:00:5E: 0A:7C:6D" << "";
        QTest::newRow("sign") << "02:00:5E:+A:7C:6D" << "";
        QTest::newRow("empty") << "" << "";
    }
    void macText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const std::optional<HardwareAddress> mac = macFromText(text);
        QCOMPARE(mac.has_value(), !shown.isEmpty());
        if (mac) {
            QCOMPARE(macToText(mac->data()), shown);
            // A parsed MAC spans the whole chaddr, kChaddrSize bytes, and every byte after the
            // sixth is zero.
            for (int i = 6; i < kChaddrSize; ++i)
                QCOMPARE(int((*mac)[std::size_t(i)]), 0);
        }
    }

    // Accepted input is exactly four dot-separated decimal fields of one to three digits, each 0
    // to 255. Leading zeros are accepted and dropped on output. Names, signs, blanks, and empty or
    // trailing fields are refused.
    void addressText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // empty: no value
        QTest::newRow("unit") << "10.1.2.3" << "10.1.2.3";
        QTest::newRow("mask") << "255.255.0.0" << "255.255.0.0";
        QTest::newRow("zeros") << "0.0.0.0" << "0.0.0.0";
        QTest::newRow("leading zero") << "010.001.2.3" << "10.1.2.3";
        QTest::newRow("five fields") << "10.1.2.3.4" << "";
        QTest::newRow("three fields") << "10.1.2" << "";
        QTest::newRow("256") << "10.1.256.3" << "";
        QTest::newRow("four digits") << "10.1.0002.3" << "";
        QTest::newRow("letters") << "10.a.2.3" << "";
        QTest::newRow("host name") << "gateway" << "";
        QTest::newRow("negative") << "10.-1.2.3" << "";
        QTest::newRow("empty field") << "10..2.3" << "";
        QTest::newRow("trailing dot") << "10.1.2.3." << "";
        QTest::newRow("blank") << " 10.1.2.3" << "";
        QTest::newRow("empty") << "" << "";
    }
    void addressText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const std::optional<Address> address = addressFromText(text);
        QCOMPARE(address.has_value(), !shown.isEmpty());
        if (address)
            QCOMPARE(addressToText(address->data()), shown);
    }

    void addressIsInWireOrder()
    {
        const std::optional<Address> address = addressFromText(QStringLiteral("192.168.7.200"));
        QVERIFY(address.has_value());
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(address->data()), 4), QByteArray::fromHex("c0a807c8"));
    }
};

// Runs the tests without creating a QApplication, since the codec needs no event loop.
QTEST_APPLESS_MAIN(TstBootpMessage)
#include "tst_bootp_message.moc"
