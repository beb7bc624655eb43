/*
 * Sets a dialog up as a frameless modal cover and lays it over the pressed button, so that exactly
 * one of two Stop buttons sits at that button's place and size.
 */
#include "StopOverlay.h"

#include <QToolButton>

namespace stopoverlay {

void Prepare(QDialog* window)
{
    window->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    window->setModal(true);
    window->setCursor(Qt::BusyCursor);
}

void LayOver(QDialog* window, const QWidget* anchor, QToolButton* shown, QToolButton* hidden)
{
    hidden->setChecked(false);
    hidden->setEnabled(false);
    hidden->hide();
    shown->setChecked(false);
    shown->setEnabled(true);
    shown->show();
    // The Stop button's own size is used when no visible anchor is given.
    QSize size = shown->sizeHint();
    if (anchor && anchor->isVisible()) {
        size = anchor->size();
        window->move(anchor->mapToGlobal(QPoint(0, 0)));
    }
    shown->setGeometry(QRect(QPoint(0, 0), size));
    window->setFixedSize(size);
}

} // namespace stopoverlay
