#pragma once

#include <QString>

class QWidget;
class QPrinter;

// File and print dialogs. Filters are written in the pipe form
// "Settings files (*.dxp)|*.dxp|All files (*.*)|*.*" (description|patterns, patterns joined
// with ";"), which is how the settings and picture code states them.
namespace ui {

// "" = cancelled. A name chosen without an extension gets defaultExtension ("dxp" or ".dxp"),
// unless, when opening, the file exists as typed.
QString OpenFileName(QWidget *parent, const QString &title, const QString &filter, const QString &defaultExtension);
// Asks before overwriting an existing file.
QString SaveFileName(QWidget *parent, const QString &title, const QString &filter, const QString &defaultExtension);
// The system's folder picker, starting in `start` (none when empty); a new folder may be typed
// and made there. "" = cancelled. A script answers it from its file answers (kind "folder").
QString ChooseFolder(QWidget *parent, const QString &title, const QString &start);
// The print dialog; true when the user chose to print (the printer is then set up).
bool ChoosePrinter(QWidget *parent, QPrinter *printer);

// The pipe form turned into Qt's "Settings files (*.dxp);;All files (*)".
QString QtFilter(const QString &pipeFilter);
// path with "." + extension appended when its file name has no extension.
QString WithDefaultExtension(const QString &path, const QString &defaultExtension);

} // namespace ui
