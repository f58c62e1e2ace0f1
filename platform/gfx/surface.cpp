#include "platform/gfx/surface.h"
#include "platform/gfx/text_ink.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/gfx/font_map.h"
#include "platform/gfx/gui_app.h"
#include "platform/gfx/picture_file.h"

namespace gfx {
namespace {

constexpr int kDotsPerMeter96 = 3780;  // 96 dots per inch

QColor qcolour(std::uint32_t colorref) {
  return QColor(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF));
}

QImage blank(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.setDotsPerMeterX(kDotsPerMeter96);
  img.setDotsPerMeterY(kDotsPerMeter96);
  img.fill(Qt::black);
  return img;
}

bool inside(const Rect& r, int w, int h) {
  return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right && r.top < r.bottom;
}

QFont qfont(const DdFont& f, int dpi) {
  return make_font(f.name, f.size_pt, (f.bold ? style_bold : 0) | (f.italic ? style_italic : 0), dpi);
}

// What the glyphs of a run cover, from their outlines (the run's own box is
// the line's, which a glyph's edge may pass).
QRectF ink_of(const QGlyphRun& run) {
  const QRawFont font = run.rawFont();
  const QList<quint32> glyphs = run.glyphIndexes();
  const QList<QPointF> at = run.positions();
  QRectF ink;
  for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i) {
    const QRectF g = font.boundingRect(glyphs[i]);
    if (!g.isEmpty()) ink |= g.translated(at[i]);
  }
  return ink;
}

// A text shaped once: its glyphs with their positions from the start of the
// baseline, and its advance width.
struct ShapedText {
  QList<QGlyphRun> runs;
  qreal advance = 0;
  QRectF ink;  // what the glyphs cover, from the start of the baseline
};

// A font as the surfaces use it, with the texts already shaped in it.  The
// pages draw the same few hundred texts cycle after cycle; finding the font
// and shaping the text again for each of them cost more than drawing the
// glyphs.
struct ShapingFont {
  QFont font;
  qreal ascent = 0, height = 0;
  std::unordered_map<std::string, ShapedText> texts;

  const ShapedText& shaped(std::string_view text) {
    if (auto it = texts.find(std::string(text)); it != texts.end()) return it->second;
    if (texts.size() >= 2048) texts.clear();
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    ShapedText out;
    out.advance = QFontMetricsF(font).horizontalAdvance(s);
    // One unwrapped line laid out the way QPainter::drawText lays out a
    // string at a point, its glyphs moved onto a baseline at 0.
    QTextLayout layout(s, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const qreal baseline = line.isValid() ? line.ascent() : 0;
    out.runs = layout.glyphRuns();
    for (QGlyphRun& run : out.runs) {
      QList<QPointF> at = run.positions();
      for (QPointF& p : at) p.ry() -= baseline;
      run.setPositions(at);
      out.ink |= ink_of(run);
    }
    return texts.emplace(std::string(text), std::move(out)).first->second;
  }
};

// The fonts by face, size, style and device resolution (one table a thread,
// as Qt's fonts belong to the thread that made them).
ShapingFont& shaping_font(const DdFont& f, const QPaintDevice& device) {
  const int dpi = device.logicalDpiY();
  thread_local std::unordered_map<std::string, ShapingFont> fonts;
  std::string key = f.name;
  char tail[sizeof f.size_pt + 3 + sizeof dpi];
  std::memcpy(tail, &f.size_pt, sizeof f.size_pt);
  tail[sizeof f.size_pt] = f.bold ? 'b' : '-';
  tail[sizeof f.size_pt + 1] = f.italic ? 'i' : '-';
  tail[sizeof f.size_pt + 2] = '\x1f';
  std::memcpy(tail + sizeof f.size_pt + 3, &dpi, sizeof dpi);
  key.append(tail, sizeof tail);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  if (fonts.size() >= 64) fonts.clear();
  ShapingFont e;
  e.font = QFont(qfont(f, dpi), &device);
  const QFontMetricsF fm(e.font);
  e.ascent = fm.ascent();
  e.height = fm.height();
  return fonts.emplace(std::move(key), std::move(e)).first->second;
}

}  // namespace

const char* to_string(DdResult r) {
  switch (r) {
    case DdResult::ok: return "ok";
    case DdResult::surface_lost: return "surface lost";
    case DdResult::invalid_rect: return "invalid rectangle";
    case DdResult::not_found: return "bitmap not found";
    case DdResult::invalid_params: return "invalid parameters";
    case DdResult::out_of_memory: return "out of memory";
  }
  return "?";
}

TextExtent measure_text(const DdFont& font, std::string_view text) {
  if (gui_app() == nullptr) return {};  // no fonts without the program's application
  static const QImage probe = blank(1, 1);
  ShapingFont& fe = shaping_font(font, probe);
  return {static_cast<int>(std::lround(fe.shaped(text).advance)), static_cast<int>(std::lround(fe.height))};
}

TextInk text_ink(const DdFont& font, std::string_view text) {
  if (gui_app() == nullptr) return {};
  static const QImage probe = blank(1, 1);
  ShapingFont& fe = shaping_font(font, probe);
  const ShapedText& st = fe.shaped(text);
  TextInk out;
  out.advance = st.advance;
  out.height = fe.height;
  if (!st.ink.isEmpty()) {
    const QRectF ink = st.ink.translated(0, fe.ascent);
    out.inked = true;
    out.left = ink.left();
    out.top = ink.top();
    out.right = ink.right();
    out.bottom = ink.bottom();
  }
  return out;
}

Surface::Surface(QImage image, Memory memory) : image_(std::move(image)), memory_(memory) {}

