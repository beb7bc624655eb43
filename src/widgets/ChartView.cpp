/*
 * A QChartView subclass with one value axis at the bottom and one at the left, each remembering
 * its full range and label increment in an AxisRange. The mouse handlers turn left drags into a
 * zoom or a reset, and right drags into panning, all by setting axis ranges. Each range change,
 * plot-area change or resize reruns updateTicks, which picks a label step through labelStep so
 * labels keep a minimum pixel spacing. Image, SVG, print and clipboard output all paint through
 * renderTo, so they show the current zoom.
 */
#include "ChartView.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLegend>
#include <QLineSeries>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRubberBand>
#include <QSvgGenerator>
#include <QValueAxis>

#include <cmath>

namespace {

const QString kSaveCaption = QStringLiteral("Save Graph");
const QString kSvgFilter = QStringLiteral("Vector picture (*.svg)");
const QString kBmpFilter = QStringLiteral("Bitmap (*.bmp)");
const QString kSvgMime = QStringLiteral("image/svg+xml");

// A drag shorter than this is a click, not a zoom request.
constexpr int kMinDrag = 4;

// Smallest of increment × 1, 2, 5, 10, 20, 50… that fits `maxLabels` labels into `range`:
// the increment is the finest label step; coarser ones keep labels from overlapping.
double labelStep(double range, double increment, double maxLabels)
{
    // Bad input keeps the increment unchanged. For range 100, increment 1 and 6.4 labels, the
    // tries are 1, 2, 5, 10 and 20, and 20 is the first step giving at most 6.4 labels, so it is
    // returned.
    if (increment <= 0 || range <= 0 || !std::isfinite(range))
        return increment;
    // At least one label, so a tiny plot area still gets a step.
    maxLabels = std::max(maxLabels, 1.0);
    static constexpr double kFactors[] = {1, 2, 5};
    double decade = 1;
    // The guard stops after 64 decades. If nothing fits by then, the whole range becomes one step.
    for (int guard = 0; guard < 64; ++guard, decade *= 10) {
        for (double f : kFactors) {
            const double step = increment * f * decade;
            if (range / step <= maxLabels)
                return step;
        }
    }
    return range;
}

} // namespace

ChartView::ChartView(QWidget *parent)
    // The chart is handed to the base constructor: replacing the view's default chart
    // later with setChart() would release the default one to nobody and leak it.
    : QChartView(new QChart, parent)
{
    QChart *c = chart();
    c->legend()->setVisible(true);
    c->legend()->setAlignment(Qt::AlignBottom);
    setRenderHint(QPainter::Antialiasing);
    // The built-in rubber band and drag are off because the mouse handlers below do zoom and pan
    // themselves.
    setRubberBand(QChartView::NoRubberBand);
    setDragMode(QGraphicsView::NoDrag);

    m_axisX = new QValueAxis(c);
    m_axisY = new QValueAxis(c);
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);
    // Until setBottomAxis or setLeftAxis is called, both axes show 0 to 100 with increment 0,
    // which means fixed ticks.
    setupAxis(m_axisX, m_fullX, 0, 100, 0, {}, QStringLiteral("%g"));
    setupAxis(m_axisY, m_fullY, 0, 100, 0, {}, QStringLiteral("%g"));
    // Zooming and panning emit rangeChanged, and layout changes emit plotAreaChanged, so labels
    // are re-stepped after either.
    connect(m_axisX, &QValueAxis::rangeChanged, this, &ChartView::updateTicks);
    connect(m_axisY, &QValueAxis::rangeChanged, this, &ChartView::updateTicks);
    connect(c, &QChart::plotAreaChanged, this, &ChartView::updateTicks);

    // As a child of the viewport, the band uses the same coordinates as the mouse event positions.
    m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
    m_band->hide();
}

void ChartView::setTitle(const QString &title) { chart()->setTitle(title); }
QString ChartView::title() const { return chart()->title(); }

QLineSeries *ChartView::addLineSeries(const QString &name, const QColor &color)
{
    auto *s = new QLineSeries(chart());
    s->setName(name);
    s->setColor(color);
    chart()->addSeries(s);
    s->attachAxis(m_axisX);
    s->attachAxis(m_axisY);
    return s;
}

QList<QLineSeries *> ChartView::lineSeries() const
{
    QList<QLineSeries *> out;
    // qobject_cast skips any series that is not a line series.
    for (QAbstractSeries *s : chart()->series())
        if (auto *l = qobject_cast<QLineSeries *>(s))
            out.append(l);
    return out;
}

void ChartView::clearSeries()
{
    for (QLineSeries *s : lineSeries())
        s->clear();
}

