// Saved plans: the layout, the round trip through a file, and the refusal
// of files that are short, long, foreign or carry counts out of range.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/link/cruise_latch.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/saved_plan_file.h"
#include "platform/runtime/message_sink.h"
#include "navcomputer/route/tests/route_fixture.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/tests/small_fs.h"
#include "sharedblocks/change.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace nc::test {
namespace {

namespace ch = blocks::change;

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Where map_ctr_point lies in the packed FmcState.
std::size_t map_centre_offset() {
  FmcState probe{};
  probe.map_ctr_point = 0x5A5A;
  const auto bytes = pack(probe);
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == std::byte{0x5A} && bytes[i + 1] == std::byte{0x5A}) return i;
  return 0;
}

TEST(SavedPlanLayout, SlotsAreOrderedDisjointAndFillTheFile) {
  std::size_t end = 0;
  for (const SavedPlanSlot& s : saved_plan_layout()) {
    SCOPED_TRACE(s.field);
    EXPECT_GE(s.offset, end);
    end = s.offset + s.length;
  }
  EXPECT_EQ(end, kSavedPlanFileSize);
}

class SavedPlanTest : public RouteTest {
 protected:
  void SetUp() override {
    RouteTest::SetUp();
    run("route EDDF FFM FUL EDDH");
    g_cdu = {};
    g_read = {};
    g_write = {};
    file_ = folder_->path() / "TRIP1.fmc";
  }
  std::filesystem::path file_;
};

TEST_F(SavedPlanTest, HeaderAndSentinelsAtTheirPositions) {
  g_fmc.co_route = "SENTINEL";
  g_read.change.set(ch::current_point, 0x1234);
  g_holds[4].hold_fix = "HOLD5";
  const std::string image = pack_saved_plan(false);
  ASSERT_EQ(image.size(), 53647u);
  EXPECT_EQ(image.substr(0, 30), std::string(30, ' '));
  EXPECT_EQ(image.substr(30, 30), "EDDF to EDDH - FMC ONLY" + std::string(7, ' '));
  EXPECT_EQ(image.substr(60, 8), "FMCAIRAC");
  EXPECT_EQ(image.substr(22156, 4), "EDDF") << "working plan's origin";
  EXPECT_EQ(image.substr(35105 + 4 * 164, 5), "HOLD5");
  std::int32_t current = 0;
  std::memcpy(&current, image.data() + 46791 + 12, 4);
  EXPECT_EQ(current, 0x1234);
}

TEST_F(SavedPlanTest, RoundTripThroughAFile) {
  std::ofstream(file_, std::ios::binary) << std::string(60000, 'x');  // a longer old file
  g_frame.cdu_docked = true;
  ASSERT_TRUE(save_fmc_file(file_.string(), false));
  EXPECT_EQ(std::filesystem::file_size(file_), 53647u);
  const FlightPlan saved = g_plan;
  const FmcState fmc = g_fmc;

  run("route EDDH HAM EDDF");  // something else, then load
  g_frame.scratchpad = "TYPED";
  flight_latches().cruise_reached = true;
  ASSERT_TRUE(load_fmc_file(file_.string()));
  EXPECT_FALSE(flight_latches().cruise_reached);
  EXPECT_EQ(g_frame.scratchpad, "FMC LOADED");
  EXPECT_TRUE(g_plan == saved);
  EXPECT_TRUE(g_fmc == fmc);
  EXPECT_TRUE(g_plan_active == saved) << "ERASE returns to the loaded route";
  EXPECT_EQ(g_write.change.get(ch::current_point), 1) << "0 becomes 1";
  EXPECT_EQ(g_write.change.get(ch::fltplan_change), 2);
  EXPECT_EQ(g_write.change.get(ch::panel_change), 2);
  EXPECT_EQ(g_write.change.get(ch::perf_change), 2);
  EXPECT_EQ(g_write.panel.get(blocks::panel::fmc_visible), 1);
}

