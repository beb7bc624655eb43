// LED rendered offscreen: the lamp shows the lit or dark colour of its pair in every style,
// the line unit follows the width (clamped at 6), and blinking toggles the lamp by a timer.

#include "TzLed.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

QImage shot(QWidget &w) { return w.grab().toImage(); }

} // namespace

class TestLed : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void colourPairs_data();
    void colourPairs();
    void userColour();
    void lineUnitInSquare_data();
    void lineUnitInSquare();
    void changeEvent();
    void blinking();
    void background();
};

void TestLed::defaults()
{
    TzLed led;
    QCOMPARE(led.size(), QSize(17, 17));
    QCOMPARE(led.property("Enabled").toBool(), false);
    QCOMPARE(led.property("LEDColor").value<TzLed::LedColorType>(), TzLed::lctRed);
    QCOMPARE(led.property("LedStyle").value<TzLed::LedStyleType>(), TzLed::lstRound);
    QCOMPARE(led.property("Blink").toBool(), false);
    QCOMPARE(led.property("BlinkInterval").toInt(), 500);
    QCOMPARE(led.property("SteelLook").toBool(), false);
    QVERIFY(led.isEnabled()); // lit or not, the widget itself takes input
}

void TestLed::colourPairs_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<QColor>("lit");
    QTest::addColumn<QColor>("dark");
    QTest::newRow("red") << int(TzLed::lctRed) << QColor(255, 0, 0) << QColor(128, 0, 0);
    QTest::newRow("blue") << int(TzLed::lctBlue) << QColor(0, 0, 255) << QColor(0, 0, 128);
    QTest::newRow("green") << int(TzLed::lctGreen) << QColor(0, 255, 0) << QColor(0, 128, 0);
    QTest::newRow("yellow") << int(TzLed::lctyellow) << QColor(255, 255, 0) << QColor(128, 128, 0);
    QTest::newRow("magenta") << int(TzLed::lctMangenta) << QColor(255, 0, 255) << QColor(128, 0, 128);
    QTest::newRow("grey") << int(TzLed::lctGrey) << QColor(192, 192, 192) << QColor(0, 0, 0);
    QTest::newRow("cyan") << int(TzLed::lctCyan) << QColor(0, 255, 255) << QColor(0, 128, 128);
    QTest::newRow("white") << int(TzLed::lctWhite) << QColor(255, 255, 255) << QColor(128, 128, 128);
    QTest::newRow("user without handler") << int(TzLed::lctUser) << QColor(255, 0, 0) << QColor(128, 0, 0);
}

// The middle of the lamp shows the pair's colour in every style.
void TestLed::colourPairs()
{
    QFETCH(int, color);
    QFETCH(QColor, lit);
    QFETCH(QColor, dark);
    for (auto style : {TzLed::lstRound, TzLed::lstSquare, TzLed::lstSimpleRound}) {
        TzLed led;
        led.resize(30, 30);
        led.setLedStyle(style);
        led.setLedColor(TzLed::LedColorType(color));
        QCOMPARE(shot(led).pixelColor(15, 15), dark);
        led.setLit(true);
        QCOMPARE(shot(led).pixelColor(15, 15), lit);
        // The outline (q = 1); the round styles are antialiased, so allow a trace of the fill.
        const QColor edge = shot(led).pixelColor(15, 0);
        QVERIFY2(std::max({edge.red(), edge.green(), edge.blue()}) < 32, qPrintable(edge.name()));
    }
}

