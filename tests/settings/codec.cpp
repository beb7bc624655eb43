// Comma text lists and the INI codec of settings files, against real files in a temporary
// folder.
#include "CommaText.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// QTest runs the private slots in the order declared; each slot ending in _data fills a table, and
// the slot of the same name without that suffix runs once per row and reads the row through
// QFETCH. Every test shares m_dir and the m_files counter, so a file written by an earlier test
// stays in the folder while later tests run.
class TestSettingsCodec : public QObject {
    Q_OBJECT
private slots:
    void commaTextRoundTrip_data();
    void commaTextRoundTrip();
    void commaTextReadsHandWrittenText_data();
    void commaTextReadsHandWrittenText();

    void readsFilesOfOtherTools_data();
    void readsFilesOfOtherTools();
    void writesPlainIni();
    void valuesSurviveSaveAndLoad_data();
    void valuesSurviveSaveAndLoad();
    void lineBreakInValueCannotAddKeys();
    void eightBitFileReadsAsLatin1();
    void missingFileIsEmptyAndSaveCreatesIt();
    void saveFailureIsReported();
    void unreadableFilesAreRefused();
    void badInputNeverBreaksTheReader_data();
    void badInputNeverBreaksTheReader();

    void utf16FileReads_data();
    void utf16FileReads();
    void byteOrderMarkInsideNamesIsKept();
    void rewritingOneKeyKeepsTheRest();
    void onlyRegularSettingsFilesAreRead_data();
    void onlyRegularSettingsFilesAreRead();
    void saveNeverReplacesWhatIsNoFile_data();
    void saveNeverReplacesWhatIsNoFile();
    void failedSaveKeepsTheOldFile();
    void heldMemoryStaysNearTheFileSize();

private:
    // Writes the bytes to a new numbered file in m_dir and returns its path. Any failure stops the
    // whole run through qFatal, because every caller goes on to read a file it takes for granted.
    QString writeFile(const QByteArray& bytes);
    // One temporary folder for the whole test object, removed with it. Tests that pick their own
    // file names in it must keep them apart from names used by other tests.
    QTemporaryDir m_dir;
    // Count of files made by writeFile. The first call gives f1.dxp, the next f2.dxp, so no two
    // calls share a name.
    int m_files = 0;
};

QString TestSettingsCodec::writeFile(const QByteArray& bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("f%1.dxp").arg(++m_files));
    QFile f(path);
    // A short write counts as a failure as much as a failed open. Comparing the written count with
    // bytes.size() catches a partial write.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Each row gives a list and the exact text ToCommaText must make of it, and FromCommaText must
// turn that text back into the same list. Items are quoted only when they hold a blank, comma,
// quote or tab, or are empty; the port names and baud rates show that colons and dots pass bare.
void TestSettingsCodec::commaTextRoundTrip_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty list") << QStringList{} << QString();
    // An empty list writes as empty text, while a list of one empty item needs a quote pair, so
    // the two stay apart when read back.
    QTest::newRow("one empty item") << QStringList{QString()} << QStringLiteral("\"\"");
    QTest::newRow("baud rates") << QStringList{"19200", "9600", "4800", "1200"} << QStringLiteral("19200,9600,4800,1200");
    QTest::newRow("blank inside") << QStringList{"Local gateway", "gw1"} << QStringLiteral("\"Local gateway\",gw1");
    QTest::newRow("comma inside") << QStringList{"a,b", "c"} << QStringLiteral("\"a,b\",c");
    // Each quote inside an item is doubled and the item is wrapped in quotes: say "hi" becomes a
    // quote, say, two quotes, hi, two quotes, then the closing quote.
    QTest::newRow("quotes doubled") << QStringList{"say \"hi\""} << QStringLiteral("\"say \"\"hi\"\"\"");
    QTest::newRow("blanks at the ends kept") << QStringList{" x ", "y"} << QStringLiteral("\" x \",y");
    QTest::newRow("empty item in the middle") << QStringList{"a", "", "c"} << QStringLiteral("a,\"\",c");
    QTest::newRow("empty last item") << QStringList{"a", ""} << QStringLiteral("a,\"\"");
    QTest::newRow("tab") << QStringList{"a\tb"} << QStringLiteral("\"a\tb\"");
    QTest::newRow("port names") << QStringList{"10.0.0.7:1", "gw:2"} << QStringLiteral("10.0.0.7:1,gw:2");
}

