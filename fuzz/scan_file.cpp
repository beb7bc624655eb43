// Fuzz target: arbitrary bytes as a scan file read back. Every line either parses as five
// 32-bit integers or adds nothing; what parses writes out and reads back as the same point.
#include "ScanFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines;
    for (const QByteArray& raw : bytes.split('\n'))
        lines << QString::fromLocal8Bit(raw);
    const QList<scan::Point> points = scan::plottedPoints(lines);
    if (points.size() > lines.size())
        std::abort();
    qsizetype parsed = 0;
    for (const QString& l : lines) {
        const auto p = scan::parseLine(l);
        if (!p)
            continue;
        ++parsed;
        const auto again = scan::parseLine(scan::line(*p));
        if (!again || again->frequency != p->frequency || again->vswr != p->vswr || again->forward != p->forward
            || again->reflected != p->reflected || again->tuning != p->tuning)
            std::abort();
    }
    if (points.size() > parsed)
        std::abort();
    for (const scan::Point& p : points)
        if (p.frequency == 0)
            std::abort();
    return 0;
}
