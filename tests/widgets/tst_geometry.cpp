// Pure geometry of the instrument controls: expected positions are worked out by hand from the
// painters' formulas (bx = Width div 15 and so on), not recomputed with the code under test.

#include "CaptionFormat.h"
#include "GaugeGeometry.h"
#include "MeterGeometry.h"
#include "ScaleMath.h"
#include "ScopeGeometry.h"
#include "SteelTexture.h"

#include <QTest>

#include <climits>

using namespace krn::geom;

// Each test compares a pure layout or formatting function against positions worked out by hand, so
// a change to a formula shows up as a mismatch in a specific data row.
class TestGeometry : public QObject
{
    Q_OBJECT
private slots:
    void edgeColumn_data();
    void edgeColumn();
    void vertRow_data();
    void vertRow();
    void dialPoint_data();
    void dialPoint();
    void tickMultiples_data();
    void tickMultiples();
    void hugeScaleIsBounded();
    void scopeColumns_data();
    void scopeColumns();
    void scopeRows_data();
    void scopeRows();
    void scopeTrace_data();
    void scopeTrace();
    void gaugeFill_data();
    void gaugeFill();
    void gaugeSegmentLayout_data();
    void gaugeSegmentLayout();
    void ledUnit_data();
    void ledUnit();
    void caption_data();
    void caption();
    void steelTexturePattern();
};

// The main window's frequency meter is 273 x 59: bx = 18, by = 11, L = 237, so
// x(v) = round(pct * 235 / 100) + 19.
void TestGeometry::edgeColumn_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<qint64>("v");
    QTest::addColumn<int>("x");
    // Pixel 19 is the left end of the 235-pixel travel, and the value 0 maps to it.
    QTest::newRow("fmeter min") << 273 << 59 << 0 << 410 << qint64(0) << 19;
    // The percentage truncates before scaling: 200 * 100 / 410 is 48.78, which becomes 48; 48 *
    // 235 / 100 is 112.8, which rounds to 113; adding 19 gives 132.
    QTest::newRow("fmeter 200 (pct 48)") << 273 << 59 << 0 << 410 << qint64(200) << 132;
    QTest::newRow("fmeter max") << 273 << 59 << 0 << 410 << qint64(410) << 254;
    // pct 30 gives 70.5, which rounds to the even 70 (not 71).
    QTest::newRow("tie rounds to even") << 273 << 59 << 0 << 410 << qint64(123) << 89;
    // pct 50 gives 117.5 -> 118.
    QTest::newRow("tie rounds up to even") << 273 << 59 << 0 << 410 << qint64(205) << 137;
    // Out-of-range values are held at the nearest end of the scale, not extrapolated past it.
    QTest::newRow("above max clamps") << 273 << 59 << 0 << 410 << qint64(500) << 254;
    QTest::newRow("below min clamps") << 273 << 59 << 0 << 410 << qint64(-30) << 19;
    // -40 in -50…50 is pct 10, so 10 * 235 / 100 is 23.5, which rounds to the even 24; adding 19
    // gives 43.
    QTest::newRow("negative range") << 273 << 59 << -50 << 50 << qint64(-40) << 43;
    // A zero span cannot be divided, so the value is placed at the scale's start.
    QTest::newRow("zero span sits at min") << 273 << 59 << 7 << 7 << qint64(7) << 19;
    // Default size 105 x 97: bx = 7, L = 91, x = round(pct * 89 / 100) + 8.
    QTest::newRow("default size 75") << 105 << 97 << 0 << 100 << qint64(75) << 75;
    // The span from INT_MIN to INT_MAX does not fit in an int, which is why the value column is
    // qint64 and this row checks that the top still lands on 254.
    QTest::newRow("full int range") << 273 << 59 << INT_MIN << INT_MAX << qint64(INT_MAX) << 254;
}

void TestGeometry::edgeColumn()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(qint64, v);
    QFETCH(int, x);
    QCOMPARE(EdgeHorzLayout(w, h).column(v, min, max), x);
}

// 59 x 273 standing: bx = 11, by = 18, L = 237, scale bottom 255, y = 254 - round(pct*235/100).
void TestGeometry::vertRow_data()
{
    QTest::addColumn<qint64>("v");
    QTest::addColumn<int>("y");
    QTest::newRow("min at the bottom") << qint64(0) << 254;
    QTest::newRow("max at the top") << qint64(100) << 19;
    QTest::newRow("30 (tie to even)") << qint64(30) << 184;
    QTest::newRow("above max clamps") << qint64(1000) << 19;
}

