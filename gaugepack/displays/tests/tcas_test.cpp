// The TCAS picture and logic with the simulator faked and the traffic table
// given: the own aircraft at 0 N 0 E heading north, 5000 ft high, drawn on
// the recording canvas at 168 x 166 (scale 2).  The own aircraft's symbol
// lies at (84, 113) on the canvas, the needle's pivot at (84, 87).
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/displays/tcas.h"
#include "gaugepack/displays/tcas_gauges.h"
#include "gaugepack/displays/tests/display_fixture.h"
#include "platform/gfx/element_pictures.h"
#include "platform/gfx/gui_app.h"
#include "platform/gfx/qt_canvas.h"

namespace gp::test {
namespace {

constexpr std::uint32_t kTcasRed = 0xFFFF0000, kTcasYellow = 0xFFFFFF00, kTcasCyan = 0xFF00BFFF, kTcasGreen = 0xFF32CD32;
constexpr gfx::PointF kOwn{84, 113}, kPivot{84, 87};

struct Tcas : Rig {
  TrafficTable table;
  gfx::RecordingCanvas canvas;
  Tcas() {
    state.ATR_MSYS_ELEC_DC_ESS_BUS = state.ATR_MSYS_ELEC_DC_BUS_2 = true;
    state.opt_tcas = state.opt_digital_vsi = true;
    sound_requests.fill(0);
    tcas_zoom_active = 0;
    own(5000, 1000);
  }
  // Own altitude and vertical speed (ft/min); the height above ground the same.
  void own(double altitude, double fpm) {
    sim.vars[74] = altitude;
    sim.vars[614] = altitude / 3.280839895013123 + 1e-6;
    sim.vars[65] = fpm / 0.7689468503937007;
  }
  // Traffic i at (north, east) nm, relative altitude and vertical-speed word.
  void add(std::size_t i, double north, double east, double above, std::int16_t vs = 0) {
    table.set(i, {static_cast<std::uint32_t>(i + 1), static_cast<float>(north / 60), static_cast<float>(east / 60),
                  static_cast<float>(5000 + above), vs});
  }
  void draw(TcasInstance which = TcasInstance::second) {
    canvas.clear_calls();
    canvas.reset_transform();
    tcas_draw_on(canvas, 168, 166, which, table);
  }
  std::uint32_t sounds(int slot) const { return sound_requests[static_cast<std::size_t>(slot)]; }
  std::size_t red_squares() const { return in_colour(canvas, Op::fill_rectangle, kTcasRed).size(); }
};

TEST(TcasAdvisory, SenseFromTheVerticalSpeedsAndOneSound) {
  struct Case {
    std::int16_t traffic_vs;
    double own_fpm, above;
    bool climb;
  };
  const Case cases[] = {
      {-100, 0, 400, true},      // traffic descending onto us
      {100, 0, -400, false},     // traffic climbing
      {0, 0, 400, true},         // both level
      {0, 1000, 400, false},     // level traffic above, we climb
      {20, -1000, -300, true},   // level traffic below, we descend
  };
  for (const Case& c : cases) {
    Tcas t;
    t.own(5000, c.own_fpm);
    t.add(0, 0.9, 0, c.above, c.traffic_vs);
    t.draw();
    t.draw();  // the second picture finds the advisory in force
    EXPECT_TRUE(state.ATR_MSYS_TCAS_RA_ACTIVE);
    EXPECT_EQ(state.ATR_MSYS_TCAS_RA_CLIMB, c.climb) << c.traffic_vs << " " << c.own_fpm;
    EXPECT_EQ(state.ATR_MSYS_TCAS_RA_DESCEND, !c.climb);
    EXPECT_EQ(t.sounds(kSndTcasClimb), c.climb ? 1u : 0u);
    EXPECT_EQ(t.sounds(kSndTcasDescend), c.climb ? 0u : 1u);
    ASSERT_EQ(t.red_squares(), 1u);
    // 0.9 nm ahead at 33 units per 6 nm, scale 2: 9.9 units above the own symbol.
    const auto sq = t.canvas.of(Op::fill_rectangle).back();
    EXPECT_NEAR((sq->device[0].x + sq->device[2].x) / 2, kOwn.x, 0.05);
    EXPECT_NEAR((sq->device[0].y + sq->device[2].y) / 2, kOwn.y - 2 * 4.95, 0.05);
    // The arcs of the sense: red 240 degrees and green 30.
    const auto arcs = t.canvas.of(Op::arc);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[1]->pen.argb, kTcasGreen);
    EXPECT_EQ(arcs[1]->start_deg, c.climb ? 255 : 75);
  }
}

TEST(TcasAdvisory, SecondIntruderKeepsTheSenseAndTheEndLeavesTrafficAdvisory) {
  Tcas t;
  t.add(0, 0.9, 0, 400);
  t.own(5000, 1000);
  t.draw();
  ASSERT_TRUE(state.ATR_MSYS_TCAS_RA_DESCEND);
  t.add(1, 0, 0.5, 200, -500);  // would ask for a climb
  t.draw();
  EXPECT_EQ(t.red_squares(), 2u);
  EXPECT_TRUE(state.ATR_MSYS_TCAS_RA_DESCEND);
  EXPECT_FALSE(state.ATR_MSYS_TCAS_RA_CLIMB);
  EXPECT_EQ(t.sounds(kSndTcasDescend), 1u);
  EXPECT_EQ(t.sounds(kSndTcasClimb), 0u);
  // Both move away: clear of conflict, the traffic advisory stays on.
  t.table = {};
  t.add(0, 5, 0, 400);
  t.draw();
  EXPECT_EQ(t.sounds(kSndTcasClear), 1u);
  EXPECT_FALSE(state.ATR_MSYS_TCAS_RA_ACTIVE || state.ATR_MSYS_TCAS_RA_DESCEND || state.ATR_MSYS_TCAS_RA_CLIMB);
  EXPECT_TRUE(state.ATR_MSYS_TCAS_TA_ACTIVE);
  t.draw();  // no advisory symbol at all: the traffic advisory ends
  EXPECT_FALSE(state.ATR_MSYS_TCAS_TA_ACTIVE);
  EXPECT_EQ(t.sounds(kSndTcasClear), 1u);
  // A traffic advisory: a yellow circle and one sound.
  t.add(0, 2, 0, 600, 0);
  t.draw();
  t.draw();
  EXPECT_EQ(in_colour(t.canvas, Op::fill_ellipse, kTcasYellow).size(), 1u);
  EXPECT_EQ(t.sounds(kSndTcasTraffic), 1u);
}

TEST(TcasAdvisory, LowHeightOrOptionOffRequestsNoSound) {
  for (const bool low : {true, false}) {
    Tcas t;
    if (low) t.sim.vars[614] = 300 / 3.280839895013123 + 1e-6;  // exactly 300 ft
    else state.opt_tcas = false;
    t.add(0, 0.9, 0, 400);
    t.add(1, 2, 0, 600);
    t.draw();
    t.draw();  // the arcs show the advisory of the picture before
    EXPECT_TRUE(state.ATR_MSYS_TCAS_RA_ACTIVE);
    EXPECT_EQ(t.red_squares(), 1u);
    for (int slot = kSndTcasTraffic; slot <= kSndTcasClear; ++slot) EXPECT_EQ(t.sounds(slot), 0u) << slot;
    EXPECT_EQ(t.canvas.of(Op::arc).size(), low ? 0u : 2u);
    EXPECT_EQ(strings(t.canvas, "TA ONLY").size(), low ? 1u : 0u);
  }
}

// Low over the ground "TA ONLY" shows inside the scale, off its marks and
// off the range ring around the own aircraft: every yellow pixel lies
// within the marks' inner circle (33 units about the dial's centre) and
// outside the ring (17 units about the own aircraft).
TEST(TcasAdvisory, TaOnlyStandsClearOfTheScaleAndTheRing) {
  gfx::ensure_gui_app();
  Tcas t;
  t.own(200, 0);
  QImage img(168, 166, QImage::Format_ARGB32_Premultiplied);
  {
    gfx::QtCanvas canvas(img);
    tcas_draw_on(canvas, 168, 166, TcasInstance::second, t.table);
  }
  const gfx::PointF dial{84, 83};
  int yellow = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.red() < 140 || c.green() < 140 || c.blue() > 90) continue;
      ++yellow;
      const double cx = x + 0.5, cy = y + 0.5;
      EXPECT_LT(std::hypot(cx - dial.x, cy - dial.y), 66) << x << "," << y;
      EXPECT_GT(std::hypot(cx - kOwn.x, cy - kOwn.y), 36) << x << "," << y;
    }
  EXPECT_GT(yellow, 20);
}

