/*
 * Builds a small navigation database on disk, loads it into the global one and plans a route on
 * it, so that the terminal tests run against real files. The steps of SetUp depend on each other:
 * the database is written before it is loaded, and loaded before the route and the runway lists
 * are made from it. Procedure files are added later by the tests, either encoded from records or
 * as raw bytes, which allows damaged ones.
 */
#include "navcomputer/pages/terminal/tests/terminal_fixture.h"

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/terminal/procedure_lists.h"
#include "navcomputer/route/flight_plan.h"

namespace nc::test {

ProcedureFileLeg pleg(std::string_view ident, float lat, float lon, char r, std::int32_t a1, std::int32_t a2) {
  return {std::string(ident), lat, lon, a1, a2, r};
}

ProcedureFileRecord prec(std::string_view name, std::string_view transition, std::string_view runway,
                         std::vector<ProcedureFileLeg> legs) {
  return {std::string(name), std::string(transition), std::string(runway), std::move(legs)};
}

namespace {
RunwayRecord placed(std::string_view ident, float lat, float lon, float heading) {
  RunwayRecord r = runway(ident, {}, heading);
  r.lat = lat, r.lon = lon;
  return r;
}
}  // namespace

void TerminalTest::SetUp() {
  RouteTest::SetUp();
  FixtureData d = route_fixture_data();
  d.runways = {placed("09L", 50.03f, 8.53f, 70), placed("27R", 50.04f, 8.58f, 250),
               placed("09R", 50.02f, 8.53f, 70), placed("27L", 50.03f, 8.58f, 250),
               placed("05", 53.62f, 9.98f, 50),  placed("23", 53.64f, 10.0f, 230)};
  // runway_record is a byte position counted from 1, so the second airport starts at 1 plus four
  // records. The order and number of the runways above must match these figures.
  d.airports[0].runway_record = 1, d.airports[0].runway_count = 4;
  d.airports[1].runway_record = 1 + 4 * static_cast<std::int32_t>(RunwayRecord::size), d.airports[1].runway_count = 2;
  const auto data = folder_->path() / "Data";
  write_database(data, d);
  nav_database().load_airports();
  run("route EDDF FFM FUL EDDH");
  reload_runways(ProcedureKind::Sid);
  reload_runways(ProcedureKind::Star);
  g_procedures = {};
  messages_.clear();
  // The sink captures this fixture, so TearDown has to put the old one back before the object goes
  // away. It is set last, after the setup's own work is done.
  old_sink_ = rt::set_message_sink([this](std::string_view text, std::string_view) { messages_.emplace_back(text); });
}

void TerminalTest::TearDown() {
  rt::set_message_sink(old_sink_);
  RouteTest::TearDown();
}

void TerminalTest::write_raw(ProcedureKind kind, std::string_view icao, const std::vector<std::uint8_t>& bytes) {
  const auto path = procedure_file_path(nav_database().data_folder(), kind, icao);
  std::filesystem::create_directories(path->parent_path());
  write_bytes(*path, bytes);
}

void TerminalTest::write_file(ProcedureKind kind, std::string_view icao,
                              const std::vector<ProcedureFileRecord>& records) {
  write_raw(kind, icao, encode_procedure_file(records));
}

void TerminalTest::select_runway(ProcedureKind kind, std::string_view ident) {
  auto sel = selection(kind);
  sel.runway_state = 1;
  sel.runway_ident = ident;
  // ASSERT_TRUE leaves just this helper when the ident is not found; the calling test runs on.
  ASSERT_TRUE(refind_selected_runway(kind)) << ident;
}

}  // namespace nc::test
