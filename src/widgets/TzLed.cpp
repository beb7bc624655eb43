/*
 * Implements the status lamp. The lit and dark colours come from a fixed table indexed by
 * LedColorType, and lctUser asks its owner through signals on each paint. Blinking uses a child
 * QTimer that toggles the lit state, and whether that timer exists is what the Blink property
 * reports. paintFace lays down the background, either the steel tile or the parent's colour, then
 * draws a square or round lamp whose line widths scale with the control's width.
 */
#include "TzLed.h"

#include "GaugeGeometry.h"
#include "SteelTexture.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

using namespace krn::geom;

namespace {

struct ColorPair {
    QRgb on;
    QRgb off;
};

// Rows follow the order of LedColorType; the row for lctUser repeats the red pair as its default.
constexpr ColorPair kPairs[] = {
    {qRgb(255, 0, 0), qRgb(128, 0, 0)},       // lctRed
    {qRgb(0, 0, 255), qRgb(0, 0, 128)},       // lctBlue
    {qRgb(0, 255, 0), qRgb(0, 128, 0)},       // lctGreen
    {qRgb(255, 255, 0), qRgb(128, 128, 0)},   // lctyellow
    {qRgb(255, 0, 255), qRgb(128, 0, 128)},   // lctMangenta
    {qRgb(192, 192, 192), qRgb(0, 0, 0)},     // lctGrey
    {qRgb(0, 255, 255), qRgb(0, 128, 128)},   // lctCyan
    {qRgb(255, 255, 255), qRgb(128, 128, 128)}, // lctWhite
    {qRgb(255, 0, 0), qRgb(128, 0, 0)},       // lctUser
};

const QColor kSilver(192, 192, 192);
const QColor kGrey(128, 128, 128);

ColorPair pairOf(TzLed::LedColorType c)
{
    // Clamping keeps an out-of-range enum value from reading past the table; such a value falls to
    // the first or the last row.
    const int i = std::clamp(static_cast<int>(c), 0, static_cast<int>(std::size(kPairs)) - 1);
    return kPairs[i];
}

// Rectangle inset by `inset` pixels and shrunk so that a pen of width `pen` drawn along it
// stays inside the inset area.
QRectF penRect(const QRect &r, int inset, int pen)
{
    const double half = pen / 2.0;
    return QRectF(r).adjusted(inset + half, inset + half, -inset - half, -inset - half);
}

} // namespace

TzLed::TzLed(QWidget *parent)
    : TzControl(parent)
{
    setDefaultSize(17, 17);
}

QColor TzLed::onColor(LedColorType c) { return QColor(pairOf(c).on); }
QColor TzLed::offColor(LedColorType c) { return QColor(pairOf(c).off); }

QColor TzLed::currentColor()
{
    QColor c = m_lit ? onColor(m_color) : offColor(m_color);
    // Only lctUser asks the owner. If no handler is connected, the red defaults stay.
    if (m_color == lctUser) {
        if (m_lit)
            emit OnGetOnColor(&c);
        else
            emit OnGetOffColor(&c);
    }
    return c;
}

void TzLed::setLit(bool on)
{
    // Setting the same state again sends no OnChange and causes no repaint.
    if (on == m_lit)
        return;
    m_lit = on;
    update();
    emit OnChange();
}

void TzLed::setLedColor(LedColorType c) { m_color = c; update(); }
void TzLed::setLedStyle(LedStyleType s) { m_style = s; update(); }
void TzLed::setSteelLook(bool on) { m_steelLook = on; update(); }

void TzLed::setBlink(bool on)
{
    // blink() is true exactly while a timer exists, so turning blinking on twice never creates a
    // second timer.
    if (on == blink())
        return;
    if (on) {
        m_blinkTimer = new QTimer(this);
        // Intervals below 10 ms, including 0 and negative values, are raised to kMinTimerPeriod.
        m_blinkTimer->setInterval(std::max(m_blinkInterval, kMinTimerPeriod));
        // Each tick flips the lamp through setLit, so OnChange fires on every blink.
        connect(m_blinkTimer, &QTimer::timeout, this, [this] { setLit(!m_lit); });
        m_blinkTimer->start();
    } else {
        // Deleting the timer also disconnects it; the lamp keeps whatever state the last tick left
        // it in.
        delete m_blinkTimer;
        m_blinkTimer = nullptr;
    }
}

void TzLed::setBlinkInterval(int ms)
{
    m_blinkInterval = ms;
    // A running timer is rebuilt so the new interval takes effect; when blinking is off the value
    // is just stored for the next setBlink(true).
    if (blink()) {
        setBlink(false);
        setBlink(true);
    }
}