TEST_F(SavedPlanTest, DamagedFilesAreRefusedAndChangeNothing) {
  const std::string good = pack_saved_plan(false);
  auto with16 = [&](std::size_t offset, std::int16_t v) {
    std::string s = good;
    std::memcpy(s.data() + offset, &v, 2);
    return s;
  };
  auto with_float = [&](std::size_t offset, float v) {
    std::string s = good;
    std::memcpy(s.data() + offset, &v, 4);
    return s;
  };
  const std::size_t point_count = 22156 + plan_field_offset("point_count");
  struct Case {
    const char* what;
    std::string image;
  };
  const Case cases[] = {
      {"53646 bytes", good.substr(0, 53646)},
      {"53648 bytes", good + '\0'},
      {"a wrong marker", std::string(good).replace(60, 8, "FMCAIRAX")},
      {"point count 120", with16(point_count, 120)},
      {"point count -1", with16(point_count, -1)},
      {"hold count 9", with16(4115, 9)},
      {"shown hold -3", with16(4113, -3)},
      {"LEGS count 300", with16(36089, 300)},
      {"FIX INFO row 40", with16(4100, 40)},
      {"defined fix count 101", with16(4098, 101)},
      {"route row count 100", with16(4149 + 1900, 100)},
      {"map centre -2", with16(7918 + map_centre_offset(), -2)},
      {"a control character in an ident", std::string(good).replace(22156 + plan_field_offset("wpt_ident"), 1, "\x1b")},
      {"a latitude not a number", with_float(22156 + plan_field_offset("wpt_lat"), NAN)},
      {"a longitude off the earth", with_float(22156 + plan_field_offset("wpt_lon"), 500.0f)},
  };
  run("route EDDH HAM EDDF");
  const auto plan = pack(g_plan);
  const auto fmc = g_fmc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(apply_saved_plan(c.image, false));
    EXPECT_EQ(pack(g_plan), plan);
    EXPECT_TRUE(g_fmc == fmc);
  }
  EXPECT_TRUE(apply_saved_plan(std::string(good).replace(60, 8, "fmcairac"), false)) << "any case";

  g_frame.scratchpad = "P1";
  EXPECT_FALSE(load_fmc_file((folder_->path() / "missing.fmc").string()));
  EXPECT_EQ(g_frame.scratchpad, "INVALID - OLD FILE FORMAT");
  EXPECT_EQ(g_cdu.saved_scratchpad, "P1");
}

// Where a field lies in the packed FmcState.
std::size_t fmc_field_offset(std::string_view name) {
  std::size_t at = 0;
  for (const StateField& f : fmc_state_fields()) {
    if (f.name == name) return at;
    at += f.width;
  }
  ADD_FAILURE() << name;
  return 0;
}