void TestGeometry::vertRow()
{
    QFETCH(qint64, v);
    QFETCH(int, y);
    // The standing layout mirrors the lying one, with the width and height swapped and the scale
    // running upward from row 254.
    const EdgeVertLayout g(59, 273);
    QCOMPARE(g.row(v, 0, 100), y);
    // The needle runs between columns 12 and 48 of the 59-pixel width, whatever the value.
    QCOMPARE(g.needleLeft(), 12);
    QCOMPARE(g.needleRight(), 48);
}

// 105 x 97 dial: cx = 52, by = 8; P(v) = (52 + round(sin a * 52), 64 - round(cos a * 48)).
void TestGeometry::dialPoint_data()
{
    QTest::addColumn<int>("pct");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // The angle is 310 + pct, taken modulo 360. For 0, sin 310° * 52 is about -39.8, which rounds
    // to -40 and gives 12; cos 310° * 48 is about 30.9, which rounds to 31 and gives 64 - 31 = 33.
    QTest::newRow("min at 310 degrees") << 0 << 310 << 12 << 33;
    // 310 + 49 is 359, and sin 359° * 52 is about -0.9, which rounds to -1 and gives column 51.
    QTest::newRow("49 just left of top") << 49 << 359 << 51 << 16;
    // 310 + 50 wraps from 360 to 0, so the middle of the scale points straight up.
    QTest::newRow("middle straight up") << 50 << 0 << 52 << 16;
    QTest::newRow("max at 50 degrees") << 100 << 50 << 92 << 33;
}

void TestGeometry::dialPoint()
{
    QFETCH(int, pct);
    QFETCH(int, angle);
    QFETCH(int, x);
    QFETCH(int, y);
    QCOMPARE(DialLayout::angleDegrees(pct), angle);
    const DialLayout g(105, 97);
    QCOMPARE(g.pointOfPercent(pct).x, x);
    QCOMPARE(g.pointOfPercent(pct).y, y);
}

// Ticks are drawn at multiples of the step, negative ones included, coloured by the alert rule.
void TestGeometry::tickMultiples_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("alert");
    QTest::addColumn<QList<int>>("tickPcts");
    QTest::addColumn<QList<int>>("alertPcts");
    QTest::newRow("0..100 step 10") << 0 << 100 << 10 << 75
        << QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100} << QList<int>{80, 90, 100};
    // Multiples of 20 in -50…50 are -40, -20, 0, 20 and 40, at percentages 10 to 90. Only 40 is at
    // least the alert value 30, so only pct 90 is marked.
    QTest::newRow("negative multiples count") << -50 << 50 << 20 << 30
        << QList<int>{10, 30, 50, 70, 90} << QList<int>{90}; // only 40 reaches the alert value
    // A negative step is taken by its size, so the ticks match the step 20 row. Alert 100 is above
    // every tick, so none is marked.
    QTest::newRow("negative step like its size") << -50 << 50 << -20 << 100
        << QList<int>{10, 30, 50, 70, 90} << QList<int>{};
    // Tick percentages truncate: 50 * 100 / 410 is 12.19, giving 12, and 300 * 100 / 410 is 73.17,
    // giving 73. 450 is past 410, so 400 at 97 is the last tick.
    QTest::newRow("fmeter 0..410 step 50") << 0 << 410 << 50 << 1000
        << QList<int>{0, 12, 24, 36, 48, 60, 73, 85, 97} << QList<int>{};
    // A step of 0 yields no ticks rather than an endless or divide-by-zero loop.
    QTest::newRow("step 0 draws none") << 0 << 100 << 0 << 75 << QList<int>{} << QList<int>{};
}

void TestGeometry::tickMultiples()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, step);
    QFETCH(int, alert);
    QFETCH(QList<int>, tickPcts);
    QFETCH(QList<int>, alertPcts);
    QList<int> ticks, alerts;
    for (const ScaleBucket &b : scaleBuckets(min, max, min, max, step, alert, true)) {
        if (b.hasMultiple) {
            ticks << b.pct;
            if (b.multipleAlert)
                alerts << b.pct;
        }
    }
    QCOMPARE(ticks, tickPcts);
    QCOMPARE(alerts, alertPcts);
}

