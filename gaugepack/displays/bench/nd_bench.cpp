// The navigation display and the TCAS picture drawn with QPainter at twice
// their frames: the arc with the map of a full route (99 points within
// range, five holds, both DME stations), the rose with both bearing
// pointers and the course group, and the TCAS picture with 30 targets.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QImage>
#include <cmath>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/tests/silent_sim.h"
#include "gaugepack/displays/efis_frame.h"
#include "gaugepack/displays/tcas.h"
#include "gaugepack/fmclink/block_slots.h"
#include "platform/gfx/gui_app.h"
#include "platform/gfx/qt_canvas.h"
#include "platform/winsys/namespace.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"

namespace {

namespace fp = blocks::flight_plan;
using blocks::BlockId;

// In flight at 0 N 0 E heading 010, climbing at 1500 ft/min 5000 ft up;
// both VOR-DME stations and the ADF received.
class FlightSim final : public gp::test::SilentSim {
 public:
  double lookup_var(int token) override {
    switch (token) {
      case 20: return 1;       // ADF signal
      case 31: return 40;      // NAV1 DME
      case 35: return 120;     // NAV2 DME
      case 39: return 30;      // ADF bearing
      case 45: return 20;      // NAV1 course
      case 40: return 30;      // NAV1 deviation
      case 43: return 1;       // to
      case 46: return 1;       // NAV1 DME available
      case 49: return 1;       // NAV1 signal
      case 55: return 1;       // NAV2 DME available
      case 58: return 1;       // NAV2 signal
      case 59: return -20;     // NAV2 bearing
      case 61: return 200;
      case 64: return 0.35 * 20480;
      case 65: return 1500 / 0.7689468503937007;
      case 74: return 5000;
      case 81: return 10;
      case 86: return 10;
      case 343: return 25;     // wind
      case 344: return 270;
      case 550: return 15;     // NAV1 bearing
      case 614: return 1524;
      case 832: return 220 / (0.00054 * 3600);
      default: return 0;
    }
  }
};

struct Setup {
  FlightSim sim;
  Setup() {
    gfx::ensure_gui_app();
    ws::setNamespace("ndbench" + std::to_string(::getpid()));
    gp::set_sim(&sim);
    gp::state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
    gp::state.opt_tcas = true;
    if (!gp::fmc_link_open_blocks()) return;
    auto plan = *gp::block_view<BlockId::FlightPlan>();
    // A zigzag northward, 1.5 nm between points: all 99 within 200 nm.
    for (int i = 0; i < 99; ++i) {
      const fp::Wpt w = fp::wpt(static_cast<std::size_t>(i));
      plan.set(w.ident, "WP" + std::to_string(i));
      plan.set(w.lat, static_cast<float>((1.0 + 1.5 * i) / 60.0));
      plan.set(w.lon, static_cast<float>((i % 2 == 0 ? 2.0 : -2.0) / 60.0));
      plan.set(w.hold_flag, i % 7 == 0 ? 1 : 0);
    }
    plan.set(fp::num_wpt, 99);
    plan.set(fp::current_point, 0);
    plan.set(fp::num_hold_pt, 5);
    for (int k = 0; k < 5; ++k) {
      const fp::HoldPt h = fp::hold_pt(static_cast<std::size_t>(k));
      const double n = 20.0 * (k + 1), corners[4][2] = {{n, 0}, {n, 1}, {n + 4, 1}, {n + 4, 0}};
      for (int c = 0; c < 4; ++c) {
        plan.set(h.corner_lat[c], static_cast<float>(corners[c][0] / 60));
        plan.set(h.corner_lon[c], static_cast<float>(corners[c][1] / 60));
      }
      plan.set(h.inbound_course, 180.0f);
    }
    gp::block_view<BlockId::Change>()->set(blocks::change::current_point, 0);
    gp::block_view<BlockId::Change>()->set(blocks::change::crs_deviation, 0.3f);
    gp::block_view<BlockId::Panel>()->set(blocks::panel::lnav, 1);
  }
};

void draw_nd(benchmark::State& st, std::int32_t mode) {
  static Setup setup;
  QImage image(348, 280, QImage::Format_ARGB32_Premultiplied);
  panel::ElementHeader element{};
  element.image_data = {348, 280, nullptr};
  gp::DisplayUnit unit;
  unit.image_element = &element;
  unit.kind = gp::kKindNavigation;
  unit.mode = mode;
  gp::state.ATR_DSPP_RANGE = 4;  // 200 nm
  gp::state.ATR_DSPP_MAP = gp::state.ATR_DSPP_RNAV = mode == gp::kPictureArcMap;
  gp::state.ATR_DSPP_BRG1 = 1;
  gp::state.ATR_DSPP_BRG2 = 2;
  gp::state.ATR_DSPP_WX_MODE = 3;
  for (auto _ : st) {
    gfx::QtCanvas canvas(image);  // one canvas per draw, as the gauges do
    gp::efis_draw_on(unit, canvas);
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_NavigationArcWithRouteMap(benchmark::State& st) { draw_nd(st, gp::kPictureArcMap); }
void BM_NavigationRose(benchmark::State& st) { draw_nd(st, gp::kPictureRose); }

void BM_TcasPicture(benchmark::State& st) {
  static Setup setup;
  gp::TrafficTable table;
  // 30 targets within 6 nm: two intruders (red), traffic advisories,
  // proximate and other traffic, climbing, level and descending.
  for (int i = 0; i < 30; ++i) {
    const double d = 0.5 + 0.18 * i, a = i * 0.7;
    const double above = (i % 5 - 2) * 300.0 + (i > 20 ? 1200.0 : 0.0);
    const std::int16_t vs = static_cast<std::int16_t>((i % 3 - 1) * 800);
    table.set(static_cast<std::size_t>(i * 3), {static_cast<std::uint32_t>(100 + i), static_cast<float>(d * std::cos(a) / 60),
                                                static_cast<float>(d * std::sin(a) / 60), static_cast<float>(5000 + above), vs});
  }
  QImage image(168, 166, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : st) {
    gfx::QtCanvas canvas(image);
    gp::tcas_draw_on(canvas, 168, 166, gp::TcasInstance::second, table);
    benchmark::DoNotOptimize(image.constBits());
  }
}

BENCHMARK(BM_NavigationArcWithRouteMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavigationRose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TcasPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
