// Random sequences of insertions (every kind), deletions, holds, hold
// deletions, list builds and recomputes on a small database, up to a full
// route. After every step: point_count 0 to 99, every hold on a point of
// the route, at most 100 LEGS entries; the sanitizers and the checked
// array indexing of the route code catch anything touched outside.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/navdata/tests/test_fixture.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/fuzz/fuzz_bytes.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"

namespace {

using nc::fuzz::Bytes;

void check(bool ok) {
  if (!ok) std::abort();
}

void check_invariants() {
  const nc::FlightPlan& p = nc::g_plan;
  check(p.point_count >= 0 && p.point_count <= 99);
  check(nc::g_hold_count >= 0 && nc::g_hold_count <= 5);
  for (const nc::HoldRecord& h : nc::holds_in_use()) check(h.plan_index >= 0 && h.plan_index <= p.point_count);
  check(nc::g_legs.legs_count >= -1 && nc::g_legs.legs_count <= 99);
  check(nc::g_route_rows.row_count >= -1 && nc::g_route_rows.row_count <= 99);
}

void start_route() {
  const auto& db = nc::nav_database();
  nc::g_plan = nc::FlightPlan{};
  for (std::size_t i = 0; i < nc::kPlanPoints; ++i) nc::clear_point(nc::g_plan, i);
  nc::g_plan.origin.icao = db.airports[0].icao.view();
  nc::g_plan.destination.icao = db.airports[1].icao.view();
  nc::g_plan.wpt_ident[0] = db.airports[0].icao.view();
  nc::g_plan.wpt_ident[1] = db.airports[1].icao.view();
  nc::g_plan.point_count = 1;
  nc::g_holds = {};
  nc::g_hold_count = 0;
  nc::g_legs = nc::LegsList{};
  nc::reset_legs_plan_index();
  nc::g_route_rows = nc::RouteRows{};
  nc::g_fmc = nc::FmcState{};
  nc::g_flags = nc::EntryFlags{};
  nc::g_created_waypoint_count = 0;
  nc::g_changes.clear();
  // Many distinct points, so that a route can fill up.
  for (int i = 0; i < 990; ++i)
    nc::add_created_waypoint("C" + std::to_string(i), 1.0f + 0.1f * static_cast<float>(i % 30),
                             1.0f + 0.1f * static_cast<float>(i / 30));
  nc::add_created_waypoint("MADE", 2.0f, 2.0f);
  nc::add_created_waypoint("*PPOS", 2.0f, 2.1f);
  nc::add_created_waypoint("*INTC", 2.1f, 2.0f);
  nc::g_pilot_waypoints[0] = {"PILOT", 3.0f, 3.0f};
  nc::g_pilot_waypoint_count = 1;
  nc::g_procedure_point = {"PROC", 1.0f, 1.0f, "110.30"};
  nc::g_latlon_point = {"N01E1", 1.0f, 1.0f, ""};
}

// An index inside the route (or one past either end) mostly, any 16-bit
// value now and then.
std::int16_t index_of(Bytes& in) {
  const std::uint8_t b = in.next();
  if (b >= 0xF0) return static_cast<std::int16_t>(static_cast<std::int8_t>(in.next()) * ((b & 1) ? 300 : 1));
  return static_cast<std::int16_t>(b % (nc::g_plan.point_count + 3) - 1);
}

void insert(Bytes& in) {
  std::int16_t kind = static_cast<std::int16_t>(in.next() % 64);  // 9: outside the table
  if (kind >= 10) kind = nc::candidate_created;
  const std::int32_t record = kind == nc::candidate_created ? (in.next() | (in.next() << 8)) % 1000 : in.next() % 8;
  nc::g_waypoint_candidates.reset();
  nc::g_waypoint_candidates.entries.push_back({record, kind});
  nc::g_waypoint_candidates.candidate_count = 1;
  const std::int16_t index = index_of(in);
  static const std::int16_t pages[] = {100, 200, 700, 1500};
  nc::g_frame.current_page = pages[in.next() % 4];
  nc::g_fmc.route_status = static_cast<std::int16_t>(in.next() % 4 - 1);
  nc::g_flags.legs_direct_mode = static_cast<std::int16_t>(in.next() % 4);
  const std::int16_t candidate = static_cast<std::int16_t>(in.next() % 8 == 0 ? 1 : 0);
  static const char* kinds[] = {"A", "B", "T", "M", "N", ""};
  const std::int32_t alt = in.next() * 200;
  nc::insert_waypoint(candidate, index, (in.next() & 1) ? "J1" : "DIRECT", alt, alt + 1000, kinds[in.next() % 6]);
}

// Appends up to n fresh created points before the destination: the way to
// a full route.
void fill(int n) {
  static std::int32_t next = 0;
  for (int k = 0; k < n; ++k) {
    nc::g_waypoint_candidates.reset();
    nc::g_waypoint_candidates.entries.push_back({next++ % 990, nc::candidate_created});
    nc::g_waypoint_candidates.candidate_count = 1;
    nc::insert_waypoint(0, nc::g_plan.point_count, "DIRECT", 0, 0, "N");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  nc::test::load_fixture_database();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  start_route();
  nc::g_flags.crz_alt_entered = static_cast<std::int16_t>(-(in.next() & 1));
  nc::g_fmc.crz_alt = in.next() * 200;
  for (int step = 0; step < 800 && !in.empty(); ++step) {
    switch (in.next() % 12) {
      case 0:
      case 1:
      case 2:
      case 8:
      case 9:
      case 10:
        insert(in);
        break;
      case 11:
        fill(in.next() % 64);
        break;
      case 3:
        nc::delete_waypoint(index_of(in));
        break;
      case 4: {
        const std::int16_t at = static_cast<std::int16_t>(in.next() % 101);
        if (nc::g_hold_count < 5 && at >= 1 && at <= nc::g_plan.point_count) {
          nc::HoldRecord& h = nc::g_holds[static_cast<std::size_t>(nc::g_hold_count++)];
          h = nc::HoldRecord{};
          h.hold_fix = nc::g_plan.wpt_ident[static_cast<std::size_t>(at)];
          h.plan_index = at;
          h.entry_last = static_cast<float>(in.next() % 9) - 1.0f;
        }
        break;
      }
      case 5:
        nc::delete_hold(nc::g_plan.wpt_ident[static_cast<std::size_t>(in.next() % 100)].view());
        break;
      case 6:
        nc::g_plan.plan_current_point = static_cast<std::int16_t>(static_cast<std::int8_t>(in.next()));
        nc::build_route_rows();
        nc::build_legs_list();
        break;
      case 7:
        nc::g_plan.connected[in.next() % 100] = static_cast<std::int16_t>(-(in.next() & 1));
        nc::recompute_route();
        break;
    }
    check_invariants();
  }
  return 0;
}
