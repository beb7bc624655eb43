#pragma once

#include "TzControl.h"

#include <QColor>

#include <array>

// Two-channel strip chart drawn like an oscilloscope screen. Samples enter at the right edge
// and march left one pixel per push; each trace keeps the last 1001 samples, enough for the
// widest screen (1000 pixels draw samples 0…1000).
class TzScope : public TzControl
{
    Q_OBJECT
    Q_PROPERTY(int Min READ min WRITE setMin)
    Q_PROPERTY(int Max READ max WRITE setMax)
    Q_PROPERTY(int Channel1 READ channel1 WRITE setChannel1)
    Q_PROPERTY(int Channel2 READ channel2 WRITE setChannel2)
    Q_PROPERTY(int Ajust1 READ ajust1 WRITE setAjust1)
    Q_PROPERTY(int Ajust2 READ ajust2 WRITE setAjust2)
    Q_PROPERTY(bool AutoPush READ autoPush WRITE setAutoPush)
    Q_PROPERTY(bool ShowBeam1 READ showBeam1 WRITE setShowBeam1)
    Q_PROPERTY(bool ShowBeam2 READ showBeam2 WRITE setShowBeam2)
    Q_PROPERTY(QColor Beam1Color READ beam1Color WRITE setBeam1Color)
    Q_PROPERTY(QColor Beam2Color READ beam2Color WRITE setBeam2Color)
    Q_PROPERTY(bool ShowGrid READ showGrid WRITE setShowGrid)
    Q_PROPERTY(QColor GridColor READ gridColor WRITE setGridColor)
    Q_PROPERTY(int GridXstep READ gridXstep WRITE setGridXstep)
    Q_PROPERTY(int GridYstep READ gridYstep WRITE setGridYstep)
    Q_PROPERTY(QColor FaceColor READ faceColor WRITE setFaceColor)

public:
    static constexpr int kHistory = 1001;
    static constexpr int kMinWidth = 20;
    static constexpr int kMaxWidth = kHistory - 1;
    static constexpr int kMinHeight = 35;

    explicit TzScope(QWidget *parent = nullptr);

    int min() const { return m_min; }
    int max() const { return m_max; }
    int channel1() const { return m_channel1; }
    int channel2() const { return m_channel2; }
    int ajust1() const { return m_ajust1; }
    int ajust2() const { return m_ajust2; }
    bool autoPush() const { return m_autoPush; }
    bool showBeam1() const { return m_showBeam1; }
    bool showBeam2() const { return m_showBeam2; }
    QColor beam1Color() const { return m_beam1Color; }
    QColor beam2Color() const { return m_beam2Color; }
    bool showGrid() const { return m_showGrid; }
    QColor gridColor() const { return m_gridColor; }
    int gridXstep() const { return m_gridXstep; }
    int gridYstep() const { return m_gridYstep; }
    QColor faceColor() const { return m_faceColor; }

    // Sample `index` (0 = newest) of trace 1 or 2; 0 outside the history.
    int sample(int trace, int index) const;

    void setMin(int v);
    void setMax(int v);
    void setChannel1(int v);
    void setChannel2(int v);
    void setAjust1(int v);
    void setAjust2(int v);
    void setAutoPush(bool on);
    void setShowBeam1(bool on);
    void setShowBeam2(bool on);
    void setBeam1Color(const QColor &c);
    void setBeam2Color(const QColor &c);
    void setShowGrid(bool on);
    void setGridColor(const QColor &c);
    void setGridXstep(int step);
    void setGridYstep(int step);
    void setFaceColor(const QColor &c);

    void paintFace(QPainter &p) override;

public slots:
    // Shifts both histories one place older and stores the present channel values as the
    // newest samples, unless a handler of OnBeforePush clears *DoPush.
    void Push();

signals:
    // Connect directly (the default for objects in one thread); the flag is read back after
    // the handlers have run.
    void OnBeforePush(bool *DoPush);

private:
    void paintTrace(QPainter &p, const std::array<int, kHistory> &history, int adjust, const QColor &c);

    int m_min = 0;
    int m_max = 100;
    int m_channel1 = 0;
    int m_channel2 = 0;
    int m_ajust1 = 0;
    int m_ajust2 = 0;
    bool m_autoPush = false;
    bool m_showBeam1 = true;
    bool m_showBeam2 = false;
    QColor m_beam1Color{0, 255, 0};
    QColor m_beam2Color{255, 255, 0};
    bool m_showGrid = true;
    QColor m_gridColor{0, 128, 0};
    int m_gridXstep = 10;
    int m_gridYstep = 10;
    QColor m_faceColor{Qt::black};
    std::array<int, kHistory> m_history1{};
    std::array<int, kHistory> m_history2{};
};
