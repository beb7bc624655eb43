// The reply decoders as pure functions: the layouts byte by byte, replies shorter than their
// layout, the ends of every value range, and the simulated unit's encoders against them.
#include "GatewayFrame.h"
#include "ReplyLayout.h"

#include <QTest>
#include <limits>

namespace {

// Builds a reply from int literals so rows can write byte values such as 0xFF without char casts
// of their own; each value is cast to char, so only its low 8 bits are kept.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// These adapters hand a QByteArray to the decoders in their pointer-and-count form; count narrows
// the size to the int the decoders take as the number of bytes they may read.
const std::uint8_t* data(const QByteArray& b) { return reinterpret_cast<const std::uint8_t*>(b.constData()); }
int count(const QByteArray& b) { return static_cast<int>(b.size()); }

// Picks the decoder for a singleValues row; Q_DECLARE_METATYPE below lets it travel through a
// QTest data column.
enum class Value { Byte, Int16, UInt16, Int32, StatusWord, MacId };

// Sends one row to its decoder with the reply's bytes and count. MacId drops the offset because
// macIdFrom takes none. The final return 0 is reached only for a value outside the enumerators,
// and keeps every path returning.
qint64 decode(Value kind, const QByteArray& reply, int offset)
{
    switch (kind) {
    case Value::Byte: return Reply::byteFrom(data(reply), count(reply), offset);
    case Value::Int16: return Reply::int16From(data(reply), count(reply), offset);
    case Value::UInt16: return Reply::uint16From(data(reply), count(reply), offset);
    case Value::Int32: return Reply::int32From(data(reply), count(reply), offset);
    case Value::StatusWord: return Reply::statusWordFrom(data(reply), count(reply), offset);
    case Value::MacId: return Reply::macIdFrom(data(reply), count(reply));
    }
    return 0;
}

// A status block laid out by hand: forward 32767, reflected -32768, load -1, set point 1234,
// byte 8 unused, status word 0x140000A0, frequency INT_MIN, gamma 65535, VSWR 1001.
QByteArray handMadeBlock()
{
    // Little-endian, 21 bytes: 0xFF,0x7F is 0x7FFF = 32767 for forward, 0xD2,0x04 is 0x04D2 = 1234
    // for the set point, and 0xE9,0x03 is 0x03E9 = 1001 for VSWR. The encode test requires this to
    // equal kStatusBlockLength bytes, and the statusBlock rows cut it shorter.
    return bytes({0xFF, 0x7F, 0x00, 0x80, 0xFF, 0xFF, 0xD2, 0x04, 0x00,
                  0xA0, 0x00, 0x00, 0x14,
                  0x00, 0x00, 0x00, 0x80,
                  0xFF, 0xFF, 0xE9, 0x03});
}

Reply::StatusBlock handMadeValues()
{
    // The decoded form of handMadeBlock. The decode rows compare against it and the encode test
    // feeds it to the encoder, so the two functions must be changed together.
    Reply::StatusBlock b;
    b.forward = 32767;
    b.reflected = -32768;
    b.load = -1;
    b.setpoint = 1234;
    b.status = 0x140000A0;
    b.frequency = std::numeric_limits<int>::min();
    b.gamma = 65535;
    b.vswr = 1001;
    return b;
}

} // namespace

// Registers Value as a metatype so QTest::addColumn<Value> and QFETCH can carry it.
Q_DECLARE_METATYPE(Value)

class TestReplyLayout : public QObject {
    Q_OBJECT
private slots:
    // Each _data slot fills a table, and QTest runs the slot of the same name once per row.
    void singleValues_data();
    void singleValues();
    void statusWordBits_data();
    void statusWordBits();
    void statusBlock_data();
    void statusBlock();
    void statusBlockEncodesWhatTheDecoderReads();
    void setpointParameter_data();
    void setpointParameter();
    void parameterForSetpoint_data();
    void parameterForSetpoint();
    void capabilities_data();
    void capabilities();
    void capabilitiesEncodeAsDecoded_data();
    void capabilitiesEncodeAsDecoded();
    void partNumber_data();
    void partNumber();
    void gatewayPortList_data();
    void gatewayPortList();
    void gatewayPortHandle_data();
    void gatewayPortHandle();
    void noBytesAtAll();
};