TEST(TcasTraffic, ModeWindowsTextsAndArrows) {
  struct Case {
    int mode;
    double above;
    const char* text;  // null: not drawn
  };
  const Case cases[] = {
      {0, 2750, "+27"}, {0, 2800, nullptr}, {0, -2750, "-27"}, {0, -2800, nullptr}, {1, 9950, "+99"},
      {1, 10050, nullptr}, {1, -2800, nullptr}, {2, -9950, "-99"}, {2, 2800, nullptr}, {3, 0, nullptr},
  };
  for (const Case& c : cases) {
    Tcas t;
    state.ATR_MSYS_TCAS_MODE = c.mode;
    t.add(0, 4, 0, c.above, 0);
    t.draw();
    std::size_t texts = 0;
    for (const Call* s : t.canvas.of(Op::string)) texts += s->text[0] == '+' || s->text[0] == '-';
    EXPECT_EQ(texts, c.text ? 1u : 0u) << c.mode << " " << c.above;
    if (c.text) {
      ASSERT_EQ(strings(t.canvas, c.text).size(), 1u) << c.text;
      EXPECT_EQ(strings(t.canvas, c.text)[0]->brush.argb, kTcasCyan);
    }
  }
  // Level traffic has no arrow; climbing traffic an arrow to its right.
  Tcas t;
  t.add(0, 4, 0, 500, 100);
  t.add(1, 4, 2, 500, 101);
  t.draw();
  const auto lines = in_colour(t.canvas, Op::line, kTcasCyan);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_GT(lines[0]->device[0].x, kOwn.x + 2 * 11);  // right of the second target
  EXPECT_EQ(in_colour(t.canvas, Op::fill_polygon, kTcasCyan).size(), 2u);  // proximate
}

