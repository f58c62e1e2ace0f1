// The climb page's share of the worst 500 ms cycle: dist_time_climb from the
// ground to FL370 with full tanks on a 100-point route, with both target
// searches; the PROGRESS figures, and the PROGRESS and CLB frames at the
// design size.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_render.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "sharedblocks/panel.h"

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/pages/perf/climb/climb.h"
#include "navcomputer/pages/perf/progress/progress.h"
#include "navcomputer/pages/perf/vnav/targets.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/cdu/tests/cdu_program_folder.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"

namespace {

using namespace nc;
namespace fs = blocks::fs2k;

void long_route_on_the_ground() {
  FlightPlan& p = g_plan;
  // The globals outlive each benchmark, so the plan is cleared before it is filled.
  p = {};
  // This is the index of the last point, not the number of points: the loop below fills 0 to 99.
  p.point_count = 99;
  for (std::size_t i = 0; i < 100; ++i) {
    p.wpt_lat[i] = 40.0f + 0.15f * static_cast<float>(i);
    p.wpt_lon[i] = -100.0f + 0.28f * static_cast<float>(i);
    p.wpt_ident[i] = "WPT";
    p.leg_course[i] = 55;
    // Point 0 has no leg leading to it. The other 99 legs of 15 NM add up to the 1485 set as
    // total_distance, which must be changed along with them.
    p.leg_distance[i] = i ? 15.0f : 0.0f;
    p.cum_distance[i] = 15.0f * static_cast<float>(i);
    p.cum_time[i] = 2.0f * static_cast<float>(i);
    p.leg_fuel[i] = 100;
  }
  p.total_distance = 1485;
  g_read.fs2k.set(fs::sim_altitude, 100.0f);
  g_read.fs2k.set(fs::sim_height_agl, 100.0f);
  g_read.fs2k.set(fs::sim_latitude, 40.0f);
  g_read.fs2k.set(fs::sim_longitude, -100.0f);
  g_read.fs2k.set(fs::sim_fuel_quantity, 100.0f);
  g_read.fs2k.set(fs::sim_ground_speed, 150.0f);
  g_read.fs2k.set(fs::sim_fuel_weight, 20.0f);
  // The current point is kept both in the link block and with the plan, and the two are set to the
  // same value.
  g_read.change.set(blocks::change::current_point, 1);
  set_plan_current_point(1);
  g_fmc.crz_alt = 37000;
  g_fmc.clb_tgt_alt = 37000;
  // The index lies outside the route's 0 to 99 and matches the argument that the benchmark passes
  // to dist_time_climb.
  g_fmc.clb_tgt_index = 888;
  g_clb_page.clb_page_cas = 280;
}

void BM_DistTimeClimbToFL370(benchmark::State& state) {
  long_route_on_the_ground();
  // This call runs once outside the timed loop, and its result is shown as the label beside the
  // timing.
  state.SetLabel(dist_time_climb(888));
  for (auto _ : state) {
    // The calculation works on globals, so the flag is cleared on each pass to give every
    // iteration the same start.
    toc_passed = 0;
    vnav::calc_climb_target_altitude(1, false);
    vnav::calc_descent_target_altitude(1, false);
    // The target is put back after both searches, so the climb runs to 37000 ft whatever they
    // stored.
    g_fmc.clb_tgt_index = 888;
    g_fmc.clb_tgt_alt = 37000;
    benchmark::DoNotOptimize(dist_time_climb(888));
  }
}
BENCHMARK(BM_DistTimeClimbToFL370)->Unit(benchmark::kMicrosecond);

void BM_CalcProgress(benchmark::State& state) {
  long_route_on_the_ground();
  for (auto _ : state) {
    calc_progress();
    benchmark::DoNotOptimize(g_read);
  }
}
BENCHMARK(BM_CalcProgress)->Unit(benchmark::kMicrosecond);

const std::filesystem::path& face_folder() { return nc::test::generated_cdu_folder().dir; }

// One CDU frame at the design size; arg 1 draws the whole face again, 0
// the page over a face already drawn.
void page_frame(benchmark::State& state, std::int16_t page) {
  // Everything up to the loop is setup and isn't timed: the route, the settings, the power flag,
  // the images and the fonts.
  long_route_on_the_ground();
  g_settings.ImageFolder = "ATR";
  g_settings.cdu_intensity = 255;
  g_settings.window_scale = 1.0f;
  g_read.panel.set(blocks::panel::fmc_power_a, 1);
  g_frame.current_page = page;
  ImagePicture picture(508, 768);
  CduImages images(face_folder());
  CduText text;
  text.setup_fonts();
  text.init_line_positions();
  // The images are prepared for the inner size of this picture, so the picture has to exist first.
  images.init(picture.inner_width(), picture.inner_height());
  CduRenderer renderer(images, text, picture);
  register_climb_pages();
  for (auto _ : state) {
    // With arg 0 the flag stays as the previous frame left it, so the cost of the face isn't
    // forced on each pass.
    if (state.range(0) != 0) g_frame.face_drawn = false;
    toc_passed = 0;
    renderer.render_cdu(true);
    // The recorded copies are dropped after each frame, so they don't pile up over the iterations.
    picture.copies.clear();
  }
}

void BM_ProgressFrame(benchmark::State& state) { page_frame(state, 600); }
void BM_ClimbFrame(benchmark::State& state) { page_frame(state, 900); }
// Each page is measured twice, first with the face redrawn and then without.
BENCHMARK(BM_ProgressFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClimbFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
