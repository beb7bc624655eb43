#pragma once
// A small borderless window that lays a Stop button exactly over the button the user pressed,
// so the same spot stops what that button started.
#include <QDialog>

class QToolButton;

namespace stopoverlay {

// Frameless, modal, with the busy cursor over all of it.
void Prepare(QDialog* window);
// Places window at anchor's screen position with anchor's size and shows `shown` at its
// top-left corner with that size, released; `hidden` is hidden and disabled. Without a
// visible anchor the window takes the size of `shown` and stays where it is.
void LayOver(QDialog* window, const QWidget* anchor, QToolButton* shown, QToolButton* hidden);

} // namespace stopoverlay