// A scale spanning the whole integer range with a step of 1 must not visit four billion values:
// there are never more groups than percentages.
void TestGeometry::hugeScaleIsBounded()
{
    // The buckets are grouped by percentage, 0 to 100, so there are 101 of them. With alert 0,
    // INT_MIN falls below the alert and INT_MAX reaches it.
    const auto groups = scaleBuckets(INT_MIN, INT_MAX, INT_MIN, INT_MAX, 1, 0, true);
    QCOMPARE(int(groups.size()), 101);
    QVERIFY(groups.front().hasMultiple && groups.back().hasMultiple);
    QVERIFY(!groups.front().strokeAlert && groups.back().strokeAlert);
    // Grid rows are bounded in the same way: a step of 1 over the whole int range still yields
    // only 100 rows for a 300-pixel height.
    QCOMPARE(scopeGridRows(INT_MIN, INT_MAX, 1, 300).size(), size_t(100));
}

// Vertical grid lines at x = width - i for i = step, 2*step … below width.
void TestGeometry::scopeColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<int>>("cols");
    // With width 35 and step 10, i takes the values 10, 20 and 30, giving columns 25, 15 and 5
    // measured from the right edge.
    QTest::newRow("anchored right") << 35 << 10 << QList<int>{25, 15, 5};
    // i = 30 would give column 0, but i must stay below the width, so that column is skipped.
    QTest::newRow("exact multiple skips column 0") << 30 << 10 << QList<int>{20, 10};
    QTest::newRow("step equal to width") << 30 << 30 << QList<int>{};
    // A zero step draws no columns instead of looping forever.
    QTest::newRow("zero step") << 30 << 0 << QList<int>{};
}

void TestGeometry::scopeColumns()
{
    QFETCH(int, width);
    QFETCH(int, step);
    QFETCH(QList<int>, cols);
    const auto got = scopeGridColumns(width, step);
    QCOMPARE(QList<int>(got.begin(), got.end()), cols);
}

// Horizontal grid rows y = H - round(pct * H / 100) for the inner multiples of the step.
void TestGeometry::scopeRows_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("rows");
    // The multiples 25, 50 and 75 give rows 100 - 25, 100 - 50 and 100 - 75. The multiples 0 and
    // 100 lie on the bounds and get no line.
    QTest::newRow("0..100 step 25 h100") << 0 << 100 << 25 << 100 << QList<int>{75, 50, 25};
    // H = 135: pct 10 -> 13.5 -> 14, 30 -> 40.5 -> 40, 50 -> 67.5 -> 68, 70 -> 94.5 -> 94.
    QTest::newRow("ties to even") << 0 << 1000 << 100 << 135
        << QList<int>{121, 108, 95, 81, 67, 54, 41, 27, 13};
    QTest::newRow("bounds are not lines") << 0 << 100 << 100 << 100 << QList<int>{};
    // -50, 0 and 50 in -100…100 sit at 25, 50 and 75 percent, so they give the same rows as the
    // 0…100 case.
    QTest::newRow("negative values") << -100 << 100 << 50 << 100 << QList<int>{75, 50, 25};
    // A zero span or a zero step gives no rows, so the row formula never divides by zero.
    QTest::newRow("zero span") << 5 << 5 << 1 << 100 << QList<int>{};
    QTest::newRow("zero step") << 0 << 100 << 0 << 100 << QList<int>{};
}

void TestGeometry::scopeRows()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, step);
    QFETCH(int, height);
    QFETCH(QList<int>, rows);
    const auto got = scopeGridRows(min, max, step, height);
    QCOMPARE(QList<int>(got.begin(), got.end()), rows);
}

