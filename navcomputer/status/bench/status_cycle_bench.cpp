// The worst main cycle: linked on real shared memory made here, a 100-point
// route with five holds, the three large blocks re-read, the whole route
// exported, every status update at work (a hold change, the message flag, a
// lighting change with its face redraw, the gross weight) and the frame
// composed at 508 x 768.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "navcomputer/link/block_host.h"
#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_render.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/cdu/cdu_images.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/link/link.h"
#include "navcomputer/link/main_cycle.h"
#include "navcomputer/status/status_updates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_export.h"
#include "navcomputer/cdu/tests/cdu_program_folder.h"
#include "navcomputer/cdu/tests/full_cdu_page.h"
#include "platform/gfx/gui_app.h"
#include "platform/winsys/bench/syscall_count.h"
#include "platform/winsys/atoms.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/shared_memory.h"
#include "sharedblocks/catalog.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace {

namespace ch = blocks::change;

// The gauge's side: the five blocks and their atoms, as the gauge makes them.
struct GaugeBlocks {
  // Each block in kLinkedBlocks gets a mapping of its full size, a view of it and its atom.
  // Handles and views are appended in the order of that list, and view() depends on this: entry k
  // of views belongs to block k of the list.
  GaugeBlocks() {
    for (blocks::BlockId id : blocks::kLinkedBlocks) {
      const auto& s = blocks::spec(id);
      handles.push_back(ws::CreateFileMapping(s.mapping_name, static_cast<std::uint32_t>(s.size)));
      views.push_back(static_cast<std::byte*>(ws::MapViewOfFile(handles.back(), ws::FILE_MAP_ALL_ACCESS, 0, 0, s.size)));
      ws::GlobalAddAtom(s.atom);
    }
  }
  template <blocks::BlockId B>
  blocks::View<B> view() {
    // The block's place in kLinkedBlocks is also its place in views. An id outside that list has
    // no view here and ends the program in abort().
    for (std::size_t k = 0; k < std::size(blocks::kLinkedBlocks); ++k)
      if (blocks::kLinkedBlocks[k] == B) return blocks::View<B>(std::span<std::byte>(views[k], blocks::spec(B).size));
    std::abort();
  }
  std::vector<ws::HANDLE> handles;
  std::vector<std::byte*> views;
};

const std::filesystem::path& content_folder() { return nc::test::generated_cdu_folder().dir; }

void full_page() { nc::test::draw_full_cdu_page("1/17"); }

// Replaces the global plan and all hold records, so that nothing from an earlier run remains. The
// points lie on a straight slant: point 10, for example, is WPT10 at latitude 41.0 and longitude
// -98.0.
void build_route() {
  nc::FlightPlan& p = nc::g_plan;
  p = {};
  for (std::size_t i = 0; i < nc::kPlanPoints; ++i) {
    p.wpt_ident[i] = "WPT" + std::to_string(i);
    p.wpt_lat[i] = 40.0f + 0.1f * static_cast<float>(i);
    p.wpt_lon[i] = -100.0f + 0.2f * static_cast<float>(i);
    p.wpt_via[i] = "DIRECT";
    p.wpt_type[i] = "ISC";
  }
  p.origin.icao = "KAAA";
  p.destination.icao = "KBBB";
  p.point_count = 99;
  p.plan_current_point = 1;
  nc::g_hold_count = 5;
  // Record k goes to point 10 + 15k, so records 0 to 4 sit on points 10, 25, 40, 55 and 70. The
  // ident and the index are set together, because update_find_if_hold matches by ident and
  // update_Hold_Checks by index. No record sits on point 1, so the first-leg announcement has
  // nothing to queue.
  for (std::size_t k = 0; k < nc::kHoldRecords; ++k) {
    nc::g_holds[k] = nc::HoldRecord{};
    nc::g_holds[k].hold_fix = p.wpt_ident[10 + 15 * k];
    nc::g_holds[k].plan_index = static_cast<std::int16_t>(10 + 15 * k);
  }
  nc::g_fmc.route_built = nc::kTrue;
}

