// Simulator flight plans, in both layouts of their waypoint lines, imported
// as the working route, and refused whole when damaged.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/fs_plan_import.h"
#include "navcomputer/route/tests/route_fixture.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/flight_plan.h"

namespace nc::test {
namespace {

// Fixed-width text comes back padded with blanks. Trimming it into an owned string lets the tests
// compare it with plain literals.
std::string trimmed(std::string_view s) { return std::string(rt::trim(s)); }

TEST(FsPlanCoordinates, BothFormsSignsAndRefusals) {
  struct Case {
    const char* text;
    double expected;  // NAN: refused
  };
  // The value is degrees plus minutes / 60 plus, in the second form, seconds / 3600, negated for S
  // and W: S33* 56' 30.00" is -(33 + 0.933333 + 0.008333) = -33.941667. The W0 case shows that the
  // sign holds even where the degrees are zero and could not carry it.
  const Case cases[] = {
      {"N47* 26.50'", 47.441667},
      {"S33* 56' 30.00\"", -33.941667},
      {"s10* 00.00'", 10.0},  // lower case counts as north
      {"W0* 2.12'", -2.12 / 60},
      {"E8* 34' 0\"", 8.566667},
      {"N47 26.50'", NAN},    // no "*"
      {"N47* 26.50", NAN},    // neither form
      {"N* 26.50'", NAN},     // no degrees
      {"N47* ab'", NAN},      // minutes not a number
      {"N47* 26' \"", NAN},   // no seconds
      {"", NAN},
      // Parts out of their ranges.
      {"E180* 0.00'", 180.0},
      {"N89* 59.99'", 89.999833},
      {"N47* 98.84'", NAN},   // minutes past 59
      {"N47* 60.00'", NAN},
      {"N47* 26' 60.00\"", NAN},
      {"N-52* 0.00'", NAN},   // the sign is the letter's
      {"N47* -1.00'", NAN},
      {"E200* 0.00'", NAN},
      {"N1e30* 0.00'", NAN},
      {"N1e300* 0.00'", NAN},
      {"Ninf* 0.00'", NAN},
      {"Nnan* 0.00'", NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = parse_fs_coordinate(c.text);
    // NAN compares unequal even to itself, so the refusal mark has to be tested with isnan before
    // any numeric comparison.
    if (std::isnan(c.expected)) {
      EXPECT_FALSE(v.has_value());
    } else {
      ASSERT_TRUE(v.has_value());
      // The tolerance of 1e-5 degrees is about a metre on the ground, tight enough to catch a lost
      // seconds part.
      EXPECT_NEAR(*v, c.expected, 1e-5);
    }
  }
}

// Frankfurt to Hamburg with climb and descent marks and one airway leg.
std::string eddf_eddh(const std::string& extra_waypoints = {}) {
  // The short layout: ident, type, latitude, longitude, altitude, then an optional airway. Line
  // ends vary on purpose: most waypoints close with a comma, waypoint.8 carries an airway there,
  // and waypoint.9 stops after the altitude. Both coordinate forms occur as well. Extra waypoints
  // go in just before the destination, which has to stay last.
  return "[flightplan]\r\n"
         "title=EDDF to EDDH\r\n"
         "departure_id=EDDF, N50* 2.00', E8* 34.24', +000364.50\r\n"
         "destination_id=EDDH, N53* 37' 49.44\", E9* 59' 17.52\", +000053.00\r\n"
         "departure_name=Frankfurt Main\r\n"
         "destination_name=Hamburg\r\n"
         "waypoint.0=EDDF, A, N50* 2.00', E8* 34.24', +000364.50,\r\n"
         "waypoint.1=TOC, U, N50* 10.00', E8* 40.00', +015000.00,\r\n"
         "waypoint.2=BOMBI, I, N50* 3.50', E8* 48.00', +000000.00,\r\n"
         "waypoint.3=ABUMO, I, N50* 15.00', E8* 55.00', +000000.00,\r\n"
         "waypoint.4=UTUBI, I, N50* 30.00', E9* 0.00', +000000.00,\r\n"
         "waypoint.5=GIN, V, N50* 45.00', E9* 10.00', +000000.00,\r\n"
         "waypoint.6=ALEXU, I, N51* 10.00', E9* 20.00', +000000.00,\r\n"
         "waypoint.7=WRB, V, N51* 30.00', E9* 25.00', +000000.00,\r\n"
         "waypoint.8=ROBEG, I, N52* 0.00', E9* 30.00', +000000.00, N850\r\n"
         "waypoint.9=NIE, N, N52* 30.00', E9* 40.00', +000000.00\r\n"
         "waypoint.10=TOD, U, N53* 0.00', E9* 50.00', +015000.00,\r\n" +
         extra_waypoints +
         "waypoint.11=EDDH, A, N53* 37' 49.44\", E9* 59' 17.52\", +000053.00,\r\n";
}

// Adds a way to put plan text into the fixture's folder and get back the path that import_fs_plan
// takes. Calls without a name share plan.pln, which the check on the refusal message relies on.
class FsPlanImportTest : public RouteTest {
 protected:
  std::string write(const std::string& text, const char* name = "plan.pln") {
    const auto path = folder_->path() / name;
    write_text(path, text);
    return path.string();
  }
};

TEST_F(FsPlanImportTest, ImportsTheRouteAndFillsPosInit) {
  // With a comma as the decimal separator, the numbers in the file must still be read with their
  // points, while the text the import builds follows the setting: the default frequency below is
  // "000,00". The separator is put back before the checks because the stored text no longer
  // depends on it.
  g_decimal_separator = ',';
  ASSERT_TRUE(import_fs_plan(write(eddf_eddh())));
  g_decimal_separator = '.';
  // Twelve waypoint lines give ten points: TOC and TOD are left out and the rest close up. File
  // numbers and route indexes therefore differ, and ROBEG, waypoint.8 in the file, sits at index
  // 7, where its airway N850 is checked.
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "BOMBI", "ABUMO", "UTUBI", "GIN", "ALEXU", "WRB", "ROBEG",
                                                "NIE", "EDDH"}));
  // The count is the index of the last point, so ten points, 0 to 9, give 9.
  EXPECT_EQ(g_plan.point_count, 9);
  EXPECT_EQ(trimmed(g_plan.origin.name.view()), "Frankfurt Main");
  EXPECT_EQ(trimmed(g_plan.destination.name.view()), "Hamburg");
  EXPECT_EQ(trimmed(g_plan.wpt_via[7].view()), "N850");
  EXPECT_EQ(trimmed(g_plan.wpt_via[8].view()), "DIRECT");  // no airway: the recompute's default
  EXPECT_EQ(trimmed(g_plan.wpt_type[4].view()), "VOR");
  EXPECT_EQ(trimmed(g_plan.wpt_type[8].view()), "NDB");
  EXPECT_EQ(trimmed(g_plan.wpt_type[1].view()), "ISC");
  for (int i = 0; i <= 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_plan.wpt_freq[i].view(), "000,00");
    EXPECT_EQ(g_plan.connected[i], kTrue);
    // The two airports have kind "T" and the points between them "N". Just the airports may hold
    // an altitude in wpt_alt1, so the zero check further down skips them.
    const bool end = i == 0 || i == 9;
    EXPECT_EQ(g_plan.wpt_kind[i].view(), end ? "T" : "N");
    EXPECT_EQ(g_plan.wpt_alt2[i], 0);
    if (!end) {
      EXPECT_EQ(g_plan.wpt_alt1[i], 0);
    }
  }
  EXPECT_EQ(g_plan.wpt_alt1[9], 53);
  // 53 + 37/60 + 49.44/3600 = 53.6304.
  EXPECT_NEAR(g_plan.wpt_lat[9], 53.6304, 1e-4);  // the seconds form
  EXPECT_GT(g_plan.total_distance, 200.0f);
  // No reference airport was entered: the origin becomes it, at any gate.
  EXPECT_EQ(trimmed(g_fmc.ref_airport.view()), "EDDF");
  EXPECT_EQ(trimmed(g_fmc.gate.view()), "ANY GATE");
  // The gate takes the origin's latitude, N50* 2.00', which is 50 + 2/60 = 50.0333.
  EXPECT_NEAR(g_fmc.gate_lat, 50.0333, 1e-3);
  EXPECT_EQ(g_flags.ref_airport_entered, kTrue);
  EXPECT_EQ(g_flags.gate_entered, kTrue);
}

