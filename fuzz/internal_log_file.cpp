// Fuzz target: arbitrary bytes as an internal log file read back into the viewer. The reader
// must survive anything; every sample it keeps has a positive number, and written out as a
// line and read again it is the same sample, so a save-then-load keeps what was plotted.
#include "InternalLogFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = InternalLogFile::TextOf(bytes);
    if (text.contains(QChar(0)) || text.contains(QLatin1Char('\r')))
        std::abort();
    const std::vector<InternalLogFile::Sample> samples = InternalLogFile::Parse(text);
    QString rewritten = InternalLogFile::HeadingLine() + QLatin1Char('\n');
    for (const InternalLogFile::Sample& s : samples) {
        if (s.n <= 0)
            std::abort();
        InternalLogFile::Sample again;
        if (!InternalLogFile::ParseLine(InternalLogFile::Line(s), &again) || !(again == s))
            std::abort();
        rewritten += InternalLogFile::Line(s) + QLatin1Char('\n');
    }
    if (InternalLogFile::Parse(rewritten) != samples)
        std::abort();
    return 0;
}
