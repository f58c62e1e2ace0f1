// A departure runway pick at the generated airport with the most SID
// records (the SID filter reads the file once per SID), and one CDU frame
// with DEPARTURES or ARRIVALS at the design size, on the laid-out world
// database and procedure files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_render.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/terminal/procedure_lists.h"
#include "navcomputer/pages/terminal/terminal_pages.h"
#include "navcomputer/route/route_commands.h"
#include "navcomputer/route/route_export.h"
#include "navcomputer/cdu/tests/cdu_program_folder.h"
#include "sharedblocks/panel.h"

namespace {

std::filesystem::path data_folder() {
  const char* env = std::getenv("AV_SIMROOT");
  const std::filesystem::path root = env ? std::filesystem::path(env) : std::filesystem::path(TERMINAL_SIMROOT);
  return root / "Skyrail Software" / "Waypoint Navigator" / "Data";
}

void load_route(const char* origin, const char* destination) {
  // Several benchmarks come through here in one process. Only the first call reads the world
  // database; the start values, the route and the lists are set again on each call.
  static bool loaded = false;
  if (!loaded) {
    nc::nav_database() = nc::NavDatabase(data_folder());
    nc::nav_database().load_all();
    loaded = true;
  }
  nc::apply_start_values(nc::g_fmc);
  nc::install_route_hooks();
  std::ostringstream out;
  // The route goes in ahead of the lists: reload_runways is told only the side, while get_sids and
  // get_stars are given the airport.
  nc::run_route_command({"route", origin, destination}, out);
  nc::reload_runways(nc::ProcedureKind::Sid);
  nc::reload_runways(nc::ProcedureKind::Star);
  nc::get_sids(origin);
  nc::get_stars(destination);
}

void BM_DepartureRunwayPick(benchmark::State& state) {
  load_route("EHAM", "EDDF");
  // A copy of the full list, taken before any pick, because a runway pick narrows the list in
  // place.
  const auto sids = nc::g_procedures.sid_list;
  nc::g_frame.current_page = 400;
  for (auto _ : state) {
    // With the state at 0 the first right key picks a runway; left at 1 by the pass before, the
    // same key would deselect it. The list is restored for the same reason, and that copy counts
    // in the measured time.
    nc::g_fmc.dep_rwy_state = 0;
    nc::g_procedures.sid_list = sids;
    nc::departures_lsk_1r();
    benchmark::DoNotOptimize(nc::g_procedures.sid_list.size());
  }
  // A successful pick leaves the state at 1. Checked once after the loop, so it speaks for the
  // last pass.
  if (nc::g_fmc.dep_rwy_state != 1) state.SkipWithError("the pick failed");
}

const std::filesystem::path& face_folder() { return nc::test::generated_cdu_folder().dir; }

// Shared body of the two page benchmarks. The route, settings and power are set first, then the
// picture, images and text that the renderer refers to, and the loop measures only the drawing.
void frame(benchmark::State& state, std::int16_t page, const char* side) {
  const bool whole_face = state.range(0) != 0;
  load_route("EDDF", "EDDM");
  nc::g_settings.ImageFolder = "ATR";
  nc::g_settings.cdu_intensity = 255;
  nc::g_settings.window_scale = 1.0f;
  nc::g_read.panel.set(blocks::panel::fmc_power_a, 1);
  nc::g_frame.current_page = page;
  // The departures page writes its title and page number only when the side is "Dept", so page and
  // side have to match for a full page.
  nc::g_frame.procedure_side = side;
  nc::ImagePicture picture(508, 768);
  nc::CduImages images(face_folder());
  nc::CduText text;
  text.setup_fonts();
  text.init_line_positions();
  images.init(picture.inner_width(), picture.inner_height());
  nc::CduRenderer renderer(images, text, picture);
  nc::register_terminal_pages();
  for (auto _ : state) {
    // Clearing the flag makes the next render draw the face too; otherwise it is drawn at most in
    // the first pass.
    if (whole_face) nc::g_frame.face_drawn = false;
    renderer.render_cdu(true);
    picture.copies.clear();
  }
}

void BM_DeparturesFrame(benchmark::State& state) { frame(state, 400, "Dept"); }
void BM_ArrivalsFrame(benchmark::State& state) { frame(state, 500, "Dest"); }

}  // namespace

BENCHMARK(BM_DepartureRunwayPick)->Unit(benchmark::kMicrosecond);
// Arg 1: the whole face drawn again; 0: the page over a face already drawn.
BENCHMARK(BM_DeparturesFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArrivalsFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
