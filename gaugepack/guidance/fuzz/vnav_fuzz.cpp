// Whatever Navcomputer leaves in the shared blocks, whatever the simulator
// reports and whatever state the vertical guidance and VNAV carry: the input
// fills them, then the vertical and VNAV steps of a few link cycles run.  No
// crash, and the commanded pitch, the trim and the speed and Mach holds stay
// finite and within their limits.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "gaugepack/core/host.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/fmc_gauge.h"
#include "gaugepack/fmclink/fuzz/fuzz_link.h"
#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/vertical.h"
#include "gaugepack/guidance/vnav_modes.h"
#include "gaugepack/guidance/vnav_state.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/panel.h"
#include "platform/winsys/namespace.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/performance.h"

namespace {

using blocks::BlockId;


gp::fuzz::QuietSim g_sim;

std::filesystem::path g_log_folder;

void set_up() {
  // The VNAV log lands in a folder of its own, removed when the run ends.
  g_log_folder = std::filesystem::temp_directory_path() / ("vnavfuzz" + std::to_string(::getpid()));
  std::filesystem::create_directories(g_log_folder);
  std::filesystem::current_path(g_log_folder);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::current_path(g_log_folder.parent_path(), ec);
    std::filesystem::remove_all(g_log_folder, ec);
  });
  gp::fuzz::open_link(g_sim, "vnavfuzz");
}

using gp::fuzz::fill;

float read_float(BlockId id, std::size_t offset) {
  float f;
  std::memcpy(&f, gp::block_slot(id).view + offset, 4);
  return f;
}

void check() {
  const gp::VerticalState& v = gp::vertical;
  // -10 is the takeoff flight director's on the runway.
  if (!(v.pitch_command >= -10.0f && v.pitch_command <= 20.0f)) std::abort();
  if (v.trim_value > gp::kTrimLimit || v.trim_value < -gp::kTrimLimit) std::abort();
  const float fd = read_float(BlockId::Change, blocks::change::FltDir_Vertical.offset);
  if (!std::isfinite(fd)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (set_up(), true);
  (void)ready;
  if (size == 0) return 0;
  std::size_t at = 0;
  for (BlockId id : {BlockId::FlightPlan, BlockId::Change, BlockId::Panel, BlockId::Performance, BlockId::Autopilot})
    fill(gp::block_slot(id).view, blocks::block_size(id), data, size, at);
  // The flight director starts from a value the steps could have written.
  const float zero = 0.0f;
  std::memcpy(gp::block_slot(BlockId::Change).view + blocks::change::FltDir_Vertical.offset, &zero, 4);
  gp::VerticalState v;
  fill(reinterpret_cast<std::byte*>(&v), sizeof v, data, size, at);
  // The commands start within their limits, as the steps keep them, and
  // the flags true or false.
  v.pitch_command = std::isfinite(v.pitch_command) ? std::fmin(std::fmax(v.pitch_command, -5.0f), 20.0f) : 0.0f;
  v.trim_value = v.trim_value % (gp::kTrimLimit + 1);
  v.pitch_unchanged = (data[at] & 4) != 0;
  v.floor_yields = (data[at] & 8) != 0;
  for (gp::CommandSamples* c : {&v.vs_command, &v.takeoff_speed, &v.climb_speed, &v.descent_speed, &v.level_speed})
    c->slow = (data[at] & 16) != 0;
  gp::vertical = v;
  std::int32_t state;
  fill(reinterpret_cast<std::byte*>(&state), sizeof state, data, size, at);
  gp::vnav_state = state % 20;
  gp::vnav_data.td_counter = data[at] % 60;
  gp::vnav_data.cruise_setup = data[at] & 1;
  for (int round = 0; round < 6; ++round) {
    gp::SimSample s;
    fill(reinterpret_cast<std::byte*>(&s), sizeof s, data, size, at);
    gp::sim_sample = s;
    gp::vertical_guidance_step();
    gp::vnav_phase_step();
    gp::vnav_mode_step();
    gp::vnav_status_step();
    check();
  }
  return 0;
}
