/*
 * Implements the shared base. paintEvent renders the subclass's paintFace into a pixmap kept at
 * the widget's size, copies it to the screen and then emits OnPaint. The mouse and hover handlers
 * turn raw events into OnClick, OnDblClick, OnMouseEnter and OnMouseLeave. m_pressed links a left
 * press to the release that follows it.
 */
#include "TzControl.h"

#include <QMouseEvent>
#include <QPainter>

TzControl::TzControl(QWidget *parent)
    : QWidget(parent)
{
    // The buffer covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TzControl::setDefaultSize(int w, int h)
{
    m_defaultSize = QSize(w, h);
    resize(m_defaultSize);
}

QColor TzControl::parentColor() const
{
    const QWidget *p = parentWidget();
    return (p ? p->palette() : palette()).color(QPalette::Window);
}

void TzControl::paintEvent(QPaintEvent *)
{
    const QSize sz = size();
    if (sz.isEmpty())
        return;
    // The buffer is reallocated only when the size changes, and its old contents are not cleared,
    // so paintFace has to cover every pixel.
    if (m_buffer.size() != sz)
        m_buffer = QPixmap(sz);
    {
        QPainter bp(&m_buffer);
        paintFace(bp);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_buffer);
    p.end();
    emit OnPaint();
}

void TzControl::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    emit OnMouseEnter();
}

void TzControl::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit OnMouseLeave();
}

void TzControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QWidget::mousePressEvent(event);
}

void TzControl::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs both the press and the release on the left button, with the release inside the
    // widget; dragging out before letting go gives no OnClick.
    const bool click = m_pressed && event->button() == Qt::LeftButton
                       && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    QWidget::mouseReleaseEvent(event);
    // OnClick is emitted only after the base handler has run.
    if (click)
        emit OnClick();
}

void TzControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit OnDblClick();
}
