#pragma once
// The scan's numbers as text: one line of the text table per point, the file that keeps them,
// and the tuning parameter. Pure functions over text and integers (no widgets), so the window,
// the tests and the fuzzer share them.
#include <QString>
#include <QStringList>
#include <optional>

namespace scan {

// The heading line of the text table and of every scan file.
inline const QString kHeading = QStringLiteral("Freq.\tVSWR\tFWD\tRFL\tT_P");

struct Point {
    int frequency = 0; // Hz
    int vswr = 0;      // as read
    int forward = 0;   // as read, 0 already replaced by 1
    int reflected = 0;
    int tuning = 0;    // T_P
};

// A point from the three readings at frequencyHz: a forward reading of 0 counts as 1, and
// T_P = ratedPower x reflected / forward, truncated toward zero.
Point makePoint(int frequencyHz, int vswr, int forward, int reflected, int ratedPower);
int tuningParameter(int ratedPower, int forward, int reflected);

// The point's line of the text table: five decimal integers separated by one tab each.
QString line(const Point& p);

// A line of a scan file read back: exactly five whitespace-separated decimal integers of 32
// bits (the heading, a blank line, a cut-off or garbled line give none). Trailing white
// space, the carriage return of a Windows line end included, is allowed.
std::optional<Point> parseLine(QStringView text);

// The points of a file's lines that are plotted as the "File" series: lines that parse and
// whose frequency is not 0.
QList<Point> plottedPoints(const QStringList& lines);

} // namespace scan
