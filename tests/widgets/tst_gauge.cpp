// Bar gauge rendered offscreen: filled width and segments at the pixels the formulas give,
// the caption rule, the value and bound writes and their events.

#include "TzGauge.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <climits>

namespace {

const QColor kBar(255, 0, 255);
const QColor kBack(Qt::white);

QImage shot(QWidget &w) { return w.grab().toImage(); }

int countIn(const QImage &img, const QRect &r, const QColor &c)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

} // namespace

class TestGauge : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void filledWidth_data();
    void filledWidth();
    void segments_data();
    void segments();
    void captionText_data();
    void captionText();
    void captionReadableAcrossTheEdge();
    void glyphTiles();
    void valueEvents_data();
    void valueEvents();
    void boundsWrites();
    void percentWrite_data();
    void percentWrite();
    void drawOnlyWhenPercentChanges();
    void degenerateSettingsPaint();
};

void TestGauge::defaults()
{
    TzGauge g;
    QCOMPARE(g.size(), QSize(75, 30));
    QCOMPARE(g.property("Max").toInt(), 100);
    QCOMPARE(g.property("BarColor").value<QColor>(), kBar);
    QCOMPARE(g.property("NumberOfLed").toInt(), 0);
    QCOMPARE(g.property("SpaceBetweenLed").toInt(), 1);
    QCOMPARE(g.property("Margin").toInt(), 1);
    QCOMPARE(g.property("BevelOuter").value<TzGauge::BevelKind>(), TzGauge::bvRaised);
    QCOMPARE(g.property("BevelInner").value<TzGauge::BevelKind>(), TzGauge::bvNone);
    QCOMPARE(g.property("BevelWidth").toInt(), 1);
    QCOMPARE(g.property("FrameWidth").toInt(), 0);
    QCOMPARE(g.property("CaptionStyle").value<TzGauge::gaCaptionStyle>(), TzGauge::gaPctBar);
    QVERIFY(!g.property("DrawOnlyWhenPCTChanged").toBool());
}

// Default 75 x 30: a raised bevel of 1 and a margin of 1 leave columns 2…72 (71 wide); the
// filled width is (Value - Min) * 71 div (Max - Min).
void TestGauge::filledWidth_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("inset");
    QTest::addColumn<int>("extent");
    QTest::newRow("empty") << 0 << 2 << 0;
    QTest::newRow("half truncates") << 50 << 2 << 35;
    QTest::newRow("99") << 99 << 2 << 70;
    QTest::newRow("full") << 100 << 2 << 71;
    // Outer bevel 2, frame 3, inner bevel 2, margin 2: inset 9, width 57; 50% -> 28.
    QTest::newRow("frames and margin") << 50 << 9 << 28;
}

void TestGauge::filledWidth()
{
    QFETCH(int, value);
    QFETCH(int, inset);
    QFETCH(int, extent);
    TzGauge g;
    g.setColor(kBack);
    if (inset == 9) {
        g.setBevelWidth(2);
        g.setFrameWidth(3);
        g.setBevelInner(TzGauge::bvLowered);
        g.setMargin(2);
    }
    g.setValue(value);
    QCOMPARE(g.barRect().left(), inset);
    const QImage img = shot(g);
    const int width = 75 - 2 * inset;
    if (extent > 0) {
        QCOMPARE(img.pixelColor(inset, 15), kBar);
        QCOMPARE(img.pixelColor(inset + extent - 1, 15), kBar);
    }
    if (extent < width)
        QCOMPARE(img.pixelColor(inset + extent, 15), kBack);
    QCOMPARE(img.pixelColor(inset - 1, 15), kBack);     // left margin
    QCOMPARE(img.pixelColor(inset + width, 15), kBack); // right margin
}

void TestGauge::segments_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("leds");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("lit");
    QTest::addColumn<QList<int>>("dark");
    // 71 wide, 20 LEDs: 2-pixel segments every 3; half fills to 35, so segments start at 0…33.
    QTest::newRow("20 segments, half") << 75 << 20 << 50 << QList<int>{0, 1, 33, 34} << QList<int>{2, 35, 36, 37};
    QTest::newRow("20 segments, full") << 75 << 20 << 100 << QList<int>{57, 58, 60, 61} << QList<int>{2, 59, 62, 65};
    // 16 wide, 40 LEDs: segments of 1 pixel with 1-pixel gaps.
    QTest::newRow("more leds than pixels") << 20 << 40 << 100 << QList<int>{0, 2, 4, 14} << QList<int>{1, 3, 13, 15};
}