// The rows pin down that bytes outside the reply read as 0 while the bytes inside keep their
// places. For example, {0xFF} as int16 gives 0x00FF = 255, and offset -1 over {1, 2} has no low
// byte and 1 as the high byte, giving 0x0100.
void TestReplyLayout::singleValues_data()
{
    QTest::addColumn<Value>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("offset");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("int16 largest") << Value::Int16 << bytes({0xFF, 0x7F}) << 0 << qint64(32767);
    QTest::newRow("int16 smallest") << Value::Int16 << bytes({0x00, 0x80}) << 0 << qint64(-32768);
    QTest::newRow("int16 -1") << Value::Int16 << bytes({0xFF, 0xFF}) << 0 << qint64(-1);
    QTest::newRow("int16 one byte short: high byte reads 0") << Value::Int16 << bytes({0xFF}) << 0 << qint64(255);
    QTest::newRow("int16 empty reply") << Value::Int16 << QByteArray() << 0 << qint64(0);
    QTest::newRow("int16 at an offset") << Value::Int16 << bytes({9, 9, 0x34, 0x12}) << 2 << qint64(0x1234);
    QTest::newRow("int16 offset past the reply") << Value::Int16 << bytes({1, 2}) << 2 << qint64(0);
    QTest::newRow("int16 starting before the reply: only bytes inside count") << Value::Int16 << bytes({1, 2}) << -1 << qint64(0x0100);
    // An offset of INT_MAX must still read as past the end and give 0, not wrap back into the
    // reply when the value's width is added.
    QTest::newRow("int16 offset at the int limit") << Value::Int16 << bytes({1, 2}) << std::numeric_limits<int>::max() << qint64(0);
    QTest::newRow("uint16 largest") << Value::UInt16 << bytes({0xFF, 0xFF}) << 0 << qint64(65535);
    QTest::newRow("uint16 longer reply: first two bytes") << Value::UInt16 << bytes({0xE8, 0x03, 0xFF}) << 0 << qint64(1000);
    QTest::newRow("int32 largest") << Value::Int32 << bytes({0xFF, 0xFF, 0xFF, 0x7F}) << 0 << qint64(2147483647);
    QTest::newRow("int32 smallest") << Value::Int32 << bytes({0x00, 0x00, 0x00, 0x80}) << 0 << qint64(-2147483647 - 1);
    QTest::newRow("int32 2 MHz") << Value::Int32 << bytes({0x80, 0x84, 0x1E, 0x00}) << 0 << qint64(2000000);
    // The missing top byte reads 0, so 0x83 lands in bits 16 to 23 and the result stays positive
    // at 0x830201 rather than being sign-extended.
    QTest::newRow("int32 three bytes") << Value::Int32 << bytes({0x01, 0x02, 0x83}) << 0 << qint64(0x830201);
    QTest::newRow("int32 offset leaves two bytes") << Value::Int32 << bytes({0, 0, 0xFF, 0xFF}) << 2 << qint64(0xFFFF);
    QTest::newRow("status word, all bits") << Value::StatusWord << bytes({0xFF, 0xFF, 0xFF, 0xFF}) << 0 << qint64(0xFFFFFFFF);
    QTest::newRow("status word, short") << Value::StatusWord << bytes({0x08, 0x01}) << 0 << qint64(0x0108);
    QTest::newRow("byte") << Value::Byte << bytes({3, 7}) << 1 << qint64(7);
    QTest::newRow("byte of an empty reply") << Value::Byte << QByteArray() << 0 << qint64(0);
    // 255 decodes to kMacIdNone, while an empty reply gives 0, an ordinary MAC ID rather than
    // "none".
    QTest::newRow("MAC ID none") << Value::MacId << bytes({255}) << 0 << qint64(Reply::kMacIdNone);
    QTest::newRow("MAC ID 12, trailing bytes ignored") << Value::MacId << bytes({12, 99}) << 0 << qint64(12);
    QTest::newRow("MAC ID of an empty reply reads as a zeroed one") << Value::MacId << QByteArray() << 0 << qint64(0);
}

