// The data logger's core as plain functions and a logger against a scripted unit: catalogues,
// the commands of a sample in their order, rows and headers, format strings, file names and
// their numbering, progress, error counting, rotation, and what happens to files on disk.
#include "Commands.h"
#include "DataLogger.h"
#include "LinkStatus.h"
#include "LogCore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace logcore;

namespace {

// A unit that answers every read with fixed bytes and records what it was asked.
struct FakeUnit {
    // Command numbers in the order they were asked, with requests holding the matching request of
    // each call.
    QList<int> commands;
    QList<QByteArray> requests;
    QMap<int, CommandReply> replies; // by command; default: 21 bytes of 1..21
    int failWith = 0;                // status of every command while not 0
    // The third argument is ignored. A non-zero failWith takes precedence over the set replies. A
    // command with no set reply gets the bytes 1 to 21, so a 16-bit little-endian read of its
    // start gives 1 | 2 << 8 = 513.
    CommandReply operator()(int command, const QByteArray& request, bool)
    {
        commands << command;
        requests << request;
        if (failWith != 0)
            return {failWith, {}};
        if (replies.contains(command))
            return replies.value(command);
        QByteArray b;
        for (int i = 1; i <= 21; ++i)
            b += char(i);
        return {0, b};
    }
};

// Writes the low byte first. A negative value keeps its two's complement low bits, so le16(-50)
// gives 0xCE then 0xFF, and le16(1000) gives 0xE8 then 0x03.
QByteArray le16(int v)
{
    QByteArray b;
    b += char(v & 0xff);
    b += char((v >> 8) & 0xff);
    return b;
}

// A file that can't be opened reads as no lines. The empty piece after a final newline is dropped,
// so "a\nb\n" gives two lines, not three.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Connects a CDataLogger to a FakeUnit through its hooks and records what the logger shows:
// notices and questions as "caption|text", every log state it sets, and whether its sample timer
// is on. Rated power is fixed at 5000, and every question is answered with askAnswer.
struct Harness {
    FakeUnit unit;
    CDataLogger logger;
    QStringList notices, asks;
    QList<int> logStates;
    bool askAnswer = false;
    bool combined = false;
    bool timer = false;
    explicit Harness(const QString& folder)
    {
        CDataLogger::Hooks h;
        h.command = [this](int c, const QByteArray& r, bool i) { return unit(c, r, i); };
        h.combinedRead = [this] { return combined; };
        h.ratedPower = [] { return 5000; };
        h.setLogState = [this](int s) { logStates << s; };
        h.setTimer = [this](bool on) { timer = on; };
        h.notice = [this](const QString& t, const QString& c) { notices << c + QLatin1Char('|') + t; };
        h.ask = [this](const QString& t, const QString& c) {
            asks << c + QLatin1Char('|') + t;
            return askAnswer;
        };
        logger.SetHooks(h);
        logger.Path = folder;
        // With RFON off, no output check comes before each sample.
        logger.RFON = false;
    }
};

} // namespace

class TestLogCore : public QObject {
    Q_OBJECT
private slots:
    // Makes the C locale the default, so anything the logger formats with the default locale comes
    // out the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void catalogues_data();
    void catalogues();
    void commandsOfASample_data();
    void commandsOfASample();
    void rowsFromTheValueTable();
    void combinedReadOverwritesPowers();
    void tuningParameter_data();
    void tuningParameter();
    void formatStrings_data();
    void formatStrings();
    void headerLines();
    void fileNames_data();
    void fileNames();
    void nextFileNumber_data();
    void nextFileNumber();
    void progress_data();
    void progress();
    void separatorFollowsTheDecimalSeparator();
    void errorCounting();
    void shortReplyFailsTheSample();
    void rotationOpensTheNextFileWithANewHeader();
    void rfonWithOutputOffWritesNothing();
    void disconnectedStopsSilently();
    void fiveErrorsStopWithTheMessage();
    void existingFileIsNeverOverwrittenOutsideTheRing();
    void missingFolderIsCreatedOnYes();
    void pathsThatCannotBeMade_data();
    void pathsThatCannotBeMade();
    void writeFailureStopsWithTheSystemsReason();
};

