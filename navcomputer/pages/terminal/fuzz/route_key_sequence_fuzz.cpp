// Key sequences over a whole route, on the ground and in flight: Frankfurt
// to Hamburg on runway 09L with a SID, airway A1 (two records, and an
// airway G1 that lists a namesake of ALPHA on another continent), a STAR
// with a window and a hold, activated; then random entries, line keys,
// DELETE, CLR, EXEC, ERASE and page keys on RTE, LEGS, DEPARTURES,
// ARRIVALS, RTE HOLD, the selection page and the performance pages (PERF
// INIT, PERF LIMITS, TAKEOFF REF, CLB, CRZ, DES), with the aircraft moved and
// points passed now and then.  The page shown is drawn after every key and
// the change queue drained into the gauge's blocks, as the main cycle does.
// After every key the invariants registered with the harness
// (key_invariants.h; the files *_invariants.cpp beside this one) run on the
// FMC before and after the key, and besides them:
// - the figures the gauge gets lie within their ranges: every ETA word a
//   time of day, the route status a status, no leg of the route longer
//   than the database allows (an airway taken elsewhere in the world);
// - the gauge's ETA of every point of the route it flies is the one the
//   pages show for it, and RTE DATA's ETA of a point is that point's
//   prediction (one ETA per point);
// - ERASE takes back the route only: the pilot's performance entries stay;
// - a STAR fix keeps the window and speed its procedure gives it, however
//   the route reaches it;
// - the EXEC lamp of a route page does something: EXEC with it lit leaves
//   the route active, and a modification without a gap lights it;
// - over the rendered pages, one figure for one thing and labels that name
//   the thing their figure is of (page_figures.h).
// A failed invariant names its line and prints the route; with
// ROUTE_FUZZ_TRACE set every key and the route after it are printed, and
// ROUTE_FUZZ_DUMP prints the route the start builds.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/input/exec_key.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/navdata/db_files.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/navdata/tests/test_fixture.h"
#include "navcomputer/pages/perf/climb/climb.h"
#include "navcomputer/pages/perf/cruise_figures.h"
#include "navcomputer/pages/perf/cruise_page.h"
#include "navcomputer/pages/perf/descent_page.h"
#include "navcomputer/pages/perf/perf_limits_page.h"
#include "navcomputer/pages/perf/preflight_pages.h"
#include "navcomputer/pages/perf/ref/ref_pages.h"
#include "navcomputer/pages/route/route_keys.h"
#include "navcomputer/pages/route/fuzz/route_pages_reset.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/pages/route/route_pages.h"
#include "navcomputer/pages/terminal/fix_info/fix_info_page.h"
#include "navcomputer/pages/terminal/fuzz/page_figures.h"
#include "navcomputer/pages/terminal/fuzz/key_invariants.h"
#include "navcomputer/pages/terminal/procedure_build.h"
#include "navcomputer/pages/terminal/procedure_file.h"
#include "navcomputer/pages/terminal/procedure_lists.h"
#include "navcomputer/pages/terminal/rte_hold_page.h"
#include "navcomputer/pages/terminal/terminal_pages.h"
#include "navcomputer/route/active_holds.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/clear_route.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/fuzz/fuzz_bytes.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/perf_formulas.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_export.h"
#include "navcomputer/route/route_lists.h"
#include "navcomputer/status/status_updates.h"
#include "platform/runtime/message_sink.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"

namespace {

namespace fs = blocks::fs2k;
using nc::g_plan;

// A failed invariant names its line.
#define check(ok) check_at((ok), __LINE__)
void check_at(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "route_key_sequence_fuzz: invariant at line %d failed; route status %d, page %d:\n", line,
               nc::g_fmc.route_status, nc::g_frame.current_page);
  for (int i = 0; i <= nc::g_plan.point_count && i < static_cast<int>(nc::kPlanPoints); ++i) {
    const auto u = static_cast<std::size_t>(i);
    std::fprintf(stderr, "  %2d %-7s %-3s %8.3f %8.3f %c %d %d eta %.2f\n", i, nc::g_plan.wpt_ident[u].str().c_str(),
                 nc::g_plan.wpt_type[u].str().c_str(), nc::g_plan.wpt_lat[u], nc::g_plan.wpt_lon[u],
                 nc::g_plan.wpt_kind[u].view().empty() ? ' ' : nc::g_plan.wpt_kind[u].view().front(),
                 nc::g_plan.wpt_alt1[u], nc::g_plan.wpt_alt2[u], nc::g_plan.wpt_eta[u]);
  }
  std::abort();
}

