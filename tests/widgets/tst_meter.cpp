// Panel meter rendered offscreen: needle, ticks and alert zone are found at the pixels the
// scale formulas give for the control's size; alert events follow the crossing rule.

#include "TzPanelMeter.h"

#include <QSignalSpy>
#include <QTest>

#include <climits>

namespace {

const QColor kHand(0, 128, 0);
const QColor kFace(Qt::white);
const QColor kBlack(Qt::black);
const QColor kRed(Qt::red);

QImage shot(QWidget &w) { return w.grab().toImage(); }

// The main window's frequency meter.
void makeFMeter(TzPanelMeter &m)
{
    m.setPanelType(TzPanelMeter::zpEdgeHorz);
    m.setMax(410);
    m.setStepPerTick(50);
    m.setScaleWidth(3);
    m.setUseAlert(false);
    m.setHouseColor(QColor(128, 128, 128));
    m.setHouseStyle(Qt::SolidPattern);
    m.resize(273, 59);
}

} // namespace

class TestMeter : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void fmeterNeedle_data();
    void fmeterNeedle();
    void ticksAndAlertZone();
    void negativeMultiplesTick();
    void verticalNeedle_data();
    void verticalNeedle();
    void dialNeedleTip_data();
    void dialNeedleTip();
    void alertEvents_data();
    void alertEvents();
    void boundsWrites_data();
    void boundsWrites();
    void degenerateScalesPaint_data();
    void degenerateScalesPaint();
    void steelLook();
};

void TestMeter::defaults()
{
    TzPanelMeter m;
    QCOMPARE(m.size(), QSize(105, 97));
    QCOMPARE(m.property("Min").toInt(), 0);
    QCOMPARE(m.property("Max").toInt(), 100);
    QCOMPARE(m.property("Alert").toInt(), 75);
    QCOMPARE(m.property("StepPerTick").toInt(), 10);
    QCOMPARE(m.property("ScaleWidth").toInt(), 2);
    QCOMPARE(m.property("PanelType").value<TzPanelMeter::zPanelType>(), TzPanelMeter::zpStandard);
    QCOMPARE(m.property("HouseStyle").value<Qt::BrushStyle>(), Qt::DiagCrossPattern);
    QCOMPARE(m.property("Hand").value<QColor>(), kHand);
    QVERIFY(m.property("UseAlert").toBool() && m.property("Ticks").toBool() && m.property("ShowAll").toBool());
    QVERIFY(!m.property("SteelLook").toBool());
}

// 273 x 59: bx 18, by 11, x(v) = round(pct * 235 / 100) + 19; the needle runs over rows 12…48.
void TestMeter::fmeterNeedle_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("x");
    QTest::newRow("min") << 0 << 19;
    QTest::newRow("2000 kHz") << 240 << 155; // pct 58 -> 136.3 -> 136
    QTest::newRow("tie to even") << 123 << 89;
    QTest::newRow("max") << 410 << 254;
    QTest::newRow("above max clamps") << 9999 << 254;
    QTest::newRow("below min clamps") << -200 << 19;
}

void TestMeter::fmeterNeedle()
{
    QFETCH(int, value);
    QFETCH(int, x);
    TzPanelMeter m;
    makeFMeter(m);
    m.setValue(value);
    const QImage img = shot(m);
    for (int y : {12, 14, 48})
        QCOMPARE(img.pixelColor(x, y), kHand);
    QCOMPARE(img.pixelColor(x, 11), kBlack); // inner frame above the face
    // Neighbours are face, except the inner frame just left of the scale's start.
    QCOMPARE(img.pixelColor(x - 1, 14), x == 19 ? kBlack : kFace);
    QCOMPARE(img.pixelColor(x + 1, 14), kFace);
    QCOMPARE(img.pixelColor(2, 30), QColor(128, 128, 128)); // solid grey housing
}