// Results are compared as qint64 so a negative int16 and the unsigned word 0xFFFFFFFF fit the same
// column.
void TestReplyLayout::singleValues()
{
    QFETCH(Value, kind);
    QFETCH(QByteArray, reply);
    QFETCH(int, offset);
    QFETCH(qint64, expected);
    QCOMPARE(decode(kind, reply, offset), expected);
}

void TestReplyLayout::statusWordBits_data()
{
    // Byte and bit as the unit documents them, against the named bit of the 32-bit word.
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("bit");
    QTest::addColumn<uint>("named");
    using namespace StatusWord;
    // Since the word is little-endian (the short row reads {0x08, 0x01} as 0x0108), byte n bit b
    // is word bit 8n + b. Byte 2 bit 0 is 0x10000. No row uses byte 1.
    QTest::newRow("power failure warning") << 0 << 0 << uint(PowerFailWarning);
    QTest::newRow("unassigned interrupt warning") << 0 << 1 << uint(UnassignedInterruptWarning);
    QTest::newRow("output on") << 0 << 3 << uint(OutputOn);
    QTest::newRow("load regulation") << 0 << 4 << uint(LoadRegulation);
    QTest::newRow("overtemperature") << 0 << 5 << uint(Overtemperature);
    QTest::newRow("interlock open") << 0 << 6 << uint(InterlockOpen);
    QTest::newRow("line fault") << 0 << 7 << uint(LineFault);
    QTest::newRow("fixed frequency") << 2 << 0 << uint(FixedFrequency);
    QTest::newRow("set point scaled") << 2 << 1 << uint(SetpointScaled);
    QTest::newRow("wide bus voltage") << 2 << 2 << uint(WideBusVoltage);
    QTest::newRow("H2O valve off") << 2 << 3 << uint(H2oValveOff);
    QTest::newRow("diagnostic mode") << 2 << 4 << uint(DiagnosticMode);
    QTest::newRow("RF request") << 2 << 5 << uint(RfRequest);
    QTest::newRow("digital frequency display") << 2 << 6 << uint(DigitalFrequencyDisplay);
    QTest::newRow("continuous tuning") << 2 << 7 << uint(ContinuousTuning);
    QTest::newRow("at set point") << 3 << 0 << uint(AtSetpoint);
    QTest::newRow("internal logging") << 3 << 1 << uint(InternalLogging);
    QTest::newRow("RF without interlock") << 3 << 2 << uint(RfWithoutInterlock);
    QTest::newRow("heartbeat time-out off") << 3 << 3 << uint(HeartbeatTimeoutOff);
    QTest::newRow("DeviceNet time-out") << 3 << 4 << uint(DeviceNetTimeout);
}

void TestReplyLayout::statusWordBits()
{
    QFETCH(int, byte);
    QFETCH(int, bit);
    QFETCH(uint, named);
    // The word is zeroed with exactly one bit set, so a named constant on any other bit fails the
    // compare. The second half checks that the block decoder finds the word at
    // BlockOffset::StatusWord with the same bit order.
    QByteArray reply(StatusWord::kLength, '\0');
    reply[byte] = static_cast<char>(1 << bit);
    QCOMPARE(uint(Reply::statusWordFrom(data(reply), count(reply))), named);
    // The same word, where the status block carries it.
    QByteArray block(Reply::kStatusBlockLength, '\0');
    block[Reply::BlockOffset::StatusWord + byte] = static_cast<char>(1 << bit);
    QCOMPARE(uint(Reply::statusBlockFrom(data(block), count(block)).status), named);
}

void TestReplyLayout::statusBlock_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("vswr");
    QTest::addColumn<int>("gamma");
    QTest::addColumn<int>("frequency");
    // At 20 bytes only the low byte of VSWR is left, 0xE9 = 233. At 15 bytes, every field from the
    // frequency onward reads 0, while the fields before it still decode in full.
    const QByteArray block = handMadeBlock();
    QTest::newRow("whole block, every field at an end of its range") << block << 1001 << 65535 << std::numeric_limits<int>::min();
    QTest::newRow("longer reply: the rest is not read") << block + bytes({1, 2, 3}) << 1001 << 65535 << std::numeric_limits<int>::min();
    QTest::newRow("one byte short: VSWR high byte reads 0") << block.left(20) << 0xE9 << 65535 << std::numeric_limits<int>::min();
    QTest::newRow("cut inside the frequency") << block.left(15) << 0 << 0 << 0;
}