TEST_F(FsPlanImportTest, EnteredPosInitStaysAndElevationRoundsHalfToEven) {
  g_fmc.ref_airport = "EDDK";
  g_flags.ref_airport_entered = kTrue;
  // A copy taken before the import, since the import must leave the gate alone once a reference
  // airport has been entered.
  const auto gate = g_fmc.gate;
  ASSERT_TRUE(import_fs_plan(write(eddf_eddh())));
  EXPECT_EQ(trimmed(g_fmc.ref_airport.view()), "EDDK");
  EXPECT_TRUE(g_fmc.gate == gate);
  EXPECT_EQ(g_flags.gate_entered, kFalse);
  // "+000364.50" gives 364 before the database may replace it: the
  // origin point keeps the plan's value.
  EXPECT_EQ(g_plan.wpt_alt1[0], 364);

  std::string plan = eddf_eddh();
  // Replaces the first match, the one in departure_id; waypoint.0 keeps +000364.50. The 124 below
  // thus shows that the origin's altitude comes from departure_id. The two ties together fix the
  // rounding: 364.5 goes down to 364 and 123.5 up to 124, so neither truncation nor rounding
  // halves up would pass both.
  plan.replace(plan.find("+000364.50"), 10, "+000123.50");
  ASSERT_TRUE(import_fs_plan(write(plan)));
  EXPECT_EQ(g_plan.wpt_alt1[0], 124);
}