void TestLogCore::catalogues_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("combined");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("groups"); // of every column, in order
    // Group 0 holds the logger's own values: sample number, timestamp and, in Extended, the time
    // of day. In a combined read, groups 1 and 4 to 7 become group 8, while the power groups 2 and
    // 3 stay as they are.
    QTest::newRow("basic") << int(Basic) << false << 13 << "0 0 1 2 3 4 5 6 7 1 1 1 1";
    QTest::newRow("basic combined") << int(Basic) << true << 13 << "0 0 8 2 3 8 8 8 8 8 8 8 8";
    // Extended adds the hours, minutes and seconds columns and the ADC groups 10 to 17 and 20 to
    // 27.
    QTest::newRow("extended") << int(Extended) << false << 32
                              << "0 0 0 0 0 1 2 3 4 5 6 7 1 1 1 1 10 11 12 13 14 15 16 17 20 21 22 23 24 25 26 27";
    QTest::newRow("extended combined") << int(Extended) << true << 32
                                       << "0 0 0 0 0 8 2 3 8 8 8 8 8 8 8 8 10 11 12 13 14 15 16 17 20 21 22 23 24 25 26 27";
}

void TestLogCore::catalogues()
{
    QFETCH(int, format);
    QFETCH(bool, combined);
    QFETCH(int, columns);
    QFETCH(QString, groups);
    const Catalogues lists;
    // Every column of every catalogue starts selected.
    const Catalogue& c = lists.get(format, combined);
    QCOMPARE(int(c.size()), columns);
    QStringList g;
    for (const LogColumn& col : c) {
        g << QString::number(col.group);
        QVERIFY(col.selected);
    }
    QCOMPARE(g.join(QLatin1Char(' ')), groups);
    // Column 2 differs between the two formats. In Extended it is the hours column, read from slot
    // kHours, and the last column reads slot 27.
    QCOMPARE(c[2].name, format == Basic ? QStringLiteral("Fault Status") : QStringLiteral("Hours"));
    if (format == Extended) {
        QCOMPARE(c.back().name, QStringLiteral("ADC[17] user setpoint analog"));
        QCOMPARE(c.back().index, 27);
        QCOMPARE(c[2].index, kHours);
    }
}

void TestLogCore::commandsOfASample_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("combined");
    QTest::addColumn<QString>("deselect"); // column names
    QTest::addColumn<QList<int>>("commands");
    // There is one command per read group: six reads for Basic's seven data groups, because group
    // 4 is worked out from the powers. The combined read keeps the two power reads and puts a
    // single command in place of the rest.
    QTest::newRow("basic") << int(Basic) << false << QString() << QList<int>{162, 136, 137, 147, 142, 144};
    QTest::newRow("basic combined") << int(Basic) << true << QString() << QList<int>{136, 137, 219};
    // A group whose columns are all deselected is not read, so the status command drops out here.
    QTest::newRow("basic without status") << int(Basic) << false
                                          << "Fault Status,Status Byte 0,Status Byte 1,Status Byte 2,Status Byte 3"
                                          << QList<int>{136, 137, 147, 142, 144};
    // With only the tuning parameter left, no command is sent, because it is worked out from the
    // last power readings.
    QTest::newRow("only tuning parameter") << int(Basic) << false
                                           << "Fault Status,Forward Power,Reflected Power,Actual Frequency,Real Gamma,VSWR,Status Byte 0,Status Byte 1,Status Byte 2,Status Byte 3"
                                           << QList<int>{};
    // Each ADC channel costs two commands, the service access and then the channel read, after the
    // status and power reads.
    QList<int> adc;
    for (int channel = 0; channel < 16; ++channel)
        adc << 124 << 199; // channels 0-7 and 10-17
    QTest::newRow("extended") << int(Extended) << false << QString()
                              << (QList<int>{162, 136, 137, 147, 142, 144} + adc);
    QTest::newRow("extended combined") << int(Extended) << true << QString() << (QList<int>{136, 137, 219} + adc);
}

void TestLogCore::commandsOfASample()
{
    QFETCH(int, format);
    QFETCH(bool, combined);
    QFETCH(QString, deselect);
    QFETCH(QList<int>, commands);
    Catalogues lists;
    Catalogue& c = lists.get(format, combined);
    // Columns named in the comma list are turned off, and every other column is turned on.
    const QStringList off = deselect.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (LogColumn& col : c)
        col.selected = !off.contains(col.name);
    FakeUnit unit;
    ValueTable t;
    // std::ref makes ReadGroups call this very unit, so the commands it records can be checked
    // afterwards. A status of 0 means no read failed.
    QCOMPARE(ReadGroups(c, std::ref(unit), 5000, t), 0);
    QCOMPARE(unit.commands, commands);
    // The ADC reads open the service access with its code, then name their channel.
    for (int i = 0; i < unit.commands.size(); ++i) {
        if (unit.commands[i] == Cmd::ServiceAccess)
            QCOMPARE(unit.requests[i], QByteArray("VLMK"));
    }
    if (format == Extended) {
        // The last ADC read names channel 17. Its value, the default reply's first two bytes,
        // lands in slot 27 as 1 | 2 << 8 = 513.
        QCOMPARE(unit.requests.last(), QByteArray(1, char(17)));
        QCOMPARE(t.slot(27), QString::number(1 | (2 << 8)));
    }
}

