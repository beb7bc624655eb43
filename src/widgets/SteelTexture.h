#pragma once

#include <QImage>

// The brushed-steel texture shared by every control with the steel look: 8 by 8 pixels of
// silver with a white pixel wherever both the column and the row are odd. It is made on first
// use and lives until the program ends; it is used as a tiled brush.
const QImage &steelTexture();

