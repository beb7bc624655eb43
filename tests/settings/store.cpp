// The settings store over an INI file and over the native settings (redirected into a
// temporary config folder).
#include "CommaText.h"
#include "IniFile.h"
#include "SettingsStore.h"
#include "TempConfig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

// Qt test class for the settings store. QtTest runs initTestCase once, then runs init before each
// private test slot. The INI tests write into m_dir, and the native tests work under m_configHome.
class TestSettingsStore : public QObject {
    Q_OBJECT
public:
    // m_configHome is the folder where the native settings file must be found. initTestCase checks
    // this before any native test runs.
    explicit TestSettingsStore(const QString& configHome) : m_configHome(configHome) {}

private slots:
    void initTestCase();
    // Each test starts with no native settings, so no test sees keys written by an earlier one.
    void init();

    void iniPassRoundTrips();
    void readingNumbers_data();
    void readingNumbers();
    void readingLists_data();
    void readingLists();
    void emptyListIsStoredAsCountZero();
    void listWriteLeavesOutEmptyTail();
    void damagedFileLoadsWithinBounds();
    void sectionTestAndEraseAll();

    void nativeFirstRunCreatesNothing();
    void nativePassRoundTrips();
    void nativeMissingSectionOnlyAffectsItself();

private:
    // Opens the same organisation and application store that SettingsStore uses without an INI
    // file. The tests use it to inspect or wipe native data directly, and the caller owns the
    // returned object.
    static std::unique_ptr<QSettings> native();
    static void saveSample(SettingsStore& store);
    QString m_configHome;
    // Holds the INI files written by the file-based tests. QTemporaryDir removes the folder and
    // its contents when the test object goes away.
    QTemporaryDir m_dir;
};

std::unique_ptr<QSettings> TestSettingsStore::native()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kSettingsOrganisation),
                     QString::fromLatin1(kSettingsApplication));
}

void TestSettingsStore::initTestCase()
{
    // If the native file were not under the temporary folder, the native tests would clear and
    // overwrite the user's real settings. This check stops the run first.
    QVERIFY(native()->fileName().startsWith(m_configHome));
}

void TestSettingsStore::init()
{
    const auto s = native();
    // clear() alone only empties the store in memory. sync() writes that state out, and removing
    // the file afterwards lets nativeFirstRunCreatesNothing check that no file exists at all.
    s->clear();
    s->sync();
    QFile::remove(s->fileName());
}

// The same exchange code loads and saves: what one pass writes, the next reads.
void TestSettingsStore::saveSample(SettingsStore& store)
{
    // Each Exchange call acts on the section last set, so SetSection must come first. Under a
    // saving pass every call stores the value passed in.
    store.SetSection(QStringLiteral("KRN DXP"));
    store.ExchangeString(QStringLiteral("ComPort"), QStringLiteral("C:\\dev\\COM3"));
    // This is comma text: items are split by commas, and an item holding a blank is quoted, as "my
    // gw" is here.
    store.ExchangeList(QStringLiteral("ModbusList"), QStringLiteral("gw1,\"my gw\",10.0.0.2"));
    store.ExchangeInteger(QStringLiteral("ConnMode"), 2);
    store.SetSection(QStringLiteral("Settings"));
    store.ExchangeInteger(QStringLiteral("Timeout"), -700);
    store.ExchangeBool(QStringLiteral("AutoFinding"), true);
    store.ExchangeBool(QStringLiteral("UseMaxReadErrors"), false);
}

