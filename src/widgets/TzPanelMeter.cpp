/*
 * Implements the panel meter. The setters keep Min no greater than Max and clamp Value and Alert
 * between them. With alerting on, a write to Value raises OnAlert or OnNotAlert when it crosses
 * Alert. paintFace fills the housing (steel tile, solid colour or hatch) and hands over to one of
 * three painters: a horizontal edge meter, a vertical edge meter or a dial. Each painter takes its
 * pixel layout from a geometry object built from the control's size, and walks the scale through
 * scaleBuckets so the work does not grow with the span of values.
 */
#include "TzPanelMeter.h"

#include "MeterGeometry.h"
#include "ScaleMath.h"
#include "SteelTexture.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <initializer_list>

using namespace krn::geom;

namespace {

// Each helper sets a fresh one-pixel pen in its colour, so no pen state carries over between
// calls.
void polyline(QPainter &p, const QColor &c, std::initializer_list<QPoint> pts)
{
    p.setPen(QPen(c, 1));
    p.drawPolyline(pts.begin(), static_cast<int>(pts.size()));
}

// Filled rectangle given by inclusive corners.
void fill(QPainter &p, int x1, int y1, int x2, int y2, const QColor &c)
{
    // Corners may come in either order; a fill given with x2 < x1 is turned around rather than
    // dropped.
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    p.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), c);
}

void vline(QPainter &p, int x, int y1, int y2, const QColor &c)
{
    p.setPen(QPen(c, 1));
    p.drawLine(x, y1, x, y2);
}

void hline(QPainter &p, int y, int x1, int x2, const QColor &c)
{
    p.setPen(QPen(c, 1));
    p.drawLine(x1, y, x2, y);
}

} // namespace

TzPanelMeter::TzPanelMeter(QWidget *parent)
    : TzControl(parent)
{
    const QPalette pal = palette();
    m_houseColor = pal.color(QPalette::Button);
    m_shadowColor = pal.color(QPalette::Dark);
    m_highColor = pal.color(QPalette::Light);
    setDefaultSize(105, 97);
}

void TzPanelMeter::setMin(int v)
{
    // Min is capped at Max, and setValue then pulls Value back inside the range; Alert is not
    // clamped again here.
    m_min = std::min(v, m_max);
    setValue(m_value);
}

void TzPanelMeter::setMax(int v)
{
    m_max = std::max(v, m_min);
    setValue(m_value);
}

void TzPanelMeter::setValue(int v)
{
    // Value is clamped first, so the alert test sees the same value that is drawn.
    m_value = std::clamp(v, m_min, m_max);
    // While UseAlert is off, neither signal fires and m_inAlert keeps its last state.
    if (m_useAlert) {
        // m_inAlert remembers the side last reported, so each signal fires once per crossing: with
        // Alert 80, the values 70, 85, 90 and 75 give OnAlert at 85 and OnNotAlert at 75.
        if (m_value < m_alert && m_inAlert) {
            m_inAlert = false;
            emit OnNotAlert();
        } else if (m_value >= m_alert && !m_inAlert) {
            m_inAlert = true;
            emit OnAlert();
        }
    }
    // OnChange fires on every write, even when the clamped value equals the old one.
    emit OnChange();
    update();
}

void TzPanelMeter::setAlert(int v)
{
    // Alert is held inside Min…Max as they stand when it is set.
    m_alert = std::clamp(v, m_min, m_max);
    update();
}