void TestSettingsCodec::commaTextRoundTrip()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QCOMPARE(ToCommaText(items), text);
    // Both directions are checked, so each row is a full round trip.
    QCOMPARE(FromCommaText(text), items);
}

// Text a person might type but ToCommaText would never write, checked in the reading direction
// only. Unquoted blanks at the ends of an item are dropped, blanks inside quotes are kept, an open
// quote runs to the end of the text, and text after a closing quote joins the same item.
void TestSettingsCodec::commaTextReadsHandWrittenText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("only blanks") << QStringLiteral("   ") << QStringList{};
    QTest::newRow("blanks around items") << QStringLiteral(" a , b ") << QStringList{"a", "b"};
    QTest::newRow("unquoted blank inside") << QStringLiteral("a b,c") << QStringList{"a b", "c"};
    // A trailing comma adds an empty last item, while text made only of blanks gives no item at
    // all.
    QTest::newRow("trailing comma") << QStringLiteral("a,") << QStringList{"a", ""};
    QTest::newRow("leading comma") << QStringLiteral(",a") << QStringList{"", "a"};
    QTest::newRow("two commas") << QStringLiteral("a,,b") << QStringList{"a", "", "b"};
    QTest::newRow("nothing trimmed inside quotes") << QStringLiteral(" \" a, b \" ,c") << QStringList{" a, b ", "c"};
    QTest::newRow("unterminated quote") << QStringLiteral("x,\"abc") << QStringList{"x", "abc"};
    QTest::newRow("text after closing quote") << QStringLiteral("\"a\"b,c") << QStringList{"ab", "c"};
}

void TestSettingsCodec::commaTextReadsHandWrittenText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(FromCommaText(text), items);
}

// One file as other INI tools and hand editing leave them; each row looks up one key.
static const QByteArray kForeignFile =
    "\xEF\xBB\xBF; saved by hand\r\n"
    "Orphan=before any section\r\n"
    "[KRN DXP]\r\n"
    "ComPort = COM3 \r\n"
    "Remote=\r\n"
    "\r\n"
    "# another comment style\r\n"
    "this line has no equals sign\r\n"
    "ModbusList1=gw1\n"
    "ModbusList1=second one is ignored\n"
    "[Logging]\r"
    "Path=C:\\Panel\\Log\r"
    "Formats=1,2,3\r"
    "Name=\"  padded  \"\r"
    "Comment=a=b;c\r"
    "[krn dxp]\n"
    "ConnMode=2\n"
    "  [ Empty ]  \n";

// Every row loads the same kForeignFile, which starts with a UTF-8 byte-order mark, mixes CRLF, LF
// and lone CR line ends, and names one section twice in different case. Each row looks up one key
// in that file.
void TestSettingsCodec::readsFilesOfOtherTools_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // null: not found
    QTest::newRow("blanks around key and value") << "KRN DXP" << "ComPort" << "COM3";
    QTest::newRow("present but empty") << "KRN DXP" << "Remote" << "";
    QTest::newRow("key case ignored") << "KRN DXP" << "COMPORT" << "COM3";
    QTest::newRow("section case ignored") << "krn dxp" << "comport" << "COM3";
    // When a key appears twice in a section, the first line wins and the later one is ignored.
    QTest::newRow("first of repeated keys") << "KRN DXP" << "ModbusList1" << "gw1";
    // The later "[krn dxp]" header adds its keys to the first section, so ConnMode is found under
    // the first spelling and the section is not listed twice.
    QTest::newRow("repeated section merged") << "KRN DXP" << "ConnMode" << "2";
    QTest::newRow("backslashes as written") << "Logging" << "Path" << "C:\\Panel\\Log";
    QTest::newRow("commas are one value") << "Logging" << "Formats" << "1,2,3";
    QTest::newRow("quote pair stripped") << "Logging" << "Name" << "  padded  ";
    QTest::newRow("only the first = splits") << "Logging" << "Comment" << "a=b;c";
    // A key that comes before any section header is kept nowhere, so no section name finds it.
    QTest::newRow("key before any section dropped") << "" << "Orphan" << QString();
    QTest::newRow("line without =") << "KRN DXP" << "this line has no equals sign" << QString();
}

