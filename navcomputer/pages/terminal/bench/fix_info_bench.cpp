// FIX INFO on a 99-leg route: the cycle refresh with three rows and the
// abeam point, the crossing search through every leg without a find (radial,
// distance, abeam), and the steady CDU frame with a full page at design size.
#include <benchmark/benchmark.h>

#include <string>

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/tests/cdu_fixture.h"
#include "navcomputer/pages/terminal/fix_info/fix_info_page.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/tests/route_fixture.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"

namespace {

// Opens the route test fixture to code that runs outside the test framework: the empty TestBody
// makes the struct one that can be created, and the using lines make the members public. Nothing
// calls SetUp and TearDown for it, so each benchmark here does so itself, before and after its
// loop.
struct Bench : nc::test::RouteTest {
  void TestBody() override {}
  using RouteTest::run;
  using RouteTest::SetUp;
  using RouteTest::TearDown;
};

// EDDF, 97 created points on the way north, EDDH: 99 legs.
void long_route(Bench& b) {
  std::string line = "route EDDF";
  // The idents run from W100 to W196, and the last point lies at about 53.56 N 9.95 E. Each point
  // is created before the route command below names it.
  for (int i = 0; i < 97; ++i) {
    const std::string ident = "W" + std::to_string(100 + i);
    nc::add_created_waypoint(ident, 50.1f + 0.036f * static_cast<float>(i), 8.7f + 0.013f * static_cast<float>(i));
    line += " " + ident;
  }
  b.run(line + " EDDH");
  nc::g_plan.plan_current_point = 1;
  nc::g_read.change.set(blocks::change::current_point, 1);
  nc::g_read.fs2k.set(blocks::fs2k::sim_latitude, 50.05f);
  nc::g_read.fs2k.set(blocks::fs2k::sim_longitude, 8.6f);
  nc::g_read.fs2k.set(blocks::fs2k::sim_ground_speed, 250.0f);
}

// Three rows and the abeam point on the last legs.
void full_record() {
  auto& f = nc::g_fix_info;
  f = nc::FixInfo{};
  f.ident = "HAM";
  f.lat = 53.69f;
  f.lon = 10.2f;
  // Rows 0, 1 and 2 sit halfway between plan points 95 and 96, 96 and 97, and 97 and 98. The route
  // must therefore be in the plan before this is called.
  for (std::size_t r = 0; r < 3; ++r) {
    const std::size_t p = 95 + r;
    f.row_lat[r] = (nc::g_plan.wpt_lat[p] + nc::g_plan.wpt_lat[p + 1]) / 2;
    f.row_lon[r] = (nc::g_plan.wpt_lon[p] + nc::g_plan.wpt_lon[p + 1]) / 2;
    f.row_radial[r] = 200.0f + static_cast<float>(r);
    f.row_distance[r] = 25.5f;
    f.row_dtg[r] = 150.4f;
    f.row_eta[r] = 1432.75f;
    f.row_altitude[r] = 24000.0f;
  }
  f.row_count = 3;
  f.abeam_valid = -1;
  f.abeam_lat = nc::g_plan.wpt_lat[98];
  // A ten-thousandth of a degree off plan point 98, so close to it but not equal.
  f.abeam_lon = nc::g_plan.wpt_lon[98] + 1e-4f;
  f.abeam_radial = 190;
  f.abeam_distance = 9.5f;
  f.abeam_dtg = 210.0f;
  f.abeam_eta = 1500.5f;
  f.abeam_altitude = 12000;
}

void BM_UpdateFixIntersections(benchmark::State& state) {
  Bench b;
  b.SetUp();
  long_route(b);
  for (auto _ : state) {
    state.PauseTiming();
    // Filled again with the clock stopped, so that each pass times the update on the same three
    // rows and an empty change queue, whatever the pass before did to them.
    full_record();
    nc::g_changes.clear();
    state.ResumeTiming();
    nc::update_fix_intersections();
  }
  b.TearDown();
}

void BM_ComputeFixCrossingsNoFind(benchmark::State& state) {
  Bench b;
  b.SetUp();
  long_route(b);
  const auto mode = static_cast<std::int16_t>(state.range(0));
  for (auto _ : state) {
    // The fix is set up anew in each pass, and here the clock keeps running, so these few
    // assignments are part of the measured time.
    nc::g_fix_info = nc::FixInfo{};
    nc::g_fix_info.ident = "FAR";
    nc::g_fix_info.lat = -20.0f;  // far south of the route
    nc::g_fix_info.lon = 150.0f;
    nc::g_fix_entered_radial = 90;
    nc::g_fix_entered_distance = 5;
    // Any text other than the message checked below would do: it proves that the message comes
    // from this pass and was not left by the one before.
    nc::g_frame.scratchpad = "X";
    nc::compute_fix_crossings(mode, 0);
    if (nc::g_frame.scratchpad != "INTERCEPT NOT AVAILABLE") state.SkipWithError("a crossing was found");
  }
  b.TearDown();
}

void BM_FixInfoFrame(benchmark::State& state) {
  nc::test::Cdu cdu;
  Bench b;
  b.SetUp();
  long_route(b);
  full_record();
  nc::g_fix_erase_prompt = -1;
  nc::g_fmc.trans_alt = 18000;
  nc::register_page_routine("draw_fix_info_page", nc::draw_fix_info_page);
  nc::g_frame.current_page = nc::kFixInfoPageCode;
  // One frame ahead of the loop, so that work done only on the first drawing stays out of the
  // measured time.
  cdu.renderer.render_cdu(true);
  for (auto _ : state) {
    cdu.renderer.render_cdu(true);
    // Emptied after each frame, or the recorded copies would pile up over the passes.
    cdu.picture.copies.clear();
  }
  // The routine is registered under its name outside this function, so the entry is replaced by an
  // empty one before leaving.
  nc::register_page_routine("draw_fix_info_page", {});
  b.TearDown();
}

}  // namespace

BENCHMARK(BM_UpdateFixIntersections)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeFixCrossingsNoFind)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FixInfoFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
