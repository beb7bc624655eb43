// The simulated unit's service side, driven directly: protected settings only right after the
// access code, heartbeats kept per host port, the diagnostic replies on demand, ADC channels
// that read near their level with some noise, and the command line that picks the reply.
#include "Commands.h"
#include "SimCommandLine.h"
#include "SimModel.h"

#include <QTest>
#include <QtEndian>

namespace {
// A reply shorter than two bytes yields -99999, which matches no expected value, so a refusal
// fails the comparison instead of being read as data.
int i16(const QByteArray& b) { return b.size() >= 2 ? qFromLittleEndian<std::int16_t>(b.constData()) : -99999; }
int csr(const QByteArray& b) { return b.size() == 1 ? static_cast<std::uint8_t>(b[0]) : -1; }
const QByteArray kCode("VLMK");
} // namespace

class TestSimService : public QObject {
    Q_OBJECT
private slots:
    void protectedSettingsNeedTheAccessCodeFirst_data();
    void protectedSettingsNeedTheAccessCodeFirst();
    void heartbeatPerPort();
    void diagnosticReplies();
    void adcChannelsWithNoise();
};

void TestSimService::protectedSettingsNeedTheAccessCodeFirst_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("scaled set point") << Cmd::SetScaledSetpoint;
    QTest::newRow("continuous tuning") << Cmd::SetContinuousTuning;
    QTest::newRow("low bus fault") << Cmd::SetLowBusFaultInactive;
}

void TestSimService::protectedSettingsNeedTheAccessCodeFirst()
{
    QFETCH(int, command);
    SimModel m{SimConfig{}};
    const QByteArray on(1, 1);
    // The sequence is: refused before any code, refused after a wrong code, accepted right after
    // the right code, and then refused again, because the code covers a single write.
    QCOMPARE(csr(m.handle(command, on)), Csr::DataOutOfRange);
    QCOMPARE(csr(m.handle(Cmd::ServiceAccess, QByteArray("VLMX"))), Csr::DataOutOfRange);
    QCOMPARE(csr(m.handle(command, on)), Csr::DataOutOfRange);
    QCOMPARE(csr(m.handle(Cmd::ServiceAccess, kCode)), Csr::Ok);
    QCOMPARE(csr(m.handle(command, on)), Csr::Ok);
    // One write per code.
    QCOMPARE(csr(m.handle(command, QByteArray(1, 0))), Csr::DataOutOfRange);
    // The accepted write of 1 took effect; the refused write of 0 did not undo it.
    QVERIFY(m.scaledSetpoint() || m.continuousTuning() || m.lowBusFaultInactive());
    // The digital display is not protected.
    QCOMPARE(csr(m.handle(Cmd::SetDigitalFrequencyDisplay, on)), Csr::Ok);
}

void TestSimService::heartbeatPerPort()
{
    SimModel m{SimConfig{}};
    // Before any heartbeat time-out is set, the status word reports heartbeats off. Setting one
    // clears that flag, as checked at the end.
    QVERIFY(m.statusWord() & StatusWord::HeartbeatTimeoutOff);
    QCOMPARE(csr(m.handle(Cmd::SetHeartbeatTimeout, QByteArray("\xDC\x05", 2))), Csr::Ok); // 1500
    // The time-out is a 2-byte value, so a single data byte gets the wrong-byte-count status.
    QCOMPARE(csr(m.handle(Cmd::SetHeartbeatTimeout, QByteArray(1, 5))), Csr::WrongByteCount);
    // The set command lands on port 1. Ports 0 and 2 keep their own values, 0 and 5000.
    const int expected[3] = {0, 1500, 5000};
    for (int port = 0; port < 3; ++port)
        QCOMPARE(i16(m.handle(Cmd::ReadHeartbeatTimeout, QByteArray(1, char(port)))), expected[port]);
    QVERIFY(!(m.statusWord() & StatusWord::HeartbeatTimeoutOff));
}

void TestSimService::diagnosticReplies()
{
    SimModel m{SimConfig{}};
    const QByteArray pass = m.handle(Cmd::ReadDiagnostics, {});
    QCOMPARE(pass.size(), 48);
    // The reply is 16 entries of 3 bytes: a status byte (0 for pass) followed by a little-endian
    // 16-bit value, which is nonzero for every entry in the passing reply.
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(int(pass[3 * i]), 0);
        QVERIFY(qFromLittleEndian<std::uint16_t>(pass.constData() + 3 * i + 1) > 0);
    }
    m.setDiagnosticReply(SimModel::DiagnosticReply::SomeFail);
    const QByteArray fail = m.handle(Cmd::ReadDiagnostics, {});
    int failed = 0;
    for (int i = 0; i < 16; ++i)
        failed += fail[3 * i] != 0;
    // SomeFail fails exactly three of the sixteen entries. tst_tech's diagnostics test expects
    // them at entries 2, 5 and 13.
    QCOMPARE(failed, 3);
    m.setDiagnosticReply(SimModel::DiagnosticReply::AllZero);
    QCOMPARE(m.handle(Cmd::ReadDiagnostics, {}), QByteArray(48, '\0'));
    m.setDiagnosticReply(SimModel::DiagnosticReply::Short);
    QVERIFY(m.handle(Cmd::ReadDiagnostics, {}).size() < 48);

    // krn-sim --diagnostics picks the reply.
    SimCommandLine cl;
    QString error;
    // The word "zero" after --diagnostics selects the all-zero reply.
    QVERIFY2(cl.parse({QStringLiteral("serial"), QStringLiteral("--link"), QStringLiteral("/tmp/x"), QStringLiteral("--diagnostics"), QStringLiteral("zero")}, &error), qPrintable(error));
    QCOMPARE(cl.diagnostics, SimModel::DiagnosticReply::AllZero);
    SimCommandLine bad;
    // An unknown word makes parse fail, and the error text names the rejected word.
    QVERIFY(!bad.parse({QStringLiteral("serial"), QStringLiteral("--diagnostics"), QStringLiteral("maybe")}, &error));
    QVERIFY(error.contains(QStringLiteral("maybe")));
}

void TestSimService::adcChannelsWithNoise()
{
    SimModel m{SimConfig{}};
    // Each channel reads within 6 of its level over 20 reads, and the set of readings must hold at
    // least two values, so noise is really added. Negative levels are covered by channel 16.
    struct { int channel; int level; } channels[] = {{6, 2000}, {7, 0}, {13, 3000}, {16, -3000}};
    for (const auto& c : channels) {
        QSet<int> seen;
        for (int i = 0; i < 20; ++i) {
            const int v = i16(m.handle(Cmd::ReadParameter, QByteArray(1, char(c.channel))));
            QVERIFY2(std::abs(v - c.level) <= 6, qPrintable(QString::number(v)));
            seen << v;
        }
        QVERIFY(seen.size() > 1);
    }
    // The set point parameter keeps its exact value.
    m.handle(Cmd::SetSetpoint, QByteArray("\xD0\x07", 2));
    // Parameter 17 gets no noise added, unlike the ADC channels above.
    QCOMPARE(i16(m.handle(Cmd::ReadParameter, QByteArray(1, 17))), 2500);
}

QTEST_GUILESS_MAIN(TestSimService)
#include "tst_sim_service.moc"