void TestSettingsCodec::readsFilesOfOtherTools()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // The file is written again for every row, each time under a new name from writeFile.
    const IniFile ini(writeFile(kForeignFile));
    QVERIFY(ini.readError().isEmpty());
    QCOMPARE(ini.sections(), QStringList({"KRN DXP", "Logging"})); // "[ Empty ]" holds no key
    QVERIFY(!ini.hasSection(QStringLiteral("Empty")));
    QCOMPARE(ini.value(section, key, QString()), value);
}

// The expected bytes give the writer's form: CRLF line ends, one blank line between sections and
// none after the last, sections and keys in the order first written, and a value with a comma and
// backslashes written as it stands.
void TestSettingsCodec::writesPlainIni()
{
    const QString path = m_dir.filePath(QStringLiteral("plain.dxp"));
    IniFile ini(path);
    ini.setValue(QStringLiteral("KRN DXP"), QStringLiteral("ComPort"), QStringLiteral("COM1"));
    ini.setValue(QStringLiteral("Settings"), QStringLiteral("ReadTimer"), QStringLiteral("1000"));
    ini.setValue(QStringLiteral("Logging"), QStringLiteral("Path"), QStringLiteral("C:\\Log, old"));
    // Writing again with other case updates the value and keeps the first spelling and place.
    ini.setValue(QStringLiteral("krn dxp"), QStringLiteral("COMPORT"), QStringLiteral("COM2"));
    // A null value still writes its key, as "Remote=" with nothing after it.
    ini.setValue(QStringLiteral("KRN DXP"), QStringLiteral("Remote"), QString());
    QVERIFY(ini.save());

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[KRN DXP]\r\nComPort=COM2\r\nRemote=\r\n\r\n"
                                     "[Settings]\r\nReadTimer=1000\r\n\r\n"
                                     "[Logging]\r\nPath=C:\\Log, old\r\n"));

    // After eraseAll a save still writes a file, and reading that file back gives no sections.
    ini.eraseAll();
    QVERIFY(ini.sections().isEmpty());
    QVERIFY(ini.save());
    QCOMPARE(IniFile(path).sections(), QStringList());
}

// The values a simple reader or writer would get wrong: blanks at the ends, which the reader
// trims; quote pairs, which the reader strips; text that looks like a comment or a section; and
// extra equals signs. The test expects each value to come back exactly as set.
void TestSettingsCodec::valuesSurviveSaveAndLoad_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << QString();
    QTest::newRow("windows path") << QStringLiteral("\\\\server\\share\\KRN DXP\\log");
    QTest::newRow("list-like") << QStringLiteral("\"a b\",c,,d");
    QTest::newRow("blanks at both ends") << QStringLiteral("  two  ");
    QTest::newRow("quoted") << QStringLiteral("\"quoted\"");
    QTest::newRow("one quote") << QStringLiteral("\"");
    QTest::newRow("two quotes") << QStringLiteral("\"\"");
    QTest::newRow("looks like a comment") << QStringLiteral("; not a comment");
    QTest::newRow("looks like a section") << QStringLiteral("[Main]");
    QTest::newRow("equals signs") << QStringLiteral("=a==b=");
    QTest::newRow("non-ASCII") << QStringLiteral("Prüfstand 3 – 50 Ω");
}

void TestSettingsCodec::valuesSurviveSaveAndLoad()
{
    QFETCH(QString, value);
    const QString path = m_dir.filePath(QStringLiteral("values.dxp"));
    IniFile out(path);
    // values.dxp is reused by every row, and out may load the file left by the previous row, so it
    // is emptied first.
    out.eraseAll();
    out.setValue(QStringLiteral("S"), QStringLiteral("Before"), QStringLiteral("1"));
    out.setValue(QStringLiteral("S"), QStringLiteral("Key"), value);
    // The neighbouring keys Before and After show that the value neither swallows nor splits the
    // lines around it; keys() must list exactly those three.
    out.setValue(QStringLiteral("S"), QStringLiteral("After"), QStringLiteral("2"));
    QVERIFY(out.save());

    const IniFile in(path);
    QCOMPARE(in.value(QStringLiteral("S"), QStringLiteral("Key"), QStringLiteral("missing")), value);
    QCOMPARE(in.keys(QStringLiteral("S")), QStringList({"Before", "Key", "After"}));
    QCOMPARE(in.value(QStringLiteral("S"), QStringLiteral("After"), QString()), QStringLiteral("2"));
}

