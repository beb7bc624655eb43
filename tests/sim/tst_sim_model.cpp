// The simulated generator's answers and physics, driven directly (no line in between) with a
// simulated clock, so every run sees the same numbers.
#include "Commands.h"
#include "SimModel.h"

#include <QTest>
#include <QtEndian>
#include <cmath>

namespace {

// Encodes a value as the 4 little-endian bytes that the multi-byte set commands take as data.
QByteArray le32(std::int32_t v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le16(std::int16_t v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
// Reads a little-endian field at a byte offset of a reply; callers pass offsets that lie inside
// the reply sizes checked elsewhere in this file.
int i16(const QByteArray& b, int at) { return qFromLittleEndian<std::int16_t>(b.constData() + at); }
int u16(const QByteArray& b, int at) { return qFromLittleEndian<std::uint16_t>(b.constData() + at); }
int i32(const QByteArray& b, int at) { return qFromLittleEndian<std::int32_t>(b.constData() + at); }
// A one-byte reply is a command status; any other size gives -1, so a data reply never compares
// equal to a status value.
int csr(const QByteArray& b) { return b.size() == 1 ? static_cast<std::uint8_t>(b[0]) : -1; }

} // namespace

class TestSimModel : public QObject {
    Q_OBJECT
private slots:
    void everyCommandAnswers();
    void setCommandRanges_data();
    void setCommandRanges();
    void statusBlockMatchesSingleReads();
    void olderUnitWithoutStatusBlock();
    void powerRampsToSetpointAndDecays();
    void loadRegulationCoversReflection();
    void reflectionGrowsAwayFromResonance();
    void autoTuningWalksTowardResonanceWithinLimits();
    void sameSeedSameUnit();
    void internalLogEndsWithZeros();
};

// No command of the panel's index is unknown to a full-featured unit, and every read answers
// the number of bytes its callers decode.
void TestSimModel::everyCommandAnswers()
{
    SimModel m{SimConfig{}};
    const QByteArray one(1, '\0');
    // Commands below 128 are sets that answer a one-byte status, and reads from 128 up answer
    // data. The few reads that take an index or a sample number get a zero argument of the right
    // size, so they are not refused for their byte count.
    for (int c : Cmd::All) {
        QByteArray data;
        if (c == Cmd::ReadParameter || c == Cmd::ReadHeartbeatTimeout || c == Cmd::ReadLifeCounter)
            data = one;
        else if (c == Cmd::ReadInternalLogSample)
            data = QByteArray(2, '\0');
        const QByteArray reply = m.handle(c, data);
        if (c < 128) {
            QVERIFY2(csr(reply) != Csr::NotImplemented, qPrintable(QString::number(c)));
        } else {
            QVERIFY2(!reply.isEmpty(), qPrintable(QString::number(c)));
        }
    }
    // Reply sizes the panel's decoders rely on; 21 is the status block whose field offsets
    // statusBlockMatchesSingleReads checks.
    const struct { int command; int size; } sizes[] = {
        {Cmd::ReadStatusBlock, 21}, {Cmd::ReadStatus, 4}, {Cmd::ReadCapabilities, 4},
        {Cmd::ReadForwardPower, 2}, {Cmd::ReadFrequency, 4}, {Cmd::ReadLowerFrequency, 4},
        {Cmd::ReadTuningDeltaLimit, 4}, {Cmd::ReadTuningGoal, 2}, {Cmd::ReadDiagnostics, 48},
        {Cmd::ReadFaultHistory, 10}, {Cmd::ReadSoftwareId, 32}, {Cmd::ReadSoftwarePartNumber, 7},
        {Cmd::ReadSoftwareRevision, 3}, {Cmd::ReadSerialNumber, 4}, {Cmd::ReadUnitSize, 4},
    };
    for (const auto& s : sizes)
        QCOMPARE(m.handle(s.command, {}).size(), s.size);
    // One unknown set and one unknown read, so both halves of the command range refuse what they
    // do not know.
    QCOMPARE(csr(m.handle(77, {})), Csr::NotImplemented);
    QCOMPARE(csr(m.handle(177, {})), Csr::NotImplemented);
}

void TestSimModel::setCommandRanges_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expected");
    // 8000 is the largest set point accepted and 8001 the smallest refused. 4 is the out-of-range
    // status (the wrong service code below gets it too), 9 is the wrong-byte-count status, and 0
    // is OK.
    QTest::newRow("set point at rated power") << Cmd::SetSetpoint << le16(8000) << 0;
    QTest::newRow("set point above") << Cmd::SetSetpoint << le16(8001) << 4;
    QTest::newRow("set point, one byte") << Cmd::SetSetpoint << QByteArray(1, 0) << 9;
    QTest::newRow("regulation mode 3") << Cmd::SetRegulationMode << QByteArray(1, 3) << 0;
    QTest::newRow("regulation mode 4") << Cmd::SetRegulationMode << QByteArray(1, 4) << 4;
    QTest::newRow("control mode 3") << Cmd::SetControlMode << QByteArray(1, 3) << 4;
    QTest::newRow("start frequency in band") << Cmd::SetStartFrequency << le32(1900000) << 0;
    // One below 1765000, the lowest start frequency accepted here and the scan window's default
    // start.
    QTest::newRow("start frequency below band") << Cmd::SetStartFrequency << le32(1764999) << 4;
    // Accepted even though it lies above the default start frequency, which
    // loadRegulationCoversReflection relies on to pin the unit far from resonance.
    QTest::newRow("lower limit above start") << Cmd::SetLowerFrequency << le32(2165000) << 0;
    QTest::newRow("rate of change 4 ms") << Cmd::SetFrequencyRate << le16(4) << 4;
    QTest::newRow("tuning delta 100000") << Cmd::SetTuningDeltaLimit << le32(100000) << 0;
    QTest::newRow("service code") << Cmd::ServiceAccess << QByteArray("VLMK") << 0;
    QTest::newRow("wrong service code") << Cmd::ServiceAccess << QByteArray("VLMX") << 4;
    QTest::newRow("output off takes no data") << Cmd::OutputOff << QByteArray(1, 0) << 9;
}

void TestSimModel::setCommandRanges()
{
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(int, expected);
    SimModel m{SimConfig{}};
    QCOMPARE(csr(m.handle(command, data)), expected);
}

// Checks the status block field by field against the single reads: forward at 0, reflected at 2,
// load (forward minus reflected) at 4, set point at 6, status word at 9, frequency at 13, gamma at
// 17 and VSWR at 19. Byte 8 is not checked.
void TestSimModel::statusBlockMatchesSingleReads()
{
    SimModel m{SimConfig{}};
    m.handle(Cmd::SetSetpoint, le16(1500));
    m.handle(Cmd::OutputOn, {});
    m.advanceTo(800);
    const QByteArray block = m.handle(Cmd::ReadStatusBlock, {});
    QCOMPARE(i16(block, 0), i16(m.handle(Cmd::ReadForwardPower, {}), 0));
    QCOMPARE(i16(block, 2), i16(m.handle(Cmd::ReadReflectedPower, {}), 0));
    QCOMPARE(i16(block, 4), i16(block, 0) - i16(block, 2));
    QCOMPARE(i16(block, 6), 1500);
    QCOMPARE(block.mid(9, 4), m.handle(Cmd::ReadStatus, {}));
    QCOMPARE(i32(block, 13), i32(m.handle(Cmd::ReadFrequency, {}), 0));
    QCOMPARE(u16(block, 17), u16(m.handle(Cmd::ReadGamma, {}), 0));
    QCOMPARE(u16(block, 19), u16(m.handle(Cmd::ReadVswr, {}), 0));
    // gamma and VSWR agree with each other: VSWR = (1 + g) / (1 - g)
    const double g = u16(block, 17) / 1000.0;
    // Both values are in thousandths. For example, g = 0.2 gives (1.2 / 0.8) = 1.5, so VSWR reads
    // 1500. The 0.02 allowance covers the rounding of each field to a whole thousandth.
    QVERIFY(std::abs(u16(block, 19) / 1000.0 - (1 + g) / (1 - g)) < 0.02);
    const int status = i32(block, 9);
    QVERIFY(status & (1 << 3));  // output on
    QVERIFY(status & (1 << 21)); // RF request
}

void TestSimModel::olderUnitWithoutStatusBlock()
{
    SimConfig config;
    config.statusBlock = false;
    config.partNumber = QStringLiteral("7421999");
    SimModel m{config};
    // With statusBlock off, the capabilities read is 2 bytes instead of 4, and the block and
    // control-mode reads are refused as not implemented.
    QCOMPARE(m.handle(Cmd::ReadCapabilities, {}).size(), 2);
    QCOMPARE(m.handle(Cmd::ReadSoftwarePartNumber, {}), QByteArray("7421999"));
    QCOMPARE(csr(m.handle(Cmd::ReadStatusBlock, {})), Csr::NotImplemented);
    QCOMPARE(csr(m.handle(Cmd::ReadControlMode, {})), Csr::NotImplemented);

    // Its set point reads back through internal parameter 17, in 0.01 % of the rated power.
    m.handle(Cmd::SetSetpoint, le16(2000));
    // 2000 of a rated 8000 is 25 %, which is 2500 in units of 0.01 %.
    QCOMPARE(i16(m.handle(Cmd::ReadParameter, QByteArray(1, 17)), 0), 2500);
}

void TestSimModel::powerRampsToSetpointAndDecays()
{
    SimModel m{SimConfig{}};
    m.handle(Cmd::SetRegulationMode, QByteArray(1, 2));
    m.handle(Cmd::SetSetpoint, le16(2000));
    m.handle(Cmd::OutputOn, {});
    // Partway through the ramp, power is clearly above zero and clearly short of the set point. By
    // 4000 it has settled within 40 and bit 24 is set.
    m.advanceTo(200);
    const int early = m.forwardPower();
    QVERIFY2(early > 100 && early < 1900, qPrintable(QString::number(early)));
    m.advanceTo(4000);
    QVERIFY(std::abs(m.forwardPower() - 2000) <= 40);
    QVERIFY(m.statusWord() & (1u << 24)); // at set point

    // After output off, power falls to exactly 0 by clock 5000, and both the at-set-point bit and
    // the output-on bit (bit 3) clear.
    m.handle(Cmd::OutputOff, {});
    m.advanceTo(5000);
    QCOMPARE(m.forwardPower(), 0);
    QVERIFY(!(m.statusWord() & (1u << 24)));
    QVERIFY(!(m.statusWord() & (1u << 3)));
}

void TestSimModel::loadRegulationCoversReflection()
{
    SimModel m{SimConfig{}};
    m.handle(Cmd::SetLowerFrequency, le32(2165000)); // pinned far from the resonance
    // Regulation mode 3 holds load power (forward minus reflected) at the set point. With much
    // reflection, forward power must therefore rise above 1000.
    m.handle(Cmd::SetRegulationMode, QByteArray(1, 3));
    m.handle(Cmd::SetSetpoint, le16(1000));
    m.handle(Cmd::OutputOn, {});
    m.advanceTo(5000);
    QVERIFY(m.reflectedPower() > 50);
    QVERIFY(std::abs(m.loadPower() - 1000) <= 40);
    QVERIFY(m.statusWord() & (1u << 4)); // load regulation
    // The regulation mode cannot change while output is on; the unit answers with the output-is-on
    // status.
    QCOMPARE(csr(m.handle(Cmd::SetRegulationMode, QByteArray(1, 2))), Csr::OutputIsOn);
}

void TestSimModel::reflectionGrowsAwayFromResonance()
{
    int previous = -1;
    // Each offset uses a fresh model, so no tuning state carries over. std::min keeps the last
    // offset inside the band, and reflection must rise strictly with distance; starting previous
    // at -1 lets the on-resonance run pass with any value.
    for (int offset : {0, 20000, 80000, 200000}) {
        SimModel m{SimConfig{}};
        const int f = std::min(m.resonance() + offset, SimModel::kMaxFrequency);
        m.handle(Cmd::SetStartFrequency, le32(f));
        m.handle(Cmd::SetLowerFrequency, le32(f));
        m.handle(Cmd::SetUpperFrequency, le32(f));
        m.handle(Cmd::SetSetpoint, le16(4000));
        m.handle(Cmd::OutputOn, {});
        m.advanceTo(3000);
        // Start, lower and upper limits all set to f leave the auto-tuning no room, so the
        // frequency stays at f and the fixed-frequency bit (16) is set.
        QCOMPARE(m.frequency(), f); // collapsed limits hold the frequency
        QVERIFY(m.statusWord() & (1u << 16)); // fixed frequency
        QVERIFY2(m.reflectedPower() > previous, qPrintable(QString::number(offset)));
        previous = m.reflectedPower();
    }
}

void TestSimModel::autoTuningWalksTowardResonanceWithinLimits()
{
    SimModel m{SimConfig{}};
    m.setResonance(1950000);
    m.handle(Cmd::SetSetpoint, le16(3000));
    m.handle(Cmd::OutputOn, {});
    // Right after output on, the unit sits at its start frequency, which by default is
    // kMaxFrequency, and tunes downward from there.
    QCOMPARE(m.frequency(), SimModel::kMaxFrequency); // tunes down from the start frequency
    m.advanceTo(1000);
    const int midway = m.frequency();
    // At clock 1000 the walk has left the start but not yet reached 1950000. By 20000 it is within
    // 10000 of resonance.
    QVERIFY(midway < SimModel::kMaxFrequency && midway > 1950000);
    m.advanceTo(20000);
    QVERIFY(std::abs(m.frequency() - 1950000) < 10000);

    // With the resonance outside the window the unit stops at the nearest limit.
    SimModel limited{SimConfig{}};
    limited.setResonance(1800000);
    // The resonance at 1800000 lies below the 1900000 lower limit, so the walk ends exactly on
    // that limit.
    limited.handle(Cmd::SetLowerFrequency, le32(1900000));
    limited.handle(Cmd::SetSetpoint, le16(3000));
    limited.handle(Cmd::OutputOn, {});
    limited.advanceTo(30000);
    QCOMPARE(limited.frequency(), 1900000);
}

void TestSimModel::sameSeedSameUnit()
{
    auto run = [](std::uint32_t seed) {
        SimConfig c;
        c.seed = seed;
        SimModel m{c};
        m.handle(Cmd::SetSetpoint, le16(2500));
        m.handle(Cmd::OutputOn, {});
        QByteArray trace;
        // Thirteen status blocks (clock 0 to 3000 in steps of 250) plus the serial number make the
        // trace. Any difference in noise or serial between seeds shows up in it.
        for (int t = 0; t <= 3000; t += 250) {
            m.advanceTo(t);
            trace += m.handle(Cmd::ReadStatusBlock, {});
        }
        return trace + m.handle(Cmd::ReadSerialNumber, {});
    };
    QCOMPARE(run(7), run(7));
    QVERIFY(run(7) != run(8));
}

void TestSimModel::internalLogEndsWithZeros()
{
    SimConfig c;
    c.logLength = 3;
    SimModel m{c};
    // With logLength 3, samples 0 to 2 hold data. Sample 3 lies past the end and reads as four
    // zero bytes.
    QVERIFY(m.handle(Cmd::ReadInternalLogSample, le16(2)) != QByteArray(4, '\0'));
    QCOMPARE(m.handle(Cmd::ReadInternalLogSample, le16(3)), QByteArray(4, '\0'));
}

QTEST_GUILESS_MAIN(TestSimModel)
#include "tst_sim_model.moc"
