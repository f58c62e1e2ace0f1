// A canvas that draws nothing and keeps every call with the device
// coordinates it would have drawn at, for tests to assert on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"

namespace gfx {

struct CanvasCall {
  enum class Op {
    clip_ellipse, clip_rect, reset_clip, smoothing, text_rendering, clear,
    line, lines, polygon, fill_polygon, rectangle, fill_rectangle, ellipse, fill_ellipse, arc, string,
  };
  Op op = Op::clear;
  // Device coordinates: the points of lines and polygons; the four corners
  // (top-left, top-right, bottom-right, bottom-left) of boxes; the start and
  // end points of an arc; the anchor point of a string.
  std::vector<PointF> device;
  std::vector<PointF> world;  // the same points before the transform
  RectF box;                  // boxes in world coordinates
  float start_deg = 0, sweep_deg = 0;
  Pen pen;
  Brush brush;
  std::uint32_t argb = 0;  // clear colour
  int hint = 0;            // smoothing or text-rendering value
  std::string text;
  Font font;
  StringFormat format;
  Matrix transform;
  bool clipped = false;  // a clip was in force when the call was made
};

class RecordingCanvas final : public Canvas {
 public:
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
  // Measured with the mapped font at 96 dpi when a GUI application exists,
  // else estimated from the point size.
  SizeF measure_string(std::string_view text, const Font& font) const override;

  const std::vector<CanvasCall>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }
  // The texts drawn, in order.
  std::vector<std::string> texts() const;
  // The calls of one kind.
  std::vector<const CanvasCall*> of(CanvasCall::Op op) const;

 private:
  CanvasCall& add(CanvasCall::Op op, std::span<const PointF> world);
  CanvasCall& add_box(CanvasCall::Op op, const RectF& box);

  std::vector<CanvasCall> calls_;
  bool clipped_ = false;
};

}  // namespace gfx