void TestSettingsStore::iniPassRoundTrips()
{
    const QString path = m_dir.filePath(QStringLiteral("pass.dxp"));
    {
        IniFile ini(path);
        SettingsStore store(false, &ini);
        QVERIFY(!store.Reading());
        QVERIFY(store.HasIniFile());
        saveSample(store);
        QVERIFY(ini.save());
    }
    // Plain INI: numbers in decimal, booleans as 1 and 0, a list as a count and its items.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The exact bytes show several rules: CRLF line ends, a blank line between sections, keys in
    // the order they were exchanged, and the list key split into ModbusListN=3 plus ModbusList1 to
    // ModbusList3 with the quotes removed.
    QCOMPARE(f.readAll(), QByteArray("[KRN DXP]\r\nComPort=C:\\dev\\COM3\r\n"
                                     "ModbusListN=3\r\nModbusList1=gw1\r\nModbusList2=my gw\r\nModbusList3=10.0.0.2\r\n"
                                     "ConnMode=2\r\n\r\n"
                                     "[Settings]\r\nTimeout=-700\r\nAutoFinding=1\r\nUseMaxReadErrors=0\r\n"));

    IniFile ini(path);
    // A loading pass over the file just written. Each value passed in is only a default, as the
    // missing "Remote" key shows by giving back "kept".
    SettingsStore store(true, &ini);
    store.SetSection(QStringLiteral("KRN DXP"));
    // IsValid is checked after SetSection, so it reports whether the current section was found in
    // the file.
    QVERIFY(store.IsValid());
    QCOMPARE(store.ExchangeString(QStringLiteral("ComPort"), QString()), QStringLiteral("C:\\dev\\COM3"));
    QCOMPARE(store.ExchangeList(QStringLiteral("ModbusList"), QString()), QStringLiteral("gw1,\"my gw\",10.0.0.2"));
    QCOMPARE(store.ExchangeInteger(QStringLiteral("ConnMode"), 0), 2);
    QCOMPARE(store.ExchangeString(QStringLiteral("Remote"), QStringLiteral("kept")), QStringLiteral("kept"));
    store.SetSection(QStringLiteral("Settings"));
    QCOMPARE(store.ExchangeInteger(QStringLiteral("Timeout"), 500), -700);
    QCOMPARE(store.ExchangeBool(QStringLiteral("AutoFinding"), false), true);
    QCOMPARE(store.ExchangeBool(QStringLiteral("UseMaxReadErrors"), true), false);
}

void TestSettingsStore::readingNumbers_data()
{
    QTest::addColumn<QString>("stored");
    // A row that expects 7 means the stored text was rejected for integers and the default came
    // back.
    QTest::addColumn<int>("integer");   // read with 7 passed in
    QTest::addColumn<int>("boolean");   // 0, 1, or -1: the value passed in comes back
    // Worked rows: " 12 " is trimmed to 12, "0x1F" is read as hexadecimal 31, "12abc" is rejected
    // whole rather than read as 12, and "99999999999" overflows int, so 7 comes back.
    QTest::newRow("decimal") << "42" << 42 << 1;
    QTest::newRow("zero") << "0" << 0 << 0;
    QTest::newRow("blanks") << " 12 " << 12 << 1;
    QTest::newRow("negative") << "-3" << -3 << 1;
    QTest::newRow("hexadecimal") << "0x1F" << 31 << 1;
    QTest::newRow("text") << "abc" << 7 << -1;
    QTest::newRow("empty") << "" << 7 << -1;
    QTest::newRow("number then text") << "12abc" << 7 << -1;
    QTest::newRow("beyond int") << "99999999999" << 7 << -1;
    // The words true and FALSE are accepted only as booleans, in any case. ExchangeInteger still
    // rejects them and returns 7.
    QTest::newRow("word true") << "true" << 7 << 1;
    QTest::newRow("word FALSE") << "FALSE" << 7 << 0;
}

// Text that is not a number leaves the value in force, as a missing key does.
void TestSettingsStore::readingNumbers()
{
    QFETCH(QString, stored);
    QFETCH(int, integer);
    QFETCH(int, boolean);
    // The path is empty because the content is built in memory with setValue and never saved.
    IniFile ini(QString{});
    ini.setValue(QStringLiteral("S"), QStringLiteral("K"), stored);
    SettingsStore store(true, &ini);
    store.SetSection(QStringLiteral("S"));
    QCOMPARE(store.ExchangeInteger(QStringLiteral("K"), 7), integer);
    // Both defaults are tried, so a -1 row proves that the passed value comes back, rather than a
    // fixed false or true.
    for (const bool passed : {false, true})
        QCOMPARE(store.ExchangeBool(QStringLiteral("K"), passed), boolean < 0 ? passed : boolean == 1);
}

