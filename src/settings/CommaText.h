#pragma once

#include <QString>
#include <QStringList>

// Lists travel through the settings as one line of "comma text": the items joined with ",".
// An item that is empty or holds a blank (any white space), a comma or a double quote is
// written in double quotes with each inner quote doubled, so every list survives the trip:
// FromCommaText(ToCommaText(list)) == list.
//
// Parsing also takes text written by hand: unquoted items run to the next comma and lose the
// white space around them, quoted items keep everything inside the quotes, a trailing comma
// adds an empty last item, and an unterminated quote runs to the end of the text.
QString ToCommaText(const QStringList& items);
QStringList FromCommaText(const QString& text);