void TestLogCore::rowsFromTheValueTable()
{
    // Fixed replies for each read: status bytes 0xFF,1,2,3; powers 1000 and -50; frequency
    // 13560000; gamma 65535 (unsigned); VSWR -2 (signed).
    FakeUnit unit;
    unit.replies[Cmd::ReadStatus] = {0, QByteArray("\xff\x01\x02\x03", 4)};
    unit.replies[Cmd::ReadForwardPower] = {0, le16(1000)};
    unit.replies[Cmd::ReadReflectedPower] = {0, le16(-50)};
    unit.replies[Cmd::ReadFrequency] = {0, QByteArray("\xc0\xe8\xce\x00", 4)};
    unit.replies[Cmd::ReadGamma] = {0, le16(0xffff)};
    unit.replies[Cmd::ReadVswr] = {0, le16(-2)};
    Catalogues lists;
    Catalogue& c = lists.get(Basic, false);
    ValueTable t;
    QCOMPARE(ReadGroups(c, std::ref(unit), 5000, t), 0);
    // The own values are sample number 7, timestamp -5 ms and a time of day of 09:08:07, which
    // only Extended shows.
    OwnValues own{7, -5, QTime(9, 8, 7)};
    // The tuning parameter is 5000 * -50 / 1000 = -250, from the rated power and the two power
    // readings.
    QCOMPARE(Row(c, t, own, QLatin1Char(',')), QStringLiteral("7,-5,167,1000,-50,-250,13560000,65535,-2,255,1,2,3"));
    QCOMPARE(Heading(c, QLatin1Char(';')),
             QStringLiteral("Sample number;Timestamp (ms);Fault Status;Forward Power;Reflected Power;Tuning Parameter;"
                            "Actual Frequency;Real Gamma;VSWR;Status Byte 0;Status Byte 1;Status Byte 2;Status Byte 3"));
    // A selection: the row and heading keep catalogue order and leave out what is not chosen.
    c[0].selected = c[4].selected = c[12].selected = false;
    // Columns 0, 4 and 12 are sample number, reflected power and status byte 3. So the row opens
    // with -5 and ends at status byte 2.
    QCOMPARE(Row(c, t, own, QLatin1Char(';')), QStringLiteral("-5;167;1000;-250;13560000;65535;-2;255;1;2"));
    // Ten columns remain, so the heading has nine separators.
    QCOMPARE(Heading(c, QLatin1Char(',')).count(QLatin1Char(',')), 9);

    // Extended: hours, minutes and seconds in two digits.
    Catalogue& e = lists.get(Extended, false);
    // The same table serves the Extended catalogue: the slots read above fill its power and status
    // columns, and its 32 columns still give 32 fields.
    const QString row = Row(e, t, own, QLatin1Char(','));
    QVERIFY2(row.startsWith(QStringLiteral("7,-5,09,08,07,167,1000,")), qPrintable(row));
    QCOMPARE(row.count(QLatin1Char(',')), 31);
    // A slot outside the table reads as empty text.
    QCOMPARE(t.slot(0), QString());
    QCOMPARE(t.slot(99), QString());
}

void TestLogCore::combinedReadOverwritesPowers()
{
    // Group 8 runs after groups 2 and 3 and its powers win; the tuning parameter follows them.
    QByteArray block(21, '\0');
    block.replace(0, 2, le16(2000));
    block.replace(2, 2, le16(100));
    block[9] = char(0x08);
    block.replace(13, 4, QByteArray("\x40\x42\x0f\x00", 4)); // 1000000
    block.replace(17, 2, le16(500));
    block.replace(19, 2, le16(3000));
    FakeUnit unit;
    unit.replies[Cmd::ReadForwardPower] = {0, le16(1)};
    unit.replies[Cmd::ReadReflectedPower] = {0, le16(1)};
    unit.replies[Cmd::ReadStatusBlock] = {0, block};
    Catalogues lists;
    ValueTable t;
    QCOMPARE(ReadGroups(lists.get(Basic, true), std::ref(unit), 8000, t), 0);
    QCOMPARE(t.slot(2), QStringLiteral("2000"));
    QCOMPARE(t.slot(3), QStringLiteral("100"));
    // The tuning parameter is worked out from the block's powers, 8000 * 100 / 2000 = 400, not
    // from the 1s that the separate power reads answer.
    QCOMPARE(t.slot(4), QStringLiteral("400"));
    QCOMPARE(t.slot(5), QStringLiteral("1000000"));
    QCOMPARE(t.slot(6), QStringLiteral("500"));
    QCOMPARE(t.slot(7), QStringLiteral("3000"));
    // Byte 9 of the block reaches slot 30.
    QCOMPARE(t.slot(30), QStringLiteral("8"));
    QCOMPARE(t.slot(1), QStringLiteral("0")); // the output bit is no fault
}