void TestSettingsStore::readingLists_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // A count of 0, a missing count, a negative count or a count that is not a number each leave
    // the list passed in unchanged. A stale L1 is never read.
    QTest::newRow("count 0 keeps the list") << QByteArray("LN=0\nL1=stale\n") << "a,b" << "a,b";
    QTest::newRow("no count keeps the list") << QByteArray("L1=x\n") << "a,b" << "a,b";
    QTest::newRow("negative count keeps the list") << QByteArray("LN=-2\nL1=x\n") << "a,b" << "a,b";
    QTest::newRow("count not a number") << QByteArray("LN=two\nL1=x\n") << "a,b" << "a,b";
    // With LN=3 and no L2, the second item reads as empty, which comma text writes as "".
    QTest::newRow("missing item reads empty") << QByteArray("LN=3\nL1=a\nL3=c\n") << "z" << "a,\"\",c";
    QTest::newRow("items beyond the count ignored") << QByteArray("LN=1\nL1=a\nL2=b\n") << "" << "a";
    // "x, y" holds a comma and a blank, so it is quoted. The stored q" has its quote doubled
    // inside quotes.
    QTest::newRow("item with blanks and commas") << QByteArray("LN=2\nL1=x, y\nL2=\"q\"\"\n") << "" << "\"x, y\",\"q\"\"\"";
    // The count is far beyond the items that exist. Missing items read as empty, empty items at
    // the end are dropped, and only gw1 and gw2 remain.
    QTest::newRow("huge count ends at the last item") << QByteArray("LN=2147483647\nL1=gw1\nL2=gw2\n") << "old" << "gw1,gw2";
    QTest::newRow("empty items at the end dropped") << QByteArray("LN=5\nL1=a\nL2=\nL3=b\nL4=\n") << "" << "a,\"\",b";
    // Every item here is missing or empty, so nothing is left after the empty tail is dropped, and
    // the passed list "a,b" stays.
    QTest::newRow("count without items keeps the list") << QByteArray("LN=3\nL2=\n") << "a,b" << "a,b";
    // The stored count is 5000, but reading stops before item 1001, so z is never seen.
    QTest::newRow("no item read past the cap") << QByteArray("LN=5000\nL1=a\nL1001=z\n") << "" << "a";
}

void TestSettingsStore::readingLists()
{
    QFETCH(QByteArray, section);
    QFETCH(QString, before);
    QFETCH(QString, after);
    IniFile ini(QString{});
    // "Other=1" makes sure section S exists with a key besides the list keys. Any kept list
    // therefore comes from the list rules and not from a missing section.
    ini.parse("[S]\nOther=1\n" + section);
    SettingsStore store(true, &ini);
    store.SetSection(QStringLiteral("S"));
    QCOMPARE(store.ExchangeList(QStringLiteral("L"), before), after);
}

void TestSettingsStore::emptyListIsStoredAsCountZero()
{
    IniFile ini(QString{});
    {
        SettingsStore store(false, &ini);
        store.SetSection(QStringLiteral("S"));
        // Writing an empty list stores only the count key LN=0 and no item keys.
        QCOMPARE(store.ExchangeList(QStringLiteral("L"), QString()), QString());
    }
    QCOMPARE(ini.keys(QStringLiteral("S")), QStringList({"LN"}));
    QCOMPARE(ini.value(QStringLiteral("S"), QStringLiteral("LN"), QString()), QStringLiteral("0"));

    // A damaged count cannot make a load walk through billions of keys, nor make up items.
    ini.setValue(QStringLiteral("S"), QStringLiteral("LN"), QStringLiteral("2000000000"));
    // A count of 2000000000 with no item keys behind it leaves the passed "a,b" as it was.
    SettingsStore store(true, &ini);
    store.SetSection(QStringLiteral("S"));
    QCOMPARE(store.ExchangeList(QStringLiteral("L"), QStringLiteral("a,b")), QStringLiteral("a,b"));
}

// What is written reads back as it was: empty items at the end would not.
void TestSettingsStore::listWriteLeavesOutEmptyTail()
{
    IniFile ini(QString{});
    {
        SettingsStore store(false, &ini);
        store.SetSection(QStringLiteral("S"));
        // The two empty items at the end are dropped before writing, so three items are stored.
        // The return value is the list as stored, not as passed.
        QCOMPARE(store.ExchangeList(QStringLiteral("L"), QStringLiteral("a,\"\",b,\"\",\"\"")), QStringLiteral("a,\"\",b"));
    }
    QCOMPARE(ini.keys(QStringLiteral("S")), QStringList({"LN", "L1", "L2", "L3"}));
    QCOMPARE(ini.value(QStringLiteral("S"), QStringLiteral("LN"), QString()), QStringLiteral("3"));
    SettingsStore store(true, &ini);
    store.SetSection(QStringLiteral("S"));
    QCOMPARE(store.ExchangeList(QStringLiteral("L"), QString()), QStringLiteral("a,\"\",b"));
}

