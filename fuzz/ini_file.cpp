// Fuzz target: arbitrary bytes as a settings file. The reader must survive anything, and what
// it made of the bytes must write out and read back to the same sections, keys and values, so
// a load-then-save never changes what a file means.
#include "IniFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IniFile first{QString()};
    first.parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    const QStringList sections = first.sections();
    IniFile second{QString()};
    second.parse(first.toBytes());
    if (second.sections() != sections)
        std::abort();
    for (const QString& s : sections) {
        if (!first.hasSection(s) || first.keys(s) != second.keys(s))
            std::abort();
        for (const QString& k : first.keys(s)) {
            const QString v = first.value(s, k, QString());
            if (v.isNull() || second.value(s, k, QString()) != v)
                std::abort();
        }
    }

    // Writing through the public setter keeps the file readable too.
    if (!sections.isEmpty()) {
        const QString k = first.keys(sections.front()).front();
        first.setValue(sections.back(), k, first.value(sections.front(), k, QString()) + QStringLiteral("\r\n[x]"));
        IniFile third{QString()};
        third.parse(first.toBytes());
        if (third.value(sections.back(), k, QString()) != first.value(sections.back(), k, QString()))
            std::abort();
    }
    return 0;
}
