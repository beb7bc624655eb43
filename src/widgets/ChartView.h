#pragma once

#include <QChartView>
#include <QPointer>

class QLineSeries;
class QPrinter;
class QRubberBand;
class QValueAxis;

// Line chart shared by the scan window and the internal log viewer. Each axis has a fixed
// full range and a label increment. Dragging with the left button from upper-left to
// lower-right zooms into the dragged rectangle, dragging from lower-right to upper-left
// restores the full ranges, and holding the right button pans. The chart can be printed,
// saved as a bitmap (.bmp) or a vector picture (.svg), and copied to the clipboard as either.
//
// The operations that need a target take it as a parameter; the *WithDialog slots only ask
// the user for it, so callers and tests can drive everything without a modal dialog.
class ChartView : public QChartView
{
    Q_OBJECT
public:
    explicit ChartView(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;

    QLineSeries *addLineSeries(const QString &name, const QColor &color);
    QList<QLineSeries *> lineSeries() const;
    void clearSeries(); // empties every series, keeps them

    // Fixed full range, label increment (0 lets the chart choose), axis title and the
    // printf-style label format ("%.0f" for labels without decimals).
    void setBottomAxis(double min, double max, double increment, const QString &title = {},
                       const QString &labelFormat = QStringLiteral("%g"));
    void setLeftAxis(double min, double max, double increment, const QString &title = {},
                     const QString &labelFormat = QStringLiteral("%g"));
    QValueAxis *bottomAxis() const { return m_axisX; }
    QValueAxis *leftAxis() const { return m_axisY; }

    void zoomToValues(double x1, double x2, double y1, double y2);
    void resetZoom();
    bool isZoomed() const;

    // Renders the chart as it stands (zoom included).
    QImage toImage(const QSize &size = {}) const;
    QByteArray toSvg(const QSize &size = {}) const;

    bool printTo(QPrinter *printer) const;
    bool saveBitmap(const QString &fileName) const;
    bool saveSvg(const QString &fileName) const;
    // By the file's extension: ".svg" vector, anything else a bitmap.
    bool savePicture(const QString &fileName) const;
    void copyBitmapToClipboard() const;
    void copySvgToClipboard() const;

    static constexpr double kMinLabelSpacingX = 64; // pixels between labels of the bottom axis
    static constexpr double kMinLabelSpacingY = 24;

public slots:
    void printWithDialog();
    void savePictureWithDialog();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct AxisRange {
        double min = 0, max = 1, increment = 0;
    };
    void setupAxis(QValueAxis *axis, AxisRange &full, double min, double max, double increment,
                   const QString &title, const QString &labelFormat);
    void updateTicks();
    QPointF valueAt(const QPointF &viewPos) const;
    void renderTo(QPainter &p, const QRectF &target) const;

    QValueAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    AxisRange m_fullX, m_fullY;
    QRubberBand *m_band = nullptr;
    QPoint m_zoomStart;
    bool m_zooming = false;
    QPoint m_panLast;
    bool m_panning = false;
    bool m_updatingTicks = false;
};