// Every row expects the first five fields of handMadeValues, so only frequency, gamma and VSWR
// vary from row to row.
void TestReplyLayout::statusBlock()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, vswr);
    QFETCH(int, gamma);
    QFETCH(int, frequency);
    const Reply::StatusBlock b = Reply::statusBlockFrom(data(reply), count(reply));
    const Reply::StatusBlock expected = handMadeValues();
    QCOMPARE(b.forward, expected.forward);
    QCOMPARE(b.reflected, expected.reflected);
    QCOMPARE(b.load, expected.load);
    QCOMPARE(b.setpoint, expected.setpoint);
    QCOMPARE(b.status, expected.status);
    QCOMPARE(b.frequency, frequency);
    QCOMPARE(b.gamma, gamma);
    QCOMPARE(b.vswr, vswr);
}

// The simulated unit builds its block with the encoder; the panel must read the same values.
void TestReplyLayout::statusBlockEncodesWhatTheDecoderReads()
{
    // One spare byte past the block holds 0xAA as a sentinel. An encoder writing even one byte too
    // many would change it, and the compare above also requires unused byte 8 to come out as 0.
    std::uint8_t out[Reply::kStatusBlockLength + 1];
    out[Reply::kStatusBlockLength] = 0xAA;
    Reply::encodeStatusBlock(handMadeValues(), out);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(out), Reply::kStatusBlockLength), handMadeBlock());
    QCOMPARE(out[Reply::kStatusBlockLength], std::uint8_t(0xAA)); // nothing written past the block
}

void TestReplyLayout::setpointParameter_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("setpoint");
    // The parameter counts in steps of 1/10000 of the size. 0x1388 = 5000 gives 5000 * 8000 /
    // 10000 = 4000; 32767 gives 26213.6, cut to 26213; -32768 gives -26214.4, cut towards zero to
    // -26214; 1 gives 0.8, cut to 0.
    QTest::newRow("50 % of 8000 W") << bytes({0x88, 0x13}) << 8000 << 4000;
    QTest::newRow("truncated") << bytes({0x01, 0x00}) << 8000 << 0;
    QTest::newRow("largest on 8000 W") << bytes({0xFF, 0x7F}) << 8000 << 26213;
    QTest::newRow("smallest on 8000 W, truncated towards zero") << bytes({0x00, 0x80}) << 8000 << -26214;
    // 32767 * INT_MAX / 10000 is far beyond int, so the row requires the result to be held at
    // INT_MAX rather than overflow; the next row does the same at INT_MIN.
    QTest::newRow("size at the int limit stays in range") << bytes({0xFF, 0x7F}) << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
    QTest::newRow("negative at the int limit") << bytes({0x00, 0x80}) << std::numeric_limits<int>::max() << std::numeric_limits<int>::min();
    // Only 0x88 = 136 is present and the high byte reads 0, so 136 * 10000 / 10000 = 136.
    QTest::newRow("short reply: low byte only") << bytes({0x88}) << 10000 << 136;
}

void TestReplyLayout::setpointParameter()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, size);
    QFETCH(int, setpoint);
    QCOMPARE(Reply::setpointFromParameter(data(reply), count(reply), size), setpoint);
}

void TestReplyLayout::parameterForSetpoint_data()
{
    QTest::addColumn<int>("setpoint");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("parameter");
    // This is the inverse scale: 2500 * 10000 / 5000 = 5000. 100000 * 10000 / 3000 = 333333 does
    // not fit 16 bits and is held at 32767. A size of 0 must give 0 rather than divide by zero.
    QTest::newRow("full power") << 3000 << 3000 << 10000;
    QTest::newRow("half of 5000 W") << 2500 << 5000 << 5000;
    QTest::newRow("beyond 16 bits: held at the top") << 100000 << 3000 << 32767;
    QTest::newRow("far below: held at the bottom") << -100000 << 3000 << -32768;
    QTest::newRow("no size") << 1000 << 0 << 0;
}

