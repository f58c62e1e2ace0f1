// The canvas drawn with QPainter into an image (antialiased pixels).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"

class QImage;
class QPainter;

namespace gfx {

class QtCanvas final : public Canvas {
 public:
  // Draws into `image` (kept by the caller) until the canvas is destroyed.
  explicit QtCanvas(QImage& image);
  ~QtCanvas() override;

  void set_clip_ellipse(const RectF& box) override;
  void intersect_clip_rect(const RectF& rect) override;
  void reset_clip() override;
  void set_smoothing(int mode) override;
  void set_text_rendering(int hint) override;
  void clear(std::uint32_t argb) override;
  void draw_line(const Pen& pen, PointF a, PointF b) override;
  void draw_lines(const Pen& pen, std::span<const PointF> points) override;
  void draw_polygon(const Pen& pen, std::span<const PointF> points) override;
  void fill_polygon(const Brush& brush, std::span<const PointF> points) override;
  void draw_rectangle(const Pen& pen, const RectF& r) override;
  void fill_rectangle(const Brush& brush, const RectF& r) override;
  void draw_ellipse(const Pen& pen, const RectF& box) override;
  void fill_ellipse(const Brush& brush, const RectF& box) override;
  void draw_arc(const Pen& pen, const RectF& box, float start_deg, float sweep_deg) override;
  void draw_string(std::string_view text, const Font& font, PointF at, const StringFormat& format,
                   const Brush& brush) override;
  SizeF measure_string(std::string_view text, const Font& font) const override;

  // Every text drawn from now on is also appended to `into` (null: none
  // kept), so that a reader of the picture knows what it says.
  void keep_texts(std::vector<std::string>* into) { texts_ = into; }

 private:
  void transform_changed() override;
  void use_pen(const Pen& pen);
  void end_caps(const Pen& pen, PointF before_start, PointF start, PointF before_end, PointF end);

  std::unique_ptr<QPainter> painter_;
  QImage& image_;
  struct FontCache;  // the fonts of this canvas's texts with their metrics
  std::unique_ptr<FontCache> fonts_;
  std::vector<std::string>* texts_ = nullptr;
};

}  // namespace gfx