// Trace rows truncate: y = H - trunc((s + adj - min) * 100 / S * (H / 100)) - 1.
void TestGeometry::scopeTrace_data()
{
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("adjust");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("row");
    QTest::newRow("min on the last row") << 0 << 0 << 0 << 100 << 100 << 99;
    // 50 of 100 is pct 50, so 100 - 50 - 1 is 49.
    QTest::newRow("middle") << 50 << 0 << 0 << 100 << 100 << 49;
    // The adjust value is added to the sample first: 50 + 10 = 60, and 100 - 60 - 1 is 39.
    QTest::newRow("adjust shifts up") << 50 << 10 << 0 << 100 << 100 << 39;
    // 333 of 1000 on 135 rows: 33.3 * 1.35 = 44.955, truncated to 44.
    QTest::newRow("truncates") << 333 << 0 << 0 << 1000 << 135 << 90;
    // The row is not clamped, so -10 gives pct -10 and row 100 + 10 - 1 = 109, below the drawing
    // area.
    QTest::newRow("below range falls off") << -10 << 0 << 0 << 100 << 100 << 109;
    // The sum and the span overflow int here, and the expected row is the finite value the formula
    // yields for them, not a wrapped one.
    QTest::newRow("far outside stays bounded") << INT_MAX << INT_MAX << INT_MIN << INT_MIN + 1 << 100 << 100 - 416 - 1;
}

void TestGeometry::scopeTrace()
{
    QFETCH(int, sample);
    QFETCH(int, adjust);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, height);
    QFETCH(int, row);
    QCOMPARE(scopeTraceRow(sample, adjust, min, max, height).value(), row);
    // When min equals max, the function returns an empty optional instead of a row.
    QVERIFY(!scopeTraceRow(sample, adjust, min, min, height).has_value());
}

void TestGeometry::gaugeFill_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("extent");
    QTest::addColumn<int>("pct");
    QTest::newRow("empty") << 0 << 0 << 100 << 71 << 0 << 0;
    QTest::newRow("half truncates") << 50 << 0 << 100 << 71 << 35 << 50;
    QTest::newRow("full") << 100 << 0 << 100 << 71 << 71 << 100;
    // 150 is 50 into the span of 200, which is 25 percent, and 25 percent of 100 pixels is 25.
    QTest::newRow("offset range") << 150 << 100 << 300 << 100 << 25 << 25;
    // Bounds moved under an unchanged value: the bar stays inside its area.
    QTest::newRow("value above max") << 500 << 0 << 100 << 71 << 71 << 100;
    QTest::newRow("value below min") << -5 << 0 << 100 << 71 << 0 << 0;
    // A span of 2^32 - 1 needs 64-bit arithmetic to land exactly on the full width and 100.
    QTest::newRow("extreme range") << INT_MAX << INT_MIN << INT_MAX << 200 << 200 << 100;
}

void TestGeometry::gaugeFill()
{
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, width);
    QFETCH(int, extent);
    QFETCH(int, pct);
    QCOMPARE(gaugeFillExtent(value, min, max, width), extent);
    QCOMPARE(gaugePercent(value, min, max), pct);
}

void TestGeometry::gaugeSegmentLayout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("space");
    QTest::addColumn<int>("extent");
    QTest::addColumn<QList<int>>("starts");
    QTest::addColumn<int>("segWidth");
    // w = (71 - 19) / 20 = 2, advance 3; starts below 35 -> 0, 3, … 33.
    QTest::newRow("20 of 71, half") << 71 << 20 << 1 << 35
        << QList<int>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33} << 2;
    // (10 - 39) / 40 is negative, so the segment width is held to 1 and the advance is 2, giving
    // starts 0 to 8.
    QTest::newRow("more leds than pixels") << 10 << 40 << 1 << 10 << QList<int>{0, 2, 4, 6, 8} << 1;
    QTest::newRow("full bar, last one must fit") << 10 << 3 << 1 << 10 << QList<int>{0, 3, 6} << 2;
    QTest::newRow("empty") << 71 << 20 << 1 << 0 << QList<int>{} << 2;
    // With no gap, 12 / 4 gives 3-pixel segments packed edge to edge.
    QTest::newRow("no gap") << 12 << 4 << 0 << 12 << QList<int>{0, 3, 6, 9} << 3;
}

void TestGeometry::gaugeSegmentLayout()
{
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(int, space);
    QFETCH(int, extent);
    QFETCH(QList<int>, starts);
    QFETCH(int, segWidth);
    QList<int> got;
    for (const Segment &s : gaugeSegments(width, count, space, extent)) {
        got << s.x;
        QCOMPARE(s.width, segWidth);
        QVERIFY(s.x + s.width <= width);
    }
    QCOMPARE(got, starts);
}

