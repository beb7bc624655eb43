#pragma once
// The raw-reply listing shared by every place that shows reply bytes to a technician: each
// byte as an unsigned decimal right-aligned in three characters, joined by "," with no
// space, ten to a line, every line (the last one too) ending in a line break.
#include <QString>
#include <cstdint>

QString formatReplyBytes(const std::uint8_t* bytes, int count);
// "10 A8 B8": bytes in upper-case hex separated by blanks, for line traces.
QString formatHexBytes(const std::uint8_t* bytes, int count);
