// Scope rendered offscreen: the newest sample sits in the last column and each push moves the
// trace one column left; the grid is anchored to the right edge; vetoed pushes change nothing.

#include "TzScope.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QColor kLime(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kGrid(0, 128, 0);
const QColor kBlack(Qt::black);

QImage shot(QWidget &w) { return w.grab().toImage(); }

int countColor(const QImage &img, const QColor &c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

} // namespace

class TestScope : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void newestSampleAtRightEdge_data();
    void newestSampleAtRightEdge();
    void pushMovesOneColumnLeft();
    void vetoedPushChangesNothing();
    void autoPushPushesPerWrite();
    void historyKeeps1001Samples();
    void boundsWrites_data();
    void boundsWrites();
    void sizeBounds_data();
    void sizeBounds();
    void fullWidthDrawsOldestSample();
    void gridAnchoredRight();
    void zeroStepsAndZeroSpan();
};

void TestScope::defaults()
{
    TzScope s;
    QCOMPARE(s.size(), QSize(122, 100));
    QCOMPARE(s.property("Max").toInt(), 100);
    QCOMPARE(s.property("GridXstep").toInt(), 10);
    QCOMPARE(s.property("GridYstep").toInt(), 10);
    QCOMPARE(s.property("Beam1Color").value<QColor>(), kLime);
    QCOMPARE(s.property("Beam2Color").value<QColor>(), kYellow);
    QCOMPARE(s.property("GridColor").value<QColor>(), kGrid);
    QVERIFY(s.property("ShowBeam1").toBool() && !s.property("ShowBeam2").toBool());
    QVERIFY(!s.property("AutoPush").toBool());
    for (int i : {0, 500, 1000})
        QCOMPARE(s.sample(1, i), 0);
}

// 122 x 100 on 0…100: h = trunc((s + adjust) * 100 / 100 * 1.0), row = 99 - h.
void TestScope::newestSampleAtRightEdge_data()
{
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("adjust");
    QTest::addColumn<int>("row");
    QTest::newRow("min") << 0 << 0 << 99;
    QTest::newRow("middle") << 50 << 0 << 49;
    QTest::newRow("adjusted") << 50 << 10 << 39;
    QTest::newRow("near max") << 99 << 0 << 0;
}

void TestScope::newestSampleAtRightEdge()
{
    QFETCH(int, sample);
    QFETCH(int, adjust);
    QFETCH(int, row);
    TzScope s;
    s.setShowGrid(false);
    s.setAjust1(adjust);
    s.setChannel1(sample);
    s.Push();
    const QImage img = shot(s);
    QCOMPARE(img.pixelColor(121, row), kLime);
    if (row > 0)
        QCOMPARE(img.pixelColor(121, row - 1), kBlack);
    QCOMPARE(img.pixelColor(119, 99 - adjust), kLime); // the older zero samples, adjusted too
}

void TestScope::pushMovesOneColumnLeft()
{
    TzScope s;
    s.setShowGrid(false);
    s.setShowBeam2(true);
    s.setChannel1(50);
    s.setChannel2(80);
    s.Push();
    s.setChannel1(20);
    s.setChannel2(30);
    s.Push();
    s.setShowBeam2(false); // the traces cross; look at one at a time
    const QImage one = shot(s);
    QCOMPARE(one.pixelColor(121, 79), kLime);   // newest 20
    QCOMPARE(one.pixelColor(120, 49), kLime);   // previous 50, one column left
    s.setShowBeam1(false);
    s.setShowBeam2(true);
    const QImage two = shot(s);
    QCOMPARE(two.pixelColor(121, 69), kYellow); // newest 30 of trace 2
    QCOMPARE(two.pixelColor(120, 19), kYellow); // previous 80
    QCOMPARE(s.sample(1, 0), 20);
    QCOMPARE(s.sample(1, 1), 50);
    QCOMPARE(s.sample(2, 1), 80);
}

void TestScope::vetoedPushChangesNothing()
{
    TzScope s;
    s.setChannel1(40);
    s.setChannel2(60);
    s.Push();
    const QImage before = shot(s);
    bool veto = true;
    connect(&s, &TzScope::OnBeforePush, &s, [&veto](bool *doPush) { *doPush = !veto; });
    s.setChannel1(10);
    s.setChannel2(90);
    s.Push();
    QCOMPARE(s.sample(1, 0), 40);
    QCOMPARE(s.sample(2, 0), 60);
    QCOMPARE(s.sample(1, 1), 0);
    QCOMPARE(shot(s), before);
    veto = false;
    s.Push();
    QCOMPARE(s.sample(1, 0), 10);
    QCOMPARE(s.sample(1, 1), 40);
}

// With AutoPush each channel write is a push: writing both gives two columns per sample.
void TestScope::autoPushPushesPerWrite()
{
    TzScope s;
    QSignalSpy before(&s, &TzScope::OnBeforePush);
    s.setAutoPush(true);
    s.setChannel1(10);
    s.setChannel2(20);
    QCOMPARE(before.count(), 2);
    QCOMPARE(s.sample(1, 0), 10);
    QCOMPARE(s.sample(2, 0), 20);
    QCOMPARE(s.sample(1, 1), 10);
    QCOMPARE(s.sample(2, 1), 0);
    s.setAutoPush(false);
    s.setChannel1(99);
    QCOMPARE(before.count(), 2);
    QCOMPARE(s.sample(1, 0), 10);
}