using nc::fuzz::Bytes;

// --- The database: the navigation data's fixture with the route's fixes,
// airways and both airports' runways, SID and STAR files beside it.

nc::AirportRecord airport(std::string_view icao, float lat, float lon, std::int32_t elevation, std::int32_t first,
                          std::int32_t count) {
  nc::AirportRecord a;
  a.icao = icao, a.lat = lat, a.lon = lon, a.elevation = elevation;
  a.runway_record = first, a.runway_count = count;
  return a;
}
nc::NavaidRecord navaid(std::string_view ident, float lat, float lon, std::string_view freq) {
  nc::NavaidRecord n;
  n.ident = ident, n.name = ident, n.lat = lat, n.lon = lon, n.freq = freq;
  return n;
}
nc::IntersectionRecord fix(std::string_view ident, float lat, float lon) {
  nc::IntersectionRecord x;
  x.ident = ident, x.lat = lat, x.lon = lon;
  return x;
}
nc::AirwayFixEntry at(std::string_view ident, float lat, float lon) {
  nc::AirwayFixEntry f;
  f.ident = ident, f.lat = lat, f.lon = lon;
  return f;
}
nc::RunwayRecord placed(std::string_view ident, float lat, float lon, float heading) {
  nc::RunwayRecord r = nc::test::runway(ident, {}, heading);
  r.lat = lat, r.lon = lon;
  return r;
}

constexpr int kLongAirwayFixes = 90;