void ChartView::setupAxis(QValueAxis *axis, AxisRange &full, double min, double max, double increment,
                          const QString &title, const QString &labelFormat)
{
    // Reversed bounds are swapped, and a negative increment becomes 0, which means fixed ticks.
    if (max < min)
        std::swap(min, max);
    // full is stored before setRange because the rangeChanged it may emit runs updateTicks, which
    // reads full.
    full = {min, max, std::max(increment, 0.0)};
    axis->setTitleText(title);
    axis->setLabelFormat(labelFormat);
    axis->setRange(min, max);
    // Called directly so a new increment takes effect even when the range is unchanged and no
    // signal fires.
    updateTicks();
}

void ChartView::setBottomAxis(double min, double max, double increment, const QString &title,
                              const QString &labelFormat)
{
    setupAxis(m_axisX, m_fullX, min, max, increment, title, labelFormat);
}

void ChartView::setLeftAxis(double min, double max, double increment, const QString &title,
                            const QString &labelFormat)
{
    setupAxis(m_axisY, m_fullY, min, max, increment, title, labelFormat);
}

void ChartView::updateTicks()
{
    // The flag stops nested calls if changing tick settings re-emits a connected signal.
    if (m_updatingTicks || !m_axisX || !m_axisY)
        return;
    m_updatingTicks = true;
    const QRectF area = chart()->plotArea();
    auto apply = [](QValueAxis *axis, const AxisRange &full, double extent, double spacing) {
        if (full.increment <= 0) {
            // With no increment, the axis falls back to its own fixed tick count.
            axis->setTickType(QValueAxis::TicksFixed);
            return;
        }
        const double range = axis->max() - axis->min();
        // The label count comes from pixels: a 640-pixel-wide plot area at 64 pixels per label
        // allows 10 labels.
        const double maxLabels = extent > 0 ? extent / spacing : 10.0;
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0.0); // labels on multiples of the step
        axis->setTickInterval(labelStep(range, full.increment, maxLabels));
    };
    apply(m_axisX, m_fullX, area.width(), kMinLabelSpacingX);
    apply(m_axisY, m_fullY, area.height(), kMinLabelSpacingY);
    m_updatingTicks = false;
}

void ChartView::zoomToValues(double x1, double x2, double y1, double y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    // The negated comparisons also reject equal bounds and NaN.
    if (!(x2 > x1) || !(y2 > y1))
        return;
    m_axisX->setRange(x1, x2);
    m_axisY->setRange(y1, y2);
}

void ChartView::resetZoom()
{
    m_axisX->setRange(m_fullX.min, m_fullX.max);
    m_axisY->setRange(m_fullY.min, m_fullY.max);
}

bool ChartView::isZoomed() const
{
    // The comparison is exact, so any pan that shifts a range also counts as zoomed.
    return m_axisX->min() != m_fullX.min || m_axisX->max() != m_fullX.max
           || m_axisY->min() != m_fullY.min || m_axisY->max() != m_fullY.max;
}

QPointF ChartView::valueAt(const QPointF &viewPos) const
{
    // The position is mapped from view to scene to chart coordinates, then scaled across the plot
    // area. Y is inverted because pixel rows grow downward. For example, with a plot area at left
    // 50 and width 400, x = 250 on an axis of 0 to 100 gives 50.
    const QPointF chartPos = chart()->mapFromScene(mapToScene(viewPos.toPoint()));
    const QRectF area = chart()->plotArea();
    // An empty plot area would divide by zero, so the minimum corner is returned instead.
    if (area.width() <= 0 || area.height() <= 0)
        return {m_axisX->min(), m_axisY->min()};
    const double fx = (chartPos.x() - area.left()) / area.width();
    const double fy = (chartPos.y() - area.top()) / area.height();
    return {m_axisX->min() + fx * (m_axisX->max() - m_axisX->min()),
            m_axisY->max() - fy * (m_axisY->max() - m_axisY->min())};
}

void ChartView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_zooming = true;
        m_zoomStart = pos;
        m_band->setGeometry(QRect(pos, QSize()));
        m_band->show();
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        m_panning = true;
        m_panLast = pos;
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_zooming) {
        m_band->setGeometry(QRect(m_zoomStart, pos).normalized());
        event->accept();
        return;
    }
    if (m_panning) {
        const QRectF area = chart()->plotArea();
        const QPoint d = pos - m_panLast;
        m_panLast = pos;
        if (area.width() > 0 && area.height() > 0) {
            // The plot follows the pointer: dragging right brings lower values into view,
            // dragging down higher ones.
            const double dx = -d.x() / area.width() * (m_axisX->max() - m_axisX->min());
            // For example, with a plot width of 400 and a range of 0 to 100, dragging 40 pixels
            // right gives dx = -10, so the range becomes -10 to 90.
            const double dy = d.y() / area.height() * (m_axisY->max() - m_axisY->min());
            m_axisX->setRange(m_axisX->min() + dx, m_axisX->max() + dx);
            m_axisY->setRange(m_axisY->min() + dy, m_axisY->max() + dy);
        }
        event->accept();
        return;
    }
    QChartView::mouseMoveEvent(event);
}