// A number no page or guidance can use refuses the plan whole, named with
// its file, record and field; the loaded plan stays as it was.
TEST_F(SavedPlanTest, NumbersOutOfRangeRefuseThePlanAndAreNamed) {
  run("route EDDH HAM EDDF");
  g_hold_count = 1;
  g_holds[0].plan_index = 1;
  const std::string good = pack_saved_plan(false);
  const auto with = [&](std::size_t offset, auto v) {
    std::string s = good;
    std::memcpy(s.data() + offset, &v, sizeof v);
    return s;
  };
  const std::size_t working = 22156, departures = 9152, fmc = 7918, holds = 35105, block_fp = 47491;
  // The plan of the report: every other copy sound, the gauge's route copy
  // with a NaN, an infinity and a count past every record.
  const auto issue_plan = [&] {
    std::string s = good;
    const float nan = NAN, inf = INFINITY;
    const std::int32_t count = 2147483647;
    std::memcpy(s.data() + block_fp + 8, &nan, 4);
    std::memcpy(s.data() + block_fp + 28, &inf, 4);
    std::memcpy(s.data() + block_fp + 44, &count, 4);
    return s;
  };
  const auto point = [&](const char* field, int k, std::size_t width) {
    return working + plan_field_offset(field) + static_cast<std::size_t>(k) * width;
  };
  struct Case {
    std::string image;
    const char* told;
  };
  const Case cases[] = {
      {with(point("wpt_alt1", 1, 4), std::int32_t{1'000'000'000}),
       "working FlightPlan point 1 wpt_alt1=1000000000: out of range -100000 to 100000"},
      {with(point("leg_distance", 2, 4), INFINITY), "working FlightPlan point 2 leg_distance=inf"},
      {with(point("cum_distance", 1, 4), NAN), "working FlightPlan point 1 cum_distance=nan"},
      {with(point("wpt_wind_dir", 0, 4), 1e30f), "working FlightPlan point 0 wpt_wind_dir=1.000000015e+30"},
      {with(departures + plan_field_offset("total_distance"), -INFINITY), "departures FlightPlan total_distance=-inf"},
      {with(working + plan_field_offset("origin") + 4, 95.0f), "working FlightPlan origin lat=95"},
      {with(fmc + fmc_field_offset("crz_alt"), std::int32_t{-2'000'000}), "FmcState crz_alt=-2000000"},
      {with(fmc + fmc_field_offset("gross_weight"), NAN), "FmcState gross_weight=nan"},
      {with(fmc + fmc_field_offset("tgt_crz_mach"), 1e9f), "FmcState tgt_crz_mach=1000000000"},
      {with(holds + 8, NAN), "hold 0 inbd_crs=nan"},
      // The copies of the blocks the gauge reads, sent or not.
      {issue_plan(), "FM_Flight_Plan dept_lat=nan: not a finite number"},
      {with(block_fp + 28, INFINITY), "FM_Flight_Plan dest_lat=inf: not a finite number"},
      {with(block_fp + 44, std::int32_t{2147483647}), "FM_Flight_Plan num_wpt=2147483647: out of range 0 to 99"},
      {with(block_fp + 44, std::int32_t{-1}), "FM_Flight_Plan num_wpt=-1: out of range 0 to 99"},
      {with(block_fp + 8, 95.0f), "FM_Flight_Plan dept lat=95: out of range -90 to 90"},
      {with(block_fp + 52 + 52 * 3 + 12, 500.0f), "FM_Flight_Plan wpt 3 lon=500: out of range -180 to 180"},
      {with(block_fp + 52 + 52 * 98 + 40, NAN), "FM_Flight_Plan wpt 98 speed=nan"},
      {with(block_fp + 5200 + 32 + 24, -INFINITY), "FM_Flight_Plan rwy 1 heading=-inf"},
      {with(block_fp + 5264 + 4 * 9, NAN), "FM_Flight_Plan vpt 9=nan"},
      {with(block_fp + 5304, std::int32_t{6}), "FM_Flight_Plan num_hold_pt=6: out of range 0 to 5"},
      {with(block_fp + 5308, std::int32_t{5}), "FM_Flight_Plan cur_hold=5: out of range 0 to 4 or 99"},
      {with(block_fp + 5312 + 160 * 4 + 4 * 30, NAN), "FM_Flight_Plan hold_pt 4 guide 2 lon=nan"},
      {with(block_fp + 6128, std::int32_t{4}), "FM_Flight_Plan fix_info rows=4: out of range 0 to 3"},
      {with(block_fp + 6144 + 8, INFINITY), "FM_Flight_Plan fix_info radial 2=inf"},
      {with(46791 + 36 + 4 * 5, NAN), "FM_Change eta 5=nan"},
      {with(47263 + 32, INFINITY), "FM_Panel n1_1=inf"},
      {with(47371 + 48, -INFINITY), "FM_Performance tgt_altitude=-inf"},
  };
  const auto plan = pack(g_plan);
  const auto state = g_fmc;
  const auto sent = g_write;
  const auto file = folder_->path() / "bad.fmc";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.image;
    g_frame.scratchpad = "P1";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(load_fmc_file(file.string()));
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(file.string() + ": the plan is not loaded: "), std::string::npos) << told;
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    EXPECT_EQ(g_frame.scratchpad, "INVALID - OLD FILE FORMAT");
    EXPECT_EQ(pack(g_plan), plan);
    EXPECT_TRUE(g_fmc == state);
    EXPECT_EQ(g_write.flight_plan.bytes, sent.flight_plan.bytes) << "nothing of it sent";
    EXPECT_EQ(g_write.change.bytes, sent.change.bytes);
    EXPECT_EQ(g_write.panel.bytes, sent.panel.bytes);
    EXPECT_EQ(g_write.performance.bytes, sent.performance.bytes);
  }
  // The plan as saved loads.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << good;
  EXPECT_TRUE(load_fmc_file(file.string()));
}

