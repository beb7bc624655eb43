#include "StatusIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = 16;

QPixmap canvas()
{
    QPixmap p(kSize, kSize);
    p.fill(Qt::transparent);
    return p;
}

// Two plugs facing each other: joined when connected, apart when not.
void drawPlugs(QPainter& g, const QColor& body, bool joined, const QColor& spark)
{
    const int gap = joined ? 0 : 3;
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(body);
    g.drawRect(1, 5, 5 - gap, 6);
    g.drawRect(10 + gap, 5, 5 - gap, 6);
    g.setPen(QPen(Qt::black, 1));
    g.drawLine(6 - gap, 7, 10 + gap, 7);
    g.drawLine(6 - gap, 9, 10 + gap, 9);
    if (spark.isValid()) {
        g.setPen(Qt::NoPen);
        g.setBrush(spark);
        g.drawEllipse(QPoint(8, 8), 3, 3);
    }
}

} // namespace

namespace StatusIcons {

QPixmap comm(int index)
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, false);
    switch (index) {
    case 0: drawPlugs(g, QColor(0, 160, 0), true, QColor()); break;              // idle, connected
    case 1: drawPlugs(g, QColor(0, 160, 0), true, QColor(255, 230, 0)); break;   // traffic
    case 2: drawPlugs(g, QColor(200, 0, 0), true, QColor(255, 60, 60)); break;   // error
    case 3: drawPlugs(g, QColor(128, 128, 128), false, QColor()); break;         // nothing connected
    default: drawPlugs(g, QColor(0, 90, 200), false, QColor()); break;           // gateway, no port open
    }
    return p;
}

QPixmap log(int index)
{
    QPixmap p = canvas();
    QPainter g(&p);
    // A page with lines; filled lines (and a red dot) mean logging runs.
    g.setPen(Qt::black);
    g.setBrush(Qt::white);
    g.drawRect(3, 1, 10, 14);
    const int lines = index <= 0 ? 0 : index == 1 ? 1 : std::min(4, index - 1);
    g.setPen(QColor(0, 0, 160));
    for (int i = 0; i < lines; ++i)
        g.drawLine(5, 4 + 3 * i, 11, 4 + 3 * i);
    if (index == 2 || index == 5) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(220, 0, 0));
        g.drawEllipse(QPoint(12, 12), 2, 2);
    }
    return p;
}

} // namespace StatusIcons