void write_database() {
  // Removed when the process ends.
  static const nc::test::TempFolder folder;
  nc::test::FixtureData d = nc::test::fixture_data();
  const auto rec = static_cast<std::int32_t>(nc::RunwayRecord::size);
  d.airports = {airport("EDDF", 50.0333f, 8.5706f, 364, 1, 4), airport("EDDH", 53.6304f, 9.9882f, 53, 1 + 4 * rec, 2)};
  d.runways = {placed("09L", 50.03f, 8.53f, 70), placed("27R", 50.04f, 8.58f, 250),
               placed("09R", 50.02f, 8.53f, 70), placed("27L", 50.03f, 8.58f, 250),
               placed("05", 53.62f, 9.98f, 50),  placed("23", 53.64f, 10.0f, 230)};
  d.vors = {navaid("FFM", 50.0537f, 8.6371f, "114.20"), navaid("FUL", 50.5f, 9.6f, "116.70"),
            navaid("HLZ", 52.36f, 10.79f, "117.30"), navaid("HAM", 53.69f, 10.2f, "113.10")};
  d.ndbs = {navaid("FW", 50.1f, 8.4f, "344.50")};
  d.intersections = {fix("ALPHA", 51.0f, 9.9f), fix("BRAVO", 51.5f, 10.1f), fix("CHARL", 52.0f, 10.4f),
                     fix("DELTA", 53.0f, 10.5f), fix("ECHOS", 53.3f, 10.4f), fix("TANGO", 50.2f, 8.9f)};
  d.airways = {{"A1", {at("FFM", 50.0537f, 8.6371f), at("FUL", 50.5f, 9.6f), at("ALPHA", 51.0f, 9.9f),
                       at("BRAVO", 51.5f, 10.1f), at("CHARL", 52.0f, 10.4f)}},
               {"A1", {at("CHARL", 52.0f, 10.4f), at("DELTA", 53.0f, 10.5f), at("ECHOS", 53.3f, 10.4f)}},
               {"G1", {at("ALPHA", -27.2f, 152.4f), at("SOUTH", -20.0f, 150.0f), at("ECHOS", -26.0f, 149.0f)}}};
  // L9: FFM to ECHOS by 90 fixes W01 to W90, for a route near the most
  // points the gauge's block carries.
  std::vector<nc::AirwayFixEntry> l9 = {at("FFM", 50.0537f, 8.6371f)};
  for (int k = 1; k <= kLongAirwayFixes; ++k) {
    const std::string ident = (k < 10 ? "W0" : "W") + std::to_string(k);
    const float lat = 50.1f + 3.1f * static_cast<float>(k) / kLongAirwayFixes;
    const float lon = 8.7f + 1.6f * static_cast<float>(k) / kLongAirwayFixes + (k % 2 == 0 ? 0.1f : -0.1f);
    d.intersections.push_back(fix(ident, lat, lon));
    l9.push_back(at(ident, lat, lon));
  }
  l9.push_back(at("ECHOS", 53.3f, 10.4f));
  d.airways.push_back({"L9", l9});
  d.ids.airport_index.clear();
  d.ids.intersection_index.clear();
  d.ids.vor_index.clear();
  d.ids.ndb_index.clear();
  const auto trimmed = [](const auto& t) { return std::string(rt::trim(t.view())); };
  for (const auto& a : d.airports) d.ids.airport_index += nc::index_entry(trimmed(a.icao), nc::airport_entry_width);
  for (const auto& x : d.intersections)
    d.ids.intersection_index += nc::index_entry(trimmed(x.ident), nc::intersection_entry_width);
  for (const auto& x : d.vors) d.ids.vor_index += nc::index_entry(trimmed(x.ident), nc::navaid_entry_width);
  for (const auto& x : d.ndbs) d.ids.ndb_index += nc::index_entry(trimmed(x.ident), nc::navaid_entry_width);
  const auto data = folder.path() / "Data";
  nc::test::write_database(data, d);
  nc::nav_database() = nc::NavDatabase(data);
  nc::nav_database().load_all();

  using nc::ProcedureFileLeg;
  const auto leg = [](std::string_view ident, float lat, float lon, char r = ' ', std::int32_t a1 = 0,
                      std::int32_t a2 = 0) { return ProcedureFileLeg{std::string(ident), lat, lon, a1, a2, r}; };
  const std::vector<nc::ProcedureFileRecord> sids = {
      {"TANGO1", "TANGO", "09L", {leg("FW", 50.1f, 8.4f, 'A', 3000), leg("TANGO", 50.2f, 8.9f, 'B', 7000)}},
      {"TANGO1", "TANGO", "27R", {leg("FFM", 50.0537f, 8.6371f, 'A', 2000), leg("TANGO", 50.2f, 8.9f)}},
      {"FUL2", "FUL", "ALL", {leg("FFM", 50.0537f, 8.6371f, 'A', 4000), leg("FUL", 50.5f, 9.6f, 'B', 9000)}}};
  const std::vector<nc::ProcedureFileRecord> stars = {
      {"ECHO1", "DELTA", "ALL",
       {leg("DELTA", 53.0f, 10.5f, 'B', 16000), leg("ECHOS", 53.3f, 10.4f, 'M', 10000, 13000),
        leg("HAM", 53.69f, 10.2f, 'A', 5000)}},
      {"HLZ2", "HLZ", "23", {leg("HLZ", 52.36f, 10.79f, 'B', 20000), leg("HAM", 53.69f, 10.2f, 'A', 6000)}}};
  for (const auto& [kind, records] : {std::pair{nc::ProcedureKind::Sid, sids}, std::pair{nc::ProcedureKind::Star, stars}}) {
    const auto path = nc::procedure_file_path(nc::nav_database().data_folder(), kind, kind == nc::ProcedureKind::Sid ? "EDDF" : "EDDH");
    std::filesystem::create_directories(path->parent_path());
    nc::test::write_bytes(*path, nc::encode_procedure_file(records));
  }
}

// --- The keys.

void key(std::string_view name) {
  nc::fuzz::note_key((nc::g_frame.scratchpad.empty() ? "" : "\"" + nc::g_frame.scratchpad + "\" ") + std::string(name) +
                     " @" + std::to_string(nc::g_frame.current_page));
  if (std::getenv("ROUTE_FUZZ_TRACE"))
    std::fprintf(stderr, "page %d scratchpad \"%s\" key %.*s\n", nc::g_frame.current_page,
                 nc::g_frame.scratchpad.c_str(), static_cast<int>(name.size()), name.data());
  nc::CduKeyRecord k;
  k.key_name = name;
  nc::perform_key_action(k);
  if (std::getenv("ROUTE_FUZZ_TRACE")) {
    std::fprintf(stderr, "  -> status %d, direct mode %d, current point %d (gauge's %d), route:", nc::g_fmc.route_status,
                 nc::g_flags.legs_direct_mode, g_plan.plan_current_point,
                 nc::g_read.change.get(blocks::change::current_point));
    for (int i = 0; i <= nc::g_plan.point_count && i < static_cast<int>(nc::kPlanPoints); ++i)
      std::fprintf(stderr, " %s%s", nc::g_plan.wpt_ident[static_cast<std::size_t>(i)].str().c_str(),
                   nc::g_plan.connected[static_cast<std::size_t>(i)] ? "" : "|");
    std::fprintf(stderr, "\n");
  }
}