void TestGauge::segments()
{
    QFETCH(int, width);
    QFETCH(int, leds);
    QFETCH(int, value);
    QFETCH(QList<int>, lit);
    QFETCH(QList<int>, dark);
    TzGauge g;
    g.resize(width, 30);
    g.setColor(kBack);
    g.setNumberOfLed(leds);
    g.setValue(value);
    const QImage img = shot(g);
    const int left = g.barRect().left();
    for (int x : lit)
        QVERIFY2(img.pixelColor(left + x, 15) == kBar, qPrintable(QString::number(x)));
    for (int x : dark)
        QVERIFY2(img.pixelColor(left + x, 15) == kBack, qPrintable(QString::number(x)));
}

// Max 200, Value 50: the percentage is 25.
void TestGauge::captionText_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("pct") << int(TzGauge::gaPctBar) << "%d%%" << "25%";
    QTest::newRow("total") << int(TzGauge::gaTotalBar) << "%d W" << "50 W";
    QTest::newRow("total then pct") << int(TzGauge::gaTotPct) << "%d W (%d%%)" << "50 W (25%)";
    QTest::newRow("pct then total") << int(TzGauge::gaPctTot) << "%d%% of %d" << "25% of 50";
    QTest::newRow("fewer placeholders") << int(TzGauge::gaTotPct) << "%d W" << "50 W";
    QTest::newRow("no placeholder") << int(TzGauge::gaPctTot) << "Logging" << "Logging";
    QTest::newRow("more placeholders") << int(TzGauge::gaPctBar) << "%d/%d" << "25/%d";
}

void TestGauge::captionText()
{
    QFETCH(int, style);
    QFETCH(QString, format);
    QFETCH(QString, text);
    TzGauge g;
    g.setMax(200);
    g.setValue(50);
    g.setCaptionStyle(TzGauge::gaCaptionStyle(style));
    g.setCaption(format);
    QCOMPARE(g.captionText(), text);
}

// Over the empty part the text is in the bar colour, over the filled part in the background.
void TestGauge::captionReadableAcrossTheEdge()
{
    TzGauge g;
    g.resize(240, 40);
    g.setColor(kBack);
    QFont f = g.font();
    f.setPixelSize(28);
    f.setBold(true);
    g.setFont(f);
    const QRect bar = g.barRect();

    g.setValue(100);
    QCOMPARE(countIn(shot(g), bar, kBack), 0);
    g.setCaption(QStringLiteral("MMMM"));
    QVERIFY(countIn(shot(g), bar, kBack) > 20);

    g.setValue(0);
    QVERIFY(countIn(shot(g), bar, kBar) > 20);
    g.setCaption(QString());
    QCOMPARE(countIn(shot(g), bar, kBar), 0);
}

void TestGauge::glyphTiles()
{
    QPixmap glyph(8, 8);
    glyph.fill(Qt::red);
    {
        QPainter p(&glyph);
        p.fillRect(4, 0, 4, 8, Qt::blue);
    }
    TzGauge g;
    g.setColor(kBack);
    g.setGlyph(glyph);
    g.setValue(50); // 35 of 71 from column 2
    QImage img = shot(g);
    // Tiled from the control's corner: columns 0-3 of each 8 are red, 4-7 blue.
    QCOMPARE(img.pixelColor(2, 15), QColor(Qt::red));
    QCOMPARE(img.pixelColor(12, 15), QColor(Qt::blue));
    QCOMPARE(img.pixelColor(16, 10), QColor(Qt::red));
    QCOMPARE(img.pixelColor(36, 15), QColor(Qt::blue));
    QCOMPARE(img.pixelColor(37, 15), kBack);
    // The tiling follows a resize.
    g.resize(150, 30);
    g.setValue(100);
    img = shot(g);
    QCOMPARE(img.pixelColor(140, 15), QColor(Qt::blue));
    QCOMPARE(img.pixelColor(147, 15), QColor(Qt::red));
}

