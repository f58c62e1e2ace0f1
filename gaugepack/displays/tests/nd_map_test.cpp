// The route map and the DME symbols on real shared blocks of the test's own
// namespace.  The aircraft sits at 0 N 0 E heading north; the arc's centre
// is (87, 100) and the range 10 nm unless a test sets another.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/displays/nd.h"
#include "gaugepack/displays/nd_map.h"
#include "gaugepack/displays/tests/display_fixture.h"
#include "gaugepack/fmclink/block_slots.h"
#include "platform/winsys/atoms.h"
#include "platform/winsys/namespace.h"
#include "sharedblocks/catalog.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"

namespace gp::test {
namespace {

using blocks::BlockId;
namespace fp = blocks::flight_plan;
namespace chg = blocks::change;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

void release_blocks() {
  for (const auto& spec : blocks::kBlocks) {
    block_op(spec.id, kOpUnmap);
    block_op(spec.id, kOpClose);
    while (const ws::ATOM a = ws::GlobalFindAtom(spec.atom))
      if (ws::GlobalDeleteAtom(a) != 0) break;
  }
  fmc_link_forget_slots();
}

struct Map : DisplayRig {
  gfx::RecordingCanvas canvas;
  Map() {
    static const bool named = [] {
      ws::setNamespace("ndmap" + std::to_string(::getpid()));
      return true;
    }();
    (void)named;
    release_blocks();
    unit.kind = kKindNavigation;
    state.ATR_DSPP_FULL = state.ATR_DSPP_MAP = state.ATR_DSPP_RNAV = true;
    state.ATR_DSPP_RANGE = 0;  // 10 nm
    if (!fmc_link_open_blocks()) throw std::runtime_error("blocks");
    panel().set(blocks::panel::lnav, 1);
  }
  ~Map() { release_blocks(); }
  blocks::View<BlockId::FlightPlan> plan() { return *block_view<BlockId::FlightPlan>(); }
  blocks::View<BlockId::Change> change() { return *block_view<BlockId::Change>(); }
  blocks::View<BlockId::Panel> panel() { return *block_view<BlockId::Panel>(); }
  // Point i at (north, east) nautical miles from the aircraft.
  void point(int i, const char* ident, float north, float east, int word = 0) {
    const fp::Wpt w = fp::wpt(static_cast<std::size_t>(i));
    plan().set(w.ident, ident);
    plan().set(w.lat, north / 60.0f);
    plan().set(w.lon, east / 60.0f);
    plan().set(w.hold_flag, word);
  }
  // A route of n points 1 nm apart northward, P0 to P(n-1), active point a.
  void route(int n, int active) {
    plan().set(fp::dept_id, "DEPT");
    plan().set(fp::dept_lat, -1.0f / 60);
    plan().set(fp::dept_lon, 0.0f);
    for (int i = 0; i < n; ++i) point(i, ("P" + std::to_string(i)).c_str(), static_cast<float>(i), 0.5f);
    plan().set(fp::num_wpt, n);
    plan().set(fp::current_point, active);
    change().set(chg::current_point, active);
  }
  void draw() {
    canvas.clear_calls();
    nd_draw_arc(unit, canvas, true);
  }
  std::vector<std::string> idents() const {
    std::vector<std::string> out;
    for (const Call* s : canvas.of(Op::string))
      if (s->font.size_pt == 7.5f && s->format.align == gfx::Align::near) out.push_back(s->text);
    return out;
  }
  const Call* ident(const std::string& text) const {
    const auto s = strings(canvas, text);
    return s.size() == 1 ? s[0] : nullptr;
  }
};

TEST(NdRouteMap, StartsTwoBeforeAnActivePointWithoutFlag) {
  Map m;
  m.route(8, 5);
  m.draw();
  EXPECT_EQ(m.idents(), (std::vector<std::string>{"P3", "P4", "P5", "P6", "P7"}));
  // Legs 3-4 and 4-5 white, the active point magenta, later points white.
  ASSERT_NE(m.ident("P5"), nullptr);
  EXPECT_EQ(m.ident("P5")->brush.argb, kMagenta);
  EXPECT_EQ(m.ident("P4")->brush.argb, kWhite);
  EXPECT_EQ(m.ident("P6")->brush.argb, kWhite);
  std::size_t legs = 0;
  for (const Call* l : in_colour(m.canvas, Op::line, kWhite))
    legs += std::fabs(l->device[0].x - l->device[1].x) < 0.01f && std::fabs(l->device[0].x - (kArc.x + 4)) < 0.01f;
  EXPECT_EQ(legs, 4u);
  // Only the last star stays filled.
  EXPECT_EQ(in_colour(m.canvas, Op::fill_polygon, kEfisBlack).size(), 4u);
  ASSERT_EQ(in_colour(m.canvas, Op::fill_polygon, kMagenta).size(), 1u);
  // P5's star at (91, 60) with its outline of width 1: grown by half a unit,
  // the tips mitred (1.58 units beyond the point), and black inside.
  const Call* outline = in_colour(m.canvas, Op::fill_polygon, kMagenta)[0];
  EXPECT_TRUE(near(outline->device[0], {91 - 4 - 1.581f, 60}, 0.01f));
  EXPECT_TRUE(near(outline->device[1], {91 - 1.395f, 60 - 1.395f}, 0.01f));
  const Call* inside = m.canvas.of(Op::fill_polygon)[5];
  EXPECT_EQ(inside->brush.argb, kEfisBlack);
  EXPECT_TRUE(near(inside->device[0], {91 - 4 + 1.581f, 60}, 0.01f));

  // A flagged point ahead of the plan's point: magenta, with a line from the aircraft.
  m.point(7, "P7", 7, 0.5f, 1);
  m.draw();
  EXPECT_EQ(m.ident("P7")->brush.argb, kMagenta);
  const auto direct = in_colour(m.canvas, Op::line, kMagenta);
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_TRUE(near(direct[0]->device[0], kArc));
}

TEST(NdRouteMap, DepartureHeaderAndBridgedPoints) {
  Map m;
  m.route(5, 1);
  m.point(2, "", 2, 0.5f);
  m.plan().set(fp::wpt(3).lat, kNan);
  m.draw();
  EXPECT_EQ(m.idents(), (std::vector<std::string>{"DEPT", "P0", "P1", "P4"}));
  const auto legs = in_colour(m.canvas, Op::line, kWhite);
  bool bridged = false;
  const gfx::PointF p1{kArc.x + 4, kArc.y - 8}, p4{kArc.x + 4, kArc.y - 32};
  for (const Call* l : legs) bridged |= near(l->device[0], p1, 0.05f) && near(l->device[1], p4, 0.05f);
  EXPECT_TRUE(bridged);
}

TEST(NdRouteMap, PolarPlacementAtTheRange) {
  Map m;
  m.route(2, 0);
  m.point(0, "AHEAD", 10, 0, 1);
  m.point(1, "RIGHT", 0, 5, 1);
  m.draw();
  ASSERT_NE(m.ident("AHEAD"), nullptr);
  EXPECT_TRUE(near(m.ident("AHEAD")->device[0], {kArc.x + 2, kArc.y - 80}, 0.05f));
  EXPECT_TRUE(near(m.ident("RIGHT")->device[0], {kArc.x + 42, kArc.y}, 0.05f));
  m.unit.heading = 90;  // the point ahead now lies on the left
  m.draw();
  EXPECT_TRUE(near(m.ident("AHEAD")->device[0], {kArc.x - 78, kArc.y}, 0.05f));
}

TEST(NdRouteMap, CountsAndPointsFromTheOtherProcessAreBounded) {
  Map m;
  m.route(99, 0);
  m.plan().set(fp::num_wpt, 5000);
  m.plan().set(fp::num_hold_pt, 7777);
  EXPECT_NO_THROW(m.draw());
  EXPECT_EQ(m.idents().size(), 99u);
  EXPECT_EQ(in_colour(m.canvas, Op::fill_polygon, kEfisBlack).size(), 99u);  // no last point among them
  for (const std::int32_t n : {-3, std::numeric_limits<std::int32_t>::min()}) {
    m.plan().set(fp::num_wpt, n);
    m.plan().set(fp::num_hold_pt, n);
    EXPECT_NO_THROW(m.draw()) << n;
    EXPECT_TRUE(m.idents().empty()) << n;
    EXPECT_EQ(m.canvas.of(Op::arc).size(), 2u) << n;  // the range arcs only
  }
  m.plan().set(fp::num_wpt, 5);
  m.change().set(chg::current_point, 7777);
  m.draw();
  EXPECT_TRUE(m.idents().empty());
  m.change().set(chg::current_point, 2);
  m.panel().set(blocks::panel::lnav, -1);
  m.draw();
  EXPECT_TRUE(m.idents().empty());
}

TEST(NdRouteMap, HoldsAndCrossTrack) {
  Map m;
  m.route(3, 0);
  m.change().set(chg::crs_deviation, -1.25f);
  const auto hold = [&m](int k, float course) {
    const fp::HoldPt h = fp::hold_pt(static_cast<std::size_t>(k));
    const float corners[4][2] = {{2, 0}, {2, 1}, {4, 1}, {4, 0}};
    for (int c = 0; c < 4; ++c) {
      m.plan().set(h.corner_lat[c], corners[c][0] / 60);
      m.plan().set(h.corner_lon[c], corners[c][1] / 60);
    }
    m.plan().set(h.inbound_course, course);
  };
  m.plan().set(fp::num_hold_pt, 0);
  hold(0, 0);
  m.draw();
  EXPECT_EQ(m.canvas.of(Op::arc).size(), 2u);
  EXPECT_EQ(strings(m.canvas, "1.2L").size(), 1u);  // "%3.1f" of 1.25
  m.plan().set(fp::num_hold_pt, 2);
  hold(1, kNan);
  m.draw();
  const auto arcs = m.canvas.of(Op::arc);
  ASSERT_EQ(arcs.size(), 4u);  // the range arcs and one racetrack
  EXPECT_FLOAT_EQ(arcs[2]->start_deg, 180);
  EXPECT_FLOAT_EQ(arcs[2]->sweep_deg, 180);
  EXPECT_EQ(arcs[2]->box.width, 8);  // 1 nm across at 8 units per nm
  EXPECT_FLOAT_EQ(arcs[3]->start_deg, 0);
  m.change().set(chg::crs_deviation, std::numeric_limits<float>::infinity());
  m.draw();
  EXPECT_TRUE(strings(m.canvas, "infR").empty());
  for (const Call* s : m.canvas.of(Op::string)) EXPECT_EQ(s->text.find("inf"), std::string::npos);
}

TEST(NdDmeSymbols, DrawnUpToTheRange) {
  Map m;
  state.ATR_DSPP_RNAV = false;
  m.unit.nav2_dme_avail = true;
  m.sim.vars[59] = 90;
  for (const auto& [nm, drawn] : {std::pair{10.0, true}, {10.1, false}}) {
    m.sim.vars[35] = nm;
    m.draw();
    const auto green = in_colour(m.canvas, Op::polygon, kGreen);
    ASSERT_EQ(green.size(), drawn ? 1u : 0u) << nm;
    if (drawn) {
      EXPECT_TRUE(near(green[0]->device[0], {kArc.x + 79, kArc.y - 5}, 0.05f));
    }
  }
  EXPECT_TRUE(in_colour(m.canvas, Op::polygon, kCyan).empty());
}

}  // namespace
}  // namespace gp::test