void type_and_press(std::string_view text, std::string_view lsk) {
  nc::g_frame.scratchpad = std::string(text);
  key(lsk);
}

// The pages' own effects after a key, as the frame's draw of the page shown
// leaves them (the route built, its EXEC request).
bool on_route_page() {
  const std::int16_t p = nc::g_frame.current_page;
  return (p >= 100 && p <= 299) || p == 400 || p == 500;
}

void after_key() {
  nc::build_legs_list();
  nc::build_route_rows();
  if (g_plan.point_count >= 1 && nc::g_fmc.route_built == 0) nc::g_fmc.route_built = nc::kTrue;
  const std::int16_t p = nc::g_frame.current_page;
  // LEGS asks for EXEC of a route never made active (RTE needs ACTIVATE).
  if (p >= 200 && p <= 299 && nc::g_fmc.route_status != 1 && nc::legs_first_gap() < 0)
    nc::g_cdu.exec_pending = static_cast<std::uint8_t>(nc::g_cdu.exec_pending | 2);
  if (on_route_page()) nc::request_exec_for_modification();
  // The frame draws the page shown (its figures and its EXEC request).
  nc::draw_current_page(768);
}

// One cycle of the main loop for what is checked here: the ETAs renewed
// (FIX INFO's crossings with them while it is shown), the
// route sent once built and active, and the queue written into the gauge's
// blocks (the read copies then hold what the gauge holds).
void cycle() {
  nc::update_eta();
  // FIX INFO's crossings follow the aircraft while the page is shown.
  if (nc::g_frame.current_page == 1200) nc::update_fix_intersections();
  nc::update_Export_FlightPlan();
  nc::export_changes(nc::g_changes, [](blocks::BlockId) {});
  nc::g_read.flight_plan = nc::g_write.flight_plan;
  nc::g_read.performance = nc::g_write.performance;
  // The gauge takes FM_Performance when it is marked 2, and answers 1.
  namespace ch = blocks::change;
  if (nc::g_write.change.get(ch::perf_change) == 2) {
    nc::fuzz::gauge_performance() = nc::g_write.performance;
    nc::g_write.change.set(ch::perf_change, 1);
  }
  nc::g_read.change = nc::g_write.change;
}

// In flight: at the cruise level, or (climbing) at 9000 ft short of it,
// so that CLB's next target is a point of the route.
// A long route: by airway L9 (near the most points the gauge carries),
// its hold at W40.
void start(bool in_flight, bool climbing, bool long_route) {
  nc::fuzz::reset_route_pages();
  nc::g_procedures = {};
  nc::g_fix_info = {};
  nc::g_cdu.saved_scratchpad.clear();
  nc::g_change_export = {};
  nc::g_flight_plan_export = {};
  nc::g_performance_export = {};
  nc::g_write = {};
  nc::g_clb_page = {};
  nc::g_crz_page = {};
  nc::g_des_page = {};
  nc::g_frame.current_page = 0;  // INIT/REF INDEX: RTE opens the route
  nc::g_frame.scratchpad.clear();
  nc::g_read = {};
  nc::fuzz::gauge_performance() = {};
  // The link begins with the gauge's active leg on point 1, the FMC's with it.
  for (auto* image : {&nc::g_read, &nc::g_write}) image->change.set(blocks::change::current_point, 1);
  nc::g_change_export.set(blocks::change::current_point, 1);
  nc::set_plan_current_point(1);
  auto& f = nc::g_read.fs2k;
  f = {};
  f.set(fs::sim_hour, 12);
  f.set(fs::sim_minute, 0);
  f.set(fs::sim_latitude, 50.0333f);
  f.set(fs::sim_longitude, 8.5706f);
  nc::g_fmc.pos_init_complete = nc::kTrue;
  nc::g_fmc.perf_init_complete = nc::kTrue;
  nc::g_fmc.crz_alt = 20000;
  nc::g_flags.crz_alt_entered = nc::kTrue;
  nc::g_fmc.max_crz_alt = 25000;  // the trip's highest
  nc::g_flags.max_crz_alt_computed = nc::kTrue;
  nc::g_fmc.zfw = 30.5f;
  nc::g_flags.zfw_entered = nc::kTrue;
  nc::g_flags.gw_entered = nc::kTrue;  // HOLD AT is offered with a gross weight
  // The start-up's cost index and its ECON targets, which the predictions
  // fly (at no speed at all no leg would take time).
  nc::g_fmc.cost_index = 80;
  nc::g_flags.cost_index_entered = nc::kTrue;
  nc::calc_econ_speeds();

  // RTE: EDDF - EDDH, runway 09L, FFM, A1 to ECHOS; the SID TANGO1 and
  // the STAR ECHO1 with its transition; ACTIVATE and EXEC; a hold at ALPHA.
  key("RTE");
  type_and_press("EDDF", "1L");
  type_and_press("EDDH", "1R");
  type_and_press("RW09L", "3L");
  type_and_press("FFM", "4R");
  type_and_press(long_route ? "L9" : "A1", "5L");
  type_and_press("ECHOS", "5R");
  after_key();
  key("DEPARR");
  key("1L");
  key("1L");
  key("2L");
  key("DEPARR");
  key("2R");
  key("1L");
  key("2L");
  after_key();
  key("RTE");
  after_key();
  key("6R");
  key("EXEC");
  after_key();
  key("LEGS");
  key("HOLD");
  type_and_press(long_route ? "W40" : "ALPHA", "6L");
  after_key();  // RTE HOLD drawn: its EXEC lit
  key("EXEC");
  key("LEGS");
  after_key();
  if (in_flight) {
    f.set(fs::sim_latitude, 50.3f);
    f.set(fs::sim_longitude, 9.2f);
    f.set(fs::sim_altitude, climbing ? 9000.0f : 20000.0f);
    f.set(fs::sim_height_agl, climbing ? 8000.0f : 19000.0f);
    f.set(fs::sim_ground_speed, 300.0f);
    f.set(fs::sim_tas, 300.0f);
  }
  cycle();
  after_key();
}