// Default scale 0…100, alert 75, ticks every 10, at 273 x 59: ticks on rows 23…37, the scale bar
// on rows 29…31 (ScaleWidth 2).
void TestMeter::ticksAndAlertZone()
{
    TzPanelMeter m;
    m.setPanelType(TzPanelMeter::zpEdgeHorz);
    m.resize(273, 59);
    const QImage img = shot(m);
    // 70 -> 164.5 -> 164 (even) -> 183, black; 80 -> 188 -> 207, red (in the alert zone).
    QCOMPARE(img.pixelColor(183, 24), kBlack);
    QCOMPARE(img.pixelColor(184, 24), kFace);
    QCOMPARE(img.pixelColor(207, 24), kRed);
    QCOMPARE(img.pixelColor(207, 37), kRed);
    QCOMPARE(img.pixelColor(207, 38), kFace);
    QCOMPARE(img.pixelColor(195 - 4, 24), kFace);
    // Alert zone starts at x(75) = 176 + 19 = 195 and runs to the end of the bar (bx + L = 255).
    QCOMPARE(img.pixelColor(194, 30), kBlack);
    QCOMPARE(img.pixelColor(195, 30), kRed);
    QCOMPARE(img.pixelColor(255, 30), kRed);
    QCOMPARE(img.pixelColor(256, 30), kFace);
    QCOMPARE(img.pixelColor(100, 28), kFace);
    QCOMPARE(img.pixelColor(100, 29), kBlack);
    QCOMPARE(img.pixelColor(100, 31), kBlack);
    QCOMPARE(img.pixelColor(100, 32), kFace);

    m.setUseAlert(false);
    const QImage plain = shot(m);
    QCOMPARE(plain.pixelColor(195, 30), kBlack);
    QCOMPARE(plain.pixelColor(207, 24), kBlack);

    m.setTicks(false);
    QCOMPARE(shot(m).pixelColor(183, 24), kFace);
}

void TestMeter::negativeMultiplesTick()
{
    TzPanelMeter m;
    m.setPanelType(TzPanelMeter::zpEdgeHorz);
    m.resize(273, 59);
    m.setMin(-50);
    m.setMax(50);
    m.setStepPerTick(20);
    m.setUseAlert(false);
    m.setValue(50); // needle out of the way at 254
    const QImage img = shot(m);
    QCOMPARE(img.pixelColor(43, 24), kBlack);  // -40: pct 10 -> 23.5 -> 24
    QCOMPARE(img.pixelColor(19, 24), kFace);   // -50 is not a multiple of 20
    QCOMPARE(img.pixelColor(137, 24), kBlack); // 0: pct 50 -> 117.5 -> 118
}

// 59 x 273 standing: needle row y = 254 - round(pct * 235 / 100), columns 12…48.
void TestMeter::verticalNeedle_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("y");
    QTest::newRow("min at the bottom") << 0 << 254;
    QTest::newRow("30") << 30 << 184;
    QTest::newRow("max at the top") << 100 << 19;
    QTest::newRow("above max clamps") << 101 << 19;
}

void TestMeter::verticalNeedle()
{
    QFETCH(int, value);
    QFETCH(int, y);
    TzPanelMeter m;
    m.setPanelType(TzPanelMeter::zpEdgeVert);
    m.resize(59, 273);
    m.setValue(value);
    const QImage img = shot(m);
    QCOMPARE(img.pixelColor(12, y), kHand);
    QCOMPARE(img.pixelColor(14, y), kHand);
    QCOMPARE(img.pixelColor(48, y), kHand);
    QCOMPARE(img.pixelColor(14, y - 1), y == 19 ? kBlack : kFace); // frame above the top
    QCOMPARE(img.pixelColor(14, y + 1), kFace);
}

// 105 x 97 dial: the needle starts at P(Value).
void TestMeter::dialNeedleTip_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QPoint>("tip");
    QTest::newRow("min at 310 degrees") << 0 << QPoint(12, 33);
    QTest::newRow("middle straight up") << 50 << QPoint(52, 16);
    QTest::newRow("max at 50 degrees") << 100 << QPoint(92, 33);
}

void TestMeter::dialNeedleTip()
{
    QFETCH(int, value);
    QFETCH(QPoint, tip);
    TzPanelMeter m;
    m.setValue(value);
    const QImage img = shot(m);
    QCOMPARE(img.pixelColor(tip), kHand);
    QCOMPARE(img.pixelColor(52, 73 - 8), kHand); // inner end (cx, py - by)
}

void TestMeter::alertEvents_data()
{
    QTest::addColumn<bool>("useAlert");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("alerts");
    QTest::addColumn<int>("notAlerts");
    QTest::addColumn<bool>("inAlert");
    QTest::newRow("rise once") << true << QList<int>{10, 80, 90, 100, 75} << 1 << 0 << true;
    QTest::newRow("exactly at alert") << true << QList<int>{75} << 1 << 0 << true;
    QTest::newRow("rise, fall, rise") << true << QList<int>{80, 74, 20, 76} << 2 << 1 << true;
    QTest::newRow("clamped write reaches alert") << true << QList<int>{500} << 1 << 0 << true;
    QTest::newRow("stays below") << true << QList<int>{0, 74, -5} << 0 << 0 << false;
    QTest::newRow("alerts off") << false << QList<int>{80, 10, 90} << 0 << 0 << false;
}