void TestLogCore::tuningParameter_data()
{
    QTest::addColumn<int>("rated");
    QTest::addColumn<int>("forward");
    QTest::addColumn<int>("reflected");
    QTest::addColumn<int>("expected");
    // The parameter is rated * reflected / forward, truncated toward zero, and 0 when forward is
    // 0. So 3000 * 1 / 7 = 428.57 gives 428, and 8000 * 32767 / 1 = 262136000 still fits in an
    // int.
    QTest::newRow("forward 0") << 8000 << 0 << 25 << 0;
    QTest::newRow("plain") << 5000 << 1000 << 50 << 250;
    QTest::newRow("truncated") << 3000 << 7 << 1 << 428;
    QTest::newRow("toward zero") << 3000 << -7 << 1 << -428;
    QTest::newRow("large") << 8000 << 1 << 32767 << 262136000;
}

void TestLogCore::tuningParameter()
{
    QFETCH(int, rated);
    QFETCH(int, forward);
    QFETCH(int, reflected);
    QFETCH(int, expected);
    QCOMPARE(TuningParameter(rated, forward, reflected), expected);
    // Group 4 alone (no power read this sample) uses the last readings.
    ValueTable t;
    t.lastForward = forward;
    t.lastReflected = reflected;
    // With an empty reply, ApplyGroup falls back on lastForward and lastReflected, as a sample
    // without power reads does.
    ApplyGroup(4, {}, rated, t);
    QCOMPARE(t.slot(4), QString::number(expected));
}

void TestLogCore::formatStrings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("result");
    // Each character turns one column on if it is '1' and off if it is anything else, in catalogue
    // order. Characters past the 13th are ignored, and columns past the end of a short text stay
    // selected.
    QTest::newRow("third off") << "1101111111111" << "1101111111111";
    QTest::newRow("shorter keeps the rest") << "00" << "0011111111111";
    QTest::newRow("longer ignored") << "111111111111100000" << "1111111111111";
    QTest::newRow("empty changes nothing") << "" << "1111111111111";
    // In "1x1 1" the 'x' and the space turn off columns 1 and 3.
    QTest::newRow("anything but 1 deselects") << "1x1 1" << "1010111111111";
}

void TestLogCore::formatStrings()
{
    QFETCH(QString, stored);
    QFETCH(QString, result);
    Catalogue c = BasicCatalogue(false);
    ApplyFormatString(c, stored);
    // FormatString writes the selection back as one 0 or 1 per column.
    QCOMPARE(FormatString(c), result);
    if (stored == QLatin1String("1101111111111")) {
        for (const LogColumn& col : c)
            QCOMPARE(col.selected, col.name != QLatin1String("Fault Status"));
    }
}

void TestLogCore::headerLines()
{
    const Catalogue c = BasicCatalogue(false);
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // The header uses the locale and separator given. Every line starts with ';': the first
    // carries the creation date in short format and the time in long format, the second the
    // comment, and the third the heading.
    QStringList lines = HeaderLines(c, QStringLiteral("Run 4"), at, en, QLatin1Char(','));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral(";Log File of KRN DXP. Created: ") + en.toString(at.date(), QLocale::ShortFormat)
                           + QLatin1Char(' ') + en.toString(at.time(), QLocale::LongFormat));
    QCOMPARE(lines[1], QStringLiteral(";Run 4"));
    QVERIFY(lines[2].startsWith(QStringLiteral(";Sample number,Timestamp (ms),Fault Status,")));
    // No comment: creation line and heading only.
    lines = HeaderLines(c, QString(), at, en, QLatin1Char(','));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[1].startsWith(QStringLiteral(";Sample number,")));
}