// --- The invariants.

// The restrictions the STAR file gives each STAR's fixes.
struct StarFix {
  const char* star;
  const char* ident;
  char kind;
  std::int32_t alt1, alt2;
};
constexpr StarFix kStarFixes[] = {{"ECHO1", "DELTA", 'B', 16000, 0}, {"ECHO1", "ECHOS", 'M', 10000, 13000},
                                  {"ECHO1", "HAM", 'A', 5000, 0},    {"HLZ2", "HLZ", 'B', 20000, 0},
                                  {"HLZ2", "HAM", 'A', 6000, 0}};

struct Entries {
  std::int32_t crz_alt;
  float zfw;
  std::int16_t cost_index, crz_entered, zfw_entered, perf_complete;
  bool operator==(const Entries&) const = default;
};
Entries entries() {
  const auto& s = nc::g_fmc;
  const auto& f = nc::g_flags;
  return {s.crz_alt, s.zfw, s.cost_index, f.crz_alt_entered, f.zfw_entered, s.perf_init_complete};
}

void check_gauge_and_pages() {
  check(g_plan.point_count >= 0 && g_plan.point_count <= nc::kLastPlanIndex);
  const std::int16_t status = nc::g_fmc.route_status;
  check(status >= -1 && status <= 2);
  const nc::FlightPlan& flown = nc::flown_route();
  const int last = std::min<int>(flown.point_count, static_cast<int>(blocks::change::kEtaCount) - 1);
  const int cur = std::max<int>(flown.plan_current_point, 0);
  for (int i = cur; i <= last; ++i) {
    const float word = nc::g_change_export.get(blocks::change::eta[static_cast<std::size_t>(i)]);
    // A time of day, and the one the pages show for the point.
    check(std::isfinite(word) && word >= 0 && word < 2400);
    check(nc::eta_clock_text(word) == nc::eta_clock_text(flown.wpt_eta[static_cast<std::size_t>(i)]));
  }
  // RTE DATA: each entry's ETA is its point's prediction.
  for (int k = 0; k <= nc::g_legs.legs_count && k < static_cast<int>(nc::kLegsEntries); ++k) {
    const int i = nc::g_legs_plan_index.plan_index[static_cast<std::size_t>(k)];
    if (i < 0 || i > g_plan.point_count || nc::g_legs.legs_connected[static_cast<std::size_t>(k)] == 0) continue;
    if (rt::trim(nc::g_legs.legs_ident[static_cast<std::size_t>(k)].view()).empty()) continue;
    check(nc::g_legs.legs_eta[static_cast<std::size_t>(k)] == g_plan.wpt_eta[static_cast<std::size_t>(i)]);
  }
  // No point across the world: every place the database and its airways
  // give (no latitude and longitude is typed here) lies within 600 NM of
  // Frankfurt.
  for (int i = 0; i <= g_plan.point_count; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (rt::trim(g_plan.wpt_ident[u].view()).empty()) continue;  // no origin typed yet
    check(nc::calc_dist_course(50.0333f, 8.5706f, g_plan.wpt_lat[u], g_plan.wpt_lon[u]) < 600);
  }
  // A STAR fix keeps the restriction the selected STAR gives it.
  const std::string star(rt::trim(nc::g_fmc.arr_proc_name.view()));
  for (int i = 1; i < g_plan.point_count; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (rt::trim(g_plan.wpt_type[u].view()) != "STR" || nc::g_fmc.arr_proc_state == 0) continue;
    for (const StarFix& f : kStarFixes) {
      if (star != f.star || rt::trim(g_plan.wpt_ident[u].view()) != f.ident) continue;
      const std::string_view kind = g_plan.wpt_kind[u].view();
      check(!kind.empty() && kind.front() == f.kind && g_plan.wpt_alt1[u] == f.alt1 && g_plan.wpt_alt2[u] == f.alt2);
    }
  }
  // A modification without a gap lights EXEC on the route pages.
  if (status == 2 && on_route_page() && nc::legs_first_gap() < 0) check((nc::g_cdu.exec_pending & 2) != 0);
}

