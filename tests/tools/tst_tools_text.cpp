// The scan's and the technician console's text rules as pure functions: scan file lines,
// the tuning parameter, the console's command number, request tokens and reply layout.
#include "ConsoleText.h"
#include "ScanFile.h"

#include <QTest>
#include <limits>

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows that the slot of
// the same name reads through QFETCH, once per row.
class TestToolsText : public QObject {
    Q_OBJECT
private slots:
    void scanLineParses_data();
    void scanLineParses();
    void onlyParsedLinesWithAFrequencyArePlotted();
    void tuningParameter();
    void commandNumber_data();
    void commandNumber();
    void requestTokens_data();
    void requestTokens();
    void replyTenFieldsALine();
};

// A line parses only with exactly five whole numbers, each fitting a 32-bit int and separated by
// tabs or spaces. Frequency comes from the first field and tuning from the fifth. The last two
// columns are read only for rows that parse.
void TestToolsText::scanLineParses_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("tuning");
    QTest::newRow("as written") << "1765000\t1234\t1500\t30\t160" << true << 1765000 << 160;
    QTest::newRow("windows line end") << "1765000\t1234\t1500\t30\t160\r" << true << 1765000 << 160;
    QTest::newRow("spaces, negative") << "  1775000 1 2 -3 -12000  " << true << 1775000 << -12000;
    QTest::newRow("heading") << "Freq.\tVSWR\tFWD\tRFL\tT_P" << false << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0;
    QTest::newRow("four numbers") << "1765000\t1\t2\t3" << false << 0 << 0;
    QTest::newRow("six numbers") << "1765000\t1\t2\t3\t4\t5" << false << 0 << 0;
    QTest::newRow("word in a number") << "1765000\t1\t2x\t3\t4" << false << 0 << 0;
    QTest::newRow("beyond 32 bits") << "4294967296\t1\t2\t3\t4" << false << 0 << 0;
    // The value is written as a long long and then converted because 2147483648 alone does not fit
    // an int. The int minimum must still parse.
    QTest::newRow("lowest 32-bit") << "-2147483648\t0\t1\t0\t0" << true << int(-2147483648LL) << 0;
    QTest::newRow("lone sign") << "-\t1\t2\t3\t4" << false << 0 << 0;
}

void TestToolsText::scanLineParses()
{
    QFETCH(QString, line);
    QFETCH(bool, parses);
    const auto p = scan::parseLine(line);
    QCOMPARE(p.has_value(), parses);
    // The optional is dereferenced only when parsing succeeded, so refused rows never read their
    // frequency and tuning columns.
    if (parses) {
        QFETCH(int, frequency);
        QFETCH(int, tuning);
        QCOMPARE(p->frequency, frequency);
        QCOMPARE(p->tuning, tuning);
    }
}

// A line that does not parse adds nothing, in particular not the previous line's point again.
void TestToolsText::onlyParsedLinesWithAFrequencyArePlotted()
{
    // Of these six lines, the heading, the garbage and the three-field line are dropped, and so is
    // the line with frequency 0, even though it has five numbers. That leaves 1765000 and 1785000.
    const QStringList lines = {scan::kHeading, QStringLiteral("1765000\t1\t2\t3\t40"), QStringLiteral("garbage"),
                               QStringLiteral("1775000\t1\t2"), QStringLiteral("0\t1\t2\t3\t4"),
                               QStringLiteral("1785000\t1\t2\t3\t50")};
    const QList<scan::Point> points = scan::plottedPoints(lines);
    QCOMPARE(points.size(), 2);
    QCOMPARE(points[0].frequency, 1765000);
    QCOMPARE(points[1].frequency, 1785000);
    QCOMPARE(points[1].tuning, 50);
    // What a scan writes reads back the same.
    const scan::Point p = scan::makePoint(1795000, 1100, 2500, 33, 5000);
    QCOMPARE(scan::line(p), QStringLiteral("1795000\t1100\t2500\t33\t66"));
    QCOMPARE(scan::parseLine(scan::line(p))->tuning, p.tuning);
}

