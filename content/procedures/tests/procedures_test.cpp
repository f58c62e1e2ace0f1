// The generated SID and STAR files: each reads back, names only runways and
// fixes of the database, keeps to the name widths, and a second run gives
// the same bytes; every SID leaves ahead of its runway.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include "content/procedures/procedure_gen.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/lookup.h"

namespace {

const std::filesystem::path kData =
    std::filesystem::path(PROCEDURES_SIMROOT) / "Skyrail Software" / "Waypoint Navigator" / "Data";

class GeneratedProcedures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db = new nc::NavDatabase(kData);
    db->load_airports();
    db->load_intersections();
    db->load_vors();
    db->load_ndbs();
    db->load_ident_indexes();
  }
  static void TearDownTestSuite() { delete db; }
  // The airport's runway ends; none when it is not in the database.
  static std::vector<nc::RunwayRecord> runway_ends(const std::string& icao) {
    const auto apt = nc::find_airport(*db, icao);
    if (!apt) return {};
    nc::NavDatabase rwy_db(kData);
    const auto& a = db->airports[static_cast<std::size_t>(*apt)];
    rwy_db.load_departure_runways(a.runway_record, a.runway_count);
    return rwy_db.departure_runways;
  }
  static nc::NavDatabase* db;
};
nc::NavDatabase* GeneratedProcedures::db = nullptr;

TEST_F(GeneratedProcedures, FilesReadBackOverTheDatabase) {
  for (const auto& icao : content::kProcedureAirports) {
    const auto ends = runway_ends(icao);
    ASSERT_FALSE(ends.empty()) << icao;
    std::set<std::string> runways{"ALL"};
    for (const auto& r : ends) runways.insert(std::string(rt::trim(r.ident.view())));
    const auto again = content::make_airport_procedures(*db, icao);
    for (const auto kind : {nc::ProcedureKind::Sid, nc::ProcedureKind::Star}) {
      const auto bytes = nc::read_procedure_file(kData, kind, icao);
      ASSERT_TRUE(bytes) << icao;
      EXPECT_EQ(*bytes, nc::encode_procedure_file(kind == nc::ProcedureKind::Sid ? again.sids : again.stars)) << icao;
      nc::ProcedureWalker walk(*bytes);
      std::set<std::string> names;
      for (nc::ProcedureRecordHeader r; walk.next(r);) {
        names.insert(r.name);
        EXPECT_LE(rt::trim(r.name).size(), 6u);
        EXPECT_LE(rt::trim(r.transition).size(), 5u);
        EXPECT_TRUE(runways.count(std::string(rt::trim(r.runway)))) << icao << " " << r.runway;
        EXPECT_GE(r.leg_count, 2);
        for (std::int16_t i = 0; i < r.leg_count; ++i) {
          const auto leg = walk.leg(r, i);
          nc::CandidateList found;
          nc::find_waypoint_candidates(*db, rt::trim(leg.ident), found);
          EXPECT_GT(found.candidate_count, 0) << icao << " " << leg.ident;
        }
      }
      if (icao == "EDDF" && kind == nc::ProcedureKind::Sid) {
        EXPECT_GT(names.size(), 5u);
      }
    }
  }
}

TEST_F(GeneratedProcedures, EverySidLeavesAheadOfItsRunway) {
  // The first fix of every SID lies ahead of each runway end its record
  // serves, near the extended centre line: the climb out never begins with
  // a turn back over the airport.
  for (const auto& icao : content::kProcedureAirports) {
    const auto ends = runway_ends(icao);
    ASSERT_FALSE(ends.empty()) << icao;
    const auto bytes = nc::read_procedure_file(kData, nc::ProcedureKind::Sid, icao);
    ASSERT_TRUE(bytes) << icao;
    nc::ProcedureWalker walk(*bytes);
    int checked = 0;
    for (nc::ProcedureRecordHeader r; walk.next(r);) {
      const auto first = walk.leg(r, 0);
      const auto runway = rt::trim(r.runway);
      for (const auto& end : ends) {
        if (runway != "ALL" && runway != rt::trim(end.ident.view())) continue;
        const auto dc = nc::dist_course(end.lat, end.lon, first.lat, first.lon);
        const float off = std::fabs(std::remainder(dc.course - end.heading, 360.0f));
        EXPECT_LE(off, 30.0f) << icao << " " << r.name << " from " << end.ident.view() << " to " << first.ident;
        EXPECT_GE(dc.distance, 2.0f) << icao << " " << r.name << " from " << end.ident.view();
        ++checked;
      }
    }
    EXPECT_GT(checked, 0) << icao;
  }
}

TEST_F(GeneratedProcedures, EveryFirstFloorCanBeClimbedTo) {
  // The floor over a SID's first fix is no higher than a climb of 500 ft a
  // mile from lift-off, a mile past the threshold, reaches there: a fix
  // just past the runway's far end (Zurich 28's, 2.6 NM out) cannot ask for
  // 2,600 ft above the field.
  int capped = 0;
  for (const auto& icao : content::kProcedureAirports) {
    const auto apt = nc::find_airport(*db, icao);
    ASSERT_TRUE(apt) << icao;
    const double elev = db->airports[static_cast<std::size_t>(*apt)].elevation;
    const auto ends = runway_ends(icao);
    const auto bytes = nc::read_procedure_file(kData, nc::ProcedureKind::Sid, icao);
    ASSERT_TRUE(bytes) << icao;
    nc::ProcedureWalker walk(*bytes);
    for (nc::ProcedureRecordHeader r; walk.next(r);) {
      const auto first = walk.leg(r, 0);
      ASSERT_EQ(first.restriction, 'A') << icao << " " << r.name;
      for (const auto& end : ends) {
        if (rt::trim(r.runway) != rt::trim(end.ident.view())) continue;
        const double out_nm = nc::dist_course(end.lat, end.lon, first.lat, first.lon).distance;
        const double reach = elev + 500.0 * std::max(0.0, out_nm - 1.0);
        EXPECT_LE(first.alt1, reach + 1) << icao << " " << r.name << " from " << end.ident.view() << " over "
                                         << first.ident << " " << out_nm << " NM out";
        EXPECT_GE(first.alt1, elev + 500) << icao << " " << r.name << " from " << end.ident.view();
        if (first.alt1 % 1000 != 0) ++capped;
      }
    }
  }
  EXPECT_GT(capped, 0);  // some first fixes lie close in
}

TEST_F(GeneratedProcedures, EveryRunwayEndHasDeparturesAndArrivals) {
  // A pilot may depart from and land on any runway end: each is served by
  // SIDs (several, as each exit sector gives one) and by STARs.
  for (const auto& icao : content::kProcedureAirports) {
    const auto ends = runway_ends(icao);
    ASSERT_FALSE(ends.empty()) << icao;
    for (const auto kind : {nc::ProcedureKind::Sid, nc::ProcedureKind::Star}) {
      const auto bytes = nc::read_procedure_file(kData, kind, icao);
      ASSERT_TRUE(bytes) << icao;
      for (const auto& end : ends) {
        const auto ident = rt::trim(end.ident.view());
        std::set<std::string> serving;
        nc::ProcedureWalker walk(*bytes);
        for (nc::ProcedureRecordHeader r; walk.next(r);)
          if (rt::trim(r.runway) == "ALL" || rt::trim(r.runway) == ident) serving.insert(std::string(rt::trim(r.name)));
        EXPECT_GE(serving.size(), kind == nc::ProcedureKind::Sid ? 3u : 1u)
            << icao << " " << ident << (kind == nc::ProcedureKind::Sid ? " SIDs" : " STARs");
      }
    }
  }
}

}  // namespace
