// Random RTE and LEGS key presses with random scratchpad texts over a small
// database: origins, destinations, fixes, airways (one longer than a
// route, one listing a fix twice, one of fixes the database lacks), ERASE,
// ACTIVATE and the route clears; the LEGS direct-to, intercept, ERASE and
// HOLD AT keys under random aircraft positions, link states and gauge words
// (current point, hold in progress and its status).  After every key the point count lies
// within 0 to 99 and the lists within their sizes; the sanitizers catch
// anything touched outside.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/navdata/tests/test_fixture.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/route/direct_to.h"
#include "navcomputer/pages/route/legs_entries.h"
#include "navcomputer/pages/route/route_entry.h"
#include "navcomputer/pages/route/route_keys.h"
#include "navcomputer/pages/route/fuzz/route_pages_reset.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/clear_route.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/fuzz/fuzz_bytes.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/route_lists.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"

namespace {

bool linked = true;

using nc::fuzz::Bytes;

void check(bool ok) {
  if (!ok) std::abort();
}

void check_invariants() {
  check(nc::g_plan.point_count >= 0 && nc::g_plan.point_count <= 99);
  check(nc::g_legs.legs_count >= -1 && nc::g_legs.legs_count <= 99);
  check(nc::g_route_rows.row_count >= -1 && nc::g_route_rows.row_count <= 99);
  check(nc::g_created_waypoint_count >= 0 && nc::g_created_waypoint_count <= 1000);
}

// Texts a pilot would type here, and now and then raw bytes.
std::string text_of(Bytes& in) {
  static const char* words[] = {"EDDF", "KXYZ", "ABCD", "EFGH", "EDD",   "FFM",   "TAU",    "FM",    "ABCDE",
                                "ABC",  "AAA",  "CCC",  "EEE",  "P",     "S",     "F0",     "F299",  "F150",
                                "UL607", "Q1",  "BIG",  "DIRECT", "DELETE", "RW27", "RW09L", "09L", "12.9",
                                "-0.5", "10000", "",    " ",    "NOWAY", "ABCDEFGHIJ"};
  const std::uint8_t b = in.next();
  if (b < 224) return words[b % (sizeof(words) / sizeof(words[0]))];
  std::string raw;
  for (int n = in.next() % 12; n > 0; --n) raw.push_back(static_cast<char>(in.next()));
  return raw;
}

void start() {
  nc::fuzz::reset_route_pages();
  // Airway entry points the database lacks, so that airways can start there.
  for (const char* ident : {"AAA", "P", "F0"}) nc::add_created_waypoint(ident, 1.0f, 1.0f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  nc::test::load_fixture_database();
  nc::register_route_keys();
  nc::register_lsk_handler("legs_lsk_1l", nc::legs_lsk_1l);
  nc::register_lsk_handler("legs_lsk_6l", nc::legs_lsk_6l);
  nc::register_lsk_handler("legs_lsk_6r", nc::legs_lsk_6r);
  nc::install_direct_to_hooks();
  nc::cdu_services().all_blocks_linked = [] { return linked; };
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* keys[] = {"1L", "2L", "3L", "4L", "5L", "6L", "1R", "2R", "3R", "4R", "5R", "6R"};
  Bytes in(data, size);
  start();
  for (int step = 0; step < 400 && !in.empty(); ++step) {
    const std::uint8_t op = in.next();
    if (op >= 240 && op < 250) {
      // The direct-to and HOLD keys' words, the link and the gauge's words.
      namespace fs = blocks::fs2k;
      nc::g_flags.legs_direct_mode = static_cast<std::int16_t>(in.next() % 4);
      nc::g_flags.legs_hold_at_mode = static_cast<std::int16_t>(-(in.next() & 1));
      nc::g_frame.plan_map_mode = (in.next() & 1) != 0;
      linked = (in.next() & 3) != 0;
      nc::g_read.fs2k.set(fs::sim_latitude, static_cast<float>(static_cast<std::int8_t>(in.next())) * 0.7f);
      nc::g_read.fs2k.set(fs::sim_longitude, static_cast<float>(static_cast<std::int8_t>(in.next())) * 1.4f);
      nc::g_read.fs2k.set(fs::sim_heading_true, static_cast<float>(in.next()) * 1.5f);
      nc::g_read.change.set(blocks::change::current_point, static_cast<std::int8_t>(in.next()));
      nc::g_read.change.set(blocks::change::hold_status, static_cast<std::int8_t>(in.next()));
      nc::g_read.flight_plan.set(blocks::flight_plan::cur_hold, static_cast<std::int8_t>(in.next()));
      nc::g_fmc.map_ctr_point = static_cast<std::int16_t>(static_cast<std::int8_t>(in.next()));
    } else if (op >= 250) {
      static const char* modes[] = {"DEPT", "DEST", "ALL", ""};
      nc::clear_route(modes[op % 4]);
    } else {
      const int page = op % 8 == 7 ? 200 + in.next() % 3 : 100 + in.next() % 22;
      nc::g_frame.current_page = static_cast<std::int16_t>(page);
      nc::g_frame.scratchpad = text_of(in);
      nc::g_fmc.pos_init_complete = static_cast<std::int16_t>(-(in.next() & 1));
      nc::dispatch_lsk(keys[op % 12]);
    }
    // What the RTE draw does after each key.
    nc::build_legs_list();
    nc::build_route_rows();
    if (nc::g_plan.point_count >= 1) nc::g_fmc.route_built = nc::kTrue;
    check_invariants();
  }
  return 0;
}
