// The route map's picture: drawing in map units (x longitude, y latitude,
// north up) that the caller scales by the picture's four edges, and the
// picture over a Qt image.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace nc {

// 0xRRGGBB.
constexpr std::uint32_t map_rgb(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

inline constexpr std::uint32_t kMapBlack = map_rgb(0, 0, 0);
inline constexpr std::uint32_t kMapTeal = map_rgb(0, 128, 128);
inline constexpr std::uint32_t kMapMagenta = map_rgb(255, 0, 255);
inline constexpr std::uint32_t kMapDarkGreen = map_rgb(0, 128, 0);
inline constexpr std::uint32_t kMapNavy = map_rgb(0, 0, 128);
inline constexpr std::uint32_t kMapDarkRed = map_rgb(196, 0, 0);
inline constexpr std::uint32_t kMapRed = map_rgb(255, 0, 0);

// The picture's edges in map units; the top is the northern edge.  A zoom
// may make left > right or top < bottom, which mirrors the map.
struct MapScale {
  double left = 0, top = 1, right = 1, bottom = 0;
  // The absolute width, the unit of every symbol's size.
  double width() const { return std::fabs(right - left); }
  bool operator==(const MapScale&) const = default;
};

class MapCanvas {
 public:
  virtual ~MapCanvas() = default;
  virtual void set_scale(const MapScale& scale) = 0;
  virtual void clear() = 0;
  // The drawing colour of lines, circle outlines, dots and text.
  virtual void set_colour(std::uint32_t rgb) = 0;
  virtual void set_pen_width(int pixels) = 0;
  virtual void set_dotted(bool dotted) = 0;
  // Circles drawn next are filled with black (the picture's fill colour).
  virtual void set_filled(bool filled) = 0;
  // The radius is in horizontal map units; circles are round on the screen.
  virtual void circle(double x, double y, double radius) = 0;
  virtual void line(double x1, double y1, double x2, double y2) = 0;
  // A single pixel.
  virtual void dot(double x, double y) = 0;
  // Text with its top-left corner at (x, y).
  virtual void text(double x, double y, std::string_view s) = 0;
  // The drawing is complete: show it.
  virtual void refresh() = 0;
};

// The picture over an image of a fixed size.  Anything that cannot be drawn
// (a coordinate that is not finite, a circle far larger than the picture) is
// left out; lines are clipped to the picture before they reach the painter.
class ImageMapCanvas : public MapCanvas {
 public:
  ImageMapCanvas(int width, int height, QColor background);
  ~ImageMapCanvas() override;

  void set_scale(const MapScale& scale) override;
  void clear() override;
  void set_colour(std::uint32_t rgb) override;
  void set_pen_width(int pixels) override;
  void set_dotted(bool dotted) override;
  void set_filled(bool filled) override;
  void circle(double x, double y, double radius) override;
  void line(double x1, double y1, double x2, double y2) override;
  void dot(double x, double y) override;
  void text(double x, double y, std::string_view s) override;
  void refresh() override;

  // The zoom rectangle: an outline from one corner to the other, in map
  // units, exclusive-ored onto the picture (drawn twice it is gone).
  void xor_rectangle(double x1, double y1, double x2, double y2, std::uint32_t rgb);

  const MapScale& scale() const { return scale_; }
  // Pixel of a map point, and back.
  double px(double x) const;
  double py(double y) const;
  double map_x(double pixel_x) const;
  double map_y(double pixel_y) const;

  // The picture as it stands (any drawing in progress is finished first).
  const QImage& image();
  // Told after every refresh and every rectangle.
  std::function<void()> on_change;

 private:
  QPainter& painter();
  void end_painting();
  void apply_pen();
  bool pixel_line(double x1, double y1, double x2, double y2);

  QImage image_;
  QColor background_;
  MapScale scale_;
  QFont font_;
  std::unique_ptr<QPainter> painter_;
  std::uint32_t colour_ = kMapBlack;
  int pen_width_ = 1;
  bool dotted_ = false;
  bool filled_ = false;
};

}  // namespace nc
