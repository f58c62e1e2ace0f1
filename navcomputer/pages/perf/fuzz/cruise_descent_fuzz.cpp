// Every key handler of the CRZ and DES pages on an arbitrary scratchpad:
// the first byte picks the handler and the altitude, the rest is the text.
// After each key the stored values stay within the limits their keys
// enforce (a CAS entry's Mach is converted without a limit: 340 kt at
// 37000 ft is beyond Mach 1).
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/pages/perf/cruise_page.h"
#include "navcomputer/pages/perf/descent_page.h"
#include "navcomputer/pages/perf/vnav/target_speeds.h"
#include "sharedblocks/fs2k.h"

namespace {

using Handler = void (*)();
constexpr std::array<Handler, 10> kHandlers = {nc::cruise_lsk_1l,  nc::cruise_lsk_2l,  nc::cruise_lsk_5l,
                                               nc::cruise_lsk_6l,  nc::cruise_lsk_1r,  nc::descent_lsk_2l,
                                               nc::descent_lsk_3l, nc::descent_lsk_5l, nc::descent_lsk_5r,
                                               nc::descent_lsk_6r};

bool in(double v, double lo, double hi) { return v >= lo && v <= hi; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  nc::g_fmc = {};
  nc::g_flags = {};
  nc::g_crz_page = {};
  nc::g_des_page = {};
  nc::vnav::spd_rest_speed = 250;
  nc::vnav::spd_rest_alt = 10000;
  nc::g_fmc.crz_alt = 37000;
  nc::g_fmc.max_crz_alt = 37000;
  nc::g_fmc.cost_index = 80;
  nc::g_fmc.min_clb_spd = 210;
  nc::g_fmc.max_clb_spd = 340;
  nc::g_fmc.min_des_spd = 210;
  nc::g_fmc.max_des_spd = 320;
  nc::g_fmc.min_des_mach = 0.4f;
  nc::g_fmc.max_des_mach = 0.78f;
  nc::g_flags.cost_index_entered = (data[0] & 0x40) ? nc::kTrue : 0;
  nc::g_crz_page.crz_page_alt_entered = (data[0] & 0x80) ? nc::kTrue : 0;
  nc::g_crz_page.crz_page_alt = 37000;
  nc::g_frame.scratchpad.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  kHandlers[(data[0] & 0x3f) % kHandlers.size()]();
  const auto& c = nc::g_crz_page;
  const auto& d = nc::g_des_page;
  const auto& f = nc::g_fmc;
  if (!in(c.crz_page_alt, 0, f.max_crz_alt) || !in(c.step_alt, 0, f.max_crz_alt)) __builtin_trap();
  if (!in(c.crz_page_cas, 0, 340) || !std::isfinite(c.crz_page_mach) || !in(c.crz_page_mach, 0, 2.0))
    __builtin_trap();
  if (!in(d.des_page_cas, 0, f.max_des_spd) || !std::isfinite(d.des_page_mach) || !in(d.des_page_mach, 0, 0.8))
    __builtin_trap();
  if (!in(nc::vnav::spd_rest_speed, f.min_clb_spd, f.max_clb_spd) || !in(nc::vnav::spd_rest_alt, 1000, 99999))
    __builtin_trap();
  if (!in(c.crz_page_state, 0, 3) || !in(d.des_page_state, 0, 3)) __builtin_trap();
  return 0;
}
