// The arrival runway's computed points: RX-, RW and MA- in front of the
// destination, their altitudes, frequencies and courses, and the refusals.

#include "navcomputer/route/runway_legs.h"

#include "navcomputer/route/runway_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/tests/route_fixture.h"

namespace nc::test {
namespace {

// Each runway gets the same threshold, the position of EDDH in the fixture, so the distance and
// course checks can use those coordinates as constants.
RunwayRecord arrival_runway(std::string_view ident, float heading, float ils) {
  RunwayRecord r;
  r.ident = ident;
  r.lat = 53.6304f;
  r.lon = 9.9882f;
  r.heading = heading;
  r.length = 10560;  // 2 NM
  r.ils_freq = ils;
  return r;
}

class RunwayLegsTest : public RouteTest {
 protected:
  // EDDF - FFM - FUL - EDDH (O - A - B - D), runway 27L picked with 12 NM.
  void SetUp() override {
    // The base SetUp comes first because it resets the plan, the FMC state and the database that
    // the lines below fill.
    RouteTest::SetUp();
    run("route EDDF FFM FUL EDDH");
    nav_database().arrival_runways = {arrival_runway("25C", 250, 0), arrival_runway("27L", 270, 110.3f)};
    // Index 1 is the second entry, 27L. The table has two entries, so 2 is the first index outside
    // it.
    g_fmc.arr_rwy_index = 1;
    g_fmc.rwy_ext = 12.0f;
    g_frame.current_page = 100;
    // Drops whatever building the route has queued, so that queued() shows only the changes made
    // by the runway functions.
    g_changes.clear();
  }
  // Degrees between a course and the course from the threshold to the
  // computed point.
  static float course_off(float course) {
    const float c = dist_course(53.6304f, 9.9882f, g_computed_point.lat, g_computed_point.lon).course;
    // Adding 540 and folding gives the shorter way round: 359.8 against 360 becomes 539.8, then
    // 179.8, then -0.2, so 0.2 degrees off. A plain difference of 0.2 and 360 would read as 359.8.
    const float d = std::fabs(std::fmod(c - course + 540.0f, 360.0f) - 180.0f);
    return d;
  }
  // The destination moved up to slot `last`, distinct points between.
  static void lengthen_to(int last) {
    FlightPlan& p = g_plan;
    // The destination moves before the loop, which reuses its old slot. From point_count 3,
    // lengthen_to(96) puts EDDH at 96 and fills slots 3 to 95 with W3 to W95; point_count changes
    // last because the loop starts from its old value.
    move_point(p, static_cast<std::size_t>(p.point_count), static_cast<std::size_t>(last));
    for (int k = p.point_count; k < last; ++k) {
      const auto u = static_cast<std::size_t>(k);
      p.wpt_ident[u] = "W" + std::to_string(k);
      p.wpt_lat[u] = 50.0f + 0.03f * static_cast<float>(k);
      p.wpt_lon[u] = 9.0f;
      p.connected[u] = kTrue;
    }
    p.point_count = static_cast<std::int16_t>(last);
  }
  // The order matters: the first call inserts the RW point alone, the second puts RX in front of
  // it and MA behind it.
  void pick() {
    ASSERT_EQ(insert_runway_legs(), EditResult::Done);
    ASSERT_EQ(insert_runway_extension(), EditResult::Done);
  }
  int index_of(std::string_view ident) const {
    for (int i = 0; i <= g_plan.point_count; ++i)
      if (rt::trim(g_plan.wpt_ident[static_cast<std::size_t>(i)].view()) == ident) return i;
    return -1;
  }
};

const std::vector<std::string> kPicked{"EDDF", "FFM", "FUL", "RX-27L", "RW27L", "MA-27L", "EDDH"};

// With route_status at -1 the insertion leaves no gap, queues no change and keeps the status.
TEST_F(RunwayLegsTest, NeverActivatedRouteGetsThePointsConnectedAndUnmodified) {
  pick();
  EXPECT_EQ(idents(), kPicked);
  EXPECT_EQ(g_plan.point_count, 6);
  for (int i = 0; i <= 6; ++i) EXPECT_NE(g_plan.connected[static_cast<std::size_t>(i)], 0) << i;
  EXPECT_EQ(g_fmc.route_status, -1);
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(g_frame.current_page, 500);
  for (int i = 3; i <= 5; ++i) {
    EXPECT_EQ(rt::trim(g_plan.wpt_via[static_cast<std::size_t>(i - 1)].view()), "DIRECT");
    EXPECT_EQ(g_plan.wpt_type[static_cast<std::size_t>(i)], "RWY");
    EXPECT_EQ(g_plan.wpt_kind[static_cast<std::size_t>(i)], "T");
  }
  // idents() trims, so the blanks that pad an ident to seven characters are checked here.
  EXPECT_EQ(g_plan.wpt_ident[3], "RX-27L ");
  EXPECT_EQ(g_plan.wpt_ident[4], "RW27L  ");
  // The RW point carries the field elevation, the others the 3-degree path.
  EXPECT_EQ(g_plan.wpt_alt1[4], 53);
  EXPECT_EQ(g_plan.wpt_alt1[3], 3300);
  // The missed approach point takes the altitude of the extension point, although it lies 2 NM
  // farther from the threshold.
  EXPECT_EQ(g_plan.wpt_alt1[5], 3300);
  EXPECT_EQ(g_plan.wpt_freq[3], "110.3 ");
  EXPECT_EQ(g_plan.wpt_freq[4], "110.3 ");
  EXPECT_EQ(g_plan.wpt_freq[5], "000.00");
  // RX lies at the extension distance, 12, and MA at the extension plus the runway length, 12 + 2
  // = 14.
  EXPECT_NEAR(calc_dist_course(53.6304f, 9.9882f, g_plan.wpt_lat[3], g_plan.wpt_lon[3]), 12.0f, 0.01f);
  EXPECT_NEAR(calc_dist_course(53.6304f, 9.9882f, g_plan.wpt_lat[5], g_plan.wpt_lon[5]), 14.0f, 0.01f);
}

TEST_F(RunwayLegsTest, ActivatedOrActiveRouteGetsDiscontinuitiesAndTurnsModified) {
  for (const std::int16_t status : {0, 1}) {
    SCOPED_TRACE(status);
    // Each status needs a fresh route: after the first pass the plan already holds the runway
    // points and the change queue an entry.
    SetUp();
    g_fmc.route_status = status;
    pick();
    EXPECT_EQ(idents(), kPicked);
    // A zero in connected[i] is a gap between point i and the next one, so RX-27L stands between
    // two gaps while RW27L, MA-27L and EDDH stay joined.
    EXPECT_EQ(g_plan.connected[2], 0);  // after FUL
    EXPECT_EQ(g_plan.connected[3], 0);  // after RX-27L
    EXPECT_NE(g_plan.connected[4], 0);
    EXPECT_NE(g_plan.connected[5], 0);
    EXPECT_EQ(g_fmc.route_status, 2);
    EXPECT_EQ(g_change_export.get(blocks::change::route_status), 2);
    EXPECT_EQ(queued(), std::vector<std::string>{"CHNG route_status"});  // queued by both, held once
  }
}

TEST_F(RunwayLegsTest, IlsTextAltitudesAndCourses) {
  // The separator is set before the pick because the frequency is stored in the plan as text, with
  // the separator in force at that moment.
  set_locale_separators(',', ',');
  pick();
  EXPECT_EQ(g_plan.wpt_freq[3], "110,3 ");
  EXPECT_EQ(g_plan.wpt_freq[4], "110,3 ");
  set_locale_separators('.', '.');

  EXPECT_EQ(ils_frequency_text(110.3f, true), "110.3");
  EXPECT_EQ(ils_frequency_text(109.55f, true), "109.55");
  EXPECT_EQ(ils_frequency_text(108.1234f, true), "108.12");  // cut to six characters
  EXPECT_EQ(ils_frequency_text(0, false), "000.00");
  set_locale_separators(',', ',');
  EXPECT_EQ(ils_frequency_text(110.3f, true), "110,3");

  struct AltitudeCase {
    float ext;
    std::int32_t elevation, altitude;
  };
  // Altitudes come in whole hundreds: an elevation of 413 raises the 12-mile result from 3300 to
  // 3700, not to 3713.
  for (const auto& c : {AltitudeCase{12, 0, 3300}, AltitudeCase{12, 413, 3700}, AltitudeCase{25, 0, 6900},
                        AltitudeCase{1, 0, 200}})
    EXPECT_EQ(three_degree_altitude(c.ext, c.elevation), c.altitude) << c.ext << " " << c.elevation;

  // Extension course = heading - 180 and missed approach = heading, each
  // taken into (0, 360]: a course of 0 would be flown as 360.
  struct CourseCase {
    float heading, extension_course, missed_course;
  };
  // Heading 180 gives 180 - 180 = 0, taken as 360; heading 0 gives -180, taken as 180, and its
  // missed approach course becomes 360.
  for (const auto& c : {CourseCase{180, 360, 180}, CourseCase{0, 180, 360}, CourseCase{360, 180, 360},
                        CourseCase{90, 270, 90}}) {
    SCOPED_TRACE(c.heading);
    // The table now has a single runway, so the index must go back to 0; the 1 from SetUp would
    // lie outside it.
    nav_database().arrival_runways = {arrival_runway("18", c.heading, 0)};
    g_fmc.arr_rwy_index = 0;
    calc_runway_extension_point();
    // Within the half degree that the point helper's clamp leaves on a
    // meridian over 12 NM.
    EXPECT_NEAR(course_off(c.extension_course), 0, 0.5f);
    // Both calculations write to g_computed_point, so the extension course has to be checked
    // before this call replaces it.
    calc_missed_approach_point();
    EXPECT_NEAR(course_off(c.missed_course), 0, 0.5f);
    EXPECT_EQ(g_computed_point.name, "MA-18  ");
  }
}

TEST_F(RunwayLegsTest, NewExtensionRewritesThePointsInPlace) {
  g_fmc.route_status = 1;
  pick();
  g_fmc.rwy_ext = 5.0f;
  // RX, RW and MA are already in the plan, so a second call must update them and leave point_count
  // at 6 instead of inserting another pair.
  ASSERT_EQ(insert_runway_extension(), EditResult::Done);
  EXPECT_EQ(idents(), kPicked);
  EXPECT_EQ(g_plan.point_count, 6);
  EXPECT_EQ(g_plan.wpt_alt1[3], 1400);
  EXPECT_NEAR(calc_dist_course(53.6304f, 9.9882f, g_plan.wpt_lat[3], g_plan.wpt_lon[3]), 5.0f, 0.01f);
  EXPECT_NEAR(calc_dist_course(53.6304f, 9.9882f, g_plan.wpt_lat[5], g_plan.wpt_lon[5]), 7.0f, 0.01f);
}

TEST_F(RunwayLegsTest, HoldAtTheDestinationStaysOnTheDestination) {
  run("addhold 3");
  run("addhold 2");
  pick();
  // The points go in at slot 3, in front of EDDH, which moves to 6. Its hold must follow from 3 to
  // 6, while the hold at FUL stays at 2.
  EXPECT_EQ(g_holds[0].plan_index, index_of("EDDH"));
  EXPECT_EQ(g_holds[1].plan_index, index_of("FUL"));
}

TEST_F(RunwayLegsTest, RefusedWithoutRoomOrRunway) {
  // A runway index outside the table (not loaded after a plan load).
  g_fmc.arr_rwy_index = 2;
  const FlightPlan before = g_plan;
  EXPECT_EQ(insert_runway_legs(), EditResult::Refused);
  EXPECT_EQ(insert_runway_extension(), EditResult::Refused);
  // A refusal must come before anything is written, hence the comparison of the whole plan with
  // its copy.
  EXPECT_TRUE(g_plan == before);

  // 96 + RW fits (97), but then RX and MA need two slots of the one left
  // (a route ends at 98, the last point the gauge carries).
  g_fmc.arr_rwy_index = 1;
  lengthen_to(96);
  ASSERT_EQ(g_plan.point_count, 96);
  ASSERT_EQ(insert_runway_legs(), EditResult::Done);
  const FlightPlan with_runway = g_plan;
  EXPECT_EQ(insert_runway_extension(), EditResult::Refused);
  EXPECT_TRUE(g_plan == with_runway);
  // The missed approach point alone needs one slot, 97 + 1 = 98, and fills the route; after that
  // even a single runway point is refused.
  ASSERT_EQ(insert_missed_approach(), EditResult::Done);
  EXPECT_EQ(g_plan.point_count, kLastRouteIndex);
  EXPECT_EQ(insert_runway_legs(), EditResult::Refused);
}

TEST_F(RunwayLegsTest, RunnerPicksTheDestinationsRunway) {
  auto command = [](const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    std::ostringstream out;
    return run_runway_command(words, out);
  };
  // The fixture's EDDH has one runway record, 25C.
  ASSERT_EQ(command("runway 25C 5"), CommandResult::Done);
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "FFM", "FUL", "RX-25C", "RW25C", "MA-25C", "EDDH"}));
  EXPECT_EQ(g_fmc.rwy_ext, 5.0f);
  EXPECT_EQ(g_fmc.arr_rwy_state, 1);
  EXPECT_NE(g_plan.cum_distance[6], 0.0f);  // recomputed
  ASSERT_EQ(command("rwyext 12"), CommandResult::Done);
  EXPECT_EQ(g_plan.point_count, 6);
  EXPECT_EQ(g_plan.wpt_alt1[3], three_degree_altitude(12, 53));
  // The two refusals differ: a runway the destination does not have gives Failed, an extension of
  // 30 gives Unknown.
  EXPECT_EQ(command("runway 09X"), CommandResult::Failed);
  EXPECT_EQ(command("rwyext 30"), CommandResult::Unknown);
  // With the destination at 97 only slot 98 is left, too few for RX, RW and MA, and the failed
  // command must not leave a lone RW point behind.
  lengthen_to(97);
  const FlightPlan full = g_plan;
  EXPECT_EQ(command("runway 25C"), CommandResult::Failed);
  EXPECT_TRUE(g_plan == full);
}

TEST(ComputedPointForm, NineteenBytesInFieldOrder) {
  ComputedPoint c{"RX-27L", 53.5f, -9.25f, 3300};
  const auto bytes = pack(c);
  EXPECT_EQ(static_cast<char>(bytes[0]), 'R');
  EXPECT_EQ(static_cast<char>(bytes[6]), ' ');
  // Seven ident bytes and two four-byte floats put the altitude at byte 15, low byte first: 3300
  // is 12 * 256 + 228, so 228 is expected.
  EXPECT_EQ(std::to_integer<int>(bytes[15]), 3300 & 0xFF);
  EXPECT_EQ(unpack_computed_point(bytes), c);
}

}  // namespace
}  // namespace nc::test
