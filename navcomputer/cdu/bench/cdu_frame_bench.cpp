// One full CDU frame (face, knob, lamps, page text) at the design size and
// at twice it, and the steady frame of the main cycle.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_render.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/tests/cdu_program_folder.h"
#include "navcomputer/cdu/tests/full_cdu_page.h"
#include "platform/winsys/bench/syscall_count.h"
#include "sharedblocks/panel.h"

namespace {

const std::filesystem::path& folder() { return nc::test::generated_cdu_folder().dir; }

void full_page() { nc::test::draw_full_cdu_page("1/3"); }

void run(benchmark::State& state, bool whole_face) {
  const int height = static_cast<int>(state.range(0));
  nc::g_settings.ImageFolder = "ATR";
  nc::g_settings.cdu_intensity = 255;
  nc::g_settings.window_scale = static_cast<float>(height / 768.0);
  nc::g_read.panel.set(blocks::panel::fmc_power_a, 1);
  nc::g_frame.current_page = 150;
  nc::g_frame.scratchpad = "KLAX/KSFO";
  nc::ImagePicture picture(height * 508 / 768, height);
  nc::CduImages images(folder());
  nc::CduText text;
  text.setup_fonts();
  text.init_line_positions();
  images.init(picture.inner_width(), picture.inner_height());
  nc::CduRenderer renderer(images, text, picture);
  nc::register_page_routine("draw_route_page", full_page);
  renderer.render_cdu(true);  // the pictures and the texts' shapes as a running CDU holds them
  benchsys::SyscallCount calls;
  for (auto _ : state) {
    if (whole_face) nc::g_frame.face_drawn = false;
    renderer.render_cdu(true);
    picture.copies.clear();
  }
  calls.report(state);
  nc::register_page_routine("draw_route_page", {});
}

void BM_CduFullFrame(benchmark::State& state) { run(state, true); }
void BM_CduCycleFrame(benchmark::State& state) { run(state, false); }

}  // namespace

BENCHMARK(BM_CduFullFrame)->Arg(768)->Arg(1536)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CduCycleFrame)->Arg(768)->Arg(1536)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
