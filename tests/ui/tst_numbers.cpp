/*
 * Checks the ui helpers that turn text into numbers and numbers into text: TextToInt for strict
 * decimal integers, TextToReal for reals read under the default QLocale with an optional ok flag,
 * and RealToText for fixed-decimal output. Each *_data slot builds a table of rows, and QFETCH
 * hands each row to the matching test slot, which QtTest runs once per row. The locale-dependent
 * tests set QLocale::setDefault before converting, and cleanup puts the C locale back after every
 * run. roundTrip joins the writer and the reader across four locales.
 */
#include "Numbers.h"

#include <QLocale>
#include <QTest>

class TestNumbers : public QObject
{
    Q_OBJECT
private slots:
    // Without this reset, a de_DE or en_US default set by one row would carry into whatever test
    // runs next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void textToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "9600" << 9600;
        QTest::newRow("blanks around") << "  19200 \t" << 19200;
        QTest::newRow("negative") << "-40" << -40;
        QTest::newRow("plus sign") << "+7" << 7;
        // A leading zero must not switch to octal: "010" reads as 10, not 8.
        QTest::newRow("leading zeros stay decimal") << "010" << 10;
        // Every rejected text yields 0, so callers cannot tell a rejection from a parsed "0".
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("blanks only") << "   " << 0;
        QTest::newRow("trailing letters") << "12abc" << 0;
        QTest::newRow("inner blank") << "1 2" << 0;
        QTest::newRow("hex is not decimal") << "0x10" << 0;
        QTest::newRow("real") << "1.5" << 0;
        QTest::newRow("int max") << "2147483647" << 2147483647;
        // 2147483648 is INT_MAX + 1; out-of-range text is rejected rather than clamped or wrapped.
        QTest::newRow("above int range") << "2147483648" << 0;
        QTest::newRow("below int range") << "-2147483649" << 0;
    }
    void textToInt()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(ui::TextToInt(text), value);
    }

    void textToReal_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("C point") << "C" << "13.56" << true << 13.56;
        QTest::newRow("C blanks") << "C" << " 2.5 " << true << 2.5;
        QTest::newRow("C comma is not a decimal point") << "C" << "2,5" << false << 0.0;
        QTest::newRow("C integer") << "C" << "400" << true << 400.0;
        QTest::newRow("C negative") << "C" << "-0.25" << true << -0.25;
        QTest::newRow("C exponent") << "C" << "1e3" << true << 1000.0;
        QTest::newRow("C garbage") << "C" << "abc" << false << 0.0;
        QTest::newRow("C empty") << "C" << "" << false << 0.0;
        // Non-finite spellings are refused, with ok false and value 0.
        QTest::newRow("C inf") << "C" << "inf" << false << 0.0;
        QTest::newRow("C nan") << "C" << "nan" << false << 0.0;
        // In de_DE both the comma and the point act as the decimal separator.
        QTest::newRow("de comma") << "de_DE" << "13,56" << true << 13.56;
        QTest::newRow("de point also") << "de_DE" << "13.56" << true << 13.56;
        // With "." a group separator, "1.500" would read as 1500 in German; it must not.
        QTest::newRow("de point is never grouping") << "de_DE" << "1.500" << true << 1.5;
        // Grouping is refused in every locale, so a text holding both separators fails.
        QTest::newRow("de comma groups rejected") << "de_DE" << "1.234,5" << false << 0.0;
        QTest::newRow("en comma grouping rejected") << "en_US" << "1,234.5" << false << 0.0;
        QTest::newRow("en point") << "en_US" << "1234.5" << true << 1234.5;
    }
    void textToReal()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(locale));
        // Seeding the flag with the opposite of the expected result proves that TextToReal wrote
        // it and did not just leave it alone.
        bool gotOk = !ok;
        QCOMPARE(ui::TextToReal(text, &gotOk), value);
        QCOMPARE(gotOk, ok);
        QCOMPARE(ui::TextToReal(text), value); // the flag is optional
    }

    void realToText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("kHz") << "C" << 13560.0 << 3 << "13560.000";
        QTest::newRow("MHz") << "C" << 13.56 << 6 << "13.560000";
        QTest::newRow("rounds") << "C" << 2.0005 << 2 << "2.00";
        QTest::newRow("rounds up") << "C" << 0.996 << 2 << "1.00";
        QTest::newRow("no decimals") << "C" << 399.6 << 0 << "400";
        // A negative count behaves like 0, so 12.4 becomes "12".
        QTest::newRow("negative decimals taken as none") << "C" << 12.4 << -2 << "12";
        QTest::newRow("negative") << "C" << -1.25 << 2 << "-1.25";
        // -0.0001 rounds to -0.000 at three decimals, and the sign is dropped so that zero never
        // shows as negative.
        QTest::newRow("no negative zero") << "C" << -0.0001 << 3 << "0.000";
        // Output never groups digits, which keeps it readable by TextToReal, since TextToReal
        // rejects group separators.
        QTest::newRow("no grouping en") << "en_US" << 13560000.0 << 3 << "13560000.000";
        QTest::newRow("de comma") << "de_DE" << 13560.5 << 3 << "13560,500";
        QTest::newRow("de no grouping") << "de_DE" << 1234567.0 << 1 << "1234567,0";
    }
    void realToText()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(ui::RealToText(value, decimals), text);
    }

    // What the panel shows it must read back, in every locale.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("de_DE") << "de_DE";
        QTest::newRow("fr_FR") << "fr_FR";
        QTest::newRow("en_US") << "en_US";
    }
    void roundTrip()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        // Each value survives three decimals, so 13560.123 becomes "13560.123", or "13560,123" in
        // de_DE and fr_FR, and reads back as the same double.
        for (double v : {0.0, 1.5, -273.15, 13560.123, 2450000.5}) {
            bool ok = false;
            QCOMPARE(ui::TextToReal(ui::RealToText(v, 3), &ok), v);
            QVERIFY(ok);
        }
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