void TestLogCore::fileNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fileN");
    QTest::addColumn<QString>("file");
    // The file name is path, '/', name, '_', number and ".csv", with no doubled '/' when the path
    // already ends in one. An empty path gives no file name.
    QTest::newRow("plain") << "/var/log/panel" << "log" << 7 << "/var/log/panel/log_7.csv";
    QTest::newRow("ends in separator") << "/tmp/logs/" << "run" << 3 << "/tmp/logs/run_3.csv";
    QTest::newRow("empty path") << "" << "log" << 0 << "";
    // A path from another system is used as it stands; it names no folder here.
    QTest::newRow("foreign path") << "C:\\Panel\\Log" << "log" << 7 << "C:\\Panel\\Log/log_7.csv";
}

void TestLogCore::fileNames()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(int, fileN);
    QFETCH(QString, file);
    QCOMPARE(LogFileName(path, name, fileN), file);
}

void TestLogCore::nextFileNumber_data()
{
    QTest::addColumn<int>("fileN");
    QTest::addColumn<bool>("ring");
    QTest::addColumn<int>("maxFiles");
    QTest::addColumn<int>("next");
    // Outside the ring, numbers only count up. In the ring they run from 0 to maxFiles inclusive,
    // and they go back to 0 after maxFiles or from any number beyond it.
    QTest::newRow("counts up") << 5 << false << 2 << 6;
    QTest::newRow("ring wraps past max") << 2 << true << 2 << 0;
    QTest::newRow("ring reaches max") << 1 << true << 2 << 2;
    QTest::newRow("stored beyond the ring") << 9 << true << 2 << 0;
    // At INT_MAX the next number is 0, not an overflowing count.
    QTest::newRow("no overflow") << std::numeric_limits<int>::max() << false << 2 << 0;
}

void TestLogCore::nextFileNumber()
{
    QFETCH(int, fileN);
    QFETCH(bool, ring);
    QFETCH(int, maxFiles);
    QFETCH(int, next);
    QCOMPARE(NextFileN(fileN, ring, maxFiles), next);
}

void TestLogCore::progress_data()
{
    QTest::addColumn<qint64>("written");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("value");
    // The caption shows characters written in KB of 1000, rounded up to one decimal, so 101 gives
    // 0.101 and shows "0.2 KB". The value is the whole percent of maxLen KB plus one, so 50000 of
    // 100 KB is 50 % and gives 51, and 0 gives 1.
    QTest::newRow("empty") << qint64(0) << 1000 << "0.0 KB" << 1;
    QTest::newRow("rounds up") << qint64(101) << 1000 << "0.2 KB" << 1;
    QTest::newRow("exact") << qint64(100000) << 100 << "100.0 KB" << 101;
    QTest::newRow("half") << qint64(50000) << 100 << "50.0 KB" << 51;
    // 1234.567 rounds up to 1234.6, and no thousands separator is shown.
    QTest::newRow("no group separator") << qint64(1234567) << 100000 << "1234.6 KB" << 2;
}

void TestLogCore::progress()
{
    QFETCH(qint64, written);
    QFETCH(int, maxLen);
    QFETCH(QString, caption);
    QFETCH(int, value);
    const Progress p = ProgressFor(written, maxLen, QLocale::c());
    QCOMPARE(p.caption, caption);
    QCOMPARE(p.value, value);
    // In German only the decimal point changes, to a comma, and still no group separator appears.
    QCOMPARE(ProgressFor(written, maxLen, QLocale(QLocale::German)).caption, QString(caption).replace('.', ','));
}

void TestLogCore::separatorFollowsTheDecimalSeparator()
{
    // A locale whose decimal separator is a comma gets ';' between fields, so a decimal comma is
    // not read as a field break. Every other locale gets ','.
    QCOMPARE(FieldSeparator(QLocale(QLocale::German, QLocale::Germany)), QLatin1Char(';'));
    QCOMPARE(FieldSeparator(QLocale(QLocale::French, QLocale::France)), QLatin1Char(';'));
    QCOMPARE(FieldSeparator(QLocale(QLocale::English, QLocale::UnitedStates)), QLatin1Char(','));
    QCOMPARE(FieldSeparator(QLocale::c()), QLatin1Char(','));
}

