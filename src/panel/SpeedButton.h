#pragma once
// The flat text buttons of the panel's tabs: named for tests, captioned, with a hint.

#include <QSize>
#include <QString>
#include <QToolButton>

inline QToolButton* speedButton(const QString& name, const QString& caption, const QString& hint,
                                QWidget* parent, QSize minimum)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(minimum);
    return b;
}