void TestScope::historyKeeps1001Samples()
{
    TzScope s;
    for (int v = 1; v <= 1002; ++v) {
        s.setChannel1(v);
        s.Push();
    }
    QCOMPARE(s.sample(1, 0), 1002);
    QCOMPARE(s.sample(1, 1000), 2); // the first sample fell off the end
    QCOMPARE(s.sample(1, 1001), 0);
    QCOMPARE(s.sample(1, -1), 0);
}

// Min above Max stores Max - 1, Max below Min stores Min + 1, a write equal to the other bound
// is kept as written.
void TestScope::boundsWrites_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("write");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::newRow("min inside") << "Min" << 30 << 30 << 100;
    QTest::newRow("min above max") << "Min" << 500 << 99 << 100;
    QTest::newRow("min equal to max") << "Min" << 100 << 100 << 100;
    QTest::newRow("max inside") << "Max" << 1000 << 0 << 1000;
    QTest::newRow("max below min") << "Max" << -7 << 0 << 1;
    QTest::newRow("max equal to min") << "Max" << 0 << 0 << 0;
}

void TestScope::boundsWrites()
{
    QFETCH(QString, which);
    QFETCH(int, write);
    QFETCH(int, min);
    QFETCH(int, max);
    TzScope s;
    s.setProperty(which.toLatin1(), write);
    QCOMPARE(s.min(), min);
    QCOMPARE(s.max(), max);
}

void TestScope::sizeBounds_data()
{
    QTest::addColumn<QSize>("request");
    QTest::addColumn<QSize>("result");
    QTest::newRow("too wide, too low") << QSize(2000, 10) << QSize(1000, 35);
    QTest::newRow("too narrow") << QSize(5, 200) << QSize(20, 200);
    QTest::newRow("inside") << QSize(400, 150) << QSize(400, 150);
}

void TestScope::sizeBounds()
{
    QFETCH(QSize, request);
    QFETCH(QSize, result);
    TzScope s;
    s.resize(request);
    QCOMPARE(s.size(), result);
}

// At 1000 pixels the painter walks all 1001 samples; sample 999 lands in column 0.
void TestScope::fullWidthDrawsOldestSample()
{
    TzScope s;
    s.resize(1000, 300);
    s.setShowGrid(false);
    s.setShowBeam2(true);
    for (int i = TzScope::kHistory - 1; i >= 0; --i) {
        s.setChannel1(i % 100);
        s.setChannel2(100 - i % 100);
        s.Push();
    }
    const QImage img = shot(s);
    // Row = 299 - trunc(s * 3): sample 999 is 99 -> row 2.
    QCOMPARE(img.pixelColor(0, 2), kLime);
    QCOMPARE(img.pixelColor(999, 299), kLime); // newest, sample 0
}

// Default grid: vertical lines every 10 columns counted from the right edge (112, 102, … 2),
// horizontal lines at the multiples of 10 between the bounds (rows 90 … 10).
void TestScope::gridAnchoredRight()
{
    TzScope s;
    s.setShowBeam1(false);
    const QImage img = shot(s);
    QCOMPARE(img.pixelColor(112, 5), kGrid);
    QCOMPARE(img.pixelColor(2, 5), kGrid);
    QCOMPARE(img.pixelColor(111, 5), kBlack);
    QCOMPARE(img.pixelColor(113, 5), kBlack);
    QCOMPARE(img.pixelColor(121, 5), kBlack);
    QCOMPARE(img.pixelColor(0, 5), kBlack);
    QCOMPARE(img.pixelColor(5, 90), kGrid);
    QCOMPARE(img.pixelColor(5, 10), kGrid);
    QCOMPARE(img.pixelColor(5, 89), kBlack);
    QCOMPARE(img.pixelColor(5, 99), kBlack); // the bounds draw no line
    QCOMPARE(img.pixelColor(5, 0), kBlack);

    s.setGridXstep(-5);
    QCOMPARE(s.gridXstep(), 0);
    s.setGridXstep(5000);
    QCOMPARE(s.gridXstep(), 122);
}

// Zero grid steps draw no grid; a zero span draws no traces (and no horizontal grid). Neither
// divides by zero.
void TestScope::zeroStepsAndZeroSpan()
{
    TzScope s;
    s.setShowBeam2(true);
    s.setChannel1(30);
    s.Push();
    s.setGridXstep(0);
    s.setGridYstep(0);
    QImage img = shot(s);
    QCOMPARE(countColor(img, kGrid), 0);
    QVERIFY(countColor(img, kLime) > 0);

    s.setGridXstep(10);
    s.setGridYstep(10);
    s.setMin(100); // equal to Max: accepted
    QCOMPARE(s.min(), s.max());
    img = shot(s);
    QCOMPARE(countColor(img, kLime), 0);
    QCOMPARE(countColor(img, kYellow), 0);
    QCOMPARE(img.pixelColor(112, 50), kGrid); // vertical grid still there
    QCOMPARE(img.pixelColor(5, 50), kBlack);
}

QTEST_MAIN(TestScope)
#include "tst_scope.moc"