// The restriction a procedure gives the first point named `ident`; none
// when the route holds no procedure point of that name.
struct Restriction {
  char kind = 'N';
  std::int32_t alt1 = 0, alt2 = 0;
  bool operator==(const Restriction&) const = default;
};
std::optional<Restriction> procedure_restriction(std::string_view ident) {
  for (int i = 1; i < g_plan.point_count && i < static_cast<int>(nc::kPlanPoints); ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (rt::trim(g_plan.wpt_ident[u].view()) != ident) continue;
    const std::string_view type = rt::trim(g_plan.wpt_type[u].view());
    const std::string_view kind = g_plan.wpt_kind[u].view();
    if (type != "SID" && type != "STR") return std::nullopt;
    return Restriction{kind.empty() ? 'N' : kind.front(), g_plan.wpt_alt1[u], g_plan.wpt_alt2[u]};
  }
  return std::nullopt;
}
std::optional<Restriction> point_restriction(std::string_view ident) {
  for (int i = 1; i < g_plan.point_count && i < static_cast<int>(nc::kPlanPoints); ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (rt::trim(g_plan.wpt_ident[u].view()) != ident) continue;
    const std::string_view kind = g_plan.wpt_kind[u].view();
    return Restriction{kind.empty() ? 'N' : kind.front(), g_plan.wpt_alt1[u], g_plan.wpt_alt2[u]};
  }
  return std::nullopt;
}

const char* const kWords[] = {"EDDF",  "EDDH",  "FFM",   "FUL",  "HLZ",    "HAM",   "ALPHA", "BRAVO", "CHARL",
                              "DELTA", "ECHOS", "TANGO", "FW",   "A1",     "G1",    "NOWAY", "DIRECT", "RW09L",
                              "RW27R", "RW05",  "RW23",  "270/40", "/80",  "DELETE", "",     "99",    "ABCDEFGHI",
                              "20",    "45",    "150",
                              "250",   "060",   "110",   "160",  "190",    "25000", "15000", "210",   "180",
                              "220/.65", "/.50", "330/.80", "300", "200/.50", "250/.70", "/.70", "DELETE", "DELETE"};
const char* const kLines[] = {"1L", "2L", "3L", "4L", "5L", "6L", "1R", "2R", "3R", "4R", "5R", "6R"};
const char* const kPages[] = {"RTE", "LEGS",  "DEPARR", "HOLD", "PROG", "DIRINIT", "NEXT",
                              "PREV", "CLR",   "FIX",    "CLB",  "CRZ",  "INITREF", "DES"};
