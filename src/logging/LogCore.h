#pragma once
// The data logger's core, free of widgets: the column catalogues, the read groups and the
// commands they send, the value table, the rows and header lines of a log file, the file
// name and its numbering, the progress figures and the error count. Everything here is a
// plain function or a small value type, so it is checked without a window or a unit.
#include "CommandReply.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace logcore {

// Read group 0: a value the logger makes itself; -1: a column that can't be read.
constexpr int kOwnGroup = 0;
constexpr int kUnreadable = -1;
// Group 0 value indices.
constexpr int kSampleNumber = 0, kMilliseconds = 1, kHours = 5, kMinutes = 6, kSeconds = 7;
// Group reading the combined status block, and the first ADC group (10 + channel).
constexpr int kBlockGroup = 8;
constexpr int kFirstAdcGroup = 10, kLastAdcGroup = 27;

struct LogColumn {
    QString name;
    int group = 0;
    int index = 0;
    bool selected = true;
};
using Catalogue = std::vector<LogColumn>;

enum Format { Basic = 0, Extended = 1 };

// The four catalogues: each format with and without the combined read (units that have the
// status block answer command 219 with everything groups 1 and 4-7 read one by one). The
// selected flags live in each catalogue, so every user of one shares the choice.
class Catalogues {
public:
    Catalogues();
    Catalogue& get(int format, bool combinedRead);
    const Catalogue& get(int format, bool combinedRead) const;

private:
    std::array<Catalogue, 4> m_lists;
};
Catalogue BasicCatalogue(bool combinedRead);
Catalogue ExtendedCatalogue(bool combinedRead);

// "1" for each selected column, "0" for the others, in catalogue order.
QString FormatString(const Catalogue& catalogue);
// Column i from character i: "1" selects, anything else deselects; columns past the end keep
// their state, characters past the catalogue are ignored, an empty text changes nothing.
void ApplyFormatString(Catalogue& catalogue, const QString& text);

// What the read groups leave behind: texts in slots 1-33 and the last forward and reflected
// power readings (for the tuning parameter).
struct ValueTable {
    static constexpr int kSlots = 34;
    std::array<QString, kSlots> texts;
    int lastForward = 0;
    int lastReflected = 0;
    // Slots outside 1-33 read as empty text.
    QString slot(int index) const;
    void set(int index, const QString& text);
};

// One command of a read group: its number, request bytes, and whether its status counts.
struct GroupCommand {
    int command = 0;
    QByteArray request;
    bool statusIgnored = false;
};
// The commands a group sends, in order (group 4 sends none).
std::vector<GroupCommand> GroupCommands(int group);
// Reply bytes the group's last command must bring; shorter replies are failures.
int GroupReplyLength(int group);
// Writes what the reply of the group's last command says into the table (group 4 computes
// from the table alone). Bytes a short reply lacks read as zero.
void ApplyGroup(int group, const CommandReply& reply, int ratedPower, ValueTable& table);
// RatedPower x reflected / forward, truncated toward zero; 0 while forward is 0.
int TuningParameter(int ratedPower, int forward, int reflected);

// The groups a sample reads, ascending, each once: those of the selected columns, 1 and above.
std::vector<int> GroupsToRead(const Catalogue& catalogue);

// Sends one command (command, request) and gives back the status and reply.
using CommandFn = std::function<CommandReply(int command, const QByteArray& request, bool ignoreCsr)>;
// Called for a reply too short for its layout: it counts as a failed read.
using ShortReplyFn = std::function<void(int command, int received, int expected)>;

// Reads every group of the selected columns in ascending order. Returns the first negative
// status (a failed sample), the first positive one (the unit refused: a good sample with no
// row), or 0 when every group was read. acceptShort: a short reply is used as it is (demo
// mode, where nothing answers).
int ReadGroups(const Catalogue& catalogue, const CommandFn& command, int ratedPower, ValueTable& table,
               bool acceptShort = false, const ShortReplyFn& shortReply = {});

// Group 0 values of one sample.
struct OwnValues {
    int sampleCount = 0;
    std::int32_t milliseconds = 0;
    QTime time;
};
QString OwnValue(int index, const OwnValues& own);

// The field separator: ";" where the decimal separator is ",", else "," (a Linux locale has no
// list separator of its own; this is the rule spreadsheets apply).
QChar FieldSeparator(const QLocale& locale = QLocale());
// Heading names and data rows: the selected, readable columns in catalogue order.
QString Heading(const Catalogue& catalogue, QChar separator);
QString Row(const Catalogue& catalogue, const ValueTable& table, const OwnValues& own, QChar separator);
// The header lines (creation, comment when not empty, heading), each starting with ";". The
// creation time is written in the locale's short date and long time, as the user reads dates.
QStringList HeaderLines(const Catalogue& catalogue, const QString& comment, const QDateTime& created,
                        const QLocale& locale, QChar separator);

// Path + separator (unless Path ends in one) + Name + "_" + FileN + ".csv"; empty for an
// empty Path. The separator is the platform's ("/" here): a path written elsewhere with "\"
// is used as it stands and simply names no folder that exists.
QString LogFileName(const QString& path, const QString& name, qint64 fileN);
// The file number after a stop: one up; with the ring on, past maxFiles back to 0 (so the
// ring holds maxFiles + 1 files).
int NextFileN(int fileN, bool useMaxFiles, int maxFiles);

// The progress display after a write: caption ("12.3 KB", the locale's decimal separator)
// and the bar's percentage.
struct Progress {
    QString caption;
    int value = 0;
};
Progress ProgressFor(qint64 charactersWritten, int maxLenKB, const QLocale& locale = QLocale());
// Whether a file of this many characters has reached its bound (MaxLen x 1000 characters).
bool FileIsFull(qint64 charactersWritten, int maxLenKB);

// Consecutive failed samples and when to give up.
struct ErrorCount {
    enum class Outcome { Go, StopSilently, StopWithMessage };
    int count = 0;
    // Counts one sample's status; with StopWithMessage, *shown is the count for the message
    // (the count itself is back at 0).
    Outcome add(int status, bool useMax, int maxErrors, int* shown = nullptr);
    static QString Message(int count);
};

} // namespace logcore
