/*
 * Implements the bar gauge. Most setters store a property and schedule a repaint. Every write to
 * Value passes through writeValue, which clamps to Min…Max, emits OnMinimum or OnMaximum at an end
 * and repaints at once. paintFace fills the background, draws the outer bevel, the frame gap and
 * the inner bevel, then fills the bar or its LED segments inside barRect, and finally draws the
 * caption. A glyph, when one is set, is pre-tiled over the whole control in m_tiled, so each piece
 * of the bar copies the matching region of it.
 */
#include "TzGauge.h"

#include "CaptionFormat.h"
#include "GaugeGeometry.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <climits>

using namespace krn::geom;

namespace {

// Small integer properties are pixel counts; below zero they mean nothing, and a few hundred
// pixels of frame already hide any gauge.
int pixels(int v) { return std::clamp(v, 0, 255); }

} // namespace

TzGauge::TzGauge(QWidget *parent)
    : TzControl(parent)
{
    setDefaultSize(75, 30);
}

int TzGauge::percent() const { return gaugePercent(m_value, m_min, m_max); }

// m_color stays empty until setColor is called, so by default the gauge follows its parent's
// background.
QColor TzGauge::color() const { return m_color.value_or(parentColor()); }

void TzGauge::setMin(int v)
{
    m_min = v;
    // Passing the current Max to setMax re-applies its rule against the new Min: with Min 50 and
    // Max 20, Max becomes 51.
    setMax(m_max); // keeps Max above Min; Value is left alone
}

// For Min 0, a Max of 10 stays 10, while a Max of 0 or -5 becomes 1.
void TzGauge::setMax(int v)
{
    // Min + 1 cannot exceed the integer range; at the very top the span stays empty instead.
    m_max = v > m_min ? v : (m_min == INT_MAX ? INT_MAX : m_min + 1);
    update();
}

void TzGauge::setValue(int v) { writeValue(v); }

// Adding in 64 bits keeps INT_MAX + 1 from wrapping; writeValue then clamps it back into range.
void TzGauge::stepBy(int delta) { writeValue(static_cast<qint64>(m_value) + delta); }

void TzGauge::writeValue(qint64 v)
{
    // The check is made against the unclamped input, so writing 500 while Value already sits at
    // Max 100 still runs the rest and emits OnMaximum again.
    if (v == m_value)
        return;
    // The percentage from before the change is kept so it can be compared afterwards.
    const int oldPct = percent();
    m_value = static_cast<int>(std::clamp<qint64>(v, m_min, m_max));
    if (m_value == m_min)
        emit OnMinimum();
    else if (m_value == m_max)
        emit OnMaximum();
    // With DrawOnlyWhenPCTChanged set, a change that leaves the integer percentage unchanged skips
    // the repaint; the signals above have already been sent.
    if (m_drawOnlyWhenPctChanged && percent() == oldPct)
        return;
    // repaint paints synchronously, so each write is on screen before the call returns.
    repaint();
}

void TzGauge::setPercent(int p)
{
    // Only the low byte of p counts: 300 becomes 44 and -1 becomes 255, and anything above 100 is
    // then capped at 100.
    int pct = p & 0xFF; // the percentage is a byte
    if (pct > 100)
        pct = 100;
    // The value is computed in double so the span cannot overflow; for Min 0, Max 200 and 37 % it
    // gives v = 74. The cast to qint64 truncates toward zero.
    const double v = (static_cast<double>(m_max) - m_min) * pct / 100.0 + m_min;
    writeValue(static_cast<qint64>(v));
}

void TzGauge::setCaption(const QString &format) { m_caption = format; update(); }
void TzGauge::setCaptionStyle(gaCaptionStyle s) { m_captionStyle = s; update(); }
void TzGauge::setBarColor(const QColor &c) { m_barColor = c; update(); }
void TzGauge::setColor(const QColor &c) { m_color = c; update(); }
// A count of 0 means a continuous bar, which is the case paintFace checks for.
void TzGauge::setNumberOfLed(int n) { m_numberOfLed = std::max(n, 0); update(); }
void TzGauge::setSpaceBetweenLed(int px) { m_spaceBetweenLed = pixels(px); update(); }
void TzGauge::setMargin(int px) { m_margin = pixels(px); update(); }
void TzGauge::setBevelInner(BevelKind b) { m_bevelInner = b; update(); }
void TzGauge::setBevelOuter(BevelKind b) { m_bevelOuter = b; update(); }
void TzGauge::setBevelWidth(int px) { m_bevelWidth = pixels(px); update(); }
void TzGauge::setFrameWidth(int px) { m_frameWidth = pixels(px); update(); }
void TzGauge::setDrawOnlyWhenPctChanged(bool on) { m_drawOnlyWhenPctChanged = on; }

void TzGauge::setGlyph(const QPixmap &pm)
{
    m_glyph = pm;
    rebuildTiledGlyph();
    update();
}

void TzGauge::rebuildTiledGlyph()
{
    // Without a glyph, or with an empty widget, m_tiled is cleared, and fillBar then falls back to
    // the plain bar colour.
    if (m_glyph.isNull() || width() <= 0 || height() <= 0) {
        m_tiled = QPixmap();
        return;
    }
    m_tiled = QPixmap(size());
    QPainter p(&m_tiled);
    // A pixmap brush tiles from the painter's origin, so the tiles line up with widget coordinates
    // and fillBar can copy from the same rectangle it fills.
    p.fillRect(m_tiled.rect(), QBrush(m_glyph));
}

