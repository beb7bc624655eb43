#include "TzScope.h"

#include "ScopeGeometry.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

using namespace krn::geom;

TzScope::TzScope(QWidget *parent)
    : TzControl(parent)
{
    // The painter walks one history sample per pixel column, so the width may never exceed
    // the history; Qt applies these bounds on every resize.
    setMinimumSize(kMinWidth, kMinHeight);
    setMaximumWidth(kMaxWidth);
    setDefaultSize(122, 100);
}

int TzScope::sample(int trace, int index) const
{
    if (index < 0 || index >= kHistory)
        return 0;
    return trace == 2 ? m_history2[index] : m_history1[index];
}

void TzScope::setMin(int v)
{
    m_min = v > m_max ? m_max - 1 : v;
    update();
}

void TzScope::setMax(int v)
{
    m_max = v < m_min ? m_min + 1 : v;
    update();
}

void TzScope::setChannel1(int v)
{
    m_channel1 = v;
    if (m_autoPush)
        Push();
}

void TzScope::setChannel2(int v)
{
    m_channel2 = v;
    if (m_autoPush)
        Push();
}

void TzScope::setAjust1(int v) { m_ajust1 = v; repaint(); }
void TzScope::setAjust2(int v) { m_ajust2 = v; repaint(); }
void TzScope::setAutoPush(bool on) { m_autoPush = on; }
void TzScope::setShowBeam1(bool on) { m_showBeam1 = on; update(); }
void TzScope::setShowBeam2(bool on) { m_showBeam2 = on; update(); }
void TzScope::setBeam1Color(const QColor &c) { m_beam1Color = c; update(); }
void TzScope::setBeam2Color(const QColor &c) { m_beam2Color = c; update(); }
void TzScope::setShowGrid(bool on) { m_showGrid = on; update(); }
void TzScope::setGridColor(const QColor &c) { m_gridColor = c; update(); }
void TzScope::setGridXstep(int step) { m_gridXstep = std::clamp(step, 0, width()); update(); }
// A zero step means no horizontal grid lines.
void TzScope::setGridYstep(int step) { m_gridYstep = step; update(); }
void TzScope::setFaceColor(const QColor &c) { m_faceColor = c; update(); }

void TzScope::Push()
{
    bool doPush = true;
    emit OnBeforePush(&doPush);
    if (!doPush)
        return;
    std::copy_backward(m_history1.begin(), m_history1.end() - 1, m_history1.end());
    std::copy_backward(m_history2.begin(), m_history2.end() - 1, m_history2.end());
    m_history1[0] = m_channel1;
    m_history2[0] = m_channel2;
    repaint();
}

void TzScope::paintFace(QPainter &p)
{
    const int w = width(), h = height();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, w, h, m_faceColor);
    if (m_showGrid) {
        // Grid lines are one pixel wide and axis-aligned: filling them as rectangles is many
        // times cheaper than stroking them, and the grid is most of a wide screen's paint.
        for (int x : scopeGridColumns(w, m_gridXstep))
            p.fillRect(x, 0, 1, h, m_gridColor);
        for (int y : scopeGridRows(m_min, m_max, m_gridYstep, h))
            p.fillRect(0, y, w, 1, m_gridColor);
    }
    if (m_showBeam1)
        paintTrace(p, m_history1, m_ajust1, m_beam1Color);
    if (m_showBeam2)
        paintTrace(p, m_history2, m_ajust2, m_beam2Color);
}

void TzScope::paintTrace(QPainter &p, const std::array<int, kHistory> &history, int adjust, const QColor &c)
{
    const int w = width(), h = height();
    // A zero span has no scale to draw on; the screen then shows the grid only.
    if (m_max == m_min)
        return;
    const int last = std::min(w, kHistory - 1); // guards the history even if the bounds were bypassed
    QPolygon line(last + 2);
    line[0] = QPoint(w, *scopeTraceRow(history[0], adjust, m_min, m_max, h));
    for (int i = 0; i <= last; ++i)
        line[i + 1] = QPoint(scopeSampleColumn(w, i), *scopeTraceRow(history[i], adjust, m_min, m_max, h));
    p.setPen(QPen(c, 0)); // cosmetic: always one pixel, the cheapest stroke
    p.drawPolyline(line);
}