void TestLogCore::errorCounting()
{
    using O = ErrorCount::Outcome;
    // add counts consecutive failed samples. When the count reaches the limit, it returns
    // StopWithMessage, writes the count to shown, and starts again from 0.
    ErrorCount e;
    int shown = 0;
    for (int i = 0; i < 4; ++i)
        QCOMPARE(e.add(LinkStatus::Timeout, true, 5, &shown), O::Go);
    QCOMPARE(e.add(0, true, 5, &shown), O::Go); // a good sample starts the count again
    QCOMPARE(e.count, 0);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(e.add(LinkStatus::Timeout, true, 5, &shown), O::Go);
    // Failures of different kinds add up: four timeouts and one checksum error make the fifth
    // error.
    QCOMPARE(e.add(LinkStatus::BadChecksum, true, 5, &shown), O::StopWithMessage);
    QCOMPARE(shown, 5);
    QCOMPARE(e.count, 0);
    QCOMPARE(ErrorCount::Message(5), QStringLiteral("Data logging is stopped after\n5 communication errors"));
    // Not used, or no limit: never stops. Disconnected: stops without a message.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(e.add(LinkStatus::Timeout, false, 5), O::Go);
    QCOMPARE(e.add(LinkStatus::Timeout, true, 0), O::Go);
    QCOMPARE(e.add(LinkStatus::Disconnected, true, 5), O::StopSilently);
    QCOMPARE(e.count, 0);
    // A wrong-control-mode status is not counted as a communication error, so even a limit of 1
    // lets the logger go on.
    QCOMPARE(e.add(Csr::WrongControlMode, true, 1), O::Go);
}

void TestLogCore::shortReplyFailsTheSample()
{
    FakeUnit unit;
    // The frequency read wants 4 bytes and gets 2.
    unit.replies[Cmd::ReadFrequency] = {0, QByteArray("\x01\x02", 2)};
    Catalogues lists;
    ValueTable t;
    t.set(5, QStringLiteral("old"));
    QList<int> reported;
    // The reporter gets the command, the bytes received and the bytes wanted. The failed sample
    // leaves slot 5's earlier text in place.
    const int status = ReadGroups(lists.get(Basic, false), std::ref(unit), 5000, t, false,
                                  [&](int c, int got, int want) { reported << c << got << want; });
    QCOMPARE(status, LinkStatus::ReadFailed);
    QCOMPARE(reported, (QList<int>{Cmd::ReadFrequency, 2, 4}));
    QCOMPARE(t.slot(5), QStringLiteral("old"));
    // Demo mode: nothing answers, the values read as zero.
    unit.replies[Cmd::ReadFrequency] = {0, {}};
    // The fifth argument turns on demo mode, in which the empty reply is accepted and the value
    // stored is 0.
    QCOMPARE(ReadGroups(lists.get(Basic, false), std::ref(unit), 5000, t, true), 0);
    QCOMPARE(t.slot(5), QStringLiteral("0"));
}

void TestLogCore::rotationOpensTheNextFileWithANewHeader()
{
    QTemporaryDir dir;
    Harness h(dir.path());
    h.logger.MaxLen = 1; // 1000 characters; the test-only bound is below the dialog's range
    h.logger.FileN = 4;
    // Start opens log_4.csv, writes its header and turns the sample timer on through the hook.
    QVERIFY(h.logger.Start());
    QVERIFY(h.timer);
    const QString first = dir.filePath(QStringLiteral("log_4.csv"));
    QCOMPARE(h.logger.FileName(), first);
    int rows = 0;
    // Each tick writes one row. The loop stops as soon as the logger moves to another file, or at
    // 100 rows, so a logger that never rotates can't hang the test.
    while (h.logger.FileName() == first && rows < 100) {
        QCOMPARE(h.logger.Tick(), 0);
        ++rows;
    }
    QCOMPARE(h.logger.FileName(), dir.filePath(QStringLiteral("log_5.csv")));
    QCOMPARE(h.logger.FileN, 5);
    const QStringList old = readLines(first);
    qint64 chars = 0;
    // Each line is counted with its newline, which matches the file size for these ASCII lines.
    for (const QString& l : old)
        chars += l.size() + 1;
    QVERIFY(chars >= 1000);
    QVERIFY(chars - (old.last().size() + 1) < 1000); // closed by the row that reached the bound
    // The file holds three header lines, then one row per tick, with sample numbers from 0 to rows
    // - 1.
    QCOMPARE(old.size(), 3 + rows);
    QVERIFY(old[3].startsWith(QStringLiteral("0,")));
    QVERIFY(old.last().startsWith(QString::number(rows - 1) + QLatin1Char(',')));
    h.logger.Tick();
    const QStringList next = readLines(dir.filePath(QStringLiteral("log_5.csv")));
    // The next file starts with its own header and numbers its rows from 0 again.
    QCOMPARE(next.size(), 4);
    QVERIFY(next[0].startsWith(QStringLiteral(";Log File of KRN DXP. Created: ")));
    QVERIFY(next[3].startsWith(QStringLiteral("0,")));
    h.logger.Stop();
    // Stop moves FileN past the file just closed, turns the timer off and sets log state 0.
    QCOMPARE(h.logger.FileN, 6);
    QVERIFY(!h.timer);
    QCOMPARE(h.logStates.last(), 0);
    QVERIFY(h.notices.isEmpty());
}