void TestToolsText::tuningParameter()
{
    // Forward 0 counts as 1; truncated toward zero; 64-bit product.
    const scan::Point zero = scan::makePoint(1765000, 0, 0, 7, 8000);
    // With the third argument 0 counted as 1, the tuning is 7 × 8000 / 1 = 56000.
    QCOMPARE(zero.forward, 1);
    QCOMPARE(zero.tuning, 56000);
    // Each case fits the first argument times the third, divided by the second. Here 3000 × (−5) /
    // 7 = −2142.86; truncation gives −2142, where flooring would give −2143.
    QCOMPARE(scan::tuningParameter(3000, 7, -5), -2142);
    QCOMPARE(scan::tuningParameter(8000, 1, 32767), 262136000);
    // The 64-bit product 65534000000000 is beyond the int range, so the result is held at the int
    // maximum.
    QCOMPARE(scan::tuningParameter(2000000000, 1, 32767), std::numeric_limits<int>::max());
}

// Only plain decimal text from 0 to 255 is accepted, with blanks around allowed. A sign, a hex
// prefix, a trailing word or 256 is refused.
void TestToolsText::commandNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("command"); // -1: refused
    QTest::newRow("default") << "128" << 128;
    QTest::newRow("blanks around") << " 7 " << 7;
    QTest::newRow("zero as typed") << "0" << 0;
    QTest::newRow("255") << "255" << 255;
    QTest::newRow("256") << "256" << -1;
    QTest::newRow("letters only") << "abc" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("hex") << "0x80" << -1;
    QTest::newRow("number and word") << "12 a" << -1;
}

void TestToolsText::commandNumber()
{
    QFETCH(QString, text);
    QFETCH(int, command);
    const auto n = console::commandNumber(text);
    QCOMPARE(n.value_or(-1), command);
    QCOMPARE(console::notACommandText(text), QStringLiteral("Not a command number: ") + text);
}

// Tokens split on any run of commas and spaces, and each must be a whole number from −128 to 255.
// One bad token empties the whole result, and the error ends with that token.
void TestToolsText::requestTokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("badToken"); // empty: accepted
    QTest::newRow("comma plus space, space") << "1, 2 3" << QByteArray("\x01\x02\x03") << "";
    QTest::newRow("runs of separators") << ",,1 ,, 2,  " << QByteArray("\x01\x02") << "";
    // −1 and 255 both give 0xff; −128 gives 0x80.
    QTest::newRow("negative is two's complement") << "-1 -128 255" << QByteArray("\xff\x80\xff") << "";
    QTest::newRow("nothing") << "  , " << QByteArray() << "";
    // Cutting 300 to a byte would give 300 − 256 = 44. The token is refused instead, and the good
    // tokens before it are not kept.
    QTest::newRow("300 is not 44") << "1, 2 300" << QByteArray() << "300";
    QTest::newRow("below -128") << "-129" << QByteArray() << "-129";
    QTest::newRow("not a number") << "1 x2 3" << QByteArray() << "x2";
    QTest::newRow("tab is no separator") << "1\t2" << QByteArray() << "1\t2";
}

void TestToolsText::requestTokens()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, badToken);
    const console::Request r = console::requestBytes(text);
    QCOMPARE(r.bytes, bytes);
    if (badToken.isEmpty()) {
        QVERIFY(r.error.isEmpty());
    } else {
        QVERIFY2(r.error.endsWith(QStringLiteral(": ") + badToken), qPrintable(r.error));
    }
    // No cut at 511 characters: 300 tokens all count (the link refuses them as too long).
    QCOMPARE(console::requestBytes(QStringLiteral("255,").repeated(300)).bytes.size(), 300);
}

// Each byte is printed unsigned, right-aligned in three columns and joined by commas, ten to a
// line, each line ending in a newline. So 0x14 shows as 20 and 0xff as 255. Eleven bytes spill 250
// onto a second line. No bytes give an empty string, and exactly ten bytes end with a single
// newline.
void TestToolsText::replyTenFieldsALine()
{
    QCOMPARE(console::replyText(QByteArray("\x01\x14\xff", 3)), QStringLiteral("  1, 20,255\n"));
    QByteArray eleven;
    for (int i = 0; i < 11; ++i)
        eleven += char(i * 25);
    QCOMPARE(console::replyText(eleven),
             QStringLiteral("  0, 25, 50, 75,100,125,150,175,200,225\n250\n"));
    QCOMPARE(console::replyText({}), QString());
    QCOMPARE(console::replyText(QByteArray(10, '\0')).count(QLatin1Char('\n')), 1);
}

QTEST_GUILESS_MAIN(TestToolsText)
#include "tst_tools_text.moc"