// A value holding a line break must not turn into extra lines that read back as keys or
// sections of their own.
void TestSettingsCodec::lineBreakInValueCannotAddKeys()
{
    const QString path = m_dir.filePath(QStringLiteral("inject.dxp"));
    IniFile out(path);
    out.setValue(QStringLiteral("KRN DXP"), QStringLiteral("ComPort"), QStringLiteral("x\r\n[Settings]\nAddr=7"));
    QVERIFY(out.save());
    const IniFile in(path);
    QCOMPARE(in.sections(), QStringList({"KRN DXP"}));
    QCOMPARE(in.keys(QStringLiteral("KRN DXP")), QStringList({"ComPort"}));
    // The load is compared with what out itself holds rather than with the literal text. The test
    // needs no particular treatment of the line breaks, only that the saved value reads back as
    // out holds it.
    QCOMPARE(in.value(QStringLiteral("KRN DXP"), QStringLiteral("ComPort"), QString()),
             out.value(QStringLiteral("KRN DXP"), QStringLiteral("ComPort"), QString()));
}

void TestSettingsCodec::eightBitFileReadsAsLatin1()
{
    // A lone 0xFC byte is not valid UTF-8. The test expects the reader to fall back to Latin-1, so
    // that byte becomes ü.
    const IniFile ini(writeFile("[Logging]\r\nName=M\xFCller\r\n"));
    QCOMPARE(ini.value(QStringLiteral("Logging"), QStringLiteral("Name"), QString()), QStringLiteral("Müller"));
}

