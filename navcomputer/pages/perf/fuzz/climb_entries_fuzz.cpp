// The CLB page's line-select keys on an arbitrary scratchpad: the first byte
// picks the key and the page state, the rest is the text.  The page's values
// and the speed restriction stay within their limits, and the code sent for
// the restriction decodes to the stored speed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/pages/perf/climb/climb.h"
#include "navcomputer/pages/perf/vnav/target_speeds.h"
#include "navcomputer/route/flight_plan.h"
#include "sharedblocks/change.h"

namespace {

using Handler = void (*)();
constexpr std::array<Handler, 6> kHandlers = {nc::climb_lsk_1l, nc::climb_lsk_2l, nc::climb_lsk_3l,
                                              nc::climb_lsk_4l, nc::climb_lsk_5l, nc::climb_lsk_6l};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using namespace nc;
  g_fmc = {};
  g_fmc.min_clb_spd = 210;
  g_fmc.max_clb_spd = 340;
  g_fmc.min_clb_mach = 0.4f;
  g_fmc.max_clb_mach = 0.82f;
  g_fmc.clb_tgt_index = (data[0] & 0x40) ? 888 : 0;
  g_plan.origin.elevation = 500;
  g_change_export = {};
  g_clb_page = {static_cast<std::int16_t>((data[0] >> 3) & 3), 0, 0, 0, 0};
  vnav::spd_rest_speed = 250;
  vnav::spd_rest_alt = 10000;
  g_frame.scratchpad.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  kHandlers[(data[0] & 7) % kHandlers.size()]();

  const ClimbPageRecord& p = g_clb_page;
  if (p.clb_page_alt != 0 && (p.clb_page_alt <= 500 || p.clb_page_alt > 37000)) __builtin_trap();
  // A Mach or CAS alone converts to a value that the other limits do not bound.
  if (p.clb_page_cas < 0 || p.clb_page_cas > 600) __builtin_trap();
  if (p.clb_page_mach != 0 && (p.clb_page_mach < 0.3f || p.clb_page_mach > 0.9f)) __builtin_trap();
  if (p.climb_mode < 0 || p.climb_mode > 3 || p.clb_page_state < 0 || p.clb_page_state > 3) __builtin_trap();
  if (vnav::spd_rest_alt < 1000 || vnav::spd_rest_alt > 99999) __builtin_trap();
  if (vnav::spd_rest_speed != 250 && (vnav::spd_rest_speed < 210 || vnav::spd_rest_speed > 340)) __builtin_trap();
  const std::int32_t code = g_change_export.get(blocks::change::spd_alt_rest);
  if (code != 0 && code / 1000 != vnav::spd_rest_speed) __builtin_trap();
  return 0;
}
