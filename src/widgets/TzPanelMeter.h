/*
 * Declares an analogue meter widget built on TzControl. Its settings are Qt properties: the
 * getters read the fields below inline, while the setters, the paintFace override and three
 * private shape painters are defined out of line. Value is the only property with a change signal,
 * OnChange. isInAlert returns a flag that starts false and, per its comment, follows the OnAlert
 * and OnNotAlert signals. Q_ENUM registers the panel shape enum, so PanelType can be read and
 * written by name through the meta-object.
 */
#pragma once

#include "TzControl.h"

#include <QColor>
#include <QString>

// Analogue meter: a dial, or an edge meter lying horizontally or standing vertically, with a
// needle, a scale bar, tick marks and an optional alert zone at the top of the scale.
class TzPanelMeter : public TzControl
{
    Q_OBJECT
public:
    // Selects the shape drawn: a dial by default (see m_panelType), or a horizontal or vertical
    // edge meter. The three private painters are named after these three shapes.
    enum zPanelType { zpStandard, zpEdgeHorz, zpEdgeVert };
    Q_ENUM(zPanelType)

private:
    // The properties sit in a private section, but moc exposes them through the meta-object all
    // the same. READ and WRITE name the public accessors below. Only Value declares NOTIFY, so
    // property watchers hear of changes to no other property.
    Q_PROPERTY(int Min READ min WRITE setMin)
    Q_PROPERTY(int Max READ max WRITE setMax)
    Q_PROPERTY(int Value READ value WRITE setValue NOTIFY OnChange)
    Q_PROPERTY(int Alert READ alert WRITE setAlert)
    Q_PROPERTY(bool UseAlert READ useAlert WRITE setUseAlert)
    Q_PROPERTY(bool Ticks READ ticks WRITE setTicks)
    Q_PROPERTY(int StepPerTick READ stepPerTick WRITE setStepPerTick)
    Q_PROPERTY(int ScaleWidth READ scaleWidth WRITE setScaleWidth)
    Q_PROPERTY(zPanelType PanelType READ panelType WRITE setPanelType)
    Q_PROPERTY(QColor HouseColor READ houseColor WRITE setHouseColor)
    Q_PROPERTY(Qt::BrushStyle HouseStyle READ houseStyle WRITE setHouseStyle)
    Q_PROPERTY(QColor ShadowColor READ shadowColor WRITE setShadowColor)
    Q_PROPERTY(QColor HighColor READ highColor WRITE setHighColor)
    Q_PROPERTY(QColor FaceColor READ faceColor WRITE setFaceColor)
    Q_PROPERTY(QColor NormalColor READ normalColor WRITE setNormalColor)
    Q_PROPERTY(QColor AlertColor READ alertColor WRITE setAlertColor)
    Q_PROPERTY(QColor Hand READ hand WRITE setHand)
    Q_PROPERTY(bool ShowAll READ showAll WRITE setShowAll)
    Q_PROPERTY(bool SteelLook READ steelLook WRITE setSteelLook)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    explicit TzPanelMeter(QWidget *parent = nullptr);

    int min() const { return m_min; }
    int max() const { return m_max; }
    int value() const { return m_value; }
    int alert() const { return m_alert; }
    bool useAlert() const { return m_useAlert; }
    bool ticks() const { return m_ticks; }
    int stepPerTick() const { return m_stepPerTick; }
    int scaleWidth() const { return m_scaleWidth; }
    zPanelType panelType() const { return m_panelType; }
    QColor houseColor() const { return m_houseColor; }
    Qt::BrushStyle houseStyle() const { return m_houseStyle; }
    QColor shadowColor() const { return m_shadowColor; }
    QColor highColor() const { return m_highColor; }
    QColor faceColor() const { return m_faceColor; }
    QColor normalColor() const { return m_normalColor; }
    QColor alertColor() const { return m_alertColor; }
    QColor hand() const { return m_hand; }
    bool showAll() const { return m_showAll; }
    bool steelLook() const { return m_steelLook; }
    QString caption() const { return m_caption; }
    // Whether the needle stands in the alert zone (as last reported by OnAlert / OnNotAlert).
    bool isInAlert() const { return m_inAlert; }

    void setMin(int v);
    void setMax(int v);
    void setValue(int v);
    void setAlert(int v);
    void setUseAlert(bool on);
    void setTicks(bool on);
    void setStepPerTick(int step);
    void setScaleWidth(int w);
    void setPanelType(zPanelType t);
    void setHouseColor(const QColor &c);
    void setHouseStyle(Qt::BrushStyle s);
    void setShadowColor(const QColor &c);
    void setHighColor(const QColor &c);
    void setFaceColor(const QColor &c);
    void setNormalColor(const QColor &c);
    void setAlertColor(const QColor &c);
    void setHand(const QColor &c);
    void setShowAll(bool on);
    void setSteelLook(bool on);
    void setCaption(const QString &text);

    void paintFace(QPainter &p) override;

signals:
    // NOTIFY signal of the Value property. It carries no argument, so a handler must call value()
    // to learn the new reading.
    void OnChange();
    void OnAlert();
    void OnNotAlert();

private:
    void paintEdgeHorz(QPainter &p);
    void paintEdgeVert(QPainter &p);
    void paintDial(QPainter &p);

    // Defaults give a 0 to 100 scale and an alert limit of 75, with the alert zone switched on.
    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    int m_alert = 75;
    bool m_useAlert = true;
    bool m_ticks = true;
    int m_stepPerTick = 10;
    int m_scaleWidth = 2;
    zPanelType m_panelType = zpStandard;
    // The house, shadow and high colours start as default-constructed QColor values, which Qt
    // treats as invalid until a colour is set.
    QColor m_houseColor;
    Qt::BrushStyle m_houseStyle = Qt::DiagCrossPattern;
    QColor m_shadowColor;
    QColor m_highColor;
    QColor m_faceColor{Qt::white};
    QColor m_normalColor{Qt::black};
    QColor m_alertColor{Qt::red};
    // The needle colour defaults to RGB 0, 128, 0, a mid green.
    QColor m_hand{0, 128, 0};
    bool m_showAll = true;
    bool m_steelLook = false;
    QString m_caption;
    // Starts false, so the meter counts as outside the alert zone until told otherwise.
    bool m_inAlert = false;
};
