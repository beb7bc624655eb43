#pragma once

class QUrl;

namespace ui {

// Opens a document or web address with the desktop's default application (help files, the
// About box's link). While a DialogScript is alive nothing is opened; the address is recorded
// as kind "url". False when the desktop could not open it.
bool OpenWithShell(const QUrl &url);

} // namespace ui
