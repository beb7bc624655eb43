/*
 * Builds the log formats and turns the unit's replies into text rows. A catalogue is an ordered
 * list of columns, each with a name, a group and a value index: the group says what must be read
 * from the unit, and the index names a ValueTable slot or, for kOwnGroup, one of the logger's own
 * values. ReadGroups reads each selected group once through the command hook and ApplyGroup fills
 * slots, then Row joins the selected columns in catalogue order. Header lines, file names and
 * numbers, the progress caption and the error count sit around this.
 */
#include "LogCore.h"

#include "Commands.h"
#include "LinkStatus.h"
#include "ReplyLayout.h"

#include <QDir>
#include <algorithm>
#include <limits>

namespace logcore {

namespace {

// Rows 3-13 of the Basic catalogue; Extended repeats them after its own time columns.
void addReadColumns(Catalogue& c, bool combined)
{
    // With the status block, one block read serves fault status, tuning, frequency, gamma, VSWR
    // and the four status bytes; forward and reflected keep their own groups 2 and 3.
    const int status = combined ? kBlockGroup : 1;
    auto pick = [combined](int single) { return combined ? kBlockGroup : single; };
    c.push_back({QStringLiteral("Fault Status"), status, 1});
    c.push_back({QStringLiteral("Forward Power"), 2, 2});
    c.push_back({QStringLiteral("Reflected Power"), 3, 3});
    c.push_back({QStringLiteral("Tuning Parameter"), pick(4), 4});
    c.push_back({QStringLiteral("Actual Frequency"), pick(5), 5});
    c.push_back({QStringLiteral("Real Gamma"), pick(6), 6});
    c.push_back({QStringLiteral("VSWR"), pick(7), 7});
    for (int b = 0; b < 4; ++b)
        c.push_back({QStringLiteral("Status Byte %1").arg(b), status, 30 + b});
}

QString unsignedText(int value)
{
    return QString::number(value);
}

// Status byte 0 bits that make the fault status: power fail, unassigned interrupt, bit 2,
// overtemperature, line fault.
constexpr int kFaultBits = 0xA7;

void applyStatusBytes(ValueTable& t, int b0, int b1, int b2, int b3)
{
    // The fault status keeps only the kFaultBits bits of byte 0: 0xFF gives 167. Slots 30 to 33
    // hold the four raw bytes.
    t.set(1, unsignedText(b0 & kFaultBits));
    t.set(30, unsignedText(b0));
    t.set(31, unsignedText(b1));
    t.set(32, unsignedText(b2));
    t.set(33, unsignedText(b3));
}

} // namespace

Catalogue BasicCatalogue(bool combinedRead)
{
    Catalogue c;
    c.push_back({QStringLiteral("Sample number"), kOwnGroup, kSampleNumber});
    c.push_back({QStringLiteral("Timestamp (ms)"), kOwnGroup, kMilliseconds});
    addReadColumns(c, combinedRead);
    return c;
}

Catalogue ExtendedCatalogue(bool combinedRead)
{
    Catalogue c;
    c.push_back({QStringLiteral("Sample number"), kOwnGroup, kSampleNumber});
    c.push_back({QStringLiteral("Milliseconds"), kOwnGroup, kMilliseconds});
    c.push_back({QStringLiteral("Hours"), kOwnGroup, kHours});
    c.push_back({QStringLiteral("Minutes"), kOwnGroup, kMinutes});
    c.push_back({QStringLiteral("Seconds"), kOwnGroup, kSeconds});
    addReadColumns(c, combinedRead);
    static const char* const adc[16] = {
        "ADC[0] forward power", "ADC[1] reflected power", "ADC[2] inverter power", "ADC[3] fast I",
        "ADC[4] PAED", "ADC[5] bus sample", "ADC[6] 10V ref.", "ADC[7] ground",
        "ADC[10] I inverter", "ADC[11] V inverter", "ADC[12] dissipation", "ADC[13] +15 V supply",
        "ADC[14] 10V ref./output phase angle", "ADC[15] +30V supply", "ADC[16] -15V supply",
        "ADC[17] user setpoint analog"};
    // The ADC names skip 8 and 9, so from the ninth entry on the group is shifted by two: entry 8
    // gets kFirstAdcGroup + 10. The group doubles as the value index.
    for (int i = 0; i < 16; ++i) {
        const int group = kFirstAdcGroup + (i < 8 ? i : i + 2);
        c.push_back({QLatin1String(adc[i]), group, group});
    }
    return c;
}

Catalogues::Catalogues()
    : m_lists{BasicCatalogue(false), BasicCatalogue(true), ExtendedCatalogue(false), ExtendedCatalogue(true)}
{
}

Catalogue& Catalogues::get(int format, bool combinedRead)
{
    // Basic at 0 and 1, Extended at 2 and 3, the odd one being the status-block variant; any
    // format other than Extended gives Basic.
    return m_lists[(format == Extended ? 2 : 0) + (combinedRead ? 1 : 0)];
}

const Catalogue& Catalogues::get(int format, bool combinedRead) const
{
    return m_lists[(format == Extended ? 2 : 0) + (combinedRead ? 1 : 0)];
}

QString FormatString(const Catalogue& catalogue)
{
    QString s;
    s.reserve(static_cast<qsizetype>(catalogue.size()));
    for (const LogColumn& c : catalogue)
        s += c.selected ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

void ApplyFormatString(Catalogue& catalogue, const QString& text)
{
    // Only as many columns as both have are set: a shorter text leaves the rest as they were, a
    // longer one has its tail ignored, and any character but '1' clears.
    const qsizetype n = std::min<qsizetype>(text.size(), static_cast<qsizetype>(catalogue.size()));
    for (qsizetype i = 0; i < n; ++i)
        catalogue[static_cast<std::size_t>(i)].selected = text.at(i) == QLatin1Char('1');
}

QString ValueTable::slot(int index) const
{
    // Slot 0 and indices at or past kSlots read as empty; set ignores them.
    return index >= 1 && index < kSlots ? texts[static_cast<std::size_t>(index)] : QString();
}

void ValueTable::set(int index, const QString& text)
{
    if (index >= 1 && index < kSlots)
        texts[static_cast<std::size_t>(index)] = text;
}

std::vector<GroupCommand> GroupCommands(int group)
{
    switch (group) {
    case 1: return {{Cmd::ReadStatus, {}, false}};
    case 2: return {{Cmd::ReadForwardPower, {}, false}};
    case 3: return {{Cmd::ReadReflectedPower, {}, false}};
    // Group 4 needs no command: the tuning parameter is computed from the last forward and
    // reflected readings.
    case 4: return {};
    case 5: return {{Cmd::ReadFrequency, {}, false}};
    case 6: return {{Cmd::ReadGamma, {}, false}};
    case 7: return {{Cmd::ReadVswr, {}, false}};
    case kBlockGroup: return {{Cmd::ReadStatusBlock, {}, false}};
    default: break;
    }
    // An ADC group takes two commands: the service access request, whose status is ignored, then
    // the parameter read with the ADC number as its one request byte.
    if ((group >= 10 && group <= 17) || (group >= 20 && group <= kLastAdcGroup)) {
        return {{Cmd::ServiceAccess, QByteArray(Cmd::kServiceAccessCode), true},
                {Cmd::ReadParameter, QByteArray(1, static_cast<char>(group - kFirstAdcGroup)), false}};
    }
    return {};
}

// The bytes a group's last reply must hold: 2 for any other group that has commands, 0 for a group
// without.
int GroupReplyLength(int group)
{
    switch (group) {
    case 1: return StatusWord::kLength;
    case 5: return 4;
    case kBlockGroup: return Reply::kStatusBlockLength;
    case 4: return 0;
    default: return GroupCommands(group).empty() ? 0 : 2;
    }
}

int TuningParameter(int ratedPower, int forward, int reflected)
{
    if (forward == 0)
        return 0;
    // In 64 bits so rated power times reflected cannot overflow: 1000 rated, 500 forward and 50
    // reflected give 100.
    const qint64 v = static_cast<qint64>(ratedPower) * reflected / forward; // truncates toward zero
    return static_cast<std::int32_t>(v);
}

void ApplyGroup(int group, const CommandReply& reply, int ratedPower, ValueTable& t)
{
    const std::uint8_t* b = reply.bytes();
    const int n = reply.size();
    switch (group) {
    case 1:
        applyStatusBytes(t, reply.at(0), reply.at(1), reply.at(2), reply.at(3));
        return;
    case 2:
        t.lastForward = Reply::int16From(b, n);
        t.set(2, QString::number(t.lastForward));
        return;
    case 3:
        t.lastReflected = Reply::int16From(b, n);
        t.set(3, QString::number(t.lastReflected));
        return;
    // Uses lastForward and lastReflected as the groups read before it left them; GroupsToRead
    // sorts, so 2 and 3 come before 4 within one sample.
    case 4:
        t.set(4, QString::number(TuningParameter(ratedPower, t.lastForward, t.lastReflected)));
        return;
    case 5:
        t.set(5, QString::number(Reply::int32From(b, n)));
        return;
    case 6:
        t.set(6, QString::number(Reply::uint16From(b, n)));
        return;
    case 7:
        t.set(7, QString::number(Reply::int16From(b, n)));
        return;
    case kBlockGroup: {
        namespace at = Reply::BlockOffset;
        t.lastForward = Reply::int16From(b, n, at::Forward);
        t.lastReflected = Reply::int16From(b, n, at::Reflected);
        t.set(2, QString::number(t.lastForward));
        t.set(3, QString::number(t.lastReflected));
        t.set(4, QString::number(TuningParameter(ratedPower, t.lastForward, t.lastReflected)));
        applyStatusBytes(t, reply.at(at::StatusWord), reply.at(at::StatusWord + 1), reply.at(at::StatusWord + 2),
                         reply.at(at::StatusWord + 3));
        t.set(5, QString::number(Reply::int32From(b, n, at::Frequency)));
        t.set(6, QString::number(Reply::uint16From(b, n, at::Gamma)));
        t.set(7, QString::number(Reply::uint16From(b, n, at::Vswr)));
        return;
    }
    default:
        // Any other group with commands (the ADC groups) is one signed 16-bit value in the slot of
        // its own number.
        if (!GroupCommands(group).empty())
            t.set(group, QString::number(Reply::int16From(b, n)));
        return;
    }
}

std::vector<int> GroupsToRead(const Catalogue& catalogue)
{
    std::vector<int> groups;
    for (const LogColumn& c : catalogue) {
        // Groups below 1 are not read from the unit; duplicates collapse, so a group shared by
        // many columns, such as the status block, is read once per sample.
        if (c.selected && c.group >= 1)
            groups.push_back(c.group);
    }
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    return groups;
}

int ReadGroups(const Catalogue& catalogue, const CommandFn& command, int ratedPower, ValueTable& table,
               bool acceptShort, const ShortReplyFn& shortReply)
{
    for (const int group : GroupsToRead(catalogue)) {
        const std::vector<GroupCommand> commands = GroupCommands(group);
        CommandReply last;
        int lastCommand = 0;
        for (const GroupCommand& c : commands) {
            // Every command is sent, but only those not marked statusIgnored give the group's
            // status and reply, the last of them winning.
            CommandReply r = command(c.command, c.request, false);
            if (c.statusIgnored)
                continue;
            last = std::move(r);
            lastCommand = c.command;
        }
        // The first failing group ends the sample; slots already set by earlier groups keep their
        // new texts.
        if (last.status != 0)
            return last.status;
        const int expected = GroupReplyLength(group);
        // A group without commands has an empty reply and passes, as its expected length is 0.
        if (!commands.empty() && last.size() < expected && !acceptShort) {
            // Old bytes must never pass for this sample's values.
            if (shortReply)
                shortReply(lastCommand, last.size(), expected);
            return LinkStatus::ReadFailed;
        }
        ApplyGroup(group, last, ratedPower, table);
    }
    return 0;
}

QString OwnValue(int index, const OwnValues& own)
{
    switch (index) {
    case kSampleNumber: return QString::number(own.sampleCount);
    case kMilliseconds: return QString::number(own.milliseconds);
    case kHours: return own.time.toString(QStringLiteral("hh"));
    case kMinutes: return own.time.toString(QStringLiteral("mm"));
    case kSeconds: return own.time.toString(QStringLiteral("ss"));
    default: return QString();
    }
}

QChar FieldSeparator(const QLocale& locale)
{
    // A locale that writes decimals with a comma gets a semicolon between fields, so a number
    // stays one field.
    return locale.decimalPoint() == QStringLiteral(",") ? QLatin1Char(';') : QLatin1Char(',');
}

QString Heading(const Catalogue& catalogue, QChar separator)
{
    QStringList names;
    for (const LogColumn& c : catalogue) {
        // kUnreadable columns are left out here and in Row alike, so heading and rows line up.
        if (c.selected && c.group != kUnreadable)
            names << c.name;
    }
    return names.join(separator);
}

QString Row(const Catalogue& catalogue, const ValueTable& table, const OwnValues& own, QChar separator)
{
    QString row;
    bool first = true;
    for (const LogColumn& c : catalogue) {
        if (!c.selected || c.group == kUnreadable)
            continue;
        if (!first)
            row += separator;
        first = false;
        row += c.group == kOwnGroup ? OwnValue(c.index, own) : table.slot(c.index);
    }
    return row;
}

QStringList HeaderLines(const Catalogue& catalogue, const QString& comment, const QDateTime& created,
                        const QLocale& locale, QChar separator)
{
    QStringList lines;
    lines << QStringLiteral(";Log File of KRN DXP. Created: ") + locale.toString(created.date(), QLocale::ShortFormat)
                 + QLatin1Char(' ') + locale.toString(created.time(), QLocale::LongFormat);
    if (!comment.isEmpty())
        lines << QLatin1Char(';') + comment;
    // Each header line starts with ';', and the column heading is always the last of them.
    lines << QLatin1Char(';') + Heading(catalogue, separator);
    return lines;
}

QString LogFileName(const QString& path, const QString& name, qint64 fileN)
{
    if (path.isEmpty())
        return QString();
    QString file = path;
    if (!file.endsWith(QDir::separator()))
        file += QDir::separator();
    return file + name + QLatin1Char('_') + QString::number(fileN) + QStringLiteral(".csv");
}

int NextFileN(int fileN, bool useMaxFiles, int maxFiles)
{
    // At the int maximum the number wraps to 0; with the ring on, a number past maxFiles wraps
    // too, so the ring uses 0 to maxFiles.
    int next = fileN < std::numeric_limits<int>::max() ? fileN + 1 : 0;
    if (useMaxFiles && next > maxFiles)
        next = 0;
    return next;
}

Progress ProgressFor(qint64 charactersWritten, int maxLenKB, const QLocale& locale)
{
    // Tenths of a KB, rounded up: integer arithmetic, so 100000 characters are exactly 100.0.
    const qint64 tenths = (std::max<qint64>(0, charactersWritten) + 99) / 100;
    Progress p;
    p.caption = QString::number(tenths / 10) + locale.decimalPoint() + QString::number(tenths % 10)
                + QStringLiteral(" KB");
    // Percent of maxLenKB plus one: 500000 characters are 5000 tenths, and with maxLenKB 1000 give
    // 10*5000/1000+1 = 51; a maxLenKB of 0 or less gives 0.
    const qint64 value = maxLenKB > 0 ? 10 * tenths / maxLenKB + 1 : 0;
    p.value = static_cast<int>(std::min<qint64>(value, std::numeric_limits<int>::max()));
    return p;
}

bool FileIsFull(qint64 charactersWritten, int maxLenKB)
{
    // A KB here is 1000 characters, and the file counts as full once it reaches the limit.
    return charactersWritten >= static_cast<qint64>(maxLenKB) * 1000;
}

ErrorCount::Outcome ErrorCount::add(int status, bool useMax, int maxErrors, int* shown)
{
    // A disconnect stops logging without a message and clears the count.
    if (status == LinkStatus::Disconnected) {
        count = 0;
        return Outcome::StopSilently;
    }
    // Any non-negative status clears the count, so only an unbroken run of failures reaches the
    // limit.
    if (status >= 0) {
        count = 0;
        return Outcome::Go;
    }
    ++count;
    // With useMax off or maxErrors 0 or less, errors never stop logging. The count is cleared
    // before returning, and shown keeps it for the message.
    if (useMax && maxErrors > 0 && count >= maxErrors) {
        if (shown)
            *shown = count;
        count = 0;
        return Outcome::StopWithMessage;
    }
    return Outcome::Go;
}

QString ErrorCount::Message(int count)
{
    return QStringLiteral("Data logging is stopped after\n%1 communication errors").arg(count);
}

} // namespace logcore
