#include "platform/gfx/element_pictures.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "platform/gfx/font_map.h"
#include "platform/gfx/picture_file.h"
#include "platform/gfx/qt_canvas.h"
#include "platform/winsys/file_read.h"

namespace gfx {

QImage key_out_black(const QImage& picture) {
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((line[x] & 0x00FFFFFFu) == 0) line[x] = 0;
  }
  return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QImage* PictureStore::find(int id) {
  auto it = cache_.find(id);
  if (it == cache_.end()) {
    std::unique_ptr<QImage> img;
    const auto path = dir_ / (std::to_string(id) + ".bmp");
    // A picture not shipped is missing (its stand-in is drawn); one that is
    // there but is no picture file (a folder, a FIFO, a device, too large,
    // no picture in it) is missing too, and named once with the reason.
    std::string why;
    if (std::optional<QImage> read = read_picture_file(path, &why)) img = std::make_unique<QImage>(std::move(*read));
    else if (why != "no such file")
      std::fprintf(stderr, "%s: picture not loaded: %s\n", program_invocation_short_name,
                   ws::file_failure(path, why).c_str());
    it = cache_.emplace(id, std::move(img)).first;
  }
  return it->second.get();
}

const QImage* PictureStore::find_keyed(int id) {
  if (auto it = keyed_.find(id); it != keyed_.end()) return &it->second;
  const QImage* plain = find(id);
  if (plain == nullptr) return nullptr;
  return &keyed_.emplace(id, key_out_black(*plain)).first->second;
}

namespace {

bool darkened(std::uint32_t flags, double night) { return !(flags & picture_bright) && night > 0; }

// Darkens a premultiplied picture to `k` of its brightness, its white
// legends and markings lit instead: a pixel counts as legend paint by how
// bright and how grey it is, so the legends' smoothed edges fade into the
// dark paint and coloured paint (lamps, arcs) darkens as the rest.
void darken_lit_legends(QImage& img, double k) {
  const int keep = static_cast<int>(std::lround(k * 256));
  const int glow[3] = {qRed(kLegendGlow), qGreen(kLegendGlow), qBlue(kLegendGlow)};
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const QRgb px = line[x];
      const int a = qAlpha(px);
      if (a == 0) continue;
      const int c[3] = {qRed(px), qGreen(px), qBlue(px)};
      const int lo = std::min({c[0], c[1], c[2]}), hi = std::max({c[0], c[1], c[2]});
      // Legend weight 0 to 256: from grey 150 to 220 (at full alpha), and
      // only for paint whose channels lie within 40 of each other.
      int w = hi - lo > 40 * a / 255 ? 0 : std::clamp((lo * 255 / a - 150) * 256 / 70, 0, 256);
      int out[3];
      for (int i = 0; i < 3; ++i) {
        const int dark = c[i] * keep >> 8, lit = glow[i] * a / 255;
        out[i] = dark + ((lit - dark) * w >> 8);
      }
      line[x] = qRgba(out[0], out[1], out[2], a);
    }
  }
}

QImage prepared(const QImage& picture, std::uint32_t flags, double night, bool panel_lights) {
  QImage img = (flags & picture_transparent) && !picture.hasAlphaChannel()
                   ? key_out_black(picture)
                   : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (darkened(flags, night)) {
    const double k = 1.0 - std::clamp(night, 0.0, 1.0) * 0.75;
    if (panel_lights) {
      if (img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      darken_lit_legends(img, k);
      return img;
    }
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(img.rect(), QColor(0, 0, 0, static_cast<int>(std::lround((1 - k) * 255))));
  }
  return img;
}

// The pictures prepared for the current night and panel lights, by the
// picture's cache key and the flags that change them: a host draws the same
// pictures every frame, and darkening a full-window picture costs far more
// than drawing it.  Forgotten when the night or the lights change, and when
// it has grown past a bound.
const QImage& prepared_once(const QImage& picture, std::uint32_t flags, double night, bool panel_lights) {
  struct Cache {
    double night = -1;
    bool panel_lights = false;
    std::unordered_map<std::uint64_t, QImage> images;
  };
  thread_local Cache cache;
  if (cache.night != night || cache.panel_lights != panel_lights || cache.images.size() > 2048) {
    cache.images.clear();
    cache.night = night;
    cache.panel_lights = panel_lights;
  }
  const std::uint32_t kind = (flags & picture_transparent ? 1u : 0u) | (darkened(flags, night) ? 2u : 0u);
  const std::uint64_t key = static_cast<std::uint64_t>(picture.cacheKey()) * 4 + kind;
  auto it = cache.images.find(key);
  if (it == cache.images.end()) it = cache.images.emplace(key, prepared(picture, flags, night, panel_lights)).first;
  return it->second;
}

}  // namespace

