// The simulated unit's record of which replies the host acknowledged, driven by a script of
// what happens on the line, with the host's byte positions counted as they would be.
#include "QJFrame.h"
#include "SimAckTracker.h"

#include <QTest>

class TestSimAcks : public QObject {
    Q_OBJECT
private slots:
    void record_data();
    void record();
};

// Script letters: Q a request (3 bytes) arrives; r a reply goes out; c a reply goes out while
// the host's next request (3 bytes) is already on its way; A / N an ACK / NAK byte where a
// packet could start. `taken` says, per A or N, whether it counted as an acknowledge.
void TestSimAcks::record_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<bool>>("acknowledged");
    QTest::addColumn<QString>("taken");
    QTest::newRow("each reply acknowledged") << "QrA QrA" << QList<bool>{true, true} << "11";
    QTest::newRow("acknowledge thrown away") << "Qr QrA" << QList<bool>{false, true} << "1";
    QTest::newRow("NAK") << "QrN QrA" << QList<bool>{false, true} << "11";
    QTest::newRow("still awaited") << "QrA Qr" << QList<bool>{true, false} << "1";
    QTest::newRow("host asked again before the late reply reached it")
        << "Qc QrAA" << QList<bool>{true, true} << "11";
    QTest::newRow("late reply never acknowledged") << "Qc Qr Q" << QList<bool>{false, false} << "";
    // Bytes the host sent before it could see a reply are no acknowledge of it, whatever
    // their value (NAK is also the header of a 5-byte request to address 2).
    QTest::newRow("NAK-valued byte sent before the reply") << "QcN" << QList<bool>{false} << "0";
    QTest::newRow("nothing outstanding") << "A" << QList<bool>{} << "0";
}

void TestSimAcks::record()
{
    QFETCH(QString, script);
    QFETCH(QList<bool>, acknowledged);
    QFETCH(QString, taken);
    SimAckTracker tracker;
    std::int64_t at = 0;
    QString took;
    for (QChar step : script) {
        switch (step.toLatin1()) {
        case 'Q':
            tracker.requestArrived(at);
            at += 3;
            break;
        case 'r': tracker.replySent(at); break;
        case 'c': tracker.replySent(at + 3); break;
        case 'A':
        case 'N': {
            const bool ok = tracker.takeAcknowledge(step == QLatin1Char('A') ? qj::kAck : qj::kNak, at);
            took += ok ? QLatin1Char('1') : QLatin1Char('0');
            if (ok)
                at += 1;
            break;
        }
        default: break;
        }
    }
    QCOMPARE(tracker.acknowledged(), acknowledged);
    QCOMPARE(took, taken);
}

QTEST_GUILESS_MAIN(TestSimAcks)
#include "tst_sim_acks.moc"
