#pragma once

#include <QPixmap>
#include <QWidget>

class QPainter;

// Common ground of the instrument controls: each paints its whole face into an off-screen
// pixmap of its own size and copies that to the screen in one operation, so a repaint never
// shows half a frame; and each reports the pointer entering and leaving, clicks and double
// clicks as signals so owners can react without subclassing.
class TzControl : public QWidget
{
    Q_OBJECT
public:
    explicit TzControl(QWidget *parent = nullptr);

    QSize sizeHint() const override { return m_defaultSize; }

    // Draws the face at 1:1 into any painter (the off-screen buffer, a picture, a test image).
    virtual void paintFace(QPainter &p) = 0;

signals:
    void OnPaint();
    void OnMouseEnter();
    void OnMouseLeave();
    void OnClick();
    void OnDblClick();

protected:
    void setDefaultSize(int w, int h);
    // The colour of the parent's background, which the LED and the gauge show through.
    QColor parentColor() const;

    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QSize m_defaultSize{100, 100};
    QPixmap m_buffer;
    bool m_pressed = false;
};