TEST(TcasTraffic, HugeHeadingAndBrokenRecordsDoNotHang) {
  Tcas t;
  t.sim.vars[81] = 1e30;
  t.add(0, 4, 0, 500);
  t.draw();
  EXPECT_EQ(in_colour(t.canvas, Op::fill_polygon, kTcasCyan).size(), 1u);
  t.sim.vars[81] = std::numeric_limits<double>::infinity();
  t.table.set(1, {9, 0.05f, 0, std::numeric_limits<float>::quiet_NaN(), 0});
  t.draw();
  EXPECT_TRUE(in_colour(t.canvas, Op::fill_polygon, kTcasCyan).empty());
  EXPECT_EQ(t.red_squares(), 0u);
  // An own vertical speed beyond any integer, with an intruder: the sense
  // still comes out (traffic above: descend).
  t.sim.vars[81] = 0;
  t.sim.vars[65] = -1e300;
  t.table = {};
  t.add(0, 0.5, 0, 300);
  t.draw();
  EXPECT_TRUE(state.ATR_MSYS_TCAS_RA_DESCEND);
}

TEST(TcasTraffic, FailedReadIsNoTraffic) {
  Tcas t;
  t.table.bytes.fill(0xAB);
  tcas_read_traffic(t.table);  // the link is not open
  for (std::size_t i = 0; i < kTrafficRecords; ++i) EXPECT_EQ(t.table.record(i).id, 0u);
}

TEST(TcasNeedle, CalibrationAndLabels) {
  EXPECT_DOUBLE_EQ(tcas_needle_angle(1500), 90);
  EXPECT_DOUBLE_EQ(tcas_needle_angle(7000), tcas_needle_angle(6000));
  EXPECT_DOUBLE_EQ(tcas_needle_angle(-500), -37.5);
  Tcas t;
  t.own(5000, 1500);
  t.draw();
  gfx::Pen needle;
  const Call* line = nullptr;
  for (const Call* l : t.canvas.of(Op::line))
    if (l->pen.width == 1.5f && l->pen.end_cap == gfx::LineCap::arrow_anchor) line = l;
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(near(line->device[0], kPivot, 0.01f));
  EXPECT_TRUE(near(line->device[1], {kPivot.x, kPivot.y - 66}, 0.01f));
  EXPECT_EQ(strings(t.canvas, "6").size(), 3u);  // the two dial labels and the range
  state.ATR_MSYS_TCAS_RANGE = true;
  state.ATR_MSYS_TCAS_MODE = 1;
  t.draw();
  EXPECT_EQ(strings(t.canvas, "12").size(), 1u);
  EXPECT_EQ(strings(t.canvas, "ABV").size(), 1u);
}