void TzPanelMeter::setUseAlert(bool on) { m_useAlert = on; update(); }
void TzPanelMeter::setTicks(bool on) { m_ticks = on; update(); }
// A step of 0 (or below) draws no ticks rather than dividing by zero.
void TzPanelMeter::setStepPerTick(int step) { m_stepPerTick = step; update(); }
// A negative thickness would turn the bar inside out; anything thicker than a byte is no scale.
void TzPanelMeter::setScaleWidth(int w) { m_scaleWidth = std::clamp(w, 0, 255); update(); }
void TzPanelMeter::setPanelType(zPanelType t) { m_panelType = t; update(); }
void TzPanelMeter::setHouseColor(const QColor &c) { m_houseColor = c; update(); }
void TzPanelMeter::setHouseStyle(Qt::BrushStyle s) { m_houseStyle = s; update(); }
// Setting either bevel colour turns the steel look off, because paintFace overwrites both colours
// while that look is on.
void TzPanelMeter::setShadowColor(const QColor &c) { m_shadowColor = c; m_steelLook = false; update(); }
void TzPanelMeter::setHighColor(const QColor &c) { m_highColor = c; m_steelLook = false; update(); }
void TzPanelMeter::setFaceColor(const QColor &c) { m_faceColor = c; update(); }
void TzPanelMeter::setNormalColor(const QColor &c) { m_normalColor = c; update(); }
void TzPanelMeter::setAlertColor(const QColor &c) { m_alertColor = c; update(); }
void TzPanelMeter::setHand(const QColor &c) { m_hand = c; update(); }
void TzPanelMeter::setShowAll(bool on) { m_showAll = on; update(); }
void TzPanelMeter::setSteelLook(bool on) { m_steelLook = on; update(); }
void TzPanelMeter::setCaption(const QString &text) { m_caption = text; update(); }

void TzPanelMeter::paintFace(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect all(0, 0, width(), height());
    if (m_steelLook) {
        // The steel look stores grey and white into the bevel colour members themselves, so those
        // colours remain after SteelLook is turned off.
        m_shadowColor = QColor(128, 128, 128);
        m_highColor = Qt::white;
        p.fillRect(all, QBrush(steelTexture()));
    } else if (m_houseStyle == Qt::SolidPattern) {
        p.fillRect(all, m_houseColor);
    } else {
        // A hatched housing leaves gaps between its lines; they show white, the colour of a
        // fresh bitmap, so the pattern stays visible in the default button-face colour.
        p.fillRect(all, m_houseStyle == Qt::NoBrush ? parentColor() : QColor(Qt::white));
        if (m_houseStyle != Qt::NoBrush)
            p.fillRect(all, QBrush(m_houseColor, m_houseStyle));
    }
    // zpEdgeHorz and zpEdgeVert select the edge meters; every other panel type draws the dial.
    switch (m_panelType) {
    case zpEdgeHorz: paintEdgeHorz(p); break;
    case zpEdgeVert: paintEdgeVert(p); break;
    default: paintDial(p); break;
    }
}