void draw_picture(QPainter& p, const QImage& picture, QPointF at, std::uint32_t image_flags, double night,
                  bool panel_lights) {
  const bool keyed = !(image_flags & picture_transparent) || picture.hasAlphaChannel();
  if (keyed && !darkened(image_flags, night)) {
    p.drawImage(at, picture);  // nothing to change: no copy
    return;
  }
  p.drawImage(at, prepared_once(picture, image_flags, night, panel_lights));
}

void draw_needle(QPainter& p, const QImage& needle, QPointF pivot, QPointF centre, double degrees,
                 std::uint32_t image_flags, double night, bool panel_lights) {
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, (image_flags & picture_bilinear) != 0);
  p.translate(pivot);
  p.rotate(degrees);
  const bool keyed = !(image_flags & picture_transparent) || needle.hasAlphaChannel();
  if (keyed && !darkened(image_flags, night))
    p.drawImage(-centre, needle);
  else
    p.drawImage(-centre, prepared_once(needle, image_flags, night, panel_lights));
  p.restore();
}

void draw_text_box(QPainter& p, const QRectF& box, std::string_view text, std::string_view font_family,
                   double size_pt, bool bold, QColor fore, QColor back) {
  p.save();
  if (back.alpha() > 0) p.fillRect(box, back);
  const QFont f = make_font(font_family, size_pt, bold ? style_bold : style_regular, p.device()->logicalDpiY());
  p.setFont(f);
  p.setPen(fore);
  p.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
             QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  p.restore();
}

ElementSurface::ElementSurface(QSize size) : image(size, QImage::Format_ARGB32_Premultiplied) {
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  image.fill(Qt::black);
}

std::unique_ptr<Canvas> canvas_for_dc(void* dc) {
  if (dc == nullptr) return nullptr;
  auto* surface = static_cast<ElementSurface*>(dc);
  surface->texts.clear();
  auto canvas = std::make_unique<QtCanvas>(surface->image);
  canvas->keep_texts(&surface->texts);
  return canvas;
}

QImage make_stand_in(const StandInSpec& s) {
  const QSize size(std::max(1, s.size.width()), std::max(1, s.size.height()));
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.setDotsPerMeterX(3780);
  img.setDotsPerMeterY(3780);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
  const int lift = s.lit ? 50 : 0;
  auto label = [&](QColor c) {
    if (s.label.empty() || size.height() < 8) return;
    const double pt = std::clamp(size.height() / 5.0, 4.0, 9.0);
    draw_text_box(p, r, s.label, "Arial", pt, false, c);
  };
  switch (s.kind) {
    case StandIn::face:
      p.fillRect(r, QColor(28 + lift, 30 + lift, 34 + lift));
      p.setPen(QPen(QColor(90 + lift, 90 + lift, 96 + lift), 1));
      p.drawRect(r);
      label(QColor(120 + lift, 120 + lift, 120 + lift));
      break;
    case StandIn::lamp: {
      // Picture 0 is the dimmest; the last picture of the icon is full bright.
      const double t = s.count > 1 ? double(std::clamp(s.index, 0, s.count - 1)) / (s.count - 1) : 1.0;
      const int v = static_cast<int>(60 + t * 170) + lift / 2;
      p.fillRect(r, QColor(std::min(255, v), std::min(255, v * 3 / 4), 20));
      p.setPen(QPen(QColor(15, 15, 15), 1));
      p.drawRect(r);
      label(t > 0.5 ? QColor(20, 20, 20) : QColor(230, 230, 230));
      break;
    }
    case StandIn::needle:
      p.setPen(QPen(s.lit ? QColor(255, 255, 210) : QColor(235, 235, 235), std::max(1.0, size.height() / 3.0),
                    Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(0, size.height() / 2.0), QPointF(size.width() - 1.0, size.height() / 2.0));
      break;
    case StandIn::knob: {
      p.setBrush(QColor(45 + lift, 45 + lift, 48 + lift));
      p.setPen(QPen(QColor(150, 150, 150), 1));
      p.drawEllipse(r);
      const double a = (s.count > 1 ? double(s.index) / s.count : 0.0) * 2 * 3.141592653589793;
      const QPointF c = r.center();
      p.setPen(QPen(Qt::white, std::max(1.0, size.width() / 12.0)));
      p.drawLine(c, c + QPointF(std::sin(a) * r.width() / 2.2, -std::cos(a) * r.height() / 2.2));
      break;
    }
    case StandIn::lever:
      p.setBrush(QColor(70 + lift, 70 + lift, 74 + lift));
      p.setPen(QPen(QColor(20, 20, 20), 1));
      p.drawRoundedRect(r, size.width() / 4.0, size.width() / 4.0);
      label(QColor(220, 220, 220));
      break;
    case StandIn::readout:
      p.fillRect(r, QColor(8, 8, 8));
      p.setPen(QPen(QColor(70, 70, 70), 1));
      p.drawRect(r);
      break;
  }
  return img;
}

}  // namespace gfx
