/*
 * Converts pipe-style filter strings such as "desc|pattern;pattern|desc|pattern" into Qt's ";;"
 * filter form, runs the open, save, folder and printer dialogs, and adds a default extension to
 * names typed without one. When a DialogScript is active, each entry point records the request and
 * takes the next queued answer instead of showing anything. If that queue is empty, the result is
 * an empty path or false, the same as a cancel.
 */
#include "FileDialogs.h"

#include "ScriptHooks.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace ui {

namespace {

// Turns one ";"-separated pattern list into Qt's space-separated form, e.g. "*.txt; *.*;" becomes
// "*.txt *", and a list with nothing in it becomes "*".
QString qtPatterns(const QString &pipePatterns)
{
    QStringList out;
    for (QString p : pipePatterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p.isEmpty())
            continue;
        // "*.*" would miss names without a dot outside Windows; it always meant "every file".
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*");
        out << p;
    }
    if (out.isEmpty())
        out << QStringLiteral("*");
    return out.join(QLatin1Char(' '));
}

QString runFileDialog(QWidget *parent, QFileDialog::AcceptMode mode, const QString &title,
                      const QString &filter, const QString &defaultExtension)
{
    QFileDialog dialog(parent, title, QString(), QtFilter(filter));
    dialog.setAcceptMode(mode);
    // A save may name a file that does not exist yet; an open accepts only an existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QString suffix = defaultExtension;
    while (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    // The dialog adds the suffix itself, so its overwrite question sees the final name.
    dialog.setDefaultSuffix(suffix);
    // A cancel and an accept with no file both give an empty string, which callers treat as
    // "nothing chosen".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

// Fields alternate description and patterns, e.g. "Text files (*.txt)|*.txt;*.log|All|*.*" gives
// "Text files (*.txt *.log);;All (*)". With an odd count, the last description has no patterns and
// gets "*".
QString QtFilter(const QString &pipeFilter)
{
    if (pipeFilter.trimmed().isEmpty())
        return QString();
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        const QString patterns = qtPatterns(i + 1 < parts.size() ? parts.at(i + 1) : QString());
        // Qt reads the patterns from the description's last parentheses, so the ones the
        // description shows for the user are replaced by the real ones.
        description.remove(trailingPatterns);
        filters << (description.isEmpty() ? patterns : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

// Worked cases with extension "txt": "a" gives "a.txt", "a." gives "a.txt", "a.csv" stays as it
// is, and "dir/" stays as it is. A leading "." on the extension is ignored, and an empty path or
// extension returns the path unchanged.
QString WithDefaultExtension(const QString &path, const QString &defaultExtension)
{
    QString ext = defaultExtension.trimmed();
    while (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (path.isEmpty() || ext.isEmpty())
        return path;
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        return path; // a folder, not a file name
    if (name.endsWith(QLatin1Char('.')))
        return path + ext;
    if (!QFileInfo(name).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + ext;
}

QString OpenFileName(QWidget *parent, const QString &title, const QString &filter, const QString &defaultExtension)
{
    QString path;
    if (auto *script = detail::ActiveScript()) {
        script->record(QStringLiteral("open"), title, filter);
        path = detail::ScriptState::take(script->files).value_or(QString());
    } else {
        path = runFileDialog(parent, QFileDialog::AcceptOpen, title, filter, defaultExtension);
    }
    // A file that exists under the name as typed is taken as it is.
    if (path.isEmpty() || QFileInfo(path).isFile())
        return path;
    return WithDefaultExtension(path, defaultExtension);
}

QString SaveFileName(QWidget *parent, const QString &title, const QString &filter, const QString &defaultExtension)
{
    QString path;
    if (auto *script = detail::ActiveScript()) {
        script->record(QStringLiteral("save"), title, filter);
        path = detail::ScriptState::take(script->files).value_or(QString());
    } else {
        path = runFileDialog(parent, QFileDialog::AcceptSave, title, filter, defaultExtension);
    }
    // A save never checks for an existing file, so a scripted answer such as "out" still becomes
    // "out.txt". A name from the dialog usually already carries the suffix, which makes this a
    // no-op.
    return WithDefaultExtension(path, defaultExtension);
}

QString ChooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    if (auto *script = detail::ActiveScript()) {
        script->record(QStringLiteral("folder"), title, start);
        return detail::ScriptState::take(script->files).value_or(QString());
    }
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

bool ChoosePrinter(QWidget *parent, QPrinter *printer)
{
    if (auto *script = detail::ActiveScript()) {
        script->record(QStringLiteral("print"), QStringLiteral("Print"), QString());
        // An empty printer queue answers false, so the caller sees a cancelled print.
        return detail::ScriptState::take(script->printers).value_or(false);
    }
    if (!printer)
        return false;
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ui