TEST_F(FsPlanImportTest, AirportsOnlyAndLocalizerWaypoints) {
  // The section name in capitals and bare line feeds are accepted too. With TOC dropped, the two
  // airports are the whole route and the last index is 1.
  ASSERT_TRUE(import_fs_plan(write("[FLIGHTPLAN]\n"
                                   "departure_id=EDDF, N50* 2.00', E8* 34.24', +000364.00\n"
                                   "destination_id=EDDH, N53* 38.00', E9* 59.00', +000053.00\n"
                                   "waypoint.0=EDDF, A, N50* 2.00', E8* 34.24', +000364.00,\n"
                                   "waypoint.1=TOC, U, N50* 10.00', E8* 40.00', +015000.00,\n"
                                   "waypoint.2=EDDH, A, N53* 38.00', E9* 59.00', +000053.00,\n")));
  EXPECT_EQ(g_plan.point_count, 1);
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "EDDH"}));

  // TOD gives way to a localizer waypoint, which is kept: LOI23 loses its "LO" and becomes I23, in
  // the ident and in the name. It lands at index 9, not 10, because TOC is still left out ahead of
  // it.
  const std::string loc = "waypoint.10=TOD, U, N53* 0.00', E9* 50.00', +015000.00,\r\n";
  std::string plan = eddf_eddh();
  plan.replace(plan.find(loc), loc.size(), "waypoint.10=LOI23, U+LOCWAY, N53* 30.00', E9* 55.00', +000000.00,\r\n");
  ASSERT_TRUE(import_fs_plan(write(plan)));
  EXPECT_EQ(idents().at(9), "I23");
  EXPECT_EQ(trimmed(g_plan.wpt_name[9].view()), "I23");
  EXPECT_EQ(trimmed(g_plan.wpt_type[9].view()), "USR");
}