TEST_F(SavedPlanTest, APlanSavedUnlinkedLeavesTheBlockCopiesAndSendsTheRouteWhole) {
  g_read.panel.set(blocks::panel::fmc_visible, 1);  // stale read copies
  const std::string image = pack_saved_plan(true);
  g_write.performance.bytes.fill(std::byte{0x5A});
  ASSERT_TRUE(apply_saved_plan(image, false));
  EXPECT_EQ(g_write.performance.bytes[0], std::byte{0x5A});
  EXPECT_EQ(g_write.change.get(ch::fltplan_change), 2);
  EXPECT_EQ(g_write.change.get(ch::current_point), 1);
  EXPECT_EQ(queued(), (std::vector<std::string>{"FLTP ALL", "CHNG fltplan_change"}));
  g_changes.clear();
  ASSERT_TRUE(apply_saved_plan(pack_saved_plan(false), false));
  EXPECT_TRUE(queued().empty()) << "a linked plan's blocks carry the route";
  ASSERT_TRUE(apply_saved_plan(image, true));
  EXPECT_EQ(g_write.change.get(ch::current_point), 7777) << "the template";
}

// A plan loaded just after a PERF entry: what the replaced plan still had
// queued for the gauge is dropped, so the loaded blocks stand.
TEST_F(SavedPlanTest, ALoadDropsTheReplacedPlansQueue) {
  namespace pf = blocks::performance;
  g_fmc.crz_alt = 16000;
  g_read.performance.set(pf::crz_altitude, 16000.0f);
  g_fmc.route_status = 1;
  const std::string image = pack_saved_plan(false);
  g_performance_export.set(pf::crz_altitude, 18000.0f);
  add_change("PERF", "crz_altitude");
  ASSERT_TRUE(apply_saved_plan(image, false));
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(g_write.performance.get(pf::crz_altitude), 16000.0f);
  EXPECT_EQ(g_fmc.route_status, 1);
}

// A plan saved while a modification waited holds the modified route only,
// and its gauge block is the older route: it loads as the active route the
// pages showed (a gap in it, a direct-to that waited), the crew never left
// with a modification it can neither execute nor erase, and the gauge is
// sent that route whole, on its active point.
TEST_F(SavedPlanTest, APlanSavedDuringAModificationLoadsAsTheActiveRoute) {
  struct Case {
    const char* what;
    bool gap;
    std::int16_t direct_mode, current;
  };
  for (const Case c : {Case{"a modification", false, 0, 1}, Case{"with a discontinuity", true, 0, 1},
                       Case{"a direct-to waiting", false, 2, 3}, Case{"an intercept waiting", false, 3, 2}}) {
    SCOPED_TRACE(c.what);
    run("route EDDF FFM FUL ALPHA EDDH");
    g_plan.connected[2] = c.gap ? kFalse : kTrue;
    g_fmc.route_status = 2;
    g_flags.route_executed = kTrue;
    g_flags.legs_direct_mode = c.direct_mode;
    g_plan.plan_current_point = c.current;
    g_cdu.exec_pending = 2;
    g_read.change.set(ch::current_point, 1);  // the gauge on the route it flew
    g_read.change.set(ch::route_status, 2);
    const FlightPlan saved = g_plan;
    const std::string image = pack_saved_plan(false);
    g_changes.clear();
    ASSERT_TRUE(apply_saved_plan(image, false));
    EXPECT_EQ(g_plan, saved);
    EXPECT_EQ(g_plan_active, saved);
    EXPECT_EQ(g_fmc.route_status, 1);
    EXPECT_EQ(g_fmc_active.route_status, 1);
    EXPECT_NE(g_flags.route_executed, 0);
    EXPECT_EQ(g_flags.legs_direct_mode, 0);
    EXPECT_EQ(g_flags_active.legs_direct_mode, 0);
    EXPECT_EQ(g_cdu.exec_pending & 2, 0) << "nothing waits for EXEC";
    EXPECT_EQ(g_write.change.get(ch::current_point), c.current);
    EXPECT_EQ(g_write.change.get(ch::route_status), 1);
    EXPECT_EQ(queued(), (std::vector<std::string>{"FLTP ALL", "CHNG fltplan_change"})) << "the route sent whole";
  }
}

