#pragma once
// A pixel font five pixels high for legends too small for an outline font
// (the crew-alerting panel's miniature tiles): upper-case letters, digits
// and a few signs, one pixel between letters, two for a space; "^" draws
// a delta.  Letters it does not know are left out.
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <string_view>

namespace art {

inline constexpr int kPixelFontHeight = 5;
int pixel_text_width(std::string_view text);
// Draws the text with its top left corner at x, y, one square per pixel.
void draw_pixel_text(QPainter& p, int x, int y, std::string_view text, QColor colour);
// A one-line legend centred in a box: in the bold outline font from `px`
// down to six pixels, the largest that fits the box's width; in the pixel
// font where none does.
void draw_legend(QPainter& p, const QRectF& box, std::string_view text, double px, QColor colour);

}  // namespace art