// Replaces the first match alone. The check keeps a damaged-file case from going unnoticed when
// its search text no longer occurs in the plan; in that case the replace then throws, because npos
// lies past the end of the text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// The layout the simulator writes itself: region, ident, an empty field,
// the ident again, type, latitude, longitude, altitude and airway.
std::string eddf_eddh_long() {
  // Nine fields and so eight commas to a waypoint line, against four or five in the short layout.
  // The airports have an empty region, and a line without an airway still ends with its comma. The
  // departure_id and destination_id lines keep the same shape in both layouts.
  return "[flightplan]\r\n"
         "departure_id=EDDF, N50* 2.00', E8* 34.24', +000364.00\r\n"
         "destination_id=EDDH, N53* 38.00', E9* 59.00', +000053.00\r\n"
         "waypoint.0=, EDDF, , EDDF, A, N50* 2.00', E8* 34.24', +000364.00, \r\n"
         "waypoint.1=ED, ABCDE, , ABCDE, I, N50* 3.10', E8* 31.27', +000000.00, L984\r\n"
         "waypoint.2=ED, TOC, , TOC, U, N50* 20.00', E8* 50.00', +017000.00, \r\n"
         "waypoint.3=ED, GIN, , GIN, V, N50* 45.00', E9* 10.00', +000000.00, \r\n"
         "waypoint.4=ED, NIE, , NIE, N, N52* 30.00', E9* 40.00', +000000.00, N850\r\n"
         "waypoint.5=, EDDH, , EDDH, A, N53* 38.00', E9* 59.00', +000053.00, \r\n";
}

TEST_F(FsPlanImportTest, TheSimulatorsOwnLayout) {
  ASSERT_TRUE(import_fs_plan(write(eddf_eddh_long())));
  // TOC is dropped here as well, so GIN, waypoint.3 in the file, moves to index 2 and NIE to index
  // 3; the airway and type checks below use these route indexes.
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "ABCDE", "GIN", "NIE", "EDDH"}));
  EXPECT_EQ(trimmed(g_plan.wpt_via[1].view()), "L984");
  EXPECT_EQ(trimmed(g_plan.wpt_via[2].view()), "DIRECT");
  EXPECT_EQ(trimmed(g_plan.wpt_via[3].view()), "N850");
  EXPECT_EQ(trimmed(g_plan.wpt_type[1].view()), "ISC");
  EXPECT_EQ(trimmed(g_plan.wpt_type[2].view()), "VOR");
  EXPECT_EQ(trimmed(g_plan.wpt_type[3].view()), "NDB");
  EXPECT_NEAR(g_plan.wpt_lat[1], 50 + 3.10 / 60, 1e-5);
  EXPECT_NEAR(g_plan.wpt_lon[1], 8 + 31.27 / 60, 1e-5);
  EXPECT_EQ(g_plan.point_count, 4);

  // Both layouts in one file read alike.
  const std::string mixed =
      replaced(eddf_eddh_long(), "waypoint.3=ED, GIN, , GIN, V, N50* 45.00', E9* 10.00', +000000.00, ",
               "waypoint.3=GIN, V, N50* 45.00', E9* 10.00', +000000.00,");
  // The one short line among long ones must give the same five points, so the layout has to be
  // settled line by line and not once for the file.
  ASSERT_TRUE(import_fs_plan(write(mixed)));
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "ABCDE", "GIN", "NIE", "EDDH"}));
}

// Builds a short-layout plan of n points, EDDF, P1 to P(n-2), EDDH; n must be at least 2 for the
// destination to appear. The type is U throughout, as it is for TOC and TOD, yet the points are
// kept, so the type by itself does not drop a point.
std::string many_points(int n) {
  std::string s = "[flightplan]\ndeparture_id=EDDF, N50* 2.00', E8* 34.24', +000364.00\n"
                  "destination_id=EDDH, N53* 38.00', E9* 59.00', +000053.00\n";
  for (int i = 0; i < n; ++i) {
    const std::string ident = i == 0 ? "EDDF" : i == n - 1 ? "EDDH" : "P" + std::to_string(i);
    s += "waypoint." + std::to_string(i) + "=" + ident + ", U, N51* 0.00', E9* 0.00', +000000.00,\n";
  }
  return s;
}

