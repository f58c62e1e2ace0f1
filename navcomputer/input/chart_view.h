// The SID/STAR chart view: the loaded procedures, the chart picture laid
// over the CDU face (a square of the back buffer with its own latitude and
// longitude coordinates), the map of one procedure with the route around it,
// and the pick of the point nearest to a click on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/surface.h"
#include "platform/runtime/fixed_text.h"

namespace nc {

struct ChartPoint {
  rt::FixedString<7> ident;
  float lat = 0, lon = 0;  // degrees, north and east positive
  std::int32_t alt1 = 0, alt2 = 0;
  rt::FixedString<1> restriction;
};

inline constexpr std::size_t kChartPoints = 100;

struct ChartProcedure {
  rt::FixedString<7> name, transition;
  rt::FixedString<3> runway;  // or "ALL"
  std::int16_t point_count = 0;
  std::array<ChartPoint, kChartPoints> points{};
};

// The procedures of the open view, 0 to g_cdu.chart_count - 1, filled by the
// chart loaders.
extern std::vector<ChartProcedure> g_chart_procedures;
// The picked point: list 0 a route point, 1 a point of the procedure shown;
// changed only by a left click on the map.
extern std::int16_t g_chart_pick_list;
extern std::int16_t g_chart_pick_index;

// The points of a procedure in use (the header's count taken into 0..100).
int chart_point_count(const ChartProcedure& p);

// The chart picture (term_pic): drawing in user coordinates that the caller
// sets from the left, top, right and bottom edges.
class ChartPicture {
 public:
  virtual ~ChartPicture() = default;
  virtual void set_scale(double left, double top, double right, double bottom) = 0;
  virtual void clear() = 0;
  virtual void set_colour(std::uint32_t colorref) = 0;
  virtual void set_pen_width(int pixels) = 0;
  virtual void circle(double x, double y, double radius) = 0;
  virtual void line(double x1, double y1, double x2, double y2) = 0;
  // Text with its top-left corner at (x, y).
  virtual void text(double x, double y, std::string_view s) = 0;
  // Width of the coordinate system (right - left).
  virtual double scale_width() const = 0;
  // Its left and top edges (the top is the largest latitude).
  virtual double scale_left() const = 0;
  virtual double scale_top() const = 0;
  // A text's width and height in user units.
  virtual double text_width(std::string_view s) const = 0;
  virtual double text_height(std::string_view s) const = 0;
};

// The picture over a rectangle of a surface; nothing is drawn outside it.
class SurfaceChartPicture : public ChartPicture {
 public:
  SurfaceChartPicture(gfx::Surface& surface, const gfx::Rect& area, std::uint32_t background);
  ~SurfaceChartPicture() override;  // gives the surface its pen, colour and font back
  void set_scale(double left, double top, double right, double bottom) override;
  void clear() override;
  void set_colour(std::uint32_t colorref) override;
  void set_pen_width(int pixels) override;
  void circle(double x, double y, double radius) override;
  void line(double x1, double y1, double x2, double y2) override;
  void text(double x, double y, std::string_view s) override;
  double scale_width() const override { return right_ - left_; }
  double scale_left() const override { return left_; }
  double scale_top() const override { return top_; }
  double text_width(std::string_view s) const override;
  double text_height(std::string_view s) const override;

  // Pixel of a user point, and back.
  double px(double x) const;
  double py(double y) const;
  double user_x(double pixel_x) const;
  double user_y(double pixel_y) const;

 private:
  void pixel_line(double x1, double y1, double x2, double y2);

  gfx::Surface& s_;
  gfx::Rect area_;
  std::uint32_t background_;
  double left_ = 0, top_ = 0, right_ = 1, bottom_ = 1;
  gfx::DdFont saved_font_;
  std::uint32_t saved_colour_;
  int saved_width_;
  bool saved_transparency_;
};

// The routines of the window extras that draw the symbols, the north mark
// and the labels. Until they are installed the points are plain circles, the
// picked one yellow, with no north mark and no labels.
struct ChartSymbols {
  using Symbol = std::function<void(ChartPicture&, float lat, float lon, bool picked)>;
  Symbol draw_vor_symbol, draw_isc_symbol, draw_ndb_symbol, draw_fix_symbol;
  Symbol draw_chart_vor_symbol, draw_chart_isc_symbol, draw_chart_ndb_symbol;
  std::function<void(ChartPicture&)> draw_north_mark, draw_chart_labels;
};
ChartSymbols& chart_symbols();

inline constexpr float kChartFontPoints = 8;
inline constexpr std::uint32_t kChartBackground = gfx::rgb(13, 13, 13);
// Placement over the face in design units (times window_scale).
inline constexpr double kChartLeft = 15, kChartTop = 140, kChartSize = 478;
gfx::Rect chart_picture_rect();

// The view opens: the recorded texts are forgotten, the picture is placed
// and shown on its dark background.
void show_chart_view();

// The map of the procedure at chart_index into a picture; the picture over
// the active CDU's back buffer when none is given.
void draw_procedure_chart(ChartPicture& picture);
void draw_procedure_chart();

// A press on the map at longitude x, latitude y: the left button (1) picks
// the nearest route or procedure point, any other does nothing.
void term_pic_MouseDown(std::int16_t button, std::int16_t shift, float x, float y);
// A move over the map: the pointer is the arrow again.
void term_pic_MouseMove();

// The header of chart `index` for the frame's titles.
bool chart_header(int index, std::string& procedure, std::string& transition, std::string& runway);

// The frame's chart services, the mouse's pick and move.
void install_chart_view();

}  // namespace nc
