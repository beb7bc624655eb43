// The read cycle's small rules as pure functions, and the recently-used list rule.
#include "CDXP.h"
#include "LiveValues.h"

#include <QTest>
#include <limits>

class TestPanelValues : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the current scope maximum, the two trace values and the expected new maximum;
    // the unit size is fixed at 8000 in scopeRange().
    void scopeRange_data();
    void scopeRange();
    void channelScaling_data();
    void channelScaling();
    void tuningAndMeter();
    void extremeReadingsStayInRange();
    void alarmCaptions_data();
    void alarmCaptions();
    void recentlyUsed();
    void recentlyUsedRule_data();
    void recentlyUsedRule();
};

void TestPanelValues::scopeRange_data()
{
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("c1");
    QTest::addColumn<int>("c2");
    QTest::addColumn<int>("expected");
    // 10000 exceeds the maximum of 8800, so the new maximum is 1.1 × 10000 = 11000; in the next
    // row 1.1 × 9000 = 9900.
    QTest::newRow("trace 1 above: stretch at once") << 8800 << 10000 << 0 << 11000;
    QTest::newRow("trace 2 above") << 8800 << 100 << 9000 << 9900;
    // Both traces are below the size of 8000, so the maximum falls back to 1.1 × 8000 = 8800.
    QTest::newRow("both below size: back to 1.1 x size") << 11000 << 7000 << 100 << 8800;
    // 8500 lies between the size of 8000 and the maximum of 11000, and that alone keeps the
    // maximum where it is.
    QTest::newRow("one between size and max: unchanged") << 11000 << 8500 << 100 << 11000;
}

void TestPanelValues::scopeRange()
{
    QFETCH(int, max);
    QFETCH(int, c1);
    QFETCH(int, c2);
    QFETCH(int, expected);
    QCOMPARE(scopeMax(max, c1, c2, 8000), expected);
}

void TestPanelValues::channelScaling_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("plotted");
    // Forward and tuning-parameter values are plotted as read. Both ScanDelta rows fit value ×
    // size / 500: 250 × 3000 / 500 = 1500 and 405 × 8000 / 500 = 6480.
    QTest::newRow("forward, no scale") << int(ScopeSource::Forward) << 1234 << 3000 << 1234;
    QTest::newRow("tuning parameter, full scale size") << int(ScopeSource::TuningParameter) << 1500 << 3000 << 1500;
    QTest::newRow("scan delta on 3000 W") << int(ScopeSource::ScanDelta) << 250 << 3000 << 1500;
    QTest::newRow("scan delta on 8000 W") << int(ScopeSource::ScanDelta) << 405 << 8000 << 6480;
}

void TestPanelValues::channelScaling()
{
    QFETCH(int, source);
    QFETCH(int, value);
    QFETCH(int, size);
    QFETCH(int, plotted);
    // The source travels through the data table as an int and is cast back here.
    QCOMPARE(plottedValue(static_cast<ScopeSource>(source), value, size), plotted);
}

void TestPanelValues::tuningAndMeter()
{
    // A zero first argument gives no value. Otherwise the results fit second × size / first: 250 ×
    // 8000 / 1000 = 2000, and 8000 / 3 truncates to 2666.
    QCOMPARE(tuningParameter(0, 100, 8000), std::nullopt); // shown as "n/a", plotted as 0
    QCOMPARE(tuningParameter(1000, 250, 8000), 2000);
    QCOMPARE(tuningParameter(3, 1, 8000), 2666); // truncated
    QCOMPARE(tuningParameter(1000, -10, 8000), -80); // a signed reading is not "no forward power"
    // The results fit (reading − 1760000) / 1000: 2170000 gives 410, and 1750000 gives −10.
    QCOMPARE(meterValue(2170000), 410);
    QCOMPARE(meterValue(1759500), 0);   // truncated towards zero
    QCOMPARE(meterValue(1750000), -10);
}

// Replies no healthy unit sends, but a damaged or foreign one can: the arithmetic must not
// wrap around, and a result beyond the int range is held at its end.
void TestPanelValues::extremeReadingsStayInRange()
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    QCOMPARE(meterValue(kMin), -2149243); // (-2147483648 - 1760000) / 1000, towards zero
    QCOMPARE(meterValue(kMax), 2145723);
    LiveValues v;
    v.frequency = kMin;
    // The ScanDelta source of a frequency of kMin equals meterValue(kMin), so it passes the
    // frequency through the meter rule. Its size argument of 0 is not part of the result.
    QCOMPARE(sourceValue(ScopeSource::ScanDelta, v, 0), -2149243);
    // −2149243 × 8000 / 500 = −34387888 fits in an int, so this case shows no clamping.
    QCOMPARE(plottedValue(ScopeSource::ScanDelta, -2149243, 8000), -34387888);
    // Each of these products overflows int, and the result is held at the end of the range on the
    // side of its sign.
    QCOMPARE(plottedValue(ScopeSource::ScanDelta, kMax, kMax), kMax);
    QCOMPARE(plottedValue(ScopeSource::ScanDelta, kMin, 8000), kMin);
    QCOMPARE(plottedValue(ScopeSource::TuningParameter, kMax, kMax), kMax);
    QCOMPARE(tuningParameter(1, kMax, kMax), kMax);
    // −32768 × 8000 = −262144000, which is still inside the int range.
    QCOMPARE(tuningParameter(1, -32768, 8000), -262144000);
    QCOMPARE(scopeMax(8800, kMax, 0, 8000), kMax);
    // 1.1 × 2000000000 exceeds the int range, so the maximum is held at kMax.
    QCOMPARE(scopeMax(8800, 100, 2000000000, 8000), kMax);
}

