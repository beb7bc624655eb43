#pragma once
// A push button named for tests, with its caption and hint, that Enter in a dialog does not
// press by itself (dialogs here decide themselves what Enter does).

#include <QPushButton>
#include <QString>

namespace ui {

inline QPushButton* namedButton(const QString& name, const QString& caption, const QString& hint,
                                QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace ui
