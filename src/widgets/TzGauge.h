#pragma once

#include "TzControl.h"

#include <QColor>
#include <QPixmap>
#include <QString>

#include <optional>

// Horizontal bar gauge: a continuous bar or a row of LED segments inside optional bevels, with
// a caption formatted from the percentage and/or the value that stays readable across the
// bar's edge.
class TzGauge : public TzControl
{
    Q_OBJECT
public:
    enum gaCaptionStyle { gaPctBar, gaTotalBar, gaTotPct, gaPctTot };
    Q_ENUM(gaCaptionStyle)
    enum BevelKind { bvNone, bvLowered, bvRaised };
    Q_ENUM(BevelKind)

private:
    Q_PROPERTY(int Min READ min WRITE setMin)
    Q_PROPERTY(int Max READ max WRITE setMax)
    Q_PROPERTY(int Value READ value WRITE setValue)
    Q_PROPERTY(int Percent READ percent WRITE setPercent)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(gaCaptionStyle CaptionStyle READ captionStyle WRITE setCaptionStyle)
    Q_PROPERTY(QColor BarColor READ barColor WRITE setBarColor)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(int NumberOfLed READ numberOfLed WRITE setNumberOfLed)
    Q_PROPERTY(int SpaceBetweenLed READ spaceBetweenLed WRITE setSpaceBetweenLed)
    Q_PROPERTY(int Margin READ margin WRITE setMargin)
    Q_PROPERTY(BevelKind BevelInner READ bevelInner WRITE setBevelInner)
    Q_PROPERTY(BevelKind BevelOuter READ bevelOuter WRITE setBevelOuter)
    Q_PROPERTY(int BevelWidth READ bevelWidth WRITE setBevelWidth)
    Q_PROPERTY(int FrameWidth READ frameWidth WRITE setFrameWidth)
    Q_PROPERTY(QPixmap Glyph READ glyph WRITE setGlyph)
    Q_PROPERTY(bool DrawOnlyWhenPCTChanged READ drawOnlyWhenPctChanged WRITE setDrawOnlyWhenPctChanged)

public:
    explicit TzGauge(QWidget *parent = nullptr);

    int min() const { return m_min; }
    int max() const { return m_max; }
    int value() const { return m_value; }
    int percent() const;
    QString caption() const { return m_caption; }
    gaCaptionStyle captionStyle() const { return m_captionStyle; }
    QColor barColor() const { return m_barColor; }
    // The parent's background unless a colour of its own was set.
    QColor color() const;
    int numberOfLed() const { return m_numberOfLed; }
    int spaceBetweenLed() const { return m_spaceBetweenLed; }
    int margin() const { return m_margin; }
    BevelKind bevelInner() const { return m_bevelInner; }
    BevelKind bevelOuter() const { return m_bevelOuter; }
    int bevelWidth() const { return m_bevelWidth; }
    int frameWidth() const { return m_frameWidth; }
    QPixmap glyph() const { return m_glyph; }
    bool drawOnlyWhenPctChanged() const { return m_drawOnlyWhenPctChanged; }

    // The caption as it is drawn now.
    QString captionText() const;
    // The area inside bevels, frame and margin where the bar is drawn.
    QRect barRect() const;

    void setMin(int v);
    void setMax(int v);
    void setValue(int v);
    void setPercent(int p);
    void setCaption(const QString &format);
    void setCaptionStyle(gaCaptionStyle s);
    void setBarColor(const QColor &c);
    void setColor(const QColor &c);
    void setNumberOfLed(int n);
    void setSpaceBetweenLed(int px);
    void setMargin(int px);
    void setBevelInner(BevelKind b);
    void setBevelOuter(BevelKind b);
    void setBevelWidth(int px);
    void setFrameWidth(int px);
    void setGlyph(const QPixmap &pm);
    void setDrawOnlyWhenPctChanged(bool on);

    // Adds delta to Value (saturating, then clamped like any write).
    void stepBy(int delta);
    // Re-tiles the glyph over the whole control; done on every resize and glyph change.
    void rebuildTiledGlyph();

    void paintFace(QPainter &p) override;

signals:
    void OnMinimum();
    void OnMaximum();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void writeValue(qint64 v);
    void drawBevel(QPainter &p, QRect &r, BevelKind kind) const;
    void fillBar(QPainter &p, const QRect &r) const;

    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    QString m_caption;
    gaCaptionStyle m_captionStyle = gaPctBar;
    QColor m_barColor{255, 0, 255};
    std::optional<QColor> m_color;
    int m_numberOfLed = 0;
    int m_spaceBetweenLed = 1;
    int m_margin = 1;
    BevelKind m_bevelInner = bvNone;
    BevelKind m_bevelOuter = bvRaised;
    int m_bevelWidth = 1;
    int m_frameWidth = 0;
    QPixmap m_glyph;
    QPixmap m_tiled;
    bool m_drawOnlyWhenPctChanged = false;
};
