/*
 * Gives the route tests a navigation database and program globals in a known state. SetUp writes
 * the records of route_fixture_data and a variation grid into a temporary folder, loads them as
 * the global database, then resets the route, hold, list and change globals the tests share. Tests
 * drive the route with command lines, which are split into words, and read the outcome back from
 * those globals. TearDown resets hooks, services and the database before the folder goes.
 */
#include "navcomputer/route/tests/route_fixture.h"

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_export.h"
#include "navcomputer/route/route_lists.h"

namespace nc::test {

namespace {

AirportRecord airport(std::string_view icao, float lat, float lon, std::int32_t elevation) {
  AirportRecord a;
  a.icao = icao;
  a.lat = lat;
  a.lon = lon;
  a.elevation = elevation;
  a.runway_record = 1;
  a.runway_count = 1;
  return a;
}

NavaidRecord navaid(std::string_view ident, std::string_view name, float lat, float lon, std::string_view freq) {
  NavaidRecord n;
  n.ident = ident;
  n.name = name;
  n.lat = lat;
  n.lon = lon;
  n.freq = freq;
  return n;
}

IntersectionRecord fix(std::string_view ident, float lat, float lon) {
  IntersectionRecord x;
  x.ident = ident;
  x.lat = lat;
  x.lon = lon;
  return x;
}

std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace

FixtureData route_fixture_data() {
  FixtureData d = fixture_data();
  d.airports = {airport("EDDF", 50.0333f, 8.5706f, 364), airport("EDDH", 53.6304f, 9.9882f, 53),
                airport("YSSY", -33.94f, 151.18f, 21)};
  d.runways = {runway("25C")};
  // FUL stands here twice, once near the route and once at 10 N 10 E, so the ident alone does not
  // settle which record is meant.
  d.vors = {navaid("FFM", "FRANKFURT", 50.0537f, 8.6371f, "114.20"), navaid("FUL", "FULDA", 50.5f, 9.6f, "116.70"),
            navaid("HLZ", "HEHLINGEN", 52.36f, 10.79f, "117.30"), navaid("HAM", "HAMBURG", 53.69f, 10.2f, "113.10"),
            navaid("FUL", "FAR AWAY FUL", 10.0f, 10.0f, "110.00")};
  d.ndbs = {navaid("FW", "FRANKFURT WEST", 50.1f, 8.4f, "344.50")};
  d.intersections = {fix("ALPHA", 51.0f, 9.9f),  fix("BRAVO", 51.5f, 10.1f), fix("CHARL", 52.0f, 10.4f),
                     fix("DELTA", 53.0f, 10.5f), fix("ECHOS", 53.3f, 10.4f), fix("SOUTH", -20.0f, 150.0f)};
  // The base fixture's index entries must go first: the loops below append one fixed-width entry
  // per record, in record order, and would otherwise add to entries for records just replaced.
  d.ids.airport_index.clear();
  d.ids.intersection_index.clear();
  d.ids.vor_index.clear();
  d.ids.ndb_index.clear();
  for (const auto& a : d.airports) d.ids.airport_index += index_entry(trimmed(a.icao), airport_entry_width);
  for (const auto& x : d.intersections)
    d.ids.intersection_index += index_entry(trimmed(x.ident), intersection_entry_width);
  for (const auto& x : d.vors) d.ids.vor_index += index_entry(trimmed(x.ident), navaid_entry_width);
  for (const auto& x : d.ndbs) d.ids.ndb_index += index_entry(trimmed(x.ident), navaid_entry_width);
  return d;
}

void RouteTest::run_long_route(int created, const std::string& tail) {
  std::string line = "route EDDF";
  // The points must exist before the route line names them. With created = 3 they are W100 at
  // 49.00, W101 at 48.99 and W102 at 48.98, and the line starts "route EDDF W100 W101 W102".
  for (int i = 0; i < created; ++i) {
    const std::string ident = "W" + std::to_string(100 + i);
    add_created_waypoint(ident, 49.0f - 0.01f * static_cast<float>(i), 8.0f);
    line += " " + ident;
  }
  run(line + " " + tail);
}

void RouteTest::SetUp() {
  folder_ = std::make_unique<TempFolder>();
  const auto data = folder_->path() / "Data";
  write_database(data, route_fixture_data());
  write_bytes(data / dbfile::magvar,
              encode_magvar_grid([](int lat, int) { return lat >= 0 ? kNorthVariation : -kNorthVariation; }, "route"));
  nav_database() = NavDatabase(data);
  nav_database().load_all();
  // A load error ends SetUp here, before the globals are reset; GoogleTest then skips the test
  // body but still calls TearDown.
  ASSERT_TRUE(nav_database().errors.empty()) << nav_database().errors.front();

  g_fmc = FmcState{};
  apply_start_values(g_fmc);
  g_flags = EntryFlags{};
  g_frame.current_page = 100;
  g_frame.scratchpad.clear();
  g_cdu.saved_scratchpad.clear();
  g_changes.clear();
  g_change_export = {};
  g_flight_plan_export = {};
  g_plan = FlightPlan{};
  g_holds = {};
  g_hold_count = 0;
  g_legs = LegsList{};
  g_route_rows = RouteRows{};
  reset_legs_plan_index();
  g_created_waypoint_count = 0;
  g_pilot_waypoint_count = 0;
  g_activate_pressed = 0;
  route_services() = RouteServices{};
  set_locale_separators('.', '.');
  // Installing keeps an init hook that is already set and calls it first, so TearDown has to empty
  // the hooks or the next test would chain onto this one's.
  install_route_hooks();
}

void RouteTest::TearDown() {
  hooks() = FrameHooks{};
  cdu_services() = CduServices{};
  set_export_sources(nullptr);
  // The global database is replaced while the folder still exists, so it never refers to a deleted
  // path.
  nav_database() = NavDatabase(std::filesystem::path());
  folder_.reset();
}

CommandResult RouteTest::try_run(const std::string& line, std::string* output) {
  std::ostringstream out;
  const CommandResult r = run_route_command(split(line), out);
  if (output) *output = out.str();
  return r;
}

void RouteTest::run(const std::string& line) {
  std::string out;
  // A failed assertion returns only from this helper: the calling test is marked as failed but
  // goes on with its next line.
  ASSERT_EQ(try_run(line, &out), CommandResult::Done) << line << ": " << out;
}

std::vector<std::string> RouteTest::idents() const {
  std::vector<std::string> out;
  // point_count is the index of the last point, not a number of points: EDDF FFM FUL EDDH has
  // point_count 3 and gives four idents. The bound of 100 limits the read to slots 0 to 99.
  for (int i = 0; i <= g_plan.point_count && i < 100; ++i)
    out.emplace_back(rt::trim(g_plan.wpt_ident[static_cast<std::size_t>(i)].view()));
  return out;
}

std::vector<std::string> RouteTest::queued() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < g_changes.size(); ++i)
    out.push_back(g_changes.at(i).section + " " + g_changes.at(i).field);
  return out;
}

}  // namespace nc::test