Surface::~Surface() = default;

QPainter& Surface::text_painter() {
  if (!text_painter_) text_painter_ = std::make_unique<QPainter>(&image_);
  return *text_painter_;
}

void Surface::end_text() const { text_painter_.reset(); }

const QImage& Surface::image() const {
  end_text();
  return image_;
}

DdResult Surface::blt(const Rect& dst, const Surface& src, const Rect& src_rect) {
  if (lost_ || src.lost_) return DdResult::surface_lost;
  end_text();
  src.end_text();
  if (!inside(dst, width(), height()) || !inside(src_rect, src.width(), src.height())) return DdResult::invalid_rect;
  const QRect from(src_rect.left, src_rect.top, src_rect.width(), src_rect.height());
  const QRect to(dst.left, dst.top, dst.width(), dst.height());
  // A blit within one surface reads a copy of the source first.
  const QImage source = &src == this ? image_.copy(from) : QImage();
  QPainter p(&image_);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (&src == this)
    p.drawImage(to, source);
  else
    p.drawImage(to, src.image_, from);
  return DdResult::ok;
}

DdResult Surface::fill(const Rect& dst, std::uint32_t colorref) {
  if (lost_) return DdResult::surface_lost;
  if (!inside(dst, width(), height())) return DdResult::invalid_rect;
  end_text();
  QPainter p(&image_);
  p.fillRect(QRect(dst.left, dst.top, dst.width(), dst.height()), qcolour(colorref));
  return DdResult::ok;
}

DdResult Surface::copy_to(QPaintDevice& window, const Rect& r) const {
  if (lost_) return DdResult::surface_lost;
  if (!inside(r, width(), height())) return DdResult::invalid_rect;
  end_text();
  QPainter p(&window);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QPoint(r.left, r.top), image_, QRect(r.left, r.top, r.width(), r.height()));
  return DdResult::ok;
}

DdResult Surface::draw_text(int x, int y, std::string_view text) {
  if (lost_) return DdResult::surface_lost;
  if (gui_app() == nullptr) return DdResult::invalid_params;  // no fonts without the program's application
  ShapingFont& fe = shaping_font(font_, image_);
  const ShapedText& st = fe.shaped(text);
  QPainter& p = text_painter();
  const QPointF baseline(x, y + fe.ascent);
  // The background lies under every pixel the glyphs touch, also where a
  // glyph reaches past its advance: text drawn again over it in the
  // background colour then leaves nothing of itself behind.
  if (!transparent_) {
    const QRectF box(x, y, st.advance, fe.height), ink = st.ink.translated(baseline);
    p.fillRect(box, qcolour(back_));
    // A pixel more all round: antialiasing and hinting may reach past the
    // outline.
    if (!box.contains(ink)) p.fillRect(ink.toAlignedRect().adjusted(-1, -1, 1, 1), qcolour(back_));
  }
  p.setPen(qcolour(fore_));
  for (const QGlyphRun& run : st.runs) p.drawGlyphRun(baseline, run);
  return DdResult::ok;
}

DdResult Surface::draw_line(int x1, int y1, int x2, int y2) {
  if (lost_) return DdResult::surface_lost;
  end_text();
  if (width_ > 1) {
    QPainter p(&image_);
    QPen pen(qcolour(fore_), width_);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(x1, y1, x2, y2);
    return DdResult::ok;
  }
  // One-pixel lines step from the first point up to, not including, the last.
  const QRgb c = qcolour(fore_).rgb();
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  for (int n = 0; x != x2 || y != y2; ++n) {
    if ((style_ != LineStyle::dot || n % 2 == 0) && x >= 0 && y >= 0 && x < width() && y < height())
      image_.setPixel(x, y, c);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return DdResult::ok;
}

DdResult Surface::restore() {
  if (lost_) {
    lost_ = false;
    end_text();
    image_.fill(Qt::black);
  }
  return DdResult::ok;
}

std::uint32_t Surface::pixel(int x, int y) const {
  end_text();
  const QRgb c = image_.pixel(x, y);
  return rgb(qRed(c), qGreen(c), qBlue(c));
}

DrawDevice::DrawDevice() = default;

DdResult DrawDevice::set_cooperative_level(std::uintptr_t, int flags) {
  coop_ = flags;
  return DdResult::ok;
}

DdResult DrawDevice::create_surface(int width, int height, Memory memory, std::shared_ptr<Surface>& out) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return DdResult::invalid_params;
  QImage img = blank(width, height);
  if (img.isNull()) return DdResult::out_of_memory;
  out = std::shared_ptr<Surface>(new Surface(std::move(img), memory));
  surfaces_.push_back(out);
  return DdResult::ok;
}

DdResult DrawDevice::create_surface_from_file(const std::filesystem::path& bmp, Memory memory,
                                              std::shared_ptr<Surface>& out, std::string* why) {
  // Only a regular file of bounded size that holds a picture.
  std::optional<QImage> read = read_picture_file(bmp, why);
  if (!read) return DdResult::not_found;
  QImage img = read->convertToFormat(QImage::Format_RGB32);
  img.setDotsPerMeterX(kDotsPerMeter96);
  img.setDotsPerMeterY(kDotsPerMeter96);
  out = std::shared_ptr<Surface>(new Surface(std::move(img), memory));
  surfaces_.push_back(out);
  return DdResult::ok;
}

void DrawDevice::lose_all() {
  std::erase_if(surfaces_, [](const std::weak_ptr<Surface>& w) { return w.expired(); });
  for (auto& w : surfaces_)
    if (auto s = w.lock()) s->force_lost();
}

}  // namespace gfx
