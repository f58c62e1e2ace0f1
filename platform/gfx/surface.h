// Offscreen 2-D surfaces in the manner of the original direct-draw
// interface: empty surfaces of a size, surfaces loaded from BMP files at the
// bitmap's own size, stretching blits between surfaces, copies of a rectangle
// to a window, text with a font, fore and back colour and transparency, solid
// and dotted lines, and surfaces that can be lost and must be restored.
// Colours are COLORREF values 0x00BBGGRR (see rgb()).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

class QPaintDevice;
class QPainter;

namespace gfx {

// A rectangle by its edges; right and bottom are exclusive.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

constexpr std::uint32_t rgb(int r, int g, int b) {
  return std::uint32_t(r & 0xFF) | std::uint32_t(g & 0xFF) << 8 | std::uint32_t(b & 0xFF) << 16;
}

enum class DdResult {
  ok,
  surface_lost,   // the surface (or the source) is lost: restore it and load it again
  invalid_rect,   // a rectangle outside the surface, or empty
  not_found,      // the bitmap file is missing or unreadable
  invalid_params,
  out_of_memory,
};
const char* to_string(DdResult r);

enum class Memory { system, driver };
enum class LineStyle { solid = 0, dash = 1, dot = 2 };

struct DdFont {
  std::string name = "Arial";
  float size_pt = 10;
  bool bold = false;
  bool italic = false;
};

// Text extent in pixels, as the hidden measuring boxes give it: the advance
// width of the text and the height of one line of the font.  Text needs the
// program's GUI application (gui_app.h): without one nothing is measured
// (0 x 0) and draw_text answers invalid_params.
struct TextExtent {
  int width = 0, height = 0;
};
TextExtent measure_text(const DdFont& font, std::string_view text);

class Surface {
 public:
  ~Surface();
  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  Rect rect() const { return {0, 0, width(), height()}; }
  Memory memory() const { return memory_; }

  // Stretches `src_rect` of `src` into `dst` of this surface.
  DdResult blt(const Rect& dst, const Surface& src, const Rect& src_rect);
  // Fills a rectangle with a colour.
  DdResult fill(const Rect& dst, std::uint32_t colorref);
  // Copies `r` of this surface to the same place on a window's picture.
  DdResult copy_to(QPaintDevice& window, const Rect& r) const;

  // Text state and drawing: `x`, `y` is the top-left corner of the text.
  void set_font(const DdFont& font) { font_ = font; }
  const DdFont& font() const { return font_; }
  void set_fore_color(std::uint32_t colorref) { fore_ = colorref; }
  std::uint32_t fore_color() const { return fore_; }
  void set_font_back_color(std::uint32_t colorref) { back_ = colorref; }
  std::uint32_t font_back_color() const { return back_; }
  void set_font_transparency(bool transparent) { transparent_ = transparent; }
  bool font_transparency() const { return transparent_; }
  DdResult draw_text(int x, int y, std::string_view text);

  // Lines in the fore colour.  A dotted style draws every other pixel and,
  // like the window system's pens, only at width 1: wider lines are solid.
  void set_draw_style(LineStyle s) { style_ = s; }
  LineStyle draw_style() const { return style_; }
  void set_draw_width(int w) { width_ = w < 1 ? 1 : w; }
  int draw_width() const { return width_; }
  DdResult draw_line(int x1, int y1, int x2, int y2);

  bool is_lost() const { return lost_; }
  // Gives the surface its memory back; the contents are black until reloaded.
  DdResult restore();
  // Makes the surface lost, as a display-mode change would.  For tests.
  void force_lost() { lost_ = true; }

  // The pixels (RGB32).
  const QImage& image() const;
  // A pixel as COLORREF.
  std::uint32_t pixel(int x, int y) const;

 private:
  friend class DrawDevice;
  Surface(QImage image, Memory memory);
  // Texts drawn one after another share one painter; anything else that
  // reads or writes the pixels ends it first.
  QPainter& text_painter();
  void end_text() const;

  QImage image_;
  Memory memory_;
  bool lost_ = false;
  DdFont font_;
  std::uint32_t fore_ = 0;
  std::uint32_t back_ = rgb(255, 255, 255);
  bool transparent_ = true;
  LineStyle style_ = LineStyle::solid;
  int width_ = 1;
  mutable std::unique_ptr<QPainter> text_painter_;  // after image_: ends before the image goes
};

// The display object that creates surfaces.
class DrawDevice {
 public:
  DrawDevice();

  DdResult set_cooperative_level(std::uintptr_t window, int flags);
  int cooperative_level() const { return coop_; }

  // An offscreen plain surface of a size, filled black.
  DdResult create_surface(int width, int height, Memory memory, std::shared_ptr<Surface>& out);
  // A surface holding the BMP file at its own size.
  // not_found for a file that is no whole picture (why, when given, says
  // what is wrong with it).
  DdResult create_surface_from_file(const std::filesystem::path& bmp, Memory memory, std::shared_ptr<Surface>& out,
                                    std::string* why = nullptr);

  // Makes every surface of this device that is still alive lost.
  void lose_all();

 private:
  int coop_ = 0;
  std::vector<std::weak_ptr<Surface>> surfaces_;
};

}  // namespace gfx
