// The RTE and LEGS draws with their list rebuilds on a 99-point route with
// five holds and two discontinuities, and the steady CDU frame with that
// LEGS page at the design size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "navcomputer/frame/frame_globals.h"
#include "navcomputer/frame/lsk_dispatch.h"
#include "navcomputer/frame/tests/cdu_fixture.h"
#include "navcomputer/pages/route/selection_page.h"
#include "navcomputer/pages/route/tests/route_pages_fixture.h"
#include "navcomputer/route/route_lists.h"
#include "platform/winsys/bench/syscall_count.h"

namespace {

using nc::test::RoutePagesTest;

// The empty TestBody makes the test fixture a concrete type, so a benchmark can create it without
// a test runner.
struct Bench : RoutePagesTest {
  void TestBody() override {}
  std::filesystem::path folder() const { return folder_->path(); }
};

// No test runner calls SetUp and TearDown here, so they are called by hand around the body. The
// route is built before the body's timed loop starts and stays out of the figures.
void with_route(benchmark::State& state, void (*body)(benchmark::State&, Bench&)) {
  Bench b;
  b.SetUp();
  b.build_long_route();
  body(state, b);
  b.TearDown();
}

void BM_DrawRoutePage(benchmark::State& state) {
  with_route(state, [](benchmark::State& s, Bench& b) {
    benchsys::SyscallCount calls;
    for (auto _ : s) {
      // Cleared in every round so that the records of earlier draws don't pile up; the clearing is
      // part of the measured time.
      b.cdu().text.clear_records();
      nc::g_frame.current_page = 101;
      nc::draw_route_page();
    }
    calls.report(s);
  });
}

void BM_DrawLegsPage(benchmark::State& state) {
  with_route(state, [](benchmark::State& s, Bench& b) {
    benchsys::SyscallCount calls;
    for (auto _ : s) {
      b.cdu().text.clear_records();
      nc::g_frame.current_page = 200;
      nc::draw_legs_page();
    }
    calls.report(s);
  });
}

void BM_LegsCycleFrame(benchmark::State& state) {
  with_route(state, [](benchmark::State& s, Bench& b) {
    nc::register_page_routine("draw_legs_page", nc::draw_legs_page);
    nc::g_frame.current_page = 200;
    // One frame is rendered before the loop, so the work of a first frame is not measured as part
    // of the steady one.
    b.cdu().renderer.render_cdu(true);
    benchsys::SyscallCount calls;
    for (auto _ : s) {
      b.cdu().renderer.render_cdu(true);
      // The copies are dropped each round, or the list could grow with the number of iterations.
      b.cdu().picture.copies.clear();
    }
    calls.report(s);
    // The registration is not held by the fixture, so an empty routine replaces it before the next
    // benchmark runs.
    nc::register_page_routine("draw_legs_page", {});
  });
}

// The two list rebuilds alone, and the LEGS draw without a back buffer
// (no text is measured or drawn): what the draws cost besides the text.
void BM_RouteListsRebuild(benchmark::State& state) {
  with_route(state, [](benchmark::State& s, Bench&) {
    benchsys::SyscallCount calls;
    for (auto _ : s) {
      nc::build_legs_list();
      nc::build_route_rows();
    }
    calls.report(s);
  });
}

// Measured alone so that the difference from BM_RouteListsRebuild shows roughly what
// build_route_rows costs.
void BM_LegsListBuild(benchmark::State& state) {
  with_route(state, [](benchmark::State& s, Bench&) {
    benchsys::SyscallCount calls;
    for (auto _ : s) nc::build_legs_list();
    calls.report(s);
  });
}

void BM_DrawLegsPageWithoutText(benchmark::State& state) {
  with_route(state, [](benchmark::State& s, Bench& b) {
    // Set once and not put back, because the fixture belongs to this run alone.
    b.cdu().text.set_target(nullptr);
    benchsys::SyscallCount calls;
    for (auto _ : s) {
      nc::g_frame.current_page = 200;
      nc::draw_legs_page();
    }
    calls.report(s);
  });
}

// The saved-plan list of 600 plans, drawn each cycle while it shows.
void BM_DrawSavedPlans600(benchmark::State& state) {
  // Sets up the fixture itself instead of using with_route, as this list needs files on disk and
  // not the long route.
  Bench b;
  b.SetUp();
  const std::filesystem::path program = b.folder() / "sim" / "Skyrail Software" / "Waypoint Navigator";
  std::filesystem::create_directories(program / "Saved Plans");
  for (int i = 0; i < 600; ++i) {
    // Each file is 30 blanks, the plan's name from offset 30, then zero bytes up to 12000. For i =
    // 7 the name is "PLAN 7" and the file "Plan 1007.fmc"; adding 1000 keeps every number at four
    // digits, so sorting by name is also sorting by number.
    std::string bytes(30, ' ');
    bytes += "PLAN " + std::to_string(i);
    bytes.resize(12000, '\0');
    std::ofstream(program / "Saved Plans" / ("Plan " + std::to_string(1000 + i) + ".fmc"), std::ios::binary) << bytes;
  }
  // The two parent steps lead from the program folder back to "sim", the root under which the
  // plans were written.
  nc::g_frame.fs_folder = program.string() + "\\..\\..";
  nc::g_selection_mode = "FMCPLANS";
  benchsys::SyscallCount calls;
  for (auto _ : state) {
    b.cdu().text.clear_records();
    nc::g_frame.current_page = 750;
    nc::draw_selection_page();
  }
  calls.report(state);
  b.TearDown();
}

}  // namespace

BENCHMARK(BM_DrawSavedPlans600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawRoutePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawLegsPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LegsCycleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RouteListsRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LegsListBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawLegsPageWithoutText)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