void TestMeter::alertEvents()
{
    QFETCH(bool, useAlert);
    QFETCH(QList<int>, values);
    QFETCH(int, alerts);
    QFETCH(int, notAlerts);
    QFETCH(bool, inAlert);
    TzPanelMeter m;
    m.setUseAlert(useAlert);
    QSignalSpy onAlert(&m, &TzPanelMeter::OnAlert);
    QSignalSpy onNotAlert(&m, &TzPanelMeter::OnNotAlert);
    QSignalSpy onChange(&m, &TzPanelMeter::OnChange);
    for (int v : values)
        m.setValue(v);
    QCOMPARE(onAlert.count(), alerts);
    QCOMPARE(onNotAlert.count(), notAlerts);
    QCOMPARE(onChange.count(), values.size());
    QCOMPARE(m.isInAlert(), inAlert);
}

// Min above Max stores Max, Max below Min stores Min; each re-applies Value through the write.
void TestMeter::boundsWrites_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("write");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::newRow("min inside") << "Min" << 20 << 20 << 100 << 50;
    QTest::newRow("min above max stores max") << "Min" << 300 << 100 << 100 << 100;
    QTest::newRow("min above value drags value") << "Min" << 60 << 60 << 100 << 60;
    QTest::newRow("max below min stores min") << "Max" << -10 << 0 << 0 << 0;
    QTest::newRow("max below value drags value") << "Max" << 40 << 0 << 40 << 40;
}

void TestMeter::boundsWrites()
{
    QFETCH(QString, which);
    QFETCH(int, write);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    TzPanelMeter m;
    m.setValue(50);
    QSignalSpy onChange(&m, &TzPanelMeter::OnChange);
    m.setProperty(which.toLatin1(), write);
    QCOMPARE(m.min(), min);
    QCOMPARE(m.max(), max);
    QCOMPARE(m.value(), value);
    QCOMPARE(onChange.count(), 1);
}

// A zero span, a zero tick step and a scale over the whole integer range paint in every
// style without dividing by zero or walking billions of values.
void TestMeter::degenerateScalesPaint_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("dial") << int(TzPanelMeter::zpStandard);
    QTest::newRow("horizontal") << int(TzPanelMeter::zpEdgeHorz);
    QTest::newRow("vertical") << int(TzPanelMeter::zpEdgeVert);
}

void TestMeter::degenerateScalesPaint()
{
    QFETCH(int, type);
    TzPanelMeter m;
    m.setPanelType(TzPanelMeter::zPanelType(type));
    m.resize(273, 273);

    m.setMax(40);
    m.setMin(40);
    m.setValue(40);
    QCOMPARE(m.min(), 40);
    QCOMPARE(m.max(), 40);
    const QImage flat = shot(m);
    if (type == TzPanelMeter::zpEdgeHorz)
        QCOMPARE(flat.pixelColor(19, 60), kHand); // needle at the low end

    m.setStepPerTick(0);
    QVERIFY(!shot(m).isNull());

    m.setMin(INT_MIN);
    m.setMax(INT_MAX);
    m.setStepPerTick(1);
    m.setAlert(0);
    m.setValue(INT_MAX);
    const QImage wide = shot(m);
    if (type == TzPanelMeter::zpEdgeHorz)
        QCOMPARE(wide.pixelColor(18 + 1 + 235, 60), kHand); // 273 wide: x(Max) = 254
}

void TestMeter::steelLook()
{
    TzPanelMeter m;
    m.setPanelType(TzPanelMeter::zpEdgeHorz);
    m.resize(273, 59);
    m.setShadowColor(Qt::blue);
    m.setSteelLook(true);
    const QImage img = shot(m);
    // Housing between the outer bevel and the inner frame shows the 8 x 8 texture.
    QCOMPARE(img.pixelColor(5, 5), QColor(Qt::white));
    QCOMPARE(img.pixelColor(4, 5), QColor(192, 192, 192));
    QCOMPARE(img.pixelColor(6, 6), QColor(192, 192, 192));
    // The look forces its own bevel colours.
    QCOMPARE(img.pixelColor(0, 30), QColor(128, 128, 128));
    QCOMPARE(m.shadowColor(), QColor(128, 128, 128));
    QCOMPARE(m.highColor(), QColor(Qt::white));
    // Choosing a bevel colour leaves the steel look.
    m.setHighColor(Qt::yellow);
    QVERIFY(!m.steelLook());
}

QTEST_MAIN(TestMeter)
#include "tst_meter.moc"