// The pages the INIT/REF INDEX leads to: PERF INIT, PERF LIMITS, TAKEOFF REF.
const std::int16_t kIndexPages[] = {40, 50, 60};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::set_message_sink([](std::string_view, std::string_view) {});
  nc::set_locale_separators('.', '.');
  write_database();
  nc::install_route_hooks();
  nc::install_predictions();
  nc::register_route_pages();
  nc::register_terminal_pages();
  nc::register_hold_pages();
  nc::fuzz::install_page_figure_checks();
  nc::register_preflight_pages();
  nc::register_perf_limits_page();
  nc::register_cruise_figures();
  nc::register_cruise_page();
  nc::register_descent_page();
  nc::register_climb_pages();
  nc::register_ref_pages();
  nc::cdu_services().all_blocks_linked = [] { return true; };
  // The route's entries of the key services, as its start-up gives them.
  nc::KeyServices& k = nc::key_services();
  k.clear_route = [](const std::string& mode) { nc::clear_route(mode); };
  k.recompute_route = [] { nc::recompute_route(); };
  k.copy_plan_to_departures = [] { nc::g_plan_departures = g_plan; };
  k.before_key = [] { nc::keep_active_holds(); };
  k.set_hold_executed = [](int index) {
    if (index >= 0 && index < static_cast<int>(nc::kHoldRecords))
      nc::g_holds[static_cast<std::size_t>(index)].executed = nc::kTrue;
  };
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using nc::fuzz::KeyKind;
  Bytes in(data, size);
  nc::fuzz::begin_input();
  const std::uint8_t how = in.next();
  start((how & 1) != 0, (how & 2) != 0, (how & 0xE0) == 0xE0);
  if (std::getenv("ROUTE_FUZZ_DUMP")) check_at(false, 0);
  check_gauge_and_pages();
  nc::fuzz::ExecutedRoute executed;
  const auto keep_executed = [&](const nc::fuzz::FmcPicture& p) {
    if (p.fmc.route_status != 1) return;
    executed = {true, p.plan, p.holds, p.hold_count, p.fmc};
  };
  // The working route as a direct-to or intercept finds it: taken at the
  // key that builds one, dropped once none is pending.
  nc::fuzz::ExecutedRoute direct_from;
  const auto direct_pending = [](const nc::fuzz::FmcPicture& p) {
    return p.flags.legs_direct_mode == 2 || p.flags.legs_direct_mode == 3;
  };
  nc::fuzz::FmcPicture now = nc::fuzz::take_picture();
  keep_executed(now);
  for (int step = 0; step < 200 && !in.empty(); ++step) {
    const std::uint8_t op = in.next();
    const bool erase = op % 16 == 15 && (nc::g_frame.current_page == 100 || nc::g_frame.current_page == 200);
    const Entries before = entries();
    const bool lamp = on_route_page() && (nc::g_cdu.exec_pending & 2) != 0;
    const bool exec = op % 16 == 14;
    std::string word;
    std::optional<Restriction> typed_fix;
    KeyKind kind = KeyKind::page;
    std::string pressed;
    if (op % 16 < 8) {
      word = kWords[in.next() % (sizeof kWords / sizeof kWords[0])];
      const char* line = kLines[in.next() % 12];
      // A fix typed on a route row of RTE or LEGS (line 6 is ERASE and the
      // prompts, which may take a procedure back out as a whole).
      const std::int16_t page = nc::g_frame.current_page;
      if (page >= 100 && page <= 299 && line[0] != '6') typed_fix = procedure_restriction(word);
      nc::g_frame.scratchpad = word;
      kind = KeyKind::entry, pressed = line;
      key(line);
    } else if (op % 16 < 12) {
      kind = KeyKind::line, pressed = kLines[in.next() % 12];
      key(pressed);
    } else if (op % 16 == 12) {
      const std::uint8_t b = in.next();
      if (b < 200) {
        pressed = kPages[b % (sizeof kPages / sizeof kPages[0])];
        key(pressed);
      } else {
        // A page of the INIT/REF INDEX, as its line keys open it.
        nc::g_frame.current_page = kIndexPages[b % (sizeof kIndexPages / sizeof kIndexPages[0])];
        pressed = "page " + std::to_string(nc::g_frame.current_page);
        nc::fuzz::note_key(pressed);
      }
    } else if (op % 16 == 13) {
      // Time passes: the aircraft flies on, and now and then passes its point.
      kind = KeyKind::time;
      auto& f = nc::g_read.fs2k;
      f.set(fs::sim_minute, (f.get(fs::sim_minute) + 1) % 60);
      // The gauge sequences the route it holds, and the FMC reads its point
      // in the next cycle.
      const std::uint8_t b = in.next();
      const std::int32_t point = nc::g_read.change.get(blocks::change::current_point);
      if ((b & 3) == 0 && point >= 0 && point < nc::g_read.flight_plan.get(blocks::flight_plan::num_wpt)) {
        for (auto* image : {&nc::g_read, &nc::g_write}) image->change.set(blocks::change::current_point, point + 1);
        nc::set_plan_current_point(static_cast<std::int16_t>(point + 1));
      }
      // Now and then the gauge flies the first hold it was sent (it says
      // so in its blocks), until a hold status of the FMC's ends it.
      if ((b & 12) == 4 && nc::g_read.flight_plan.get(blocks::flight_plan::num_hold_pt) > 0 &&
          nc::g_read.change.get(blocks::change::hold_status) == 0) {
        for (auto* image : {&nc::g_read, &nc::g_write}) {
          image->flight_plan.set(blocks::flight_plan::cur_hold, 0);
          image->change.set(blocks::change::hold_status, 1);
        }
      }
      nc::fuzz::note_key("time");
      if (std::getenv("ROUTE_FUZZ_TRACE"))
        std::fprintf(stderr, "time %02d:%02d, the gauge's point %d\n", f.get(fs::sim_hour), f.get(fs::sim_minute),
                     nc::g_read.change.get(blocks::change::current_point));
    } else if (exec) {
      kind = KeyKind::exec, pressed = "EXEC";
      key(pressed);
    } else if (erase) {
      kind = KeyKind::erase, pressed = "6L";
      key(pressed);
    } else {
      pressed = "CLR";
      key(pressed);
    }
    after_key();
    cycle();
    after_key();  // the next frame draws the page with the ETAs renewed
    if (erase) check(entries() == before);
    if (exec && lamp) check(nc::g_fmc.route_status == 1);
    // A procedure's fix typed (on RTE, LEGS, into a gap, as a direct-to)
    // keeps its restriction wherever the route now holds it.
    if (typed_fix) {
      const auto now_restriction = point_restriction(word);
      check(!now_restriction || *now_restriction == *typed_fix);
    }
    check_gauge_and_pages();
    if (const std::string fault = nc::fuzz::page_figure_fault(); !fault.empty()) {
      std::fprintf(stderr, "route_key_sequence_fuzz: %s\n", fault.c_str());
      check(false);
    }
    const nc::fuzz::FmcPicture after = nc::fuzz::take_picture();
    nc::fuzz::check_invariants({kind, pressed, word, now, after, executed, direct_from});
    keep_executed(after);
    if (!direct_pending(after)) direct_from = {};
    else if (!direct_pending(now)) direct_from = {true, now.plan, now.holds, now.hold_count, now.fmc};
    // A hold executed on RTE HOLD while a modification waits is executed on
    // the active route too: the route ERASE returns to has it (or, for a
    // removal, has it no more) at the active route's point of its fix.
    if (kind == KeyKind::exec && now.page >= 1500 && now.page <= 1599 && (now.exec_pending & 16) != 0 &&
        after.fmc.route_status == 2 && executed.known) {
      const nc::HoldRecord& h = now.holds[static_cast<std::size_t>(now.page - 1500)];
      const std::string fix(rt::trim(h.hold_fix.view()));
      std::vector<nc::HoldRecord> kept;
      for (int k = 0; k < executed.hold_count; ++k)
        if (rt::trim(executed.holds[static_cast<std::size_t>(k)].hold_fix.view()) != fix)
          kept.push_back(executed.holds[static_cast<std::size_t>(k)]);
      for (int k = 0; k < after.hold_count; ++k) {
        const nc::HoldRecord& w = after.holds[static_cast<std::size_t>(k)];
        if (rt::trim(w.hold_fix.view()) != fix) continue;
        for (int i = 1; i < executed.plan.point_count; ++i)
          if (rt::trim(executed.plan.wpt_ident[static_cast<std::size_t>(i)].view()) == fix) {
            kept.push_back(w);
            kept.back().plan_index = static_cast<std::int16_t>(i);
            break;
          }
      }
      executed.holds = {};
      for (std::size_t k = 0; k < kept.size() && k < nc::kHoldRecords; ++k) executed.holds[k] = kept[k];
      executed.hold_count = static_cast<std::int16_t>(std::min(kept.size(), nc::kHoldRecords));
    }
    now = after;
  }
  return 0;
}
