// A 2-D drawing canvas with the operations of the glass displays: a world
// transform (scale, translate and clockwise rotation, each put in front of the
// transform already set), a clip by an ellipse intersected with a rectangle,
// smoothing and text hints, pens, solid brushes, fonts by family and point
// size, string formats, and lines, polylines, polygons, rectangles, ellipses,
// arcs and strings.  Colours are ARGB (0xAARRGGBB).
//
// Two backends: QtCanvas draws pixels into an image, RecordingCanvas keeps
// the calls with their device coordinates for tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gfx {

struct PointF {
  float x = 0, y = 0;
  bool operator==(const PointF&) const = default;
};

struct SizeF {
  float width = 0, height = 0;
};

// A box by its top-left corner and its size.
struct RectF {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const RectF&) const = default;
};

// An affine transform: device = (x*m11 + y*m21 + dx, x*m12 + y*m22 + dy).
struct Matrix {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  PointF map(PointF p) const;
  bool operator==(const Matrix&) const = default;
};

enum class LineCap { flat, square, round, arrow_anchor };
enum class DashStyle { solid, dash, dot };

struct Pen {
  std::uint32_t argb = 0xFF000000;
  float width = 1;
  LineCap start_cap = LineCap::flat;
  LineCap end_cap = LineCap::flat;
  DashStyle dash = DashStyle::solid;
};

struct Brush {
  std::uint32_t argb = 0xFF000000;
};

// Font styles combine the style bits of font_map.h (regular 0, bold 1, italic 2).
struct Font {
  std::string family = "Arial";
  float size_pt = 8;
  int style = 0;
};

// Where a string sits against its point: near = starts there (or top),
// centre = centred on it, far = ends there (or bottom).
enum class Align { near, centre, far };

struct StringFormat {
  Align align = Align::near;       // horizontal
  Align line_align = Align::near;  // vertical
};

// Hint values as the original interface numbers them.
inline constexpr int smoothing_default = 0;
inline constexpr int smoothing_high_speed = 1;
inline constexpr int smoothing_high_quality = 2;
inline constexpr int smoothing_none = 3;
inline constexpr int smoothing_anti_alias = 4;
inline constexpr int text_system_default = 0;
inline constexpr int text_single_bit = 2;
inline constexpr int text_anti_alias_grid_fit = 3;
inline constexpr int text_anti_alias = 4;

class Canvas {
 public:
  virtual ~Canvas() = default;

  // World transform; each operation applies before the transform already set.
  void scale(float sx, float sy);
  void translate(float dx, float dy);
  void rotate(float degrees_clockwise);
  void reset_transform();
  const Matrix& transform() const { return world_; }
  void set_transform(const Matrix& m);

  // Clip: an ellipse (its bounding box), then intersected with a rectangle,
  // both in world coordinates at the time they are set.
  virtual void set_clip_ellipse(const RectF& box) = 0;
  virtual void intersect_clip_rect(const RectF& rect) = 0;
  virtual void reset_clip() = 0;

  virtual void set_smoothing(int mode) = 0;
  virtual void set_text_rendering(int hint) = 0;

  virtual void clear(std::uint32_t argb) = 0;
  virtual void draw_line(const Pen& pen, PointF a, PointF b) = 0;
  virtual void draw_lines(const Pen& pen, std::span<const PointF> points) = 0;  // open polyline
  virtual void draw_polygon(const Pen& pen, std::span<const PointF> points) = 0;
  virtual void fill_polygon(const Brush& brush, std::span<const PointF> points) = 0;
  virtual void draw_rectangle(const Pen& pen, const RectF& r) = 0;
  virtual void fill_rectangle(const Brush& brush, const RectF& r) = 0;
  virtual void draw_ellipse(const Pen& pen, const RectF& box) = 0;
  virtual void fill_ellipse(const Brush& brush, const RectF& box) = 0;
  // Start and sweep in degrees, clockwise from the +x axis, measured as true
  // angles from the box's centre (on an ellipse too).
  virtual void draw_arc(const Pen& pen, const RectF& box, float start_deg, float sweep_deg) = 0;
  // UTF-8 text at a point, placed by the format.
  virtual void draw_string(std::string_view text, const Font& font, PointF at, const StringFormat& format,
                           const Brush& brush) = 0;
  // Size of a text in world units.
  virtual SizeF measure_string(std::string_view text, const Font& font) const = 0;

 protected:
  // Called whenever the world transform changed.
  virtual void transform_changed() {}

 private:
  Matrix world_;
};

// The parametric angle of the point of an ellipse (half axes rx, ry) that
// lies at the true angle `degrees` from its centre.
double ellipse_parameter_deg(double degrees, double rx, double ry);

// Formats with printf rules into a std::string (the displays build their
// texts this way, "%03d" and the like).
std::string format_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gfx
