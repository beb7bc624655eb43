/*
 * Builds the 8 by 8 steel tile once, inside a function-local static, and hands every caller that
 * same image.
 */
#include "SteelTexture.h"

namespace {

QImage makeSteelTexture()
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(QColor(192, 192, 192));
    for (int y = 1; y < 8; y += 2)
        for (int x = 1; x < 8; x += 2)
            img.setPixel(x, y, qRgb(255, 255, 255));
    return img;
}

} // namespace

const QImage &steelTexture()
{
    static const QImage texture = makeSteelTexture();
    return texture;
}
