// Chart view driven as a user would: drags zoom and restore, the right button pans; pictures,
// print-outs and clipboard copies are written and read back.

#include "ChartView.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineSeries>
#include <QMimeData>
#include <QPrinter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

class TestChart : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void seriesAndAxes();
    void dragZoomsAndReverseDragRestores();
    void otherDragsLeaveTheView_data();
    void otherDragsLeaveTheView();
    void rightButtonPans();
    void labelStepFitsTheWidth();
    void savesPictures();
    void printsOnePdfPage();
    void copiesToClipboard();

private:
    QPoint viewPos(QPointF value) const;
    void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton);
    // The view is created in init and deleted in cleanup, so every test starts unzoomed with fresh
    // axes.
    ChartView *m_view = nullptr;
};

void TestChart::init()
{
    m_view = new ChartView;
    m_view->resize(640, 420);
    m_view->setTitle(QStringLiteral("Test chart"));
    // The third argument is the label increment and the last one is the printf-style label format.
    m_view->setBottomAxis(0, 100, 10, QStringLiteral("X"), QStringLiteral("%.0f"));
    m_view->setLeftAxis(0, 100, 10, QStringLiteral("Y"), QStringLiteral("%.0f"));
    auto *a = m_view->addLineSeries(QStringLiteral("A"), Qt::blue);
    auto *b = m_view->addLineSeries(QStringLiteral("B"), QColor(0, 255, 0));
    // Series A rises along the diagonal and series B falls, with 21 points each.
    for (int x = 0; x <= 100; x += 5) {
        a->append(x, x);
        b->append(x, 100 - x);
    }
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    // The plot area gets its size only after layout; waiting here keeps viewPos from mapping
    // against a stale geometry.
    QTRY_VERIFY(m_view->chart()->plotArea().width() > 100);
}

void TestChart::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

// Where a value of the full view lies in viewport pixels.
QPoint TestChart::viewPos(QPointF value) const
{
    // The mapping uses the axes' current ranges, so after a zoom the same value lands on another
    // pixel. With area left 50, width 500 and x 0..100, the value 20 maps to 50 + 0.2 × 500 = 150.
    const QRectF area = m_view->chart()->plotArea();
    const QValueAxis *x = m_view->bottomAxis();
    const QValueAxis *y = m_view->leftAxis();
    const QPointF inChart(area.left() + (value.x() - x->min()) / (x->max() - x->min()) * area.width(),
                          area.bottom() - (value.y() - y->min()) / (y->max() - y->min()) * area.height());
    // Plot coordinates go from chart to scene to viewport, because the mouse events below are sent
    // to the viewport.
    return m_view->mapFromScene(m_view->chart()->mapToScene(inChart));
}

void TestChart::drag(QPoint from, QPoint to, Qt::MouseButton button)
{
    QWidget *vp = m_view->viewport();
    QTest::mousePress(vp, button, Qt::NoModifier, from);
    // The midpoint move gives the view motion between press and release, as a real drag would.
    QTest::mouseMove(vp, (from + to) / 2);
    QTest::mouseMove(vp, to);
    QTest::mouseRelease(vp, button, Qt::NoModifier, to);
}

void TestChart::seriesAndAxes()
{
    QCOMPARE(m_view->title(), QStringLiteral("Test chart"));
    const auto series = m_view->lineSeries();
    QCOMPARE(series.size(), 2);
    QCOMPARE(series[0]->name(), QStringLiteral("A"));
    QCOMPARE(series[0]->color(), QColor(Qt::blue));
    QCOMPARE(series[1]->color(), QColor(0, 255, 0));
    QCOMPARE(m_view->bottomAxis()->titleText(), QStringLiteral("X"));
    QCOMPARE(m_view->leftAxis()->labelFormat(), QStringLiteral("%.0f"));
    m_view->clearSeries();
    QCOMPARE(series[0]->count(), 0);
    QCOMPARE(m_view->lineSeries().size(), 2);
}

void TestChart::dragZoomsAndReverseDragRestores()
{
    // Dragging from upper-left to lower-right in value space zooms to the dragged rectangle.
    drag(viewPos({20, 80}), viewPos({60, 30}));
    const QValueAxis *x = m_view->bottomAxis();
    const QValueAxis *y = m_view->leftAxis();
    QVERIFY(m_view->isZoomed());
    // One pixel is a fifth of a unit here; allow for the rounding of the mouse positions.
    QVERIFY2(qAbs(x->min() - 20) < 0.6 && qAbs(x->max() - 60) < 0.6, qPrintable(QString("%1..%2").arg(x->min()).arg(x->max())));
    QVERIFY2(qAbs(y->min() - 30) < 0.6 && qAbs(y->max() - 80) < 0.6, qPrintable(QString("%1..%2").arg(y->min()).arg(y->max())));

    // A second zoom works inside the first one.
    drag(viewPos({25, 70}), viewPos({45, 40}));
    // The nested zoom covers about 20 units, less than the 40 of the first zoom.
    QVERIFY(x->max() - x->min() < 25);

    // One reverse drag restores the full range, even from two levels deep.
    drag(viewPos({50, 40}), viewPos({30, 70})); // lower-right to upper-left
    QVERIFY(!m_view->isZoomed());
    QCOMPARE(x->min(), 0.0);
    QCOMPARE(x->max(), 100.0);
    QCOMPARE(y->min(), 0.0);
    QCOMPARE(y->max(), 100.0);
}