void TestGeometry::ledUnit_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("thin");
    // The unit is width / 17 held to 1…6. The thin unit is half the unit, but at least 1.
    QTest::newRow("default 17") << 17 << 1 << 1;
    QTest::newRow("tiny 5 stays 1") << 5 << 1 << 1;
    QTest::newRow("34") << 34 << 2 << 1;
    QTest::newRow("68") << 68 << 4 << 2;
    // 120 / 17 is 7, which is held to 6; half of 6 gives a thin unit of 3.
    QTest::newRow("120 clamps to 6, not 7") << 120 << 6 << 3;
}

void TestGeometry::ledUnit()
{
    QFETCH(int, width);
    QFETCH(int, unit);
    QFETCH(int, thin);
    QCOMPARE(ledLineUnit(width), unit);
    QCOMPARE(ledThinUnit(width), thin);
}

void TestGeometry::caption_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QList<qint64>>("numbers");
    QTest::addColumn<QString>("text");
    QTest::newRow("percent sign") << "%d%%" << QList<qint64>{42} << "42%";
    QTest::newRow("two numbers") << "%d W (%d%%)" << QList<qint64>{3150, 39} << "3150 W (39%)";
    QTest::newRow("fewer placeholders print the leading") << "%d W" << QList<qint64>{3150, 39} << "3150 W";
    QTest::newRow("no placeholder") << "Busy" << QList<qint64>{7, 8} << "Busy";
    // Width, left alignment and zero padding follow printf: 42 padded to 5, 7 left-aligned in 4,
    // and 5 zero-padded to 3.
    QTest::newRow("width and zero pad") << "[%5d|%-4d|%03d]" << QList<qint64>{42, 7, 5} << "[   42|7   |005]";
    QTest::newRow("hex and length modifier") << "%x %lX %o" << QList<qint64>{255, 255, 8} << "ff FF 10";
    // %u prints the 32-bit unsigned form of -1.
    QTest::newRow("unsigned of negative") << "%u" << QList<qint64>{-1} << "4294967295";
    QTest::newRow("plus flag, precision") << "%+.3d" << QList<qint64>{5} << "+005";
    // Placeholders without a number, or not for an integer, are copied, never read.
    QTest::newRow("more placeholders than numbers") << "%d of %d" << QList<qint64>{3} << "3 of %d";
    QTest::newRow("string conversion copied") << "%s %d" << QList<qint64>{9} << "%s 9";
    // Conversions that would read or write through a pointer are copied as text, and only integer
    // conversions take numbers.
    QTest::newRow("%n is never honoured") << "%n%d" << QList<qint64>{9} << "%n9";
    QTest::newRow("star width copied") << "%*d" << QList<qint64>{9} << "%*d";
    QTest::newRow("trailing percent") << "50%" << QList<qint64>{9} << "50%";
    // The field width is capped at 255, so the output is 254 spaces followed by the digit.
    QTest::newRow("width held to 255") << "%99999d" << QList<qint64>{1} << QString(254, ' ') + "1";
}

void TestGeometry::caption()
{
    QFETCH(QString, format);
    QFETCH(QList<qint64>, numbers);
    QFETCH(QString, text);
    const std::vector<std::int64_t> n(numbers.begin(), numbers.end());
    QCOMPARE(QString::fromStdString(formatCaption(format.toStdString(), n)), text);
}

void TestGeometry::steelTexturePattern()
{
    const QImage &t = steelTexture();
    QCOMPARE(t.size(), QSize(8, 8));
    int white = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Only pixels where both x and y are odd are white, which gives 4 * 4 = 16 in the 8 x
            // 8 tile. The rest are silver 192.
            const bool odd = (x % 2) && (y % 2);
            const QRgb expected = odd ? qRgb(255, 255, 255) : qRgb(192, 192, 192);
            // Only the RGB bits are compared, so the alpha channel of the texture image does not
            // matter.
            QCOMPARE(t.pixel(x, y) & 0xFFFFFF, expected & 0xFFFFFF);
            white += odd;
        }
    }
    QCOMPARE(white, 16);
    QCOMPARE(&steelTexture(), &t); // one shared bitmap
}

// The tests here never create a widget, so no QApplication is constructed.
QTEST_APPLESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
