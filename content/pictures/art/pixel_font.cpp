#include "content/pictures/art/pixel_font.h"

#include "content/pictures/art/art.h"

#include <QFontMetricsF>
#include <array>
#include <cmath>
#include <cstring>

namespace art {

namespace {

struct Glyph {
  char c;
  std::array<const char*, kPixelFontHeight> rows;  // '#' lit, one string per row, all of one width
};

constexpr Glyph kGlyphs[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},     {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}},     {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},     {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}},     {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"#", "#", "#", "#", "#"}},               {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},     {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
    {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}}, {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'P', {"##.", "#.#", "##.", "#..", "#.."}},     {'Q', {".#.", "#.#", "#.#", "##.", ".##"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},     {'S', {".##", "#..", ".#.", "..#", "##."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},     {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},     {'W', {"#...#", "#...#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},     {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'Z', {"###", "..#", ".#.", "#..", "###"}},     {'0', {"###", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#", "##", ".#", ".#", ".#"}},          {'2', {"##.", "..#", ".#.", "#..", "###"}},
    {'3', {"##.", "..#", ".#.", "..#", "##."}},     {'4', {"#.#", "#.#", "###", "..#", "..#"}},
    {'5', {"###", "#..", "##.", "..#", "##."}},     {'6', {".##", "#..", "##.", "#.#", ".#."}},
    {'7', {"###", "..#", ".#.", ".#.", ".#."}},     {'8', {".#.", "#.#", ".#.", "#.#", ".#."}},
    {'9', {".#.", "#.#", ".##", "..#", "##."}},     {'/', {"..#", "..#", ".#.", "#..", "#.."}},
    {'-', {"...", "...", "###", "...", "..."}},     {'&', {".#.", "#.#", ".#.", "#.#", ".##"}},
    {'.', {".", ".", ".", ".", "#"}},               {'^', {"..#..", ".#.#.", ".#.#.", "#...#", "#####"}},
};

const Glyph* glyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

}  // namespace

int pixel_text_width(std::string_view text) {
  int width = 0;
  bool gap = false;
  for (char c : text) {
    if (c == ' ') {
      width += 2;
      gap = false;
      continue;
    }
    const Glyph* g = glyph(c);
    if (g == nullptr) continue;
    width += (gap ? 1 : 0) + static_cast<int>(std::strlen(g->rows[0]));
    gap = true;
  }
  return width;
}

void draw_pixel_text(QPainter& p, int x, int y, std::string_view text, QColor colour) {
  bool gap = false;
  for (char c : text) {
    if (c == ' ') {
      x += 2;
      gap = false;
      continue;
    }
    const Glyph* g = glyph(c);
    if (g == nullptr) continue;
    if (gap) x += 1;
    const int w = static_cast<int>(std::strlen(g->rows[0]));
    for (int row = 0; row < kPixelFontHeight; ++row)
      for (int col = 0; col < w; ++col)
        if (g->rows[static_cast<std::size_t>(row)][col] == '#') p.fillRect(x + col, y + row, 1, 1, colour);
    x += w;
    gap = true;
  }
}

void draw_legend(QPainter& p, const QRectF& box, std::string_view text, double px, QColor colour) {
  const QString legend = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (double size = std::round(px); size >= 6; size -= 1)
    if (QFontMetricsF(font(size, true)).horizontalAdvance(legend) <= box.width()) {
      text_in(p, box, legend, size, colour, true);
      return;
    }
  const int width = pixel_text_width(text);
  draw_pixel_text(p, static_cast<int>(std::lround(box.center().x() - width / 2.0)),
                  static_cast<int>(std::lround(box.center().y() - kPixelFontHeight / 2.0)), text, colour);
}

}  // namespace art