void TzPanelMeter::paintEdgeHorz(QPainter &p)
{
    const EdgeHorzLayout g(width(), height());
    const int R = g.right(), B = g.bottom(), bx = g.bx, by = g.by, L = g.length;
    const QColor black(Qt::black);

    // The outer frame has shadow on the outer top-left, highlight one pixel inside it and black on
    // the outer bottom-right. The inner frame around the face reverses this, so the housing looks
    // raised and the face sunk.
    polyline(p, m_shadowColor, {{0, B}, {0, 0}, {R, 0}});
    polyline(p, m_shadowColor, {{R - 1, 1}, {R - 1, B - 1}, {0, B - 1}});
    polyline(p, m_shadowColor, {{bx - 1, B - by + 1}, {bx - 1, by - 1}, {bx + L + 1, by - 1}});
    polyline(p, m_highColor, {{1, B}, {1, 1}, {R, 1}});
    polyline(p, m_highColor, {{bx + L + 1, by}, {bx + L + 1, B - by + 2}, {bx - 1, B - by + 2}});
    polyline(p, black, {{R, 0}, {R, B}, {0, B}});
    polyline(p, black, {{bx, B - by}, {bx, by}, {bx + L, by}});

    fill(p, bx + 1, by + 1, width() - bx, height() - by, m_faceColor);

    const int barTop = g.barTop(m_scaleWidth);
    // The scale bar is drawn in the normal colour over its full length; with alerting on, the part
    // from Alert's column to the right end is painted over in the alert colour.
    fill(p, bx + 1, barTop, bx + L, barTop + m_scaleWidth, m_normalColor);
    if (m_useAlert)
        fill(p, g.column(m_alert, m_min, m_max), barTop, bx + L, barTop + m_scaleWidth, m_alertColor);

    // A zero step draws no ticks. scaleBuckets covers the whole range in at most 101 groups, so
    // even a span of billions stays cheap.
    if (m_ticks && m_stepPerTick != 0) {
        for (const ScaleBucket &b : scaleBuckets(m_min, m_max, m_min, m_max, m_stepPerTick, m_alert, m_useAlert)) {
            // Only groups that hold a multiple of the step get a tick, coloured by the last such
            // multiple.
            if (b.hasMultiple)
                vline(p, g.columnOfPercent(b.pct), g.tickTop(), g.tickBottom(),
                      b.multipleAlert ? m_alertColor : m_normalColor);
        }
    }

    if (!m_caption.isEmpty()) {
        const QRect face(QPoint(bx + 1, by + 1), QPoint(width() - bx, height() - by));
        p.setPen(m_normalColor);
        p.setFont(font());
        // The caption sits at the bottom centre of the face, 2 pixels in from its edges.
        p.drawText(face.adjusted(2, 2, -2, -2), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, m_caption);
    }

    // The needle is drawn last, so the ticks, bar and caption never cover it.
    vline(p, g.column(m_value, m_min, m_max), g.needleTop(), g.needleBottom(), m_hand);
}