void TestLogCore::rfonWithOutputOffWritesNothing()
{
    QTemporaryDir dir;
    Harness h(dir.path());
    // With RFON on, each tick first reads the status and writes a row only while the output is on.
    // All-zero status bytes mean the output is off.
    h.logger.RFON = true;
    h.logger.WriteHeader = false;
    h.unit.replies[Cmd::ReadStatus] = {0, QByteArray(4, '\0')};
    QVERIFY(h.logger.Start());
    // A timeout on the status read counts as a communication error.
    h.unit.failWith = LinkStatus::Timeout;
    h.logger.Tick();
    QCOMPARE(h.logger.ErrorCount(), 1);
    h.unit.failWith = 0;
    h.unit.commands.clear();
    // A successful status check with the output off counts as a good sample and clears the error
    // count, even though no row is written.
    QCOMPARE(h.logger.Tick(), 0);
    QCOMPARE(h.unit.commands, QList<int>{Cmd::ReadStatus}); // asked, and nothing more
    QCOMPARE(h.logger.ErrorCount(), 0);
    QCOMPARE(h.logger.CharactersWritten(), 0);
    // Output on: the RF check, then the groups (162 again for the status columns).
    h.unit.replies[Cmd::ReadStatus] = {0, QByteArray("\x08\0\0\0", 4)};
    h.unit.commands.clear();
    h.logger.Tick();
    QCOMPARE(h.unit.commands, (QList<int>{162, 162, 136, 137, 147, 142, 144}));
    // The one line is the row, since no header is written.
    QCOMPARE(readLines(h.logger.FileName()).size(), 1);
}

void TestLogCore::disconnectedStopsSilently()
{
    QTemporaryDir dir;
    Harness h(dir.path());
    QVERIFY(h.logger.Start());
    h.unit.failWith = LinkStatus::Disconnected;
    // Disconnected ends logging at once with no notice, and the stop still moves FileN from 0 to
    // 1.
    QCOMPARE(h.logger.Tick(), LinkStatus::Disconnected);
    QVERIFY(!h.logger.Logging());
    QVERIFY(h.notices.isEmpty());
    QCOMPARE(h.logger.FileN, 1);
}

void TestLogCore::fiveErrorsStopWithTheMessage()
{
    QTemporaryDir dir;
    Harness h(dir.path());
    QVERIFY(h.logger.Start());
    h.unit.failWith = LinkStatus::Timeout;
    // Four timeouts keep logging going. The fifth stops it with the message for five errors under
    // the "KRN DXP" caption and resets the count.
    for (int i = 0; i < 4; ++i)
        h.logger.Tick();
    QVERIFY(h.logger.Logging());
    QVERIFY(h.notices.isEmpty());
    h.logger.Tick();
    QVERIFY(!h.logger.Logging());
    QCOMPARE(h.notices, QStringList{QStringLiteral("KRN DXP|Data logging is stopped after\n5 communication errors")});
    QCOMPARE(h.logger.ErrorCount(), 0);
}

