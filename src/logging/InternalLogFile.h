#pragma once
// The text of the internal log viewer and the files it saves: a heading line, then one line
// per sample "n<TAB>forward<TAB>reflected". Reading a file back keeps the lines that hold a
// sample and skips everything else (the heading, blank lines, anything an editor added).
// No widgets here, so the parser can be fuzzed on its own.
#include <QByteArray>
#include <QString>
#include <vector>

namespace InternalLogFile {

struct Sample {
    int n = 0;         // 1-based sample number
    int forward = 0;   // W
    int reflected = 0; // W
    friend bool operator==(const Sample&, const Sample&) = default;
};

QString HeadingLine(); // "Sample\tForward\tReflected"
QString Line(const Sample& s);

// One line of a file: three whitespace-separated decimal integers (anything after the third
// is ignored) whose first is greater than 0. Anything else gives false.
bool ParseLine(QStringView line, Sample* out);
// Every sample line of the file's text, in file order.
std::vector<Sample> Parse(const QString& text);
// Bytes of a file as text: line ends of any platform become "\n"; bytes that are not text
// come through as characters and never end the text early.
QString TextOf(const QByteArray& bytes);

// Files larger than this are not loaded: a log of the unit's 4000 samples is under 100 kB.
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

} // namespace InternalLogFile