void BM_WorstStatusCycle(benchmark::State& state) {
  // The process id in the name keeps the blocks of two benchmark runs apart. It is set before the
  // first mapping is made, since the gauge's side and the link must meet in the same namespace.
  ws::setNamespace("ncstatusbench" + std::to_string(::getpid()));
  gfx::ensure_gui_app();
  GaugeBlocks gauge;
  nc::WinsysBlockHost host;
  nc::GaugeLink link(host);
  nc::MainCycle cycle(link, [] {});
  // The status procedures now read previous_current_point and panel_resend_pending from this local
  // cycle instead of the program's.
  nc::use_status_cycle(&cycle);

  const auto folder = content_folder();
  nc::g_settings.ImageFolder = "ATR";
  nc::g_settings.cdu_intensity = 255;
  nc::g_settings.window_scale = 1.0f;
  nc::ImagePicture picture(508, 768);
  nc::CduImages images(folder);
  nc::CduText text;
  text.setup_fonts();
  text.init_line_positions();
  images.init(picture.inner_width(), picture.inner_height());
  nc::CduRenderer renderer(images, text, picture);
  nc::set_active_cdu(&images, &text, &renderer);
  nc::register_page_routine("draw_route_page", full_page);
  nc::g_frame.current_page = 150;

  nc::install_route_hooks();
  build_route();
  nc::install_cycle_updates();
  nc::hooks().render_cdu = [] { nc::render_cdu(true); };
  nc::register_status_updates();
  nc::install_predictions();
  nc::register_update("update_eta", nc::update_eta);

  // update_Gross_Weight returns at once without this flag. With 30.0 here and fuel alternating
  // between 10.0 and 10.5 in the loop, the sum moves between 40.0 and 40.5. That step is above the
  // 0.1 threshold, so the weight is queued again each time.
  nc::g_flags.zfw_entered = nc::kTrue;
  nc::g_fmc.zfw = 30.0f;
  nc::g_frame.scratchpad = "INVALID ENTRY";
  auto change = gauge.view<blocks::BlockId::Change>();
  auto fs2k = gauge.view<blocks::BlockId::FS2K>();
  auto panel = gauge.view<blocks::BlockId::Panel>();
  auto plan = gauge.view<blocks::BlockId::FlightPlan>();
  change.set(ch::current_point, 1);
  // A number inside the hold table, so update_Hold_Checks works on record 2, the hold at point 40,
  // instead of leaving on a subscript error.
  plan.set(blocks::flight_plan::cur_hold, 2);
  panel.set(blocks::panel::fmc_power_a, 1);
  panel.set(blocks::panel::fmc_power_b, 1);
  std::int32_t n = 0;
  int lighting_changes = 0;
  // Linking happens once, before the system call count and the timed loop start, so its cost
  // enters neither result.
  cycle.tick();  // links
  benchsys::SyscallCount calls;
  for (auto _ : state) {
    ++n;
    cycle.reload_countdown = -1;  // the full re-read falls in this cycle
    // update_Export_FlightPlan sets this flag after queueing the route and returns early while it
    // is set. Without the reset only one cycle would export.
    nc::g_route_exported = nc::kFalse;
    change.set(ch::hold_status, n % 2 ? 1 : 3);
    fs2k.set(blocks::fs2k::sim_second, n % 60);
    fs2k.set(blocks::fs2k::sim_fuel_weight, n % 2 ? 10.0f : 10.5f);
    // By the panel light table, lts 1 takes mode 3 to 1 and lts 0 takes mode 1 back to 3. Once a
    // night mode is on, the alternation asks for a new mode in each pass.
    panel.set(blocks::panel::lts, n % 2 ? 1 : 0);
    const std::int16_t mode = nc::g_settings.current_lighting_mode;
    cycle.tick();
    // Compares the mode with the one saved before the tick, so only real changes count, not mere
    // requests for the mode already shown.
    lighting_changes += nc::g_settings.current_lighting_mode != mode ? 1 : 0;
    benchmark::DoNotOptimize(picture.copies.size());
    // Emptied in each pass, so the list does not grow with the number of iterations.
    picture.copies.clear();
  }
  calls.report(state);
  // What the cycles did: a re-read and a lighting change in each, and the
  // gauge's blocks as the last cycle left them.
  state.counters["full_reads"] = static_cast<double>(cycle.full_reads());
  state.counters["lighting_changes"] = lighting_changes;
  state.counters["fmc_message"] = change.get(ch::fmc_message);
  state.counters["gw"] = gauge.view<blocks::BlockId::Performance>().get(blocks::performance::gw);
  state.counters["hold_status"] = change.get(ch::hold_status);
  // The library may call this function several times to settle on an iteration count, while the
  // cycle, images, text and renderer are locals. The registrations and pointers are therefore
  // withdrawn before those objects go out of scope.
  nc::register_status_updates(false);
  nc::register_update("update_eta", {});
  nc::use_status_cycle(nullptr);
  nc::set_active_cdu(nullptr, nullptr, nullptr);
  std::error_code ec;
  std::filesystem::remove_all(ws::runtimeFolder(), ec);
}
BENCHMARK(BM_WorstStatusCycle)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