// The three gauges through their callbacks on real surfaces.
class TcasGauges : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gfx::ensure_gui_app(); }
  void SetUp() override {
    state.ATR_MSYS_ELEC_DC_ESS_BUS = state.ATR_MSYS_ELEC_DC_BUS_2 = true;
    state.opt_digital_vsi = true;
    rig.sim.vars[65] = 0;
    tvsi_callback(nullptr, panel::kPostInstall, 0);  // links the gauges' registration into this program
    for (auto& [name, depth, s] : gauges) {
      s = std::make_unique<gfx::ElementSurface>(QSize(84, 83));
      element_at_depth(gauge_header(name), depth)->image_data = {84, 83, s.get()};
    }
  }
  void TearDown() override {
    for (auto& [name, depth, s] : gauges) element_at_depth(gauge_header(name), depth)->image_data = {};
  }
  void frame() {
    for (auto& [name, depth, s] : gauges) {
      panel::GAUGEHDR* g = gauge_header(name);
      s->image.fill(Qt::white);
      g->gauge_callback(g, panel::kPreUpdate, 0);
      g->gauge_callback(g, panel::kPreDraw, 0);
    }
  }
  bool black(std::size_t i) const {
    const QImage& img = std::get<2>(gauges[i])->image;
    for (int y = 0; y < img.height(); y += 3)
      for (int x = 0; x < img.width(); x += 3)
        if ((img.pixel(x, y) & 0xFFFFFF) != 0) return false;
    return true;
  }
  Rig rig;
  std::tuple<const char*, int, std::unique_ptr<gfx::ElementSurface>> gauges[3] = {
      {"TVSI", 7, nullptr}, {"TVSIA", 7, nullptr}, {"TVSIZ", 3, nullptr}};
};

TEST_F(TcasGauges, FacesFollowLightsAndOption) {
  panel::GAUGEHDR* g = gauge_header("TVSI");
  for (int column = 0; column < 4; ++column) {
    state.ATR_MSYS_LIGHTING = column % 2 == 1;
    state.opt_digital_vsi = column < 2;
    g->gauge_callback(g, panel::kPreUpdate, 0);
    for (int depth = 1; depth <= 7; ++depth) {
      const bool hidden = (element_at_depth(g, depth)->image_flags & panel::image::kHideSelf) != 0;
      EXPECT_EQ(!hidden, kTvsiFaces[depth - 1][column]) << column << " " << depth;
    }
  }
  panel::GAUGEHDR* z = gauge_header("TVSIZ");
  state.ATR_MSYS_LIGHTING = true;
  z->gauge_callback(z, panel::kPreUpdate, 0);
  EXPECT_NE(element_at_depth(z, 1)->image_flags & panel::image::kHideSelf, 0u);
  EXPECT_EQ(element_at_depth(z, 2)->image_flags & panel::image::kHideSelf, 0u);
}

TEST_F(TcasGauges, ZoomWindowTakesThePictureFromTheNextPreDraw) {
  frame();
  EXPECT_FALSE(black(0));
  EXPECT_FALSE(black(1));
  EXPECT_TRUE(black(2));
  panel::GAUGEHDR* z = gauge_header("TVSIZ");
  z->gauge_callback(z, panel::kPanelOpen, 0);
  EXPECT_TRUE(state.ATR_WND_VSIZ);
  frame();
  EXPECT_TRUE(black(0));
  EXPECT_FALSE(black(1));
  EXPECT_FALSE(black(2));
  z->gauge_callback(z, panel::kPanelClose, 0);
  state.opt_digital_vsi = false;  // the analogue indicator: no picture drawn
  for (std::size_t i = 0; i < 2; ++i) {
    panel::GAUGEHDR* g = gauge_header(std::get<0>(gauges[i]));
    std::get<2>(gauges[i])->image.fill(Qt::white);
    g->gauge_callback(g, panel::kPreDraw, 0);
    EXPECT_EQ(std::get<2>(gauges[i])->image.pixel(10, 10), QColor(Qt::white).rgb());
  }
}

// On the battery alone the captain's indicator draws and the first
// officer's, on DC bus 2, stays black with its needle at 0; the battery
// switch off leaves both black.
TEST_F(TcasGauges, TheFirstOfficersIndicatorNeedsDcBus2) {
  rig.sim.vars[65] = 1000 / 0.7689468503937007;  // climbing 1000 ft/min
  const struct {
    bool ess, bus2, captain, first_officer;
  } cases[] = {{true, true, true, true}, {true, false, true, false}, {false, true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ess << c.bus2);
    state.ATR_MSYS_ELEC_DC_ESS_BUS = c.ess;
    state.ATR_MSYS_ELEC_DC_BUS_2 = c.bus2;
    frame();
    EXPECT_EQ(black(0), !c.captain);
    EXPECT_EQ(black(1), !c.first_officer);
    const auto needle = [](const char* gauge) {
      panel::ElementHeader* e = element_at_depth(gauge_header(gauge), 3);
      return panel::as<panel::ElementNeedle>(e)->update_cb(e);
    };
    EXPECT_NEAR(needle("TVSI"), c.captain ? 1000 : 0, 1);
    EXPECT_NEAR(needle("TVSIA"), c.first_officer ? 1000 : 0, 1);
  }
}

}  // namespace
}  // namespace gp::test
