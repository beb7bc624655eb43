#pragma once

#include "TzControl.h"

#include <QColor>

class QTimer;

// Status lamp: round, square or plain round, lit or dark in one of nine colour pairs, with
// optional blinking.
class TzLed : public TzControl
{
    Q_OBJECT
public:
    enum LedColorType { lctRed, lctBlue, lctGreen, lctyellow, lctMangenta, lctGrey, lctCyan, lctWhite, lctUser };
    Q_ENUM(LedColorType)
    enum LedStyleType { lstRound, lstSquare, lstSimpleRound };
    Q_ENUM(LedStyleType)

private:
    // "Enabled" means lit; QWidget's own lower-case "enabled" property is unrelated.
    Q_PROPERTY(bool Enabled READ isLit WRITE setLit NOTIFY OnChange)
    Q_PROPERTY(LedColorType LEDColor READ ledColor WRITE setLedColor)
    Q_PROPERTY(LedStyleType LedStyle READ ledStyle WRITE setLedStyle)
    Q_PROPERTY(bool Blink READ blink WRITE setBlink)
    Q_PROPERTY(int BlinkInterval READ blinkInterval WRITE setBlinkInterval)
    Q_PROPERTY(bool SteelLook READ steelLook WRITE setSteelLook)

public:
    // Desktop timers do not tick faster than this; a smaller interval would only load the CPU.
    static constexpr int kMinTimerPeriod = 10;

    explicit TzLed(QWidget *parent = nullptr);

    bool isLit() const { return m_lit; }
    LedColorType ledColor() const { return m_color; }
    LedStyleType ledStyle() const { return m_style; }
    bool blink() const { return m_blinkTimer != nullptr; }
    int blinkInterval() const { return m_blinkInterval; }
    bool steelLook() const { return m_steelLook; }

    // Lit and dark colours of a pair (lctUser has red ones until its owner overrides them).
    static QColor onColor(LedColorType c);
    static QColor offColor(LedColorType c);
    // The colour the lamp is painted with now, after asking the owner for lctUser.
    QColor currentColor();

    void setLit(bool on);
    void setLedColor(LedColorType c);
    void setLedStyle(LedStyleType s);
    void setBlink(bool on);
    void setBlinkInterval(int ms);
    void setSteelLook(bool on);

    void paintFace(QPainter &p) override;

public slots:
    // Dark and not blinking.
    void switchOff();

signals:
    void OnChange();
    // Asked for lctUser before each paint; a handler may replace *TheColor.
    void OnGetOnColor(QColor *TheColor);
    void OnGetOffColor(QColor *TheColor);

private:
    void paintRound(QPainter &p, const QColor &fill);
    void paintSquare(QPainter &p, const QColor &fill);

    bool m_lit = false;
    LedColorType m_color = lctRed;
    LedStyleType m_style = lstRound;
    int m_blinkInterval = 500;
    bool m_steelLook = false;
    QTimer *m_blinkTimer = nullptr;
};