void TzGauge::resizeEvent(QResizeEvent *event)
{
    TzControl::resizeEvent(event);
    rebuildTiledGlyph();
}

QString TzGauge::captionText() const
{
    if (m_caption.isEmpty())
        return {};
    // The cast through uint8_t hands the percentage to the caption as an unsigned byte.
    const std::int64_t pct = static_cast<std::uint8_t>(percent());
    std::vector<std::int64_t> numbers;
    // The style decides which numbers formatCaption fills into the format, and in what order.
    switch (m_captionStyle) {
    case gaPctBar: numbers = {pct}; break;
    case gaTotalBar: numbers = {m_value}; break;
    case gaTotPct: numbers = {m_value, pct}; break;
    case gaPctTot: numbers = {pct, m_value}; break;
    }
    return QString::fromStdString(formatCaption(m_caption.toStdString(), numbers));
}

// The insets mirror the drawing order of paintFace: outer bevel, frame, inner bevel, margin. For
// the default 75 by 30 size, with a raised outer bevel of 1 and a margin of 1, this gives (2, 2,
// 71, 26).
QRect TzGauge::barRect() const
{
    QRect r = rect();
    const int b = m_bevelWidth;
    if (m_bevelOuter != bvNone)
        r.adjust(b, b, -b, -b);
    r.adjust(m_frameWidth, m_frameWidth, -m_frameWidth, -m_frameWidth);
    if (m_bevelInner != bvNone)
        r.adjust(b, b, -b, -b);
    r.adjust(m_margin, m_margin, -m_margin, -m_margin);
    return r;
}

void TzGauge::drawBevel(QPainter &p, QRect &r, BevelKind kind) const
{
    if (kind == bvNone)
        return;
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor topLeft = kind == bvRaised ? light : dark;
    const QColor bottomRight = kind == bvRaised ? dark : light;
    // Each pass draws a one-pixel ring and shrinks r by one pixel, and the loop stops early once r
    // is down to 1 pixel wide or high. r is passed by reference, so the caller continues inside
    // the bevel.
    for (int k = 0; k < m_bevelWidth && r.width() > 1 && r.height() > 1; ++k) {
        p.setPen(topLeft);
        // The top and left lines cover the corner pixels; the right and bottom lines start one
        // pixel in so they do not paint over them.
        p.drawLine(r.left(), r.bottom(), r.left(), r.top());
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.setPen(bottomRight);
        p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
        p.drawLine(r.left() + 1, r.bottom(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}

void TzGauge::fillBar(QPainter &p, const QRect &r) const
{
    if (r.isEmpty())
        return;
    if (!m_tiled.isNull())
        p.drawPixmap(r, m_tiled, r);
    else
        p.fillRect(r, m_barColor);
}

void TzGauge::paintFace(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor bg = color();
    p.fillRect(rect(), bg);
    QRect frame = rect();
    drawBevel(p, frame, m_bevelOuter);
    frame.adjust(m_frameWidth, m_frameWidth, -m_frameWidth, -m_frameWidth);
    drawBevel(p, frame, m_bevelInner);

    const QRect r = barRect();
    // Bevels, frame and margin can leave no room at all; then neither the bar nor the caption is
    // drawn.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const int extent = gaugeFillExtent(m_value, m_min, m_max, r.width());
    if (m_numberOfLed == 0) {
        fillBar(p, QRect(r.left(), r.top(), extent, r.height()));
    } else {
        // Segment x offsets are relative to the left edge of the bar.
        for (const Segment &s : gaugeSegments(r.width(), m_numberOfLed, m_spaceBetweenLed, extent))
            fillBar(p, QRect(r.left() + s.x, r.top(), s.width, r.height()));
    }

    const QString text = captionText();
    if (text.isEmpty())
        return;
    p.setFont(font());
    const QFontMetrics fm(font());
    const int tw = fm.horizontalAdvance(text);
    const int th = fm.height();
    // Text narrower than the bar is centred by hand and drawn left-aligned in textRect; wider text
    // starts at the bar's left edge.
    const int x = tw < r.width() ? r.left() + (r.width() - tw) / 2 : r.left();
    const int y = th < r.height() ? r.top() + (r.height() - th) / 2 : r.top();
    const QRect textRect(x, y, std::max(tw, r.width()), th);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    // With a glyph, the caption is drawn once in the bar colour, clipped to the bar area.
    if (!m_tiled.isNull()) {
        p.setClipRect(r);
        p.setPen(m_barColor);
        p.drawText(textRect, flags, text);
        p.setClipping(false);
        return;
    }
    // Drawn twice so that the text keeps its contrast on both sides of the bar's edge.
    const QRect filled(r.left(), r.top(), extent, r.height());
    // With a bar width of 71 and an extent of 30, pixels 0…29 of the bar get background-coloured
    // text and the rest get bar-coloured text.
    const QRect empty(r.left() + extent, r.top(), r.width() - extent, r.height());
    p.setClipRect(empty);
    p.setPen(m_barColor);
    p.drawText(textRect, flags, text);
    p.setClipRect(filled);
    p.setPen(bg);
    p.drawText(textRect, flags, text);
    // Clipping is switched off so that nothing painted later on this painter is cut off.
    p.setClipping(false);
}
