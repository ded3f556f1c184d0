#pragma once
// The Qt backend's view of the toolkit's colours, fonts and pixel buffers.
#include <QColor>
#include <QFont>
#include <QImage>

#include "toolkit/Graphics.h"

QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);
// The font Qt draws a TFont with.
QFont QtFont(const TFont& font);
// A QImage over the pixels (no copy): valid while they are.
QImage QtImageView(const TPixelView& pixels);
// A copy of a bitmap's pixels as an image.
QImage QtImage(const TBitmap& bitmap);
// A view of an RGB32 image's pixels (no copy): valid while the image is unchanged.
TPixelView PixelsOfImage(QImage& image);
