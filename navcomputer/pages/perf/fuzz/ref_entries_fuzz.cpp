// Every key handler of TAKEOFF REF, N1 LIMIT and APPROACH REF on an arbitrary
// scratchpad: the first byte picks the handler and the height above the
// ground, the rest is the text.  The stored values stay within their limits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/perf/ref/ref_pages.h"
#include "sharedblocks/fs2k.h"

namespace {

using Handler = void (*)();
constexpr std::array<Handler, 19> kHandlers = {
    nc::takeoff_ref_lsk_1l, nc::takeoff_ref_lsk_2l, nc::takeoff_ref_lsk_1r, nc::takeoff_ref_lsk_2r,
    nc::takeoff_ref_lsk_3r, nc::n1_limit_lsk_1l,    nc::n1_limit_lsk_2l,    nc::n1_limit_lsk_3l,
    nc::n1_limit_lsk_4l,    nc::n1_limit_lsk_6l,    nc::n1_limit_lsk_1r,    nc::n1_limit_lsk_2r,
    nc::n1_limit_lsk_3r,    nc::n1_limit_lsk_4r,    nc::n1_limit_lsk_6r,    nc::approach_ref_lsk_1r,
    nc::approach_ref_lsk_2r, nc::approach_ref_lsk_3r, nc::approach_ref_lsk_4r};

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  nc::g_fmc = {};
  nc::g_flags = {};
  nc::g_fmc.tr_alt = 1500;
  nc::g_read.fs2k.set(blocks::fs2k::sim_height_agl, (data[0] & 0x80) ? 1000.0f : 0.0f);
  nc::g_frame.scratchpad.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  kHandlers[(data[0] & 0x7f) % kHandlers.size()]();
  const auto& f = nc::g_fmc;
  if (!in(f.sel_temp_f, -1766, 1830) || !in(f.oat_f, -1766, 1830)) __builtin_trap();
  if (!in(f.sel_temp, -999, 999) || !in(f.oat, -999, 999)) __builtin_trap();
  if (!in(f.takeoff_v1, 0, 200) || !in(f.takeoff_vr, 0, 200) || !in(f.takeoff_v2, 0, 200)) __builtin_trap();
  if (!in(f.tr_alt, 0, 5000) || !in(f.vref_entry, 0, 299)) __builtin_trap();
  if (!in(f.to_rating_sel, 0, 2) || !in(f.clb_rating_sel, 0, 2)) __builtin_trap();
  if (f.app_flap != 0 && f.app_flap != 15 && f.app_flap != 30 && f.app_flap != 40) __builtin_trap();
  return 0;
}