// A damaged settings file (a count of 2^31 - 1, values of megabytes) loads within bounds, and
// saving what was loaded writes the user's two hosts, not a thousand empty ones.
void TestSettingsStore::damagedFileLoadsWithinBounds()
{
    const QString path = m_dir.filePath(QStringLiteral("damaged.dxp"));
    // U+1F600 lies outside the Basic Multilingual Plane, so it takes two UTF-16 code units, a
    // surrogate pair.
    const QString smiley = QStringLiteral("\U0001F600");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The values are built to hit the limits. The list count is 2^31 - 1, one list item and
        // Remote each exceed kMaxValueLength, and ComPort is kMaxValueLength - 1 units followed by
        // the two-unit smiley, one unit over the limit.
        f.write("[KRN DXP]\r\nModbusListN=2147483647\r\nModbusList1=gw1\r\nModbusList2=gw 2\r\n"
                "ComPortListN=2\r\nComPortList1=" + QByteArray(500 * 1024, 'p') + "\r\n"
                "Remote=" + QByteArray(400 * 1024, 'r') + "\r\n"
                "ComPort=" + QString(SettingsStore::kMaxValueLength - 1, u'c').toUtf8() + smiley.toUtf8() + "\r\n");
    }
    IniFile ini(path);
    // Oversized values do not make the file fail to read. They are cut when the store reads them.
    QVERIFY(ini.readError().isEmpty());
    SettingsStore store(true, &ini);
    store.SetSection(QStringLiteral("KRN DXP"));
    QVERIFY(store.IsValid());
    QCOMPARE(FromCommaText(store.ExchangeList(QStringLiteral("ModbusList"), QString())), QStringList({"gw1", "gw 2"}));
    const QStringList ports = FromCommaText(store.ExchangeList(QStringLiteral("ComPortList"), QString()));
    // The 500 KiB item is cut to exactly kMaxValueLength UTF-16 units, and it stays the list's
    // only item.
    QCOMPARE(ports, QStringList{QString(SettingsStore::kMaxValueLength, u'p')});
    QCOMPARE(store.ExchangeString(QStringLiteral("Remote"), QString()), QString(SettingsStore::kMaxValueLength, u'r'));
    // Cut between characters: the pair that would be split goes as a whole.
    QCOMPARE(store.ExchangeString(QStringLiteral("ComPort"), QString()), QString(SettingsStore::kMaxValueLength - 1, u'c'));

    IniFile out(m_dir.filePath(QStringLiteral("resaved.dxp")));
    SettingsStore saving(false, &out);
    saving.SetSection(QStringLiteral("KRN DXP"));
    // Only the two hosts the user has are written back. The damaged count is not carried over.
    saving.ExchangeList(QStringLiteral("ModbusList"), ToCommaText({"gw1", "gw 2"}));
    QCOMPARE(out.keys(QStringLiteral("KRN DXP")), QStringList({"ModbusListN", "ModbusList1", "ModbusList2"}));
    QCOMPARE(out.value(QStringLiteral("KRN DXP"), QStringLiteral("ModbusListN"), QString()), QStringLiteral("2"));
}

void TestSettingsStore::sectionTestAndEraseAll()
{
    IniFile ini(QString{});
    // "Main" is a header with no keys under it. "Other" exists so that there is a second section
    // for EraseAll to remove.
    ini.parse("[KRN DXP]\nComPort=COM1\n[Main]\n[Other]\nX=1\n");
    {
        SettingsStore reading(true, &ini);
        // The lowercase name still finds "KRN DXP", so section lookup ignores case.
        reading.SetSection(QStringLiteral("krn dxp"));
        QVERIFY(reading.IsValid());
        reading.SetSection(QStringLiteral("Main")); // a header without keys is no section
        QVERIFY(!reading.IsValid());
        reading.EraseAll(); // a loading pass never changes the file
    }
    // The loading pass's EraseAll removed nothing, because "Other" is still listed. The keyless
    // "Main" is not listed as a section.
    QCOMPARE(ini.sections(), QStringList({"KRN DXP", "Other"}));

    SettingsStore saving(false, &ini);
    // On a saving pass EraseAll removes every section. The ConnMode write that follows then
    // recreates only "KRN DXP".
    saving.EraseAll();
    saving.SetSection(QStringLiteral("KRN DXP"));
    saving.ExchangeInteger(QStringLiteral("ConnMode"), 1);
    QCOMPARE(ini.sections(), QStringList({"KRN DXP"}));
    QCOMPARE(ini.keys(QStringLiteral("KRN DXP")), QStringList({"ConnMode"}));
}