void TzPanelMeter::paintEdgeVert(QPainter &p)
{
    const EdgeVertLayout g(width(), height());
    const int R = g.right(), B = g.bottom(), bx = g.bx, by = g.by, L = g.length;
    const QColor black(Qt::black);
    // The face spans (bx+1, by+1)…(Width-bx, Height-by); the inner frame hugs it as in the
    // horizontal meter: shadow and black on the left and top, highlight on the right and bottom.
    const int faceRight = width() - bx, faceBottom = height() - by;

    polyline(p, m_shadowColor, {{0, B}, {0, 0}, {R, 0}});
    polyline(p, m_shadowColor, {{R - 1, 1}, {R - 1, B - 1}, {0, B - 1}});
    polyline(p, m_shadowColor, {{bx - 1, faceBottom}, {bx - 1, by - 1}, {faceRight + 1, by - 1}});
    polyline(p, m_highColor, {{1, B}, {1, 1}, {R, 1}});
    polyline(p, m_highColor, {{faceRight + 1, by}, {faceRight + 1, faceBottom + 1}, {bx - 1, faceBottom + 1}});
    polyline(p, black, {{R, 0}, {R, B}, {0, B}});
    polyline(p, black, {{bx, faceBottom - 1}, {bx, by}, {faceRight, by}});

    fill(p, bx + 1, by + 1, faceRight, faceBottom, m_faceColor);

    const int barLeft = g.barLeft(m_scaleWidth);
    // With alerting on, the alert colour covers the bar from its top end down to Alert's row.
    fill(p, barLeft, by + 1, barLeft + m_scaleWidth, by + L, m_normalColor);
    if (m_useAlert)
        fill(p, barLeft, by + 1, barLeft + m_scaleWidth, g.row(m_alert, m_min, m_max), m_alertColor);

    if (m_ticks && m_stepPerTick != 0) {
        for (const ScaleBucket &b : scaleBuckets(m_min, m_max, m_min, m_max, m_stepPerTick, m_alert, m_useAlert)) {
            if (b.hasMultiple)
                hline(p, g.rowOfPercent(b.pct), g.tickLeft(), g.tickRight(),
                      b.multipleAlert ? m_alertColor : m_normalColor);
        }
    }

    if (!m_caption.isEmpty()) {
        const QRect face(QPoint(bx + 1, by + 1), QPoint(faceRight, faceBottom));
        p.setPen(m_normalColor);
        p.setFont(font());
        // The vertical meter centres its caption in both directions.
        p.drawText(face.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    }

    hline(p, g.row(m_value, m_min, m_max), g.needleLeft(), g.needleRight(), m_hand);
}

void TzPanelMeter::paintDial(QPainter &p)
{
    const DialLayout g(width(), height());
    // Here R and B come straight from the control's size rather than from the layout.
    const int R = width() - 1, B = height() - 1, bx = g.bx, by = g.by, cx = g.cx, py = g.py;
    const int W = width();
    const QColor black(Qt::black);

    polyline(p, m_shadowColor, {{bx - 1, py - by}, {bx - 1, by - 1}, {W - bx, by - 1}});
    polyline(p, m_shadowColor, {{0, B}, {0, 0}, {R, 0}});
    polyline(p, m_shadowColor, {{R - 1, 1}, {R - 1, B - 1}, {0, B - 1}});
    polyline(p, m_highColor, {{W - bx + 1, by - 1}, {W - bx + 1, py - by + 1}, {bx - 1, py - by + 1}});
    polyline(p, m_highColor, {{1, B}, {1, 1}, {R, 1}});
    // With ShowAll, a hub filled in the hand colour is drawn below the face, before the black
    // outer edge.
    if (m_showAll) {
        p.setPen(QPen(black, 1));
        p.setBrush(m_hand);
        p.drawEllipse(QRect(QPoint(cx - bx + 2, py + 2), QPoint(cx + bx - 2, py + 2 * by - 2)));
        p.setBrush(Qt::NoBrush);
    }
    polyline(p, black, {{R, 0}, {R, B}, {0, B}});
    polyline(p, black, {{bx, py - by - 1}, {bx, by}, {W - bx, by}});

    const QRect face(QPoint(bx + 1, by + 1), QPoint(W - bx, py - by));
    fill(p, face.left(), face.top(), face.right(), face.bottom(), m_faceColor);
    if (!m_caption.isEmpty()) {
        p.setPen(m_normalColor);
        p.setFont(font());
        p.drawText(face.adjusted(2, 2, -2, -2), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, m_caption);
    }

    if (m_showAll) {
        // Two lines across the hub, highlight under shadow, form a groove.
        hline(p, py + by, cx - bx + 5, cx + bx - 5, m_highColor);
        hline(p, py + by - 1, cx - bx + 5, cx + bx - 5, m_shadowColor);
    }

    // With ticks off the step is 0, so no group has a multiple and only the scale strokes are
    // drawn.
    const std::int64_t step = m_ticks ? m_stepPerTick : 0;
    // Unlike the edge meters, the dial draws a stroke for every group, coloured by the last value
    // at that place, so the alert zone shows on the scale itself.
    for (const ScaleBucket &b : scaleBuckets(m_min, m_max, m_min, m_max, step, m_alert, m_useAlert)) {
        const auto pt = g.pointOfPercent(b.pct);
        // Each stroke runs from 2 pixels below the scale point up through ScaleWidth pixels; a
        // tick adds two dots just above it.
        vline(p, pt.x, pt.y + 2, pt.y - m_scaleWidth, b.strokeAlert ? m_alertColor : m_normalColor);
        if (b.hasMultiple) {
            p.setPen(QPen(b.multipleAlert ? m_alertColor : m_normalColor, 1));
            p.drawPoint(pt.x, pt.y - m_scaleWidth - 1);
            p.drawPoint(pt.x, pt.y - m_scaleWidth - 2);
        }
    }

    // The needle runs from the scale point for Value's percentage to the pivot; for Min 0, Max 200
    // and Value 50 that is the point at 25 %.
    const auto tip = g.pointOfPercent(scalePercent(m_value, m_min, m_max));
    const auto pivot = g.pivot();
    p.setPen(QPen(m_hand, 1));
    p.drawLine(tip.x, tip.y, pivot.x, pivot.y);
}