void TestLed::userColour()
{
    TzLed led;
    led.resize(30, 30);
    led.setLedColor(TzLed::lctUser);
    QSignalSpy askOn(&led, &TzLed::OnGetOnColor);
    connect(&led, &TzLed::OnGetOnColor, &led, [](QColor *c) { *c = QColor(255, 128, 0); });
    connect(&led, &TzLed::OnGetOffColor, &led, [](QColor *c) { *c = QColor(64, 32, 0); });
    QCOMPARE(shot(led).pixelColor(15, 15), QColor(64, 32, 0));
    QCOMPARE(askOn.count(), 0);
    led.setLit(true);
    QCOMPARE(shot(led).pixelColor(15, 15), QColor(255, 128, 0));
    QCOMPARE(askOn.count(), 1);
    // Other colours never ask.
    led.setLedColor(TzLed::lctBlue);
    QCOMPARE(shot(led).pixelColor(15, 15), QColor(0, 0, 255));
    QCOMPARE(askOn.count(), 1);
}

// The square's outline is q pixels of black with a silver bevel line right inside it, so the
// first silver row gives q: width / 17 held to 1…6.
void TestLed::lineUnitInSquare_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("q");
    QTest::newRow("17 -> 1") << 17 << 1;
    QTest::newRow("34 -> 2") << 34 << 2;
    QTest::newRow("102 -> 6") << 102 << 6;
    QTest::newRow("120 -> 6, not 7") << 120 << 6;
}

void TestLed::lineUnitInSquare()
{
    QFETCH(int, width);
    QFETCH(int, q);
    TzLed led;
    led.resize(width, width);
    led.setLedStyle(TzLed::lstSquare);
    led.setLedColor(TzLed::lctGreen);
    led.setLit(true);
    const QImage img = shot(led);
    const int mid = width / 2;
    for (int y = 0; y < q; ++y)
        QCOMPARE(img.pixelColor(mid, y), QColor(Qt::black));
    QCOMPARE(img.pixelColor(mid, q), QColor(192, 192, 192));
    QCOMPARE(img.pixelColor(mid, mid), QColor(0, 255, 0));
}

void TestLed::changeEvent()
{
    TzLed led;
    QSignalSpy change(&led, &TzLed::OnChange);
    led.setLit(true);
    led.setLit(true);
    led.setProperty("Enabled", false);
    QCOMPARE(change.count(), 2);
    QCOMPARE(led.isLit(), false);
}

void TestLed::blinking()
{
    TzLed led;
    QSignalSpy change(&led, &TzLed::OnChange);
    led.setBlinkInterval(20);
    led.setBlink(true);
    QVERIFY(led.blink());
    QTRY_VERIFY(change.count() >= 2);
    // A new interval keeps the lamp blinking.
    led.setBlinkInterval(0); // held to the shortest timer period instead of spinning
    const int seen = change.count();
    QTRY_VERIFY(change.count() >= seen + 2);
    QVERIFY(led.blink());

    led.switchOff();
    QVERIFY(!led.isLit());
    QVERIFY(!led.blink());
    const int after = change.count();
    QTest::qWait(100);
    QCOMPARE(change.count(), after);

    // Turning blinking off leaves the lamp as it is and stops the toggling.
    led.setBlink(true);
    QTRY_VERIFY(led.isLit());
    led.setBlink(false);
    const int stopped = change.count();
    QTest::qWait(100);
    QCOMPARE(change.count(), stopped);
    QVERIFY(led.isLit());
}

// Outside the lamp the parent's colour shows, or the steel texture.
void TestLed::background()
{
    QWidget parent;
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(10, 20, 30));
    parent.setPalette(pal);
    auto *led = new TzLed(&parent);
    led->resize(30, 30);
    QCOMPARE(shot(*led).pixelColor(1, 1), QColor(10, 20, 30));
    led->setSteelLook(true);
    const QImage steel = shot(*led);
    QCOMPARE(steel.pixelColor(1, 1), QColor(255, 255, 255));
    QCOMPARE(steel.pixelColor(0, 1), QColor(192, 192, 192));
    QCOMPARE(steel.pixelColor(28, 1), QColor(192, 192, 192));
    QCOMPARE(steel.pixelColor(29, 1), QColor(255, 255, 255));
}

QTEST_MAIN(TestLed)
#include "tst_led.moc"
