/*
 * Opens a URL with the desktop; under a script it only records it as kind "url" and reports
 * success.
 */
#include "Shell.h"

#include "ScriptHooks.h"

#include <QDesktopServices>
#include <QUrl>

namespace ui {

bool OpenWithShell(const QUrl &url)
{
    if (auto *script = detail::ActiveScript()) {
        script->record(QStringLiteral("url"), QString(), url.toString());
        return true;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace ui