// A write equal to the stored value is ignored; any other write that lands on a bound (after
// clamping) fires that bound's event once.
void TestGauge::valueEvents_data()
{
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("minimum");
    QTest::newRow("once on max") << QList<int>{100} << 1 << 0;
    QTest::newRow("equal write ignored") << QList<int>{100, 100} << 1 << 0;
    QTest::newRow("each clamped write") << QList<int>{100, 150, 200} << 3 << 0;
    QTest::newRow("through the middle") << QList<int>{100, 50, 100} << 2 << 0;
    QTest::newRow("initial min not refired") << QList<int>{0} << 0 << 0;
    QTest::newRow("below min twice") << QList<int>{-5, -5} << 0 << 2;
    QTest::newRow("min then max") << QList<int>{30, 0, 100} << 1 << 1;
}

void TestGauge::valueEvents()
{
    QFETCH(QList<int>, writes);
    QFETCH(int, maximum);
    QFETCH(int, minimum);
    TzGauge g;
    QSignalSpy onMax(&g, &TzGauge::OnMaximum);
    QSignalSpy onMin(&g, &TzGauge::OnMinimum);
    for (int v : writes)
        g.setValue(v);
    QCOMPARE(onMax.count(), maximum);
    QCOMPARE(onMin.count(), minimum);
    QVERIFY(g.value() >= g.min() && g.value() <= g.max());
}

void TestGauge::boundsWrites()
{
    TzGauge g;
    g.setValue(50);
    g.setMax(50);
    QCOMPARE(g.max(), 50);
    g.setMax(-3); // not above Min
    QCOMPARE(g.max(), 1);
    g.setMax(100);
    g.setMin(150); // re-applies Max, leaves Value alone
    QCOMPARE(g.min(), 150);
    QCOMPARE(g.max(), 151);
    QCOMPARE(g.value(), 50);
    QCOMPARE(g.percent(), 0); // shown as an empty bar, not a wrapped byte
    g.setMin(INT_MAX);
    QCOMPARE(g.max(), INT_MAX); // no overflow past the top of the range
    QVERIFY(!shot(g).isNull());

    g.setMin(0);
    g.setMax(100);
    g.setValue(95);
    QSignalSpy onMax(&g, &TzGauge::OnMaximum);
    g.stepBy(10);
    QCOMPARE(g.value(), 100);
    QCOMPARE(onMax.count(), 1);
    g.stepBy(INT_MAX);
    QCOMPARE(g.value(), 100);
    g.stepBy(INT_MIN);
    QCOMPARE(g.value(), 0);
}

void TestGauge::percentWrite_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("value");
    QTest::newRow("half") << 0 << 100 << 50 << 50;
    QTest::newRow("truncates") << 0 << 7 << 50 << 3;
    QTest::newRow("offset range") << -100 << 100 << 25 << -50;
    QTest::newRow("above 100 counts as 100") << 0 << 100 << 150 << 100;
    QTest::newRow("taken as a byte: 300 is 44") << 0 << 100 << 300 << 44;
    QTest::newRow("taken as a byte: -1 is 255") << 0 << 100 << -1 << 100;
}

void TestGauge::percentWrite()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, percent);
    QFETCH(int, value);
    TzGauge g;
    g.setMin(min);
    g.setMax(max);
    g.setValue(min);
    g.setProperty("Percent", percent);
    QCOMPARE(g.value(), value);
}

void TestGauge::drawOnlyWhenPercentChanges()
{
    TzGauge g;
    g.setMax(1000);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QSignalSpy painted(&g, &TzGauge::OnPaint);

    g.setValue(3); // 0 % -> 0 %, but the flag is off: repaint at once
    QCOMPARE(painted.count(), 1);

    g.setDrawOnlyWhenPctChanged(true);
    g.setValue(7); // still 0 %
    QCOMPARE(painted.count(), 1);
    g.setValue(15); // 1 %
    QCOMPARE(painted.count(), 2);
    g.setValue(15); // ignored
    QCOMPARE(painted.count(), 2);
}

// Frames larger than the control, or a negative gap, leave nothing to draw or are held at 0;
// neither crashes nor loops.
void TestGauge::degenerateSettingsPaint()
{
    TzGauge g;
    g.setNumberOfLed(10);
    g.setSpaceBetweenLed(-5);
    QCOMPARE(g.spaceBetweenLed(), 0);
    g.setValue(100);
    QVERIFY(!shot(g).isNull());
    g.setMargin(200);
    g.setCaption(QStringLiteral("%d%%"));
    QVERIFY(g.barRect().isEmpty());
    QVERIFY(!shot(g).isNull());
    g.setNumberOfLed(-3);
    QCOMPARE(g.numberOfLed(), 0);
}

QTEST_MAIN(TestGauge)
#include "tst_gauge.moc"
