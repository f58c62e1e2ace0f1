// Arbitrary scratchpad texts on every PERF INIT and POS INIT key, in any
// order and weight unit.  After every key: each stored value within the
// limits its key enforces; the sanitizers catch anything else.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/navdata/tests/test_fixture.h"
#include "navcomputer/pages/perf/preflight_pages.h"

namespace {

using Handler = void (*)();
// The first byte of each record, modulo the number of keys, indexes this table. A key inserted or
// moved changes what a saved input replays.
constexpr Handler kKeys[] = {nc::perf_init_lsk_1l, nc::perf_init_lsk_3l, nc::perf_init_lsk_4l, nc::perf_init_lsk_5l,
                             nc::perf_init_lsk_1r, nc::perf_init_lsk_2r, nc::perf_init_lsk_4r, nc::perf_init_lsk_5r,
                             nc::pos_init_lsk_2l};
// Three groups of four at offsets 0, 4 and 8: GW, ZFW and fuel, each as pounds minimum and
// maximum, then kilograms minimum and maximum. The order must match the one the PERF INIT handlers
// index in g_settings.weight_limits, which is filled from here.
constexpr float kLimits[12] = {25.0f, 50.7f, 11.3f, 23.0f, 22.0f, 45.4f, 10.0f, 20.6f, 0.0f, 11.0f, 0.0f, 5.0f};
constexpr std::int32_t kMaxCruise = 37000;

void check(bool ok) {
  if (!ok) std::abort();
}

// A weight in pounds that one of the two units' pairs allows.
bool weight_ok(float pounds, int pair) {
  const float lbs_min = kLimits[pair], lbs_max = kLimits[pair + 1];
  // The stored weight is in pounds, so the kilogram pair is converted; the 0.1 percent slack below
  // absorbs a differently rounded conversion. For pair 0 the top is 23.0 * 2.2046 = 50.706,
  // accepted up to about 50.756.
  const float kg_min = kLimits[pair + 2] * 2.2046f, kg_max = kLimits[pair + 3] * 2.2046f;
  return std::isfinite(pounds) && ((pounds >= lbs_min && pounds <= lbs_max) ||
                                   (pounds >= kg_min * 0.999f && pounds <= kg_max * 1.001f));
}

void check_invariants(float fuel, float start_cg) {
  const nc::FmcState& f = nc::g_fmc;
  const nc::EntryFlags& e = nc::g_flags;
  check(f.cost_index >= 0 && f.cost_index <= 200);
  check(f.crz_alt >= 0 && f.crz_alt <= kMaxCruise);
  check(f.crz_wind_dir >= 0 && f.crz_wind_dir <= 359);
  check(f.crz_wind_speed >= 0 && f.crz_wind_speed <= 999);
  check(f.tc_oat >= -999 && f.tc_oat <= 999);
  check(f.trans_alt >= 0 && f.trans_alt <= 99999);
  // No flag marks a CG entry, so the value from before the first key is accepted beside the range
  // that an entry must meet.
  check(f.cruise_cg == start_cg || (f.cruise_cg > 0 && f.cruise_cg <= 99.9f));
  if (e.reserves_entered) check(f.reserves > 0 && weight_ok(f.reserves, 8));
  // The GW comes from a GW entry, or from a ZFW entry plus the fuel.
  if (e.gw_entered) check(weight_ok(f.gross_weight, 0) || weight_ok(f.gross_weight - fuel, 4));
  if (e.ref_airport_entered) check(nc::find_airport(nc::nav_database(), f.ref_airport.view()).has_value());
  check(nc::g_cdu.exec_pending <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  nc::test::load_fixture_database();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  nc::g_fmc = {};
  nc::g_flags = {};
  nc::g_cdu = {};
  nc::g_frame = {};
  nc::g_changes.clear();
  // The remainder 2 is neither pounds nor kilograms, which drives the handlers through their
  // unknown-unit paths.
  nc::g_settings.Units = static_cast<std::int16_t>(data[0] % 3);
  for (std::size_t i = 0; i < 12; ++i) nc::g_settings.weight_limits[i] = kLimits[i];
  nc::g_fmc.trans_alt = 18000;
  nc::g_fmc.max_crz_alt = kMaxCruise;
  const float fuel = static_cast<float>(data[1] % 12);
  nc::g_read.fs2k.set(blocks::fs2k::sim_fuel_weight, fuel);
  const float start_cg = nc::g_fmc.cruise_cg;
  std::size_t at = 2;
  while (at + 2 <= size) {
    const Handler key = kKeys[data[at] % std::size(kKeys)];
    // A record is a key byte, a length byte and the text. The length is cut to the bytes left:
    // with size 10 and at 2, a length byte of 20 gives 20 % 16 = 4, the text is bytes 4 to 7, and
    // at moves to 8.
    const std::size_t length = std::min<std::size_t>(data[at + 1] % 16, size - at - 2);
    nc::g_frame.scratchpad.assign(reinterpret_cast<const char*>(data + at + 2), length);
    at += 2 + length;
    key();
    // State carries over from key to key, so the check runs after each one and a failure points at
    // the key that caused it.
    check_invariants(fuel, start_cg);
  }
  return 0;
}