// A plan whose route holds more points than the gauge carries (saved
// before routes were kept within it) is refused, and nothing changes.
TEST_F(SavedPlanTest, APlanOfMorePointsThanTheGaugeCarriesIsRefused) {
  for (std::size_t i = 1; i <= 98; ++i) {
    g_plan.wpt_ident[i] = "P" + std::to_string(i);
    g_plan.wpt_lat[i] = 50.0f + static_cast<float>(i) * 0.03f;
    g_plan.wpt_lon[i] = 9.0f;
  }
  g_plan.wpt_ident[99] = "EDDH";
  g_plan.point_count = 99;
  const std::string image = pack_saved_plan(false);
  run("route EDDF FFM EDDH");
  const FlightPlan before = g_plan;
  std::string why;
  EXPECT_FALSE(apply_saved_plan(image, false, &why));
  EXPECT_NE(why.find("gauge"), std::string::npos) << why;
  EXPECT_EQ(g_plan, before);
}

// What other parts own travels with the plan: the defined fixes, the
// procedure insert point, the carried texts, owned slots; the template
// leaves the CDU window's own words alone.
TEST_F(SavedPlanTest, OwnedSlotsTravelWithThePlan) {
  std::int16_t owned = 0x1234;
  own_saved_plan_slot("clock stall count",
                      {[&](std::span<std::byte> slot) { std::memcpy(slot.data(), &owned, 2); },
                       [&](std::span<const std::byte> slot) { std::memcpy(&owned, slot.data(), 2); }});
  g_pilot_waypoints[99] = {rt::FixedString<7>("PILOT99"), 1.5f, -2.5f};
  g_pilot_waypoint_count = 100;
  g_procedure_point.ident = "SID01";
  g_procedure_point.lat = 3.0f;
  g_procedure_point.freq = "113.60";
  g_frame.knob_position = 5;
  g_cdu.msg_lamp_on = true;
  g_activate_pressed = kTrue;
  const std::string image = pack_saved_plan(false);
  EXPECT_EQ(image.substr(6418 + 99 * 15, 7), "PILOT99");
  EXPECT_EQ(image.substr(35987, 5), "SID01");
  EXPECT_EQ(image[4119], '\x34');

  g_pilot_waypoints = {};
  g_pilot_waypoint_count = 0;
  g_procedure_point = {};
  g_frame.knob_position = 2;
  g_cdu.msg_lamp_on = false;
  g_activate_pressed = 0;
  owned = 0;
  ASSERT_TRUE(apply_saved_plan(image, true));
  EXPECT_EQ(g_pilot_waypoint_count, 100);
  EXPECT_EQ(g_pilot_waypoints[99].ident.view(), "PILOT99");
  EXPECT_FLOAT_EQ(g_pilot_waypoints[99].lon, -2.5f);
  EXPECT_EQ(g_procedure_point.ident.view(), "SID01");
  EXPECT_FLOAT_EQ(g_procedure_point.lat, 3.0f);
  EXPECT_EQ(g_procedure_point.freq.view(), std::string(6, '\0')) << "beyond the slot";
  EXPECT_EQ(g_activate_pressed, kTrue);
  EXPECT_EQ(owned, 0x1234);
  EXPECT_EQ(g_frame.knob_position, 2) << "the template keeps the window's brightness";
  EXPECT_FALSE(g_cdu.msg_lamp_on);
  ASSERT_TRUE(apply_saved_plan(image, false));
  EXPECT_EQ(g_frame.knob_position, 5);
  EXPECT_TRUE(g_cdu.msg_lamp_on);
  own_saved_plan_slot("clock stall count", {});
}

