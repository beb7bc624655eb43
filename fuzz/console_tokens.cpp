// Fuzz target: arbitrary text typed into the technician console. The command number is
// 0..255 or refused; the request is every token as one byte, or refused naming a token; the
// reply layout holds three characters per byte. Bytes split in two: command text | request.
#include "ConsoleText.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype bar = bytes.indexOf('|');
    const QString command = QString::fromUtf8(bar < 0 ? bytes : bytes.left(bar));
    const QString request = QString::fromUtf8(bar < 0 ? QByteArray() : bytes.mid(bar + 1));

    if (const auto n = console::commandNumber(command); n && (*n < 0 || *n > 255))
        std::abort();

    const console::Request r = console::requestBytes(request);
    if (!r.error.isEmpty() && !r.bytes.isEmpty())
        std::abort();
    if (r.error.isEmpty()) {
        // Every byte came from a token of its own: as many bytes as tokens, and each byte the
        // token's value modulo 256 (a refused token would have stopped everything).
        const QStringList tokens = request.split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts);
        if (tokens.size() != r.bytes.size())
            std::abort();
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            bool ok = false;
            const int v = tokens[i].toInt(&ok, 10);
            if (!ok || v < -128 || v > 255 || static_cast<std::uint8_t>(r.bytes[i]) != static_cast<std::uint8_t>(v & 0xFF))
                std::abort();
        }
    }

    const QString shown = console::replyText(bytes);
    const qsizetype lines = shown.count(QLatin1Char('\n'));
    for (const QString& line : shown.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() > 10)
            std::abort();
        for (const QString& f : fields)
            if (f.size() != 3)
                std::abort();
    }
    if (lines != (bytes.size() + 9) / 10)
        std::abort();
    return 0;
}