// Plans of 97 to 101 points: a plan the gauge can carry whole (99 points at
// most) is imported and sent whole, its destination the block's last point;
// a longer one is refused and the route stays as it was.
TEST_F(FsPlanImportTest, APlanIsImportedOnlyWhereTheGaugeCarriesItWhole) {
  namespace fp = blocks::flight_plan;
  // The sizes straddle the limit: 97 to 99 must be taken, 100 and 101 refused.
  for (int n = 97; n <= 101; ++n) {
    SCOPED_TRACE(std::to_string(n) + " points");
    // Starts each round from a short route, so that a refused plan has something to leave
    // unchanged and an accepted one cannot pass on the previous round's points.
    run("route EDDF EDDH");
    // Comparing the packed bytes covers the whole record at once, without a list of fields to keep
    // up to date.
    const auto before = pack(g_plan);
    testing::internal::CaptureStderr();
    const bool taken = import_fs_plan(write(many_points(n), "long.pln"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(taken, n <= 99);
    if (!taken) {
      EXPECT_EQ(pack(g_plan), before);
      continue;
    }
    ASSERT_EQ(g_plan.point_count, n - 1);
    // Emptied first, so that a count or ident left from the previous round cannot satisfy the
    // checks.
    g_flight_plan_export = {};
    export_route_points();
    EXPECT_EQ(g_flight_plan_export.get(fp::num_wpt), n - 1);
    // The last point is at index n - 1: for 99 points the destination is in entry 98.
    EXPECT_EQ(g_flight_plan_export.get(fp::wpt(static_cast<std::size_t>(n - 1)).ident), "EDDH");
  }
}

TEST_F(FsPlanImportTest, DamagedFilesAreRefusedAndChangeNothing) {
  const std::string good = eddf_eddh();
  // The whole line with its line break, so that a case swaps one complete waypoint and leaves the
  // others intact.
  const std::string bombi = "waypoint.2=BOMBI, I, N50* 3.50', E8* 48.00', +000000.00,\r\n";
  const std::string cut_at = "waypoint.9=";
  struct Case {
    const char* what;
    std::string text;
  };
  // Most cases damage one spot of a good plan, so the refusal can be laid to that spot. The binary
  // case gives its length, 16, because its first byte is zero and would otherwise end the string
  // at once. "Cut inside a line" leaves waypoint.11 without a longitude; "cut between lines"
  // leaves just whole lines but ends at ROBEG, short of the destination that destination_id names.
  const Case cases[] = {
      {"no flightplan section", replaced(good, "[flightplan]", "[plan]")},
      {"an XML file", "<?xml version=\"1.0\"?>\n<SimBase.Document Type=\"AceXML\">\n</SimBase.Document>\n"},
      {"a binary file", std::string("\x00\x01\x02\xff[flightplan\x00", 16)},
      {"no waypoint.0", replaced(good, "waypoint.0=", "waypoint.x=")},
      {"100 points: more than the gauge carries", many_points(100)},
      {"101 points", many_points(101)},
      {"three commas", replaced(good, bombi, "waypoint.2=BOMBI, I, N50* 3.50' E8* 48.00', +000000.00\r\n")},
      {"no \"*\"", replaced(good, bombi, "waypoint.2=BOMBI, I, N50 3.50', E8* 48.00', +000000.00,\r\n")},
      {"cut inside a line", good.substr(0, good.find("E9* 59' 17.52\", +000053.00,", good.find("waypoint.11")))},
      {"cut between lines", good.substr(0, good.find(cut_at))},
      {"no destination_id", replaced(good, "destination_id=", "destination=")},
      {"garbled departure_id", replaced(good, "departure_id=EDDF, N50* 2.00',", "departure_id=EDDF, N50* 2.00,")},
      {"an empty field", replaced(good, bombi, "waypoint.2=BOMBI,,N50* 3.50', E8* 48.00', +000000.00\r\n")},
      {"long: seven commas", replaced(good, bombi, "waypoint.2=ED, BOMBI, , BOMBI, I, N50* 3.50', E8* 48.00', +0\r\n")},
      {"long: nine commas",
       replaced(good, bombi, "waypoint.2=ED, BOMBI, , BOMBI, I, N50* 3.50', E8* 48.00', +0, , \r\n")},
      {"long: no ident", replaced(good, bombi, "waypoint.2=ED, , , BOMBI, I, N50* 3.50', E8* 48.00', +0, \r\n")},
      {"long: two idents", replaced(good, bombi, "waypoint.2=ED, BOMBI, , ABUMO, I, N50* 3.50', E8* 48.00', +0, \r\n")},
      {"long: no type", replaced(good, bombi, "waypoint.2=ED, BOMBI, , BOMBI, , N50* 3.50', E8* 48.00', +0, \r\n")},
      {"long: altitude not a number",
       replaced(good, bombi, "waypoint.2=ED, BOMBI, , BOMBI, I, N50* 3.50', E8* 48.00', high, \r\n")},
      {"long: no \"*\"", replaced(good, bombi, "waypoint.2=ED, BOMBI, , BOMBI, I, N50 3.50', E8* 48.00', +0, \r\n")},
      {"latitude 95", replaced(good, bombi, "waypoint.2=BOMBI, I, N95* 3.50', E8* 48.00', +000000.00,\r\n")},
      {"98.84 minutes", replaced(good, bombi, "waypoint.2=BOMBI, I, N50* 98.84', E8* 48.00', +000000.00,\r\n")},
      {"longitude 200", replaced(good, bombi, "waypoint.2=BOMBI, I, N50* 3.50', E200* 0.00', +000000.00,\r\n")},
      {"N-52", replaced(good, bombi, "waypoint.2=BOMBI, I, N-52* 3.50', E8* 48.00', +000000.00,\r\n")},
      {"1e30", replaced(good, bombi, "waypoint.2=BOMBI, I, N1e30* 3.50', E8* 48.00', +000000.00,\r\n")},
      {"long: latitude 90.5",
       replaced(good, bombi, "waypoint.2=ED, BOMBI, , BOMBI, I, N90* 30.00', E8* 48.00', +0, \r\n")},
      {"departure latitude 95", replaced(good, "departure_id=EDDF, N50* 2.00',", "departure_id=EDDF, N95* 2.00',")},
      {"departure elevation +2,000,000,000",
       replaced(good, "N50* 2.00', E8* 34.24', +000364.50", "N50* 2.00', E8* 34.24', +2000000000.00")},
      {"destination elevation -1,999,999,999",
       replaced(good, "17.52\", +000053.00\r\ndeparture_name", "17.52\", -1999999999.00\r\ndeparture_name")},
      {"destination longitude 181",
       replaced(good, "destination_id=EDDH, N53* 37' 49.44\", E9*", "destination_id=EDDH, N53* 37' 49.44\", E181*")},
  };
  // The largest plan that fits is loaded first, 99 points with last index 98, so the refused
  // plans, nearly all of them shorter, would show if they overwrote or cleared part of it.
  ASSERT_TRUE(import_fs_plan(write(many_points(99), "full.pln"))) << "99 points fit";
  EXPECT_EQ(g_plan.point_count, 98);
  // A mark that must outlive the refusals. Together with the three copies below it covers the
  // route, the entered data and the entry flags, the state that a successful import changes.
  g_fmc.co_route = "KEEP";
  const auto plan_before = pack(g_plan);
  const FmcState fmc_before = g_fmc;
  const EntryFlags flags_before = g_flags;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(import_fs_plan(write(c.text)));
    // Reading the captured text also ends the capture, so it is done once per round. The message
    // has to name the file, here plan.pln.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("plan.pln: "), std::string::npos) << "named";
    EXPECT_EQ(pack(g_plan), plan_before);
    EXPECT_TRUE(g_fmc == fmc_before);
    EXPECT_TRUE(g_flags == flags_before);
  }
  EXPECT_FALSE(import_fs_plan((folder_->path() / "missing.pln").string()));

  // The key at fault is named.
  std::string fault;
  // Works on the text directly, without a file, and reports the reason through the second
  // argument. The rfind with position 0 tests for a prefix, so the rest of the message may change.
  EXPECT_FALSE(read_fs_plan(replaced(good, bombi, "waypoint.2=BOMBI, I, N95* 3.50', E8* 48.00', +0,\r\n"), &fault));
  EXPECT_EQ(fault.rfind("waypoint.2: ", 0), 0u) << fault;
  // The first +000364.50 stands in departure_id, so that key is blamed and not waypoint.0. The
  // elevation is a readable number, refused for its range.
  EXPECT_FALSE(read_fs_plan(replaced(good, "+000364.50", "+2000000000.00"), &fault));
  EXPECT_EQ(fault, "departure_id: missing, garbled, or a coordinate or the elevation out of range");
}

}  // namespace
}  // namespace nc::test