void TestSettingsCodec::missingFileIsEmptyAndSaveCreatesIt()
{
    // new.dxp does not exist yet. A missing file leaves readError empty, and a lookup returns the
    // default the caller passes.
    const QString path = m_dir.filePath(QStringLiteral("new.dxp"));
    IniFile ini(path);
    QVERIFY(ini.readError().isEmpty());
    QVERIFY(!ini.hasSection(QStringLiteral("KRN DXP")));
    QCOMPARE(ini.value(QStringLiteral("KRN DXP"), QStringLiteral("ComPort"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    ini.setValue(QStringLiteral("KRN DXP"), QStringLiteral("ComPort"), QStringLiteral("COM1"));
    QVERIFY(ini.save());
    QVERIFY(IniFile(path).hasSection(QStringLiteral("KRN DXP")));
}

void TestSettingsCodec::saveFailureIsReported()
{
    // The folders in this path do not exist, so the save cannot create the file and must fill in
    // the error text.
    IniFile ini(m_dir.filePath(QStringLiteral("no/such/folder/x.dxp")));
    ini.setValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    QString error;
    QVERIFY(!ini.save(&error));
    QVERIFY(!error.isEmpty());
}

void TestSettingsCodec::unreadableFilesAreRefused()
{
    // The path of the temporary folder is given as the file to read.
    const IniFile folder(m_dir.path());
    QVERIFY(!folder.readError().isEmpty());
    QVERIFY(folder.sections().isEmpty());

    QByteArray bytes = "[KRN DXP]\r\nComPort=COM1\r\n";
    // kMaxFileSize semicolons plus the header bytes put the file just over the limit. The whole
    // file is refused, so even the good section at its start is not read.
    bytes += QByteArray(int(IniFile::kMaxFileSize), ';');
    const IniFile ini(writeFile(bytes));
    QVERIFY(!ini.readError().isEmpty());
    QVERIFY(!ini.hasSection(QStringLiteral("KRN DXP")));
}

void TestSettingsCodec::badInputNeverBreaksTheReader_data()
{
    QTest::addColumn<QByteArray>("junk");
    // 64 KiB of random bytes from a fixed seed, so every run gets the same bytes and a failure can
    // be repeated.
    QByteArray random(64 * 1024, 0);
    QRandomGenerator seeded(20240517);
    for (char& c : random)
        c = char(seeded.generate() & 0xFF);
    QTest::newRow("random bytes") << random;
    // As large as a settings file may be.
    const int huge = int(IniFile::kMaxFileSize) - 1024;
    // Keeping 1024 bytes under the limit leaves room for the good section the test appends, so the
    // file stays readable and is not refused.
    QTest::newRow("huge line without =") << QByteArray(huge, 'x');
    QTest::newRow("huge value") << ("[Huge]\nK=" + QByteArray(huge, 'v'));
    // The length 14 is passed explicitly because the literal holds NUL bytes, and building from a
    // plain C string would stop at the first of them.
    QTest::newRow("NUL bytes") << QByteArray("[A\0B]\nK\0=\0v\0\n", 14);
    QTest::newRow("lone brackets") << QByteArray("[\n]\n[]\n=\n==\n[[]]\n");
    QTest::newRow("broken UTF-8") << QByteArray("[\xC3]\n\xE2\x82=\xF0\x9F\n");
}

// Junk in front of a good section must not stop the reader from finding it, and what was read
// must write and read back unchanged.
void TestSettingsCodec::badInputNeverBreaksTheReader()
{
    QFETCH(QByteArray, junk);
    // The leading newline starts the header on a line of its own, even when the junk ends in the
    // middle of a line.
    IniFile ini(writeFile(junk + "\n[KRN DXP]\nComPort=COM9\n"));
    QCOMPARE(ini.value(QStringLiteral("KRN DXP"), QStringLiteral("ComPort"), QString()), QStringLiteral("COM9"));

    IniFile again(QString{});
    // A second IniFile with an empty path is filled through parse from toBytes, not from disk.
    // Whatever the reader made of the junk must survive one write and read unchanged: the same
    // sections, keys and values.
    again.parse(ini.toBytes());
    QCOMPARE(again.sections(), ini.sections());
    for (const QString& s : ini.sections()) {
        QCOMPARE(again.keys(s), ini.keys(s));
        for (const QString& k : ini.keys(s))
            QCOMPARE(again.value(s, k, QString()), ini.value(s, k, QString()));
    }
}

void TestSettingsCodec::utf16FileReads_data()
{
    QTest::addColumn<bool>("littleEndian");
    QTest::newRow("little endian") << true;
    QTest::newRow("big endian") << false;
}

// What a Windows editor saves as "Unicode" is text, not binary content.
void TestSettingsCodec::utf16FileReads()
{
    QFETCH(bool, littleEndian);
    const QString text = QStringLiteral("\uFEFF[KRN DXP]\r\nComPort=COM3\r\nRemote=Prüfstand\r\n");
    QByteArray bytes;
    // The UTF-16 bytes are built by hand: each QChar is split into its high and low byte and
    // stored in the order the row asks for. For example 'C' (0x0043) becomes 43 00 in little
    // endian and 00 43 in big endian. Because the text starts with U+FEFF, the file opens with the
    // mark in the chosen order.
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        bytes.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    const IniFile ini(writeFile(bytes));
    // The many zero bytes of UTF-16 text must not make the file count as binary, and no load
    // problem may be reported.
    QVERIFY(!ini.isBinary());
    QCOMPARE(ini.loadProblem(), QString());
    QCOMPARE(ini.value(QStringLiteral("KRN DXP"), QStringLiteral("ComPort"), QString()), QStringLiteral("COM3"));
    QCOMPARE(ini.value(QStringLiteral("KRN DXP"), QStringLiteral("Remote"), QString()), QStringLiteral("Prüfstand"));
}

// Only a byte-order mark at the very start of the file is skipped; one inside a name or value
// is part of it, or a name could not be found again after a save.
void TestSettingsCodec::byteOrderMarkInsideNamesIsKept()
{
    const QString name = QChar(0xFEFF) + QStringLiteral("Name");
    const QString key = QChar(0xFEFF) + QStringLiteral("Key");
    const QString value = QChar(0xFEFF) + QStringLiteral("v");
    // The UTF-8 mark appears at the very start and again before the section name, the key and the
    // value. Only the first one is dropped.
    IniFile ini(writeFile("\xEF\xBB\xBF[\xEF\xBB\xBFName]\r\n\xEF\xBB\xBFKey=\xEF\xBB\xBFv\r\n"));
    QCOMPARE(ini.sections(), QStringList{name});
    QVERIFY(ini.hasSection(name));
    // Plain "Name" must not match, so lookups do not strip the mark either.
    QVERIFY(!ini.hasSection(QStringLiteral("Name")));
    QCOMPARE(ini.keys(name), QStringList{key});
    QCOMPARE(ini.value(name, key, QString()), value);
    IniFile again(QString{});
    again.parse(ini.toBytes());
    QCOMPARE(again.value(name, key, QString()), value);
}

// Values written over and over (their old text is dropped now and then) leave every other
// name and value as it was.
void TestSettingsCodec::rewritingOneKeyKeepsTheRest()
{
    IniFile ini(writeFile("[A]\r\nFirst=1\r\nKey=old\r\nLast=3\r\n[B]\r\nX=y\r\n"));
    // 300 writes of a 1000-character value. The letter cycles through a to z by i % 26, so the
    // last write (i = 299, 299 % 26 = 13) leaves 'n'. The section and key are written in other
    // case, as "a" and "KEY", and still reach the existing A and Key.
    for (int i = 0; i < 300; ++i)
        ini.setValue(QStringLiteral("a"), QStringLiteral("KEY"), QString(1000, QChar(u'a' + i % 26)));
    ini.setValue(QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("z"));
    QCOMPARE(ini.sections(), QStringList({"A", "B"}));
    QCOMPARE(ini.keys(QStringLiteral("A")), QStringList({"First", "Key", "Last"}));
    QCOMPARE(ini.value(QStringLiteral("A"), QStringLiteral("Key"), QString()), QString(1000, QChar(u'a' + 299 % 26)));
    QCOMPARE(ini.value(QStringLiteral("A"), QStringLiteral("Last"), QString()), QStringLiteral("3"));
    QCOMPARE(ini.value(QStringLiteral("B"), QStringLiteral("X"), QString()), QStringLiteral("z"));
    // The bytes keep the first spellings, the key order and section B after A, with the usual
    // blank line between them.
    QCOMPARE(ini.toBytes(), "[A]\r\nFirst=1\r\nKey=" + QByteArray(1000, char('a' + 299 % 26)) + "\r\nLast=3\r\n\r\n[B]\r\nX=z\r\n");
}

// Runs work(); should it still be running after a long while (an open of a pipe waiting for a
// writer), a writer opens the pipe to release it, and the answer is false rather than a test
// that hangs.
template <class Work>
static bool finishesOnItsOwn(const QString& path, Work work)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool released = false;
    // The guard thread waits up to 20 seconds for done. The predicate form of wait_for copes with
    // spurious wakeups, and it also copes with work having finished before the guard began to
    // wait, since done is then already true and the wait returns at once.
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
            released = true;
            // O_NONBLOCK keeps the guard itself from blocking. If a reader is waiting on a FIFO,
            // this open lets that reader's open return, and the close right after it gives the
            // reader end of file. If no reader is there, the open fails and nothing is done.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });
    // work runs on the calling thread while the guard watches.
    work();
    {
        const std::lock_guard lock(mutex);
        // done is set under the mutex, so the guard cannot check the predicate, miss the change
        // and then sleep for the full timeout.
        done = true;
    }
    finished.notify_one();
    // The thread is joined before returning because its lambda holds references to these locals.
    guard.join();
    // Only the guard writes released, and it is read after the join, so the read sees the guard's
    // final value.
    return !released;
}

void TestSettingsCodec::onlyRegularSettingsFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("problem");   // what the load notice is told
    // The outcomes go into the table as int, which avoids registering the enum as a test data
    // type.
    const int read = int(IniFile::ReadOutcome::Read);
    const int missing = int(IniFile::ReadOutcome::Missing);
    const int refused = int(IniFile::ReadOutcome::Refused);
    QTest::newRow("INI file without the section") << "ini" << read << "";
    QTest::newRow("binary garbage") << "binary" << read << "Not a settings file (binary content)";
    QTest::newRow("missing") << "missing" << missing << "No such file or directory";
    QTest::newRow("folder") << "folder" << refused << "Is a directory";
    QTest::newRow("named pipe, no writer") << "pipe" << refused << "Not a regular file";
    QTest::newRow("link to a named pipe") << "link to pipe" << refused << "Not a regular file";
    QTest::newRow("device") << "device" << refused << "Not a regular file";
    // The "large" row builds a file of exactly 2 * 1024 * 1024 = 2097152 bytes. The message must
    // name that size and the limit of 1048576.
    QTest::newRow("2 MB") << "large" << refused << "Too large for a settings file (2097152 bytes, at most 1048576)";
    QTest::newRow("unreadable") << "unreadable" << refused << "Permission denied";
}

void TestSettingsCodec::onlyRegularSettingsFilesAreRead()
{
    QFETCH(QString, kind);
    QFETCH(int, outcome);
    QFETCH(QString, problem);
    // The data tag doubles as the file name, so each row gets its own path, blanks included.
    const QString path = m_dir.filePath(QTest::currentDataTag());
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"ini") {
        // writeFile picks its own name, so its file is copied to the path this row uses.
        QFile::copy(writeFile("[Main]\r\nTop=10\r\n"), path);
    } else if (kind == u"binary") {
        QByteArray junk(4096, 0);
        QRandomGenerator seeded(7);
        for (char& c : junk)
            c = char(seeded.generate() & 0xFF);
        QFile::copy(writeFile("\x7F" "ELF\x02\x01\x01" + junk), path);
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"pipe") {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == u"link to pipe") {
        const QString pipe = path + QStringLiteral(".fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // A symbolic link at path points to the FIFO, so the check must look at what the link
        // leads to, not only at the link.
        QVERIFY(QFile::link(pipe, path));
    } else if (kind == u"device") {
        // A symbolic link to /dev/null, a character device.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
    } else if (kind == u"large") {
        QByteArray text;
        // The comment line is repeated until the text reaches at least 2 MiB, and then cut to
        // exactly 2 MiB so the size in the expected message matches.
        while (text.size() < 2 * 1024 * 1024)
            text += "; a comment line of a file far too large\r\n";
        text.truncate(2 * 1024 * 1024);
        QFile::copy(writeFile(text), path);
    } else if (kind == u"unreadable") {
        // Permission bits do not stop root from reading, so for root the open would succeed and
        // this row would fail.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        QFile::copy(writeFile("[KRN DXP]\r\nComPort=COM1\r\n"), path);
        // Only the owner's write bit is left, so the file has no read permission at all.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }

    std::unique_ptr<IniFile> ini;
    // The constructor runs under finishesOnItsOwn because opening a FIFO for reading blocks until
    // a writer appears. If the reader does open it, the guard releases it after 20 seconds and the
    // test fails instead of hanging.
    QVERIFY(finishesOnItsOwn(path, [&] { ini = std::make_unique<IniFile>(path); }));
    QCOMPARE(int(ini->readOutcome()), outcome);
    QCOMPARE(ini->loadProblem(), problem);
    // A refused file reads as an empty INI; a missing one is no error (a save creates it).
    QCOMPARE(ini->readError(), outcome == int(IniFile::ReadOutcome::Refused) ? problem : QString());
    if (outcome != int(IniFile::ReadOutcome::Read))
        QVERIFY(ini->sections().isEmpty());
    QVERIFY(!ini->hasSection(QStringLiteral("KRN DXP")));
    // Only the random-bytes row counts as binary; the INI file without the wanted section is read
    // normally.
    QCOMPARE(ini->isBinary(), kind == u"binary");
}

void TestSettingsCodec::saveNeverReplacesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("named pipe") << "pipe" << "Not a regular file";
    QTest::newRow("folder") << "folder" << "Is a directory";
    QTest::newRow("device") << "device" << "Not a regular file";
}

// A saved file is written beside the old one and renamed over it; that must never turn a pipe
// or a device (or the user's folder) into a plain file.
void TestSettingsCodec::saveNeverReplacesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    // The "save over " prefix keeps these paths apart from the ones the previous test made from
    // similar data tags, such as "folder", in the same m_dir.
    const QString path = m_dir.filePath(QStringLiteral("save over ") + QString::fromLatin1(QTest::currentDataTag()));
    const QByteArray name = QFile::encodeName(path);
    // type holds the file-type bits the node has before the save. lstat must report the same bits
    // after the failed save, which shows the node was not renamed over.
    mode_t type = 0;
    if (kind == u"pipe") {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        type = S_IFIFO;
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
        type = S_IFDIR;
    } else {
        // A device node of our own (the null device's numbers), never the system's.
        if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("device nodes cannot be made here");
        type = S_IFCHR;
    }
    std::unique_ptr<IniFile> ini;
    QVERIFY(finishesOnItsOwn(path, [&] { ini = std::make_unique<IniFile>(path); }));
    ini->setValue(QStringLiteral("KRN DXP"), QStringLiteral("ComPort"), QStringLiteral("COM1"));
    QString why;
    QVERIFY(!ini->save(&why));
    // The reason must match the text exactly, not merely be non-empty.
    QCOMPARE(why, error);
    struct stat st {};
    QCOMPARE(::lstat(name.constData(), &st), 0);
    QCOMPARE(st.st_mode & S_IFMT, type);
}