void TestSettingsStore::nativeFirstRunCreatesNothing()
{
    {
        // Without an INI file the store uses the native settings, which init has just emptied.
        SettingsStore store(true);
        QVERIFY(!store.HasIniFile());
        QVERIFY(!store.IsValid());
        store.EraseAll();
        for (const char* section : {"KRN DXP", "Main", "Settings"}) {
            store.SetSection(QString::fromLatin1(section));
            QVERIFY(!store.IsValid());
            // Each default comes back unchanged in every section, because nothing is stored.
            QCOMPARE(store.ExchangeInteger(QStringLiteral("Top"), 123), 123);
            QCOMPARE(store.ExchangeBool(QStringLiteral("Flag"), true), true);
            QCOMPARE(store.ExchangeString(QStringLiteral("Port"), QStringLiteral("COM1")), QStringLiteral("COM1"));
            QCOMPARE(store.ExchangeList(QStringLiteral("List"), QStringLiteral("a,b")), QStringLiteral("a,b"));
        }
    }
    // A loading pass over empty native settings leaves no file behind and nothing else in the
    // config folder.
    QVERIFY(!QFile::exists(native()->fileName()));
    QCOMPARE(QDir(m_configHome).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestSettingsStore::nativePassRoundTrips()
{
    {
        SettingsStore store(false);
        // A saving pass is valid before any section is set, unlike a loading pass over empty
        // settings.
        QVERIFY(store.IsValid());
        saveSample(store);
    }
    const auto raw = native();
    // Each section becomes a native group. The stored boolean reads back through toInt as 1.
    QCOMPARE(raw->childGroups(), QStringList({"KRN DXP", "Settings"}));
    QCOMPARE(raw->value(QStringLiteral("Settings/AutoFinding")).toInt(), 1);

    SettingsStore store(true);
    store.SetSection(QStringLiteral("KRN DXP"));
    QVERIFY(store.IsValid());
    QCOMPARE(store.ExchangeString(QStringLiteral("ComPort"), QString()), QStringLiteral("C:\\dev\\COM3"));
    QCOMPARE(store.ExchangeList(QStringLiteral("ModbusList"), QString()), QStringLiteral("gw1,\"my gw\",10.0.0.2"));
    QCOMPARE(store.ExchangeInteger(QStringLiteral("ConnMode"), 0), 2);
    store.SetSection(QStringLiteral("Settings"));
    QCOMPARE(store.ExchangeInteger(QStringLiteral("Timeout"), 500), -700);
    QCOMPARE(store.ExchangeBool(QStringLiteral("AutoFinding"), false), true);
    QCOMPARE(store.ExchangeBool(QStringLiteral("UseMaxReadErrors"), true), false);
}

// A section that was never stored (its owner came with a later version) keeps its defaults,
// and the sections after it still load; otherwise the closing pass would overwrite them with
// defaults.
void TestSettingsStore::nativeMissingSectionOnlyAffectsItself()
{
    {
        SettingsStore store(false);
        store.SetSection(QStringLiteral("Settings"));
        // Only "Settings" is ever written, so "Main" is absent when the settings are loaded.
        store.ExchangeInteger(QStringLiteral("Addr"), 17);
    }
    SettingsStore store(true);
    store.SetSection(QStringLiteral("Main"));
    // The missing "Main" section makes the store invalid only until the next SetSection, and its
    // key falls back to 40.
    QVERIFY(!store.IsValid());
    QCOMPARE(store.ExchangeInteger(QStringLiteral("Top"), 40), 40);
    store.SetSection(QStringLiteral("Settings"));
    QVERIFY(store.IsValid());
    QCOMPARE(store.ExchangeInteger(QStringLiteral("Addr"), 1), 17);
}

KRN_TEMP_CONFIG_MAIN(TestSettingsStore)
#include "store.moc"