void TestChart::otherDragsLeaveTheView_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("upper-right") << QPointF(20, 20) << QPointF(60, 70);
    QTest::newRow("lower-left") << QPointF(60, 70) << QPointF(20, 20);
    // The offset is about one pixel, so the view sees this as a click and not as a zoom rectangle.
    QTest::newRow("a click") << QPointF(50, 50) << QPointF(50.2, 49.8);
}

void TestChart::otherDragsLeaveTheView()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    // Zooming first means that a wrongful zoom or restore would show up as changed axis limits.
    m_view->zoomToValues(10, 90, 10, 90);
    drag(viewPos(from), viewPos(to));
    QCOMPARE(m_view->bottomAxis()->min(), 10.0);
    QCOMPARE(m_view->bottomAxis()->max(), 90.0);
    QCOMPARE(m_view->leftAxis()->min(), 10.0);
    QCOMPARE(m_view->leftAxis()->max(), 90.0);
}

// The plot follows the pointer: right-dragging to the right and down shows lower x and higher y.
void TestChart::rightButtonPans()
{
    const QPoint from = viewPos({50, 50});
    const QPoint to = viewPos({30, 40});
    drag(from, to, Qt::RightButton);
    const QValueAxis *x = m_view->bottomAxis();
    const QValueAxis *y = m_view->leftAxis();
    // The pointer moved 20 units left and 10 down in value terms, so the ranges become x 20..120
    // and y 10..110; the span stays 100.
    QVERIFY2(qAbs(x->min() - 20) < 0.6, qPrintable(QString::number(x->min())));
    QVERIFY2(qAbs(y->min() - 10) < 0.6, qPrintable(QString::number(y->min())));
    QVERIFY(qAbs(x->max() - x->min() - 100) < 1e-9);
    QVERIFY(qAbs(y->max() - y->min() - 100) < 1e-9);
    // resetZoom also undoes a pan.
    m_view->resetZoom();
    QVERIFY(!m_view->isZoomed());
}

// The increment is the finest label step; wider steps (× 2, 5, 10 …) keep labels apart.
void TestChart::labelStepFitsTheWidth()
{
    // The span is 400, so step 10 would need 40 labels. The chosen step is the first on the ladder
    // whose label count fits: if fit were 9, step 20 (20 labels) fails and step 50 (8 labels) is
    // used.
    m_view->setBottomAxis(1765, 2165, 10, QStringLiteral("Frequency"), QStringLiteral("%.0f"));
    const QValueAxis *x = m_view->bottomAxis();
    QCOMPARE(x->tickType(), QValueAxis::TicksDynamic);
    const double step = x->tickInterval();
    const double fit = m_view->chart()->plotArea().width() / ChartView::kMinLabelSpacingX;
    QVERIFY2(400 / step <= fit, qPrintable(QString::number(step)));
    const QList<double> ladder{10, 20, 50, 100, 200, 500};
    const int i = ladder.indexOf(step);
    QVERIFY2(i >= 0, qPrintable(QString::number(step)));
    if (i > 0)
        QVERIFY(400 / ladder[i - 1] > fit);

    // A span of 40 at step 10 needs only 4 labels.
    m_view->zoomToValues(1800, 1840, 0, 100); // zoomed in, the finest step fits again
    QCOMPARE(x->tickInterval(), 10.0);

    // An increment of 0 gives fixed ticks instead of dynamic ones.
    m_view->setLeftAxis(0, 8000, 0);
    QCOMPARE(m_view->leftAxis()->tickType(), QValueAxis::TicksFixed);
}

void TestChart::savesPictures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bmp = dir.filePath(QStringLiteral("chart.bmp"));
    QVERIFY(m_view->savePicture(bmp));
    QFile raw(bmp);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // BMP files begin with the bytes "BM".
    QCOMPARE(raw.read(2), QByteArray("BM"));
    const QImage img(bmp);
    QCOMPARE(img.size(), m_view->viewport()->size());
    int blue = 0;
    // This counts strongly blue pixels; more than 50 means series A's line was rendered into the
    // picture.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            blue += img.pixelColor(x, y).blue() > 200 && img.pixelColor(x, y).red() < 80
                    && img.pixelColor(x, y).green() < 80; // antialiased line of series A
    QVERIFY2(blue > 50, "series A is drawn");

    const QString svg = dir.filePath(QStringLiteral("chart.svg"));
    QVERIFY(m_view->savePicture(svg));
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QByteArray text = svgFile.readAll();
    QVERIFY(text.contains("<svg"));
    QVERIFY(text.contains("Test chart"));

    // Saving into a directory that does not exist fails with false in both formats.
    QVERIFY(!m_view->saveBitmap(dir.filePath(QStringLiteral("missing/dir/chart.bmp"))));
    QVERIFY(!m_view->saveSvg(dir.filePath(QStringLiteral("missing/dir/chart.svg"))));
}

void TestChart::printsOnePdfPage()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(m_view->printTo(&printer));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    const QString text = QString::fromLatin1(bytes);
    // The negative lookahead skips the /Pages tree node, so the count covers page objects only.
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 1);
    // A null printer is refused with false.
    QVERIFY(!m_view->printTo(nullptr));
}

void TestChart::copiesToClipboard()
{
    QClipboard *cb = QGuiApplication::clipboard();
    m_view->copyBitmapToClipboard();
    QCOMPARE(cb->image().size(), m_view->viewport()->size());
    m_view->copySvgToClipboard();
    const QMimeData *data = cb->mimeData();
    QVERIFY(data);
    // The SVG copy must sit under the image/svg+xml MIME type and parse as valid SVG.
    const QByteArray svg = data->data(QStringLiteral("image/svg+xml"));
    QVERIFY(svg.contains("<svg"));
    QVERIFY(QSvgRenderer(svg).isValid());
}

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
