#pragma once
// The technician console's raw command, as text: what the technician typed turned into a
// command number and request bytes, and the reply bytes turned into the reply text. Pure
// functions, shared by the window, the tests and the fuzzer.
#include <QByteArray>
#include <QString>
#include <optional>

namespace console {

// The command number typed: a decimal number 0..255 (blanks around it allowed). Anything else
// sends nothing: command 0 in place of a typo would, through a gateway, be a gateway control
// request.
std::optional<int> commandNumber(const QString& text);
QString notACommandText(const QString& text); // "Not a command number: " + text

// The request bytes typed: tokens split at spaces and commas (runs count as one), each a
// signed decimal number -128..255; a negative value goes out as its two's complement byte.
// A token that is not such a number refuses the whole request and is named in error, so a
// value is never cut to its low 8 bits behind the technician's back (300 is not 44). The
// length is not limited here: the link refuses a request too long for a packet.
struct Request {
    QByteArray bytes;
    QString error; // empty when every token was taken
};
Request requestBytes(const QString& text);

// The reply as shown: each byte unsigned in a three-character field ("%3d"), fields joined by
// "," without a blank, ten to a line; every line, the last included, ends with a line break.
QString replyText(const QByteArray& reply);

} // namespace console