void TzLed::switchOff()
{
    // Blinking is stopped first, so no later tick can turn the lamp back on.
    setBlink(false);
    setLit(false);
}

void TzLed::paintFace(QPainter &p)
{
    const QRect all(0, 0, width(), height());
    if (m_steelLook)
        p.fillRect(all, QBrush(steelTexture()));
    else
        p.fillRect(all, parentColor());
    // currentColor may emit OnGetOnColor or OnGetOffColor, so owners of an lctUser lamp are asked
    // on every paint.
    const QColor fill = currentColor();
    if (m_style == lstSquare)
        paintSquare(p, fill);
    else
        paintRound(p, fill);
}

void TzLed::paintRound(QPainter &p, const QColor &fill)
{
    // q is the pen width of the outer outline and the unit for the ring insets; t is the pen width
    // of the thin rings.
    const int q = ledLineUnit(width());
    const int t = ledThinUnit(width());
    // The lamp occupies the largest square in the top-left corner; on a non-square control the
    // rest shows only the background.
    const QRect r(0, 0, std::min(width(), height()), std::min(width(), height()));
    p.setRenderHint(QPainter::Antialiasing, true);

    p.setPen(QPen(Qt::black, q));
    p.setBrush(fill);
    // penRect shrinks the rectangle by half the pen, so the outline of width q stays inside r.
    p.drawEllipse(penRect(r, 0, q));
    p.setBrush(Qt::NoBrush);
    // The simple style and controls narrower than 8 pixels get only the filled disc and its
    // outline.
    if (m_style == lstSimpleRound || r.width() < 8)
        return;

    // Qt measures arcs in 1/16 degree, counter-clockwise from three o'clock.
    auto arc = [&p, &r](int inset, int pen, const QColor &c, int startDeg, int spanDeg) {
        p.setPen(QPen(c, pen, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(penRect(r, inset, pen), startDeg * 16, spanDeg * 16);
    };
    arc(q, t, kSilver, 0, 360);        // rim of the lens
    arc(q, t, kGrey, 200, 160);        // shading of the lower half
    arc(2 * q, t, Qt::black, 0, 360);  // seat of the lens
    // The four glints cover 35–55, 125–145, 215–235 and 305–325 degrees.
    for (int compass = 0; compass < 360; compass += 90)
        arc(q, t, Qt::white, compass + 35, 20); // short glints between the compass points
    arc(4 * q, t, kGrey, 250, 110);   // lens shade, lower right
    arc(4 * q, t, Qt::white, 100, 50); // highlight, upper left
    arc(4 * q, t, kSilver, 150, 30);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void TzLed::paintSquare(QPainter &p, const QColor &fill)
{
    const int q = ledLineUnit(width());
    const int s = std::min(width(), height());
    const int last = s - 1;
    p.setRenderHint(QPainter::Antialiasing, false);
    // The square face fills the s by s corner first; the case, bevel and window are drawn over it.
    p.fillRect(0, 0, s, s, fill);

    auto frame = [&p](int x1, int y1, int x2, int y2, int pen, const QColor &c) {
        // A frame of `pen` pixels lying inside the inclusive rectangle (x1,y1)-(x2,y2).
        for (int k = 0; k < pen; ++k) {
            p.setPen(QPen(c, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(QPoint(x1 + k, y1 + k), QPoint(x2 - k, y2 - k)));
        }
    };
    auto poly = [&p](const QColor &c, std::initializer_list<QPoint> pts) {
        p.setPen(QPen(c, 1));
        p.drawPolyline(pts.begin(), static_cast<int>(pts.size()));
    };

    frame(0, 0, last, last, q, Qt::black);                 // outer case
    // Below 12 pixels only the black case is drawn.
    if (s >= 12) {
        const int i = 2 * q;                               // bevel of the case
        poly(kSilver, {{q, last - q}, {q, q}, {last - q, q}});
        poly(kGrey, {{last - q, q + 1}, {last - q, last - q}, {q + 1, last - q}});
        // The window's one-pixel frame lies 3q - 1 pixels in from each edge, so it grows with the
        // control.
        frame(3 * q - 1, 3 * q - 1, last - 3 * q + 1, last - 3 * q + 1, 1, Qt::black); // window
        // d is at least 1, so the reflection squares do not vanish even when q is 0.
        const int d = std::max(1, q);
        // Reflections on the window glass.
        p.fillRect(last - i - 2 * d, last - i - 2 * d, d, d, kGrey);
        p.fillRect(last - i - d, last - i - 3 * d, d, d, kGrey);
        p.fillRect(i + d, i + d, d, d, Qt::white);
        p.fillRect(i + 2 * d, i + d, d, d, kSilver);
    }
}
