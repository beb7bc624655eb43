#pragma once
// The status bar's small pictures, drawn by us: five communication states (idle, traffic,
// error, and two kinds of "no connection") and six logging images (off, two blink phases,
// and the sweep that ends on the "logging" image).
#include <QPixmap>

namespace StatusIcons {
QPixmap comm(int index); // 0 idle, 1 traffic, 2 error, 3 no connection, 4 no port open
QPixmap log(int index);  // 0 off, 1..2 blink phases, 2..5 sweep
} // namespace StatusIcons