// A save that fails half-way (here: the file size limit of the process, which holds for root
// too) leaves the user's file as it was.
void TestSettingsCodec::failedSaveKeepsTheOldFile()
{
    const QByteArray old = "[KRN DXP]\r\nComPort=COM1\r\n";
    const QString path = writeFile(old);
    IniFile ini(path);
    // An 8192-character value makes the new file far larger than the 1024-byte limit set below,
    // while the old file is well under it.
    ini.setValue(QStringLiteral("KRN DXP"), QStringLiteral("Remote"), QString(8192, u'r'));

    struct rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring the
    // signal makes the write fail instead, so save sees an error it can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised back to the saved value afterwards.
    small.rlim_cur = 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString why;
    const bool saved1 = ini.save(&why);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!saved1);
    QVERIFY(!why.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    // filter keeps every name that contains the file's name. A leftover file named after it would
    // make the list longer than the one entry expected.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter(QFileInfo(path).fileName()), QStringList{QFileInfo(path).fileName()});
}

// What a loaded file costs stays in the order of its size (it once was 150 bytes a byte).
void TestSettingsCodec::heldMemoryStaysNearTheFileSize()
{
#if defined(__GLIBC__)
    QByteArray text;
    // Builds about 900 KiB of sections with 40 keys each, numbering the values s * 40 + k. So
    // "section 7" and "KEY3" give 7 * 40 + 3 = 283, which also checks that lookups ignore case.
    for (int s = 0; text.size() < 900 * 1024; ++s) {
        text += "[Section " + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < 40; ++k)
            text += "Key" + QByteArray::number(k) + "=value " + QByteArray::number(s * 40 + k) + "\r\n";
    }
    const QString path = writeFile(text);
    const auto heap = [] {
        const struct mallinfo2 m = mallinfo2();
        // In glibc's mallinfo2, uordblks counts bytes in use in the heap arena and hblkhd counts
        // bytes in mmapped blocks. Large allocations go through mmap, so both are needed.
        return qint64(m.uordblks + m.hblkhd);
    };
    const qint64 before = heap();
    const IniFile ini(path);
    // Measured while ini is still alive, so the figure includes everything the loaded file keeps.
    // The check allows under 3 bytes held per byte of file.
    const qint64 held = heap() - before;
    QCOMPARE(ini.value(QStringLiteral("section 7"), QStringLiteral("KEY3"), QString()), QStringLiteral("value 283"));
    QVERIFY2(held < 3 * text.size(), qPrintable(QStringLiteral("%1 bytes held for a file of %2").arg(held).arg(text.size())));
#else
    QSKIP("needs the GNU C library's heap figures");
#endif
}

// QTEST_GUILESS_MAIN starts only a QCoreApplication, which is enough because these tests use no
// widgets.
QTEST_GUILESS_MAIN(TestSettingsCodec)
#include "codec.moc"