void TestLogCore::existingFileIsNeverOverwrittenOutsideTheRing()
{
    QTemporaryDir dir;
    // Files 0 and 1 already exist, so outside the ring Start takes the first free number, 2, and
    // leaves both existing files untouched.
    for (int n : {0, 1}) {
        QFile f(dir.filePath(QStringLiteral("log_%1.csv").arg(n)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier log\n");
    }
    Harness h(dir.path());
    QVERIFY(h.logger.Start());
    QCOMPARE(h.logger.FileName(), dir.filePath(QStringLiteral("log_2.csv")));
    QCOMPARE(h.logger.ShownFileName(), dir.filePath(QStringLiteral("log_2.csv")));
    QCOMPARE(h.logger.FileN, 2);
    h.logger.Stop();
    QCOMPARE(h.logger.FileN, 3);
    for (int n : {0, 1})
        QCOMPARE(readLines(dir.filePath(QStringLiteral("log_%1.csv").arg(n))), QStringList{QStringLiteral("earlier log")});

    // In the ring, overwriting in turn is the point.
    h.logger.UseMaxFiles = true;
    h.logger.MaxFiles = 3;
    h.logger.FileN = 0;
    QVERIFY(h.logger.Start());
    QCOMPARE(h.logger.FileName(), dir.filePath(QStringLiteral("log_0.csv")));
    h.logger.Stop();
    QVERIFY(readLines(dir.filePath(QStringLiteral("log_0.csv"))).first().startsWith(QStringLiteral(";Log File")));
    // With MaxFiles 3 the numbers run from 0 to 3, so stopping after file 3 sets FileN to 0.
    h.logger.FileN = 3;
    QVERIFY(h.logger.Start());
    h.logger.Stop();
    QCOMPARE(h.logger.FileN, 0); // numbers 0..MaxFiles
}

void TestLogCore::missingFolderIsCreatedOnYes()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b/c"));
    Harness h(folder);
    // askAnswer is false, so the offer to create the folder is declined: Start fails, nothing is
    // created and FileN stays 0.
    QVERIFY(!h.logger.Start()); // No
    QCOMPARE(h.asks.size(), 1);
    QCOMPARE(h.asks[0], QStringLiteral("Logging error|Can't create log file:\n") + folder
                            + QStringLiteral("/log_0.csv\nNo such file or directory\nCreate directory and continue?"));
    QVERIFY(!QDir(folder).exists());
    QCOMPARE(h.logger.FileN, 0);
    h.askAnswer = true;
    // On yes the whole nested path is created, logging starts, and the log state becomes 2.
    QVERIFY(h.logger.Start());
    QVERIFY(QDir(folder).exists());
    QVERIFY(h.logger.Logging());
    QCOMPARE(h.logStates.last(), 2);
    QVERIFY(h.notices.isEmpty());
}

void TestLogCore::pathsThatCannotBeMade_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    // Neither path can be made, so the logger reports the error without asking whether to create a
    // folder.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("written on another system") << "C:\\Panel\\Log" << "C:\\Panel\\Log/log_0.csv";
}

void TestLogCore::pathsThatCannotBeMade()
{
    QFETCH(QString, path);
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString here = QDir::currentPath();
    // Running in an empty temporary folder means anything created relative to the working folder
    // shows up in the entry list checked below.
    QDir::setCurrent(dir.path());
    Harness h(path);
    h.askAnswer = true;
    QVERIFY(!h.logger.Start());
    QDir::setCurrent(here);
    // Although askAnswer is true, no question is asked for these paths. The logger shows the error
    // and ends with log state 0.
    QVERIFY(h.asks.isEmpty());
    QCOMPARE(h.notices, QStringList{QStringLiteral("Logging error|Can't create log file:\n") + file
                                    + QStringLiteral("\nNo such file or directory")});
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    QCOMPARE(h.logStates.last(), 0);
}

void TestLogCore::writeFailureStopsWithTheSystemsReason()
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    QTemporaryDir dir;
    // The file's name leads to a device that is always full, as a full disk would be.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), dir.filePath(QStringLiteral("log_0.csv"))));
    Harness h(dir.path());
    h.logger.UseMaxFiles = true; // opens the name as it is
    h.logger.WriteHeader = false;
    // With no header to write, Start writes nothing and succeeds.
    QVERIFY(h.logger.Start());
    // The sample is read and counts as good. Writing its row fails, which stops logging with the
    // system's reason and moves FileN on to 1.
    QCOMPARE(h.logger.Tick(), 0); // counts as a good sample
    QVERIFY(!h.logger.Logging());
    QCOMPARE(h.notices, QStringList{QStringLiteral("Logging error|No space left on device")});
    QCOMPARE(h.logger.FileN, 1);
    // A header that can't be written fails the start.
    h.notices.clear();
    h.logger.FileN = 0;
    h.logger.WriteHeader = true;
    // With a header to write, the failure comes during Start, which reports a file that can't be
    // created and returns false. FileN still moves from 0 to 1.
    QVERIFY(!h.logger.Start());
    QCOMPARE(h.notices, QStringList{QStringLiteral("Logging error|Can't create log file:\n") + dir.filePath(QStringLiteral("log_0.csv"))
                                    + QStringLiteral("\nNo space left on device")});
    QCOMPARE(h.logger.FileN, 1);
}

QTEST_GUILESS_MAIN(TestLogCore)
#include "tst_log_core.moc"