void ChartView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_zooming && event->button() == Qt::LeftButton) {
        m_zooming = false;
        m_band->hide();
        const QPoint d = pos - m_zoomStart;
        // Both offsets must reach kMinDrag in the same direction. A short drag, or one that is
        // down-left or up-right, changes nothing.
        if (d.x() >= kMinDrag && d.y() >= kMinDrag) {
            const QPointF a = valueAt(m_zoomStart);
            const QPointF b = valueAt(pos);
            // zoomToValues sorts each pair itself, so the order of the corners does not matter.
            zoomToValues(a.x(), b.x(), b.y(), a.y());
        } else if (d.x() <= -kMinDrag && d.y() <= -kMinDrag) {
            resetZoom();
        }
        event->accept();
        return;
    }
    if (m_panning && event->button() == Qt::RightButton) {
        m_panning = false;
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void ChartView::contextMenuEvent(QContextMenuEvent *event)
{
    // The right button pans; it opens no menu.
    event->accept();
}

void ChartView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    updateTicks();
}

void ChartView::renderTo(QPainter &p, const QRectF &target) const
{
    // QGraphicsView::render is non-const, hence the cast. KeepAspectRatio fits the visible
    // viewport into the target without stretching it.
    auto *self = const_cast<ChartView *>(this);
    self->QGraphicsView::render(&p, target, viewport()->rect(), Qt::KeepAspectRatio);
}

QImage ChartView::toImage(const QSize &size) const
{
    const QSize sz = size.isValid() ? size : viewport()->size();
    // At least 1×1, so a widget that has not been shown still gives a valid image. QImage starts
    // uninitialised, hence the white fill.
    QImage img(sz.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    renderTo(p, QRectF(QPointF(0, 0), QSizeF(img.size())));
    return img;
}

QByteArray ChartView::toSvg(const QSize &size) const
{
    const QSize sz = (size.isValid() ? size : viewport()->size()).expandedTo(QSize(1, 1));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator gen;
    gen.setOutputDevice(&buffer);
    gen.setSize(sz);
    gen.setViewBox(QRect(QPoint(0, 0), sz));
    gen.setTitle(title());
    {
        QPainter p(&gen);
        renderTo(p, QRectF(QPointF(0, 0), QSizeF(sz)));
    }
    return bytes;
}

bool ChartView::printTo(QPrinter *printer) const
{
    if (!printer)
        return false;
    QPainter p;
    if (!p.begin(printer))
        return false;
    // The chart fills the printable area at the printer's resolution.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    renderTo(p, QRectF(QPointF(0, 0), page.size()));
    return p.end();
}

bool ChartView::saveBitmap(const QString &fileName) const
{
    return toImage().save(fileName, "BMP");
}

bool ChartView::saveSvg(const QString &fileName) const
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray svg = toSvg();
    // Success requires every byte to be written.
    return f.write(svg) == svg.size();
}

bool ChartView::savePicture(const QString &fileName) const
{
    // ".SVG" also matches. Any other suffix, or none, goes to saveBitmap, which always writes BMP
    // data.
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0)
        return saveSvg(fileName);
    return saveBitmap(fileName);
}

void ChartView::copyBitmapToClipboard() const
{
    QGuiApplication::clipboard()->setImage(toImage());
}

void ChartView::copySvgToClipboard() const
{
    // The clipboard takes ownership of the QMimeData.
    auto *data = new QMimeData;
    data->setData(kSvgMime, toSvg());
    QGuiApplication::clipboard()->setMimeData(data);
}

void ChartView::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printTo(&printer);
}

void ChartView::savePictureWithDialog()
{
    QString selected = kSvgFilter;
    QString name = QFileDialog::getSaveFileName(this, kSaveCaption, QString(),
                                                kSvgFilter + QStringLiteral(";;") + kBmpFilter, &selected);
    if (name.isEmpty())
        return;
    // A name without a suffix gets the one matching the chosen filter, so "graph" with the bitmap
    // filter becomes "graph.bmp". Names with any other suffix keep it.
    if (QFileInfo(name).suffix().isEmpty())
        name += selected == kBmpFilter ? QStringLiteral(".bmp") : QStringLiteral(".svg");
    savePicture(name);
}