void TestReplyLayout::parameterForSetpoint()
{
    QFETCH(int, setpoint);
    QFETCH(int, size);
    QFETCH(int, parameter);
    const std::int16_t p = Reply::parameterForSetpoint(setpoint, size);
    QCOMPARE(int(p), parameter);
    // The round trip is checked only in range, because clamping loses the set point outside it.
    // The two bytes are built low byte first, as the unit sends them.
    if (size > 0 && setpoint >= 0 && setpoint <= size) {
        // What the unit reports decodes back to the set point it was given.
        const std::uint8_t reply[2] = {std::uint8_t(p), std::uint8_t(std::uint16_t(p) >> 8)};
        QCOMPARE(Reply::setpointFromParameter(reply, 2, size), setpoint);
    }
}

void TestReplyLayout::capabilities_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("outputControl");
    QTest::addColumn<bool>("factoryDefaults");
    // A reply counts only at exactly 4 bytes, since 2, 3 and 5 bytes all give no value. Output
    // control is bit 0x08 of byte 1 and factory defaults is bit 0x40 of byte 0. "Every other bit
    // set" shows that no other bit turns either flag on.
    QTest::newRow("both") << bytes({0x40, 0x08, 0, 0}) << true << true << true;
    QTest::newRow("output control only") << bytes({0x00, 0x08, 0, 0}) << true << true << false;
    QTest::newRow("factory defaults only") << bytes({0x40, 0x00, 0, 0}) << true << false << true;
    QTest::newRow("every other bit set") << bytes({0xBF, 0xF7, 0xFF, 0xFF}) << true << false << false;
    QTest::newRow("bits swapped between the bytes") << bytes({0x08, 0x40, 0, 0}) << true << false << false;
    QTest::newRow("older unit, 2 bytes") << bytes({0x40, 0x08}) << false << false << false;
    QTest::newRow("3 bytes") << bytes({0x40, 0x08, 0}) << false << false << false;
    QTest::newRow("5 bytes") << bytes({0x40, 0x08, 0, 0, 0}) << false << false << false;
    QTest::newRow("empty") << QByteArray() << false << false << false;
}

void TestReplyLayout::capabilities()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, present);
    QFETCH(bool, outputControl);
    QFETCH(bool, factoryDefaults);
    const auto caps = Reply::capabilitiesFrom(data(reply), count(reply));
    QCOMPARE(caps.has_value(), present);
    if (caps) {
        QCOMPARE(caps->outputControl, outputControl);
        QCOMPARE(caps->factoryDefaults, factoryDefaults);
    }
}

void TestReplyLayout::capabilitiesEncodeAsDecoded_data()
{
    QTest::addColumn<bool>("outputControl");
    QTest::addColumn<bool>("factoryDefaults");
    QTest::newRow("neither") << false << false;
    QTest::newRow("output control") << true << false;
    QTest::newRow("factory defaults") << false << true;
    QTest::newRow("both") << true << true;
}

void TestReplyLayout::capabilitiesEncodeAsDecoded()
{
    QFETCH(bool, outputControl);
    QFETCH(bool, factoryDefaults);
    // Decoding at kCapabilitiesLength also checks that the decoder accepts the exact length the
    // encoder writes.
    std::uint8_t out[Reply::kCapabilitiesLength];
    Reply::encodeCapabilities({outputControl, factoryDefaults}, out);
    const auto caps = Reply::capabilitiesFrom(out, Reply::kCapabilitiesLength);
    QVERIFY(caps);
    QCOMPARE(caps->outputControl, outputControl);
    QCOMPARE(caps->factoryDefaults, factoryDefaults);
}

