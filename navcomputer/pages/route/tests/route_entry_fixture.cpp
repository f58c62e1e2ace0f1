/*
 * Prepares a small navigation database with airways and lets tests enter a route through the same
 * keys a pilot presses. Setup writes the data to the test's folder, loads it, registers the route
 * pages and empties the route state. Each key press then goes through the normal dispatcher and
 * redraws the RTE page if one is still showing. Because plan, rows and created waypoints are
 * globals, tests that build several routes must reset between them.
 */
#include "navcomputer/pages/route/tests/route_entry_fixture.h"

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/route/route_entry.h"
#include "navcomputer/pages/route/route_keys.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/clear_route.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/gate_jump.h"
#include "navcomputer/route/route_lists.h"

namespace nc::test {

namespace {

AirwayFixEntry at(std::string_view ident, float lat, float lon) {
  AirwayFixEntry f;
  f.ident = ident;
  f.lat = lat;
  f.lon = lon;
  return f;
}

}  // namespace

void RouteEntryTest::SetUp() {
  RoutePagesTest::SetUp();
  FixtureData d = route_fixture_data();
  // A1 in two records, CHARL joining them (listed twice), NEWFX unknown to
  // the database, FUL near the FULDA VOR.  B2 passes exactly over the other
  // FUL.  LONG has more fixes than a route holds, SHORT eight unknown ones.
  d.airways = {{"A1",
                {at("FFM", 50.0537f, 8.6371f), at("FUL", 50.48f, 9.62f), at("ALPHA", 51.0f, 9.9f),
                 at("BRAVO", 51.5f, 10.1f), at("CHARL", 52.0f, 10.4f)}},
               {"B2", {at("ALPHA", 51.0f, 9.9f), at("FUL", 10.0f, 10.0f), at("HLZ", 52.36f, 10.79f)}},
               // C3 has an FFM of its own, far from every FFM of the database.
               {"C3", {at("ALPHA", 51.0f, 9.9f), at("HLZ", 52.36f, 10.79f), at("FFM", 52.8f, 11.2f)}},
               {"A1",
                {at("CHARL", 52.0f, 10.4f), at("NEWFX", 52.5f, 10.5f), at("DELTA", 53.0f, 10.5f),
                 at("ECHOS", 53.3f, 10.4f)}}};
  AirwayFileRecord long_airway{"LONG", {at("FFM", 50.0537f, 8.6371f)}};
  // With FFM and HAM this makes 112 fixes, more than the 99 points of a route.
  for (int i = 1; i <= 110; ++i) long_airway.fixes.push_back(at("L" + std::to_string(i), 50.0f + 0.03f * i, 9.0f));
  long_airway.fixes.push_back(at("HAM", 53.69f, 10.2f));
  AirwayFileRecord short_airway{"SHORT", {at("FFM", 50.0537f, 8.6371f)}};
  // Going from FFM to HAM adds nine points: these eight and HAM itself.
  for (int i = 1; i <= 8; ++i) short_airway.fixes.push_back(at("S" + std::to_string(i), 50.0f + 0.4f * i, 9.0f));
  short_airway.fixes.push_back(at("HAM", 53.69f, 10.2f));
  d.airways.push_back(long_airway);
  d.airways.push_back(short_airway);
  const auto data = folder_->path() / "Data";
  write_database(data, d);
  // The database object is replaced only after the files are written, since `load_all` reads them
  // from that folder.
  nav_database() = NavDatabase(data);
  nav_database().load_all();
  // A failure here ends the setup and skips the test body, so no test runs on a half-loaded
  // database.
  ASSERT_TRUE(nav_database().errors.empty()) << nav_database().errors.front();

  register_route_pages();
  g_plan_active = FlightPlan{};
  g_fmc_active = FmcState{};
  g_flags_active = EntryFlags{};
  g_page_states = {};
  g_cdu.exec_pending = 0;
  g_selection_mode.clear();
  for (auto& t : g_rte_via_column) t = "";
  for (auto& t : g_rte_to_column) t = "";
  loaded_airway() = AirwayResult{};
  reset_route();
}

void RouteEntryTest::TearDown() {
  // The replaceable hooks and the import service go back to their defaults, so a test's
  // substitutes do not reach the next one.
  clear_route_hooks() = {};
  import_co_route_service() = import_co_route;
  RoutePagesTest::TearDown();
}

void RouteEntryTest::press(const std::string& text, const std::string& key, std::int16_t page) {
  g_frame.current_page = page;
  g_frame.scratchpad = text;
  dispatch_lsk(key);
  // A key may lead away from the RTE pages, as an ident with several fixes opens page 700; such a
  // page is left undrawn.
  if (g_frame.current_page >= 100 && g_frame.current_page <= 199) draw(g_frame.current_page);
}

void RouteEntryTest::reset_route() {
  g_plan = FlightPlan{};
  for (std::size_t i = 0; i < kPlanPoints; ++i) clear_point(g_plan, i);
  // Copied after the points are cleared, so the active plan starts equal to the edited one.
  g_plan_active = g_plan;
  g_fmc.route_built = 0;
  g_fmc.route_status = -1;
  for (auto& t : g_rte_via_column) t = "";
  for (auto& t : g_rte_to_column) t = "";
  g_page_states.rte_to_pending = false;
  g_route_page_state = {};
  // Only the count is reset; the old records stay in the array.
  g_created_waypoint_count = 0;
}

void RouteEntryTest::frankfurt_hamburg(const std::string& first) {
  press("EDDF", "1L");
  press("EDDH", "1R");
  press(first, "4R");
}

}  // namespace nc::test