// The rebuild finds the loaded selections again in the lists as they are
// now, or clears them.
class RebuildTest : public SavedPlanTest {
 protected:
  void SetUp() override {
    SavedPlanTest::SetUp();
    for (AirportRecord& a : nav_database().airports) {
      a.runway_record = 1;  // the fixture's one runway, 25C
      a.runway_count = 1;
    }
    ProcedureNameLists& l = procedure_name_lists();
    l.sids = [](const std::string& icao) { return icao == "EDDF" ? Names{"MARUN7F", "ANEK1F"} : Names{}; };
    l.stars = [](const std::string& icao) { return icao == "EDDH" ? Names{"HAM1A", "LUB2B"} : Names{}; };
    l.sid_transitions = [](const std::string&) { return Names{"TOBAK"}; };
    l.star_transitions = [](const std::string&) { return Names{"ALF", "LUB"}; };
  }
  void TearDown() override {
    procedure_name_lists() = {};
    SavedPlanTest::TearDown();
  }
  using Names = std::vector<std::string>;
};

TEST_F(RebuildTest, SelectionsFoundAgainOrCleared) {
  struct Case {
    const char* what;
    const char *dep_proc, *dep_trans, *arr_proc, *arr_trans;
    std::int16_t dep_proc_index, dep_trans_index, arr_proc_index, arr_trans_index;
    const char *dep_proc_after, *arr_proc_after;
  };
  const Case cases[] = {
      {"all found", "ANEK1F", "TOBAK", "LUB2B", "LUB", 1, 0, 1, 1, "ANEK1F", "LUB2B"},
      {"SID gone", "OLD1F", "TOBAK", "HAM1A", "", 0, 0, 0, 9, "", "HAM1A"},
      {"SID transition gone", "ANEK1F", "GONE", "HAM1A", "", 1, 9, 0, 9, "ANEK1F", "HAM1A"},
      {"STAR transition gone", "", "", "HAM1A", "GONE", 9, 9, 0, 0, "", ""},
      {"STAR gone", "", "", "OLD1A", "ALF", 9, 9, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FmcState& s = g_fmc;
    s.dep_proc_name = c.dep_proc, s.dep_trans_name = c.dep_trans;
    s.arr_proc_name = c.arr_proc, s.arr_trans_name = c.arr_trans;
    s.dep_proc_index = s.dep_trans_index = s.arr_proc_index = s.arr_trans_index = 9;
    s.dep_proc_state = s.arr_proc_state = 2;
    rebuild_after_load();
    EXPECT_EQ(s.dep_proc_index, c.dep_proc_index);
    EXPECT_EQ(s.dep_trans_index, c.dep_trans_index);
    EXPECT_EQ(s.arr_proc_index, c.arr_proc_index);
    EXPECT_EQ(s.arr_trans_index, c.arr_trans_index);
    EXPECT_EQ(rt::trim(s.dep_proc_name.view()), c.dep_proc_after);
    EXPECT_EQ(rt::trim(s.arr_proc_name.view()), c.arr_proc_after);
    EXPECT_EQ(s.arr_proc_state, *c.arr_proc_after != '\0' ? 2 : 0);
  }
}

TEST_F(RebuildTest, AirportsAndRunwaysComeFromTheDatabaseAsItIsNow) {
  g_fmc.dep_rwy_ident = "25C";
  g_fmc.dep_rwy_index = 7;
  g_fmc.arr_rwy_ident = "07";  // no longer listed
  g_fmc.arr_rwy_index = 3;
  ASSERT_TRUE(save_fmc_file(file_.string(), false));
  g_plan.origin.lat = 0;  // whatever the route holds now is replaced
  ASSERT_TRUE(load_fmc_file(file_.string()));
  EXPECT_FLOAT_EQ(g_plan.origin.lat, 50.0333f);
  EXPECT_EQ(g_plan.origin.runways_listed, 1);
  EXPECT_EQ(g_plan.destination.runway_record, 1);
  EXPECT_EQ(g_fmc.dep_rwy_index, 0);
  EXPECT_EQ(rt::trim(g_fmc.dep_rwy_ident.view()), "25C");
  EXPECT_EQ(g_fmc.arr_rwy_index, 0);
  EXPECT_EQ(rt::trim(g_fmc.arr_rwy_ident.view()), "");
  EXPECT_EQ(g_fmc_active, g_fmc) << "ERASE returns to the rebuilt plan";
}

TEST_F(SavedPlanTest, FailedSaveKeepsTheOldFile) {
  ASSERT_TRUE(save_fmc_file(file_.string(), false));
  const std::string old = slurp(file_);
  run("route EDDH HAM EDDF");
  std::vector<std::string> shown;
  const rt::MessageSink old_sink =
      rt::set_message_sink([&](std::string_view text, std::string_view) { shown.emplace_back(text); });
  for (ws::WriteFault f : {ws::WriteFault::short_write, ws::WriteFault::fail_sync, ws::WriteFault::fail_rename}) {
    ws::inject_write_fault(f);
    EXPECT_FALSE(save_fmc_file(file_.string(), false));
    EXPECT_EQ(slurp(file_), old);
  }
  EXPECT_FALSE(save_fmc_file((folder_->path() / "no folder" / "x.fmc").string(), false));
  // A file-size limit (a full disk): the system's reason is told with the file.
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  rlimit small = limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = save_fmc_file(file_.string(), false);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, old_handler);
  rt::set_message_sink(old_sink);
  EXPECT_FALSE(saved);
  EXPECT_EQ(slurp(file_), old);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], file_.string() + ": the plan could not be saved: Input/output error");
  EXPECT_NE(shown[3].find("x.fmc: the plan could not be saved: its folder is missing"), std::string::npos) << shown[3];
  EXPECT_EQ(shown[4], file_.string() + ": the plan could not be saved: File too large");

  // A full disk (a small file system of its own, filled): the same, with
  // the system's reason, and the old plan stays whole.
  const auto full_folder = folder_->path() / "full";
  std::filesystem::create_directories(full_folder);
  const auto full_file = full_folder / "plan.fmc";
  const test_fs::ChildEnd end = test_fs::inChild([&] {
    if (!test_fs::smallTmpfs(full_folder.c_str(), "256k")) return test_fs::kSkipped;
    if (!save_fmc_file(full_file.string(), false)) return 1;
    const std::string before = slurp(full_file);
    test_fs::fill(full_folder);
    std::string told;
    rt::set_message_sink([&](std::string_view text, std::string_view) { told = text; });
    if (save_fmc_file(full_file.string(), false)) return 2;
    std::fprintf(stderr, "%s\n", told.c_str());
    return slurp(full_file) == before ? 0 : 3;
  });
  if (end.exited && end.code == test_fs::kSkipped) GTEST_SKIP() << "no private tmpfs (needs root)";
  ASSERT_TRUE(end.exited) << "ended by signal " << end.code;
  EXPECT_EQ(end.code, 0) << end.err;
  EXPECT_NE(end.err.find(full_file.string() + ": the plan could not be saved: No space left on device"),
            std::string::npos)
      << end.err;
}

}  // namespace
}  // namespace nc::test