void TestReplyLayout::partNumber_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("outputControl");
    // The first seven bytes must match from byte 0: extra bytes after them are ignored, a leading
    // blank shifts the match and fails it, and fewer than seven bytes never match.
    QTest::newRow("exact") << QByteArray("7421416") << true;
    QTest::newRow("longer, first seven match") << QByteArray("7421416B") << true;
    QTest::newRow("one digit off") << QByteArray("7421417") << false;
    QTest::newRow("six bytes") << QByteArray("742141") << false;
    QTest::newRow("leading blank") << QByteArray(" 7421416") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestReplyLayout::partNumber()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, outputControl);
    QCOMPARE(Reply::isOutputControlPartNumber(data(reply), count(reply)), outputControl);
}

void TestReplyLayout::gatewayPortList_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("list");
    // The list is read up to the first zero byte or the end, as Latin-1. A reply of one byte or
    // less, or one starting with a zero byte, gives an empty list. The size 12 includes the
    // literal's terminating zero.
    QTest::newRow("two ports") << QByteArray("COM1:,COM2:", 12) << QStringLiteral("COM1:,COM2:");
    QTest::newRow("bytes after the zero ignored") << QByteArray("COM1:\0xyz", 9) << QStringLiteral("COM1:");
    QTest::newRow("no terminating zero") << QByteArray("COM1:,COM2:") << QStringLiteral("COM1:,COM2:");
    QTest::newRow("single-unit gateway: 1 byte") << QByteArray("X") << QString();
    QTest::newRow("single-unit gateway: nothing") << QByteArray() << QString();
    QTest::newRow("two zero bytes") << QByteArray(2, '\0') << QString();
    QTest::newRow("Latin-1 byte") << bytes({'A', 0xE9, 0}) << QStringLiteral("A\u00e9");
}

void TestReplyLayout::gatewayPortList()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, list);
    QCOMPARE(gw::portListFrom(data(reply), count(reply)), list);
}

void TestReplyLayout::gatewayPortHandle_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<uint>("handle");
    // The handle is a little-endian 32-bit value read from the first four bytes; fewer than four
    // bytes give 0.
    QTest::newRow("1") << bytes({1, 0, 0, 0}) << 1u;
    QTest::newRow("largest") << bytes({0xFF, 0xFF, 0xFF, 0xFF}) << 0xFFFFFFFFu;
    QTest::newRow("little-endian") << bytes({0x78, 0x56, 0x34, 0x12}) << 0x12345678u;
    QTest::newRow("longer reply: first four bytes") << bytes({2, 0, 0, 0, 9}) << 2u;
    QTest::newRow("three bytes: no handle") << bytes({1, 1, 1}) << 0u;
    QTest::newRow("empty: no handle") << QByteArray() << 0u;
}

void TestReplyLayout::gatewayPortHandle()
{
    QFETCH(QByteArray, reply);
    QFETCH(uint, handle);
    QCOMPARE(uint(gw::portHandleFrom(data(reply), count(reply))), handle);
}

// A caller that hands over no buffer (with whatever count) gets the empty reply's answers.
void TestReplyLayout::noBytesAtAll()
{
    // A null buffer must never be read whatever count comes with it. Each decoder returns its
    // empty-reply answer, which for statusBlockFrom is a value-initialised StatusBlock compared
    // with ==.
    QCOMPARE(Reply::int32From(nullptr, 4), 0);
    QCOMPARE(Reply::statusWordFrom(nullptr, 4), 0u);
    QCOMPARE(Reply::statusBlockFrom(nullptr, Reply::kStatusBlockLength), Reply::StatusBlock{});
    QCOMPARE(Reply::setpointFromParameter(nullptr, 2, 8000), 0);
    QCOMPARE(Reply::macIdFrom(nullptr, 1), 0);
    QVERIFY(!Reply::capabilitiesFrom(nullptr, Reply::kCapabilitiesLength));
    QVERIFY(!Reply::isOutputControlPartNumber(nullptr, 7));
    QCOMPARE(gw::portListFrom(nullptr, 10), QString());
    QCOMPARE(gw::portHandleFrom(nullptr, 4), 0u);
    QCOMPARE(gw::versionFrom(nullptr, 3), 0);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, and the moc include supplies the
// Q_OBJECT code for the class declared in this .cpp.
QTEST_GUILESS_MAIN(TestReplyLayout)
#include "tst_reply_layout.moc"