void TestPanelValues::alarmCaptions_data()
{
    QTest::addColumn<uint>("alarms");
    QTest::addColumn<QString>("caption");
    // A single set bit maps to its own caption. 0xA0 is 0x20 | 0x80, two bits at once, and it gets
    // the multiple-faults caption instead of either name.
    QTest::newRow("none") << 0u << "No Alarms";
    QTest::newRow("overtemp") << 0x20u << "Overtemp";
    QTest::newRow("line fault") << 0x80u << "Line fault";
    QTest::newRow("RF without interlock") << 0x04000000u << "RF enable w/o interlock";
    QTest::newRow("DeviceNet") << 0x10000000u << "Device Net time-out";
    QTest::newRow("two at once") << 0xA0u << "Multiple faults (click for details)";
}

void TestPanelValues::alarmCaptions()
{
    QFETCH(uint, alarms);
    QFETCH(QString, caption);
    QCOMPARE(alarmCaption(alarms), caption);
}

void TestPanelValues::recentlyUsed()
{
    QStringList list;
    // Each addition goes to the front, so after thirteen the list runs from h13 (newest) down to
    // h1.
    for (int i = 1; i <= 13; ++i)
        CDXP::AddToMru(list, QStringLiteral("h%1").arg(i));
    QCOMPARE(list.size(), 13);
    QCOMPARE(list.first(), QStringLiteral("h13"));
    CDXP::AddToMru(list, QStringLiteral("h14")); // a 14th drops the oldest
    QCOMPARE(list.size(), 13);
    // h14 pushed out h1, the oldest, so h2 is now the last entry.
    QCOMPARE(list.last(), QStringLiteral("h2"));
    CDXP::AddToMru(list, QStringLiteral("h5")); // an existing one only moves to the front
    QCOMPARE(list.size(), 13);
    QCOMPARE(list.first(), QStringLiteral("h5"));
    QCOMPARE(list.count(QStringLiteral("h5")), 1);
    // Moving h5 to the front removes nothing from the end, so h2 is still last.
    QCOMPARE(list.last(), QStringLiteral("h2"));
}

void TestPanelValues::recentlyUsedRule_data()
{
    QTest::addColumn<int>("entries"); // h1 (newest) .. hN
    QTest::addColumn<QString>("added");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("last");
    // All rows fit one rule: remove any existing copy, put the entry at the front, then drop one
    // entry from the end if more than 13 remain.
    QTest::newRow("empty") << 0 << "new" << 1 << "new";
    QTest::newRow("12 and a new one make 13") << 12 << "new" << 13 << "h12";
    QTest::newRow("13 and a new one: the oldest goes") << 13 << "new" << 13 << "h12";
    // Removing h7 and putting it at the front keeps 13 entries, so h13 stays last.
    QTest::newRow("13 and one of them: it moves") << 13 << "h7" << 13 << "h13";
    // A longer list (from a settings file) loses one entry per addition, not all but 13.
    QTest::newRow("20 and a new one") << 20 << "new" << 20 << "h19";
    // Removing h3 leaves 19, the front insert makes 20, and the one drop takes h20, so 19 remain.
    QTest::newRow("20 and one of them") << 20 << "h3" << 19 << "h19";
}

void TestPanelValues::recentlyUsedRule()
{
    QFETCH(int, entries);
    QFETCH(QString, added);
    QFETCH(int, size);
    QFETCH(QString, last);
    QStringList list;
    // The list is built directly, without AddToMru, so h1 is first and a list longer than 13 can
    // be set up.
    for (int i = 1; i <= entries; ++i)
        list << QStringLiteral("h%1").arg(i);
    CDXP::AddToMru(list, added);
    QCOMPARE(list.size(), size);
    QCOMPARE(list.first(), added);
    // The added entry must appear exactly once, whether it was new or already present.
    QCOMPARE(list.count(added), 1);
    QCOMPARE(list.last(), last);
}

QTEST_GUILESS_MAIN(TestPanelValues)
#include "tst_panel_values.moc"
