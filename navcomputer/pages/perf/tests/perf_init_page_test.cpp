/*
 * Types entries on the keys of the performance initialisation page and checks what they leave in
 * the global state, on the drawn page and in the change queue. press hands a handler its text, the
 * handler works on g_fmc, g_flags, g_cdu and g_performance_export, and draw(40) renders the page
 * so that text can read single fields back. The globals carry over from one press to the next
 * inside a test, so the order of presses matters. Several expected weights rest on a starting fuel
 * of 5.0 thousand pounds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/perf/preflight_pages.h"
#include "navcomputer/pages/perf/tests/preflight_fixture.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/recompute.h"

namespace nc::test {
namespace {

using Handler = void (*)();
namespace pf = blocks::performance;

// The empty-box prompt is a zero character, and the count constructor is needed to hold it: a
// string built from the literal "\0" would stop at the terminator and be empty.
const std::string kBox(1, '\0');

class PerfInitTest : public PreflightTest {};

TEST_F(PerfInitTest, RefusalsChangeNothingAndKeepTheEntry) {
  // Many rows sit just outside a rule: 5L accepts 200 and refuses 201, 1R takes three or five
  // digits but not the four of 3500, and 4R refuses the single digit 5 yet takes 15.
  const struct {
    Handler key;
    const char* name;
    const char* typed;
  } cases[] = {
      {perf_init_lsk_1l, "1L", "/0"},      {perf_init_lsk_1l, "1L", "/-1"},     {perf_init_lsk_1l, "1L", "/100"},
      {perf_init_lsk_1l, "1L", "45.5/"},   {perf_init_lsk_1l, "1L", "24.9"},    {perf_init_lsk_1l, "1L", "50.8/20"},
      {perf_init_lsk_1l, "1L", "45/0"},    {perf_init_lsk_1l, "1L", "ABC"},     {perf_init_lsk_3l, "3L", "45.5"},
      {perf_init_lsk_3l, "3L", "21.9"},    {perf_init_lsk_4l, "4L", "0"},       {perf_init_lsk_4l, "4L", "11.1"},
      {perf_init_lsk_4l, "4L", ""},        {perf_init_lsk_5l, "5L", "201"},     {perf_init_lsk_5l, "5L", "-1"},
      {perf_init_lsk_5l, "5L", ""},        {perf_init_lsk_5l, "5L", "1e9"},     {perf_init_lsk_1r, "1R", "3500"},
      {perf_init_lsk_1r, "1R", "FL350"},   {perf_init_lsk_1r, "1R", " 350"},    {perf_init_lsk_1r, "1R", "380"},
      {perf_init_lsk_1r, "1R", "-10"},     {perf_init_lsk_1r, "1R", "-1000"},   {perf_init_lsk_1r, "1R", ""},
      {perf_init_lsk_2r, "2R", "360"},     {perf_init_lsk_2r, "2R", "270/1000"}, {perf_init_lsk_2r, "2R", "270/"},
      {perf_init_lsk_2r, "2R", "-1/10"},   {perf_init_lsk_4r, "4R", "5"},       {perf_init_lsk_4r, "4R", "-5"},
      {perf_init_lsk_4r, "4R", "12345"},   {perf_init_lsk_4r, "4R", "+1e9"},    {perf_init_lsk_5r, "5R", "100000"},
      {perf_init_lsk_5r, "5R", "-1"},      {perf_init_lsk_5r, "5R", ""},        {perf_init_lsk_5r, "5R", "1e40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " \"" + c.typed + "\"");
    const FmcState fmc = g_fmc;
    const EntryFlags flags = g_flags;
    press(c.key, c.typed);
    EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
    EXPECT_EQ(g_cdu.saved_scratchpad, c.typed);
    EXPECT_TRUE(g_fmc == fmc);
    EXPECT_TRUE(g_flags == flags);
    EXPECT_EQ(g_cdu.exec_pending, 0);
    EXPECT_TRUE(queued().empty());
  }
  // DELETE is not a number on any key.
  for (Handler key : {perf_init_lsk_1l, perf_init_lsk_3l, perf_init_lsk_4l, perf_init_lsk_5l, perf_init_lsk_1r,
                      perf_init_lsk_2r, perf_init_lsk_4r, perf_init_lsk_5r}) {
    press(key, "DELETE");
    EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
    EXPECT_EQ(g_cdu.saved_scratchpad, "DELETE");
  }
}

TEST_F(PerfInitTest, AcceptedEntriesStoreTheirValues) {
  g_fmc.max_crz_alt = 35000;
  // The number of digits picks the meaning. On 1R three digits are hundreds of feet, so 350
  // becomes 35000, and five are feet. On 4R two digits are Celsius and stored as Fahrenheit, 15 *
  // 9 / 5 + 32 = 59, while three digits are Fahrenheit already, so 059 also gives 59. 5L cuts the
  // fraction toward zero, which is why -0.5 passes as 0 although -1 is refused.
  const struct {
    Handler key;
    const char* typed;
    // One of the two pointers is null in each row, because the stored fields differ in width. They
    // lead into g_fmc, so they read the value left by the press.
    const std::int32_t* field32;
    const std::int16_t* field16;
    std::int32_t stored;
  } cases[] = {
      {perf_init_lsk_5l, "200", nullptr, &g_fmc.cost_index, 200},  {perf_init_lsk_5l, "12.9", nullptr, &g_fmc.cost_index, 12},
      {perf_init_lsk_5l, "-0.5", nullptr, &g_fmc.cost_index, 0},   {perf_init_lsk_1r, "350", &g_fmc.crz_alt, nullptr, 35000},
      {perf_init_lsk_1r, "35000", &g_fmc.crz_alt, nullptr, 35000}, {perf_init_lsk_1r, "000", &g_fmc.crz_alt, nullptr, 0},
      {perf_init_lsk_4r, "15", nullptr, &g_fmc.tc_oat, 59},        {perf_init_lsk_4r, "-45", nullptr, &g_fmc.tc_oat, -49},
      {perf_init_lsk_4r, "+05", nullptr, &g_fmc.tc_oat, 41},       {perf_init_lsk_4r, "059", nullptr, &g_fmc.tc_oat, 59},
      {perf_init_lsk_4r, "-100", nullptr, &g_fmc.tc_oat, -100},    {perf_init_lsk_5r, "18000", &g_fmc.trans_alt, nullptr, 18000},
      {perf_init_lsk_5r, "0", &g_fmc.trans_alt, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    press(c.key, c.typed);
    EXPECT_EQ(g_frame.scratchpad, "");
    EXPECT_EQ(c.field32 ? *c.field32 : *c.field16, c.stored);
  }
  EXPECT_EQ(g_flags.crz_alt_entered, kTrue);
  EXPECT_EQ(g_flags.tc_oat_entered, kTrue);
}

TEST_F(PerfInitTest, GrossWeightEntriesAndZeroFuelWeight) {
  // The fuel on board is 5.0, so a zero fuel weight of 40 gives a gross weight of 40 + 5 = 45.
  press(perf_init_lsk_3l, "40");
  EXPECT_FLOAT_EQ(g_fmc.zfw, 40.0f);
  EXPECT_FLOAT_EQ(g_fmc.gross_weight, 45.0f);
  // GW alone re-derives ZFW from the fuel on board, over the entered one.
  g_changes.clear();
  press(perf_init_lsk_1l, "45.5");
  EXPECT_FLOAT_EQ(g_fmc.zfw, 40.5f);
  EXPECT_EQ(g_performance_export.get(pf::gw), 45500);
  EXPECT_EQ(queued(), std::vector<std::string>{"PERF gw"});
  // GW and CG keep a known ZFW.
  press(perf_init_lsk_1l, "46.5/25");
  EXPECT_FLOAT_EQ(g_fmc.gross_weight, 46.5f);
  // Subtracting the fuel would give 46.5 - 5.0 = 41.5, so 40.5 shows that an entry with a CG
  // leaves the earlier value alone.
  EXPECT_FLOAT_EQ(g_fmc.zfw, 40.5f);
  EXPECT_FLOAT_EQ(g_fmc.cruise_cg, 25.0f);
  // The CG alone exports nothing.
  g_changes.clear();
  press(perf_init_lsk_1l, "/99.9");
  EXPECT_FLOAT_EQ(g_fmc.cruise_cg, 99.9f);
  EXPECT_TRUE(queued().empty());
}

TEST_F(PerfInitTest, KilogramsAreConvertedOnEntryAndShown) {
  g_settings.Units = 1;
  press(perf_init_lsk_1l, "20.0");
  // 20 * 2.2046 = 44.092. The tolerance is tight enough to tell this factor from 2.204623, which
  // would give 44.0925.
  EXPECT_NEAR(g_fmc.gross_weight, 44.092f, 1e-4);
  press(perf_init_lsk_4l, "5.0");  // the kilogram maximum
  EXPECT_NEAR(g_fmc.reserves, 11.023f, 1e-4);
  draw(40);
  EXPECT_EQ(text(line_pos::data_left(1)), "020.0 / 15.1");
  EXPECT_EQ(text(line_pos::data_left(3)), "017.7");  // 44.092 - 5.0 in kilograms
  EXPECT_EQ(text(line_pos::data_left(4)), "05.0");
  // The fuel was not typed: the 5.0 thousand pounds on board are divided by 2.2046 for display,
  // giving 2.268 and so 02.3.
  EXPECT_EQ(text(line_pos::data_left(2)), "02.3");
}

TEST_F(PerfInitTest, AnotherUnitStoresNoWeightAndShowsNone) {
  g_settings.Units = 2;
  for (Handler key : {perf_init_lsk_1l, perf_init_lsk_3l, perf_init_lsk_4l}) {
    press(key, "30");
    EXPECT_EQ(g_frame.scratchpad, "30") << "no message, the entry stays";
  }
  EXPECT_EQ(g_flags.gw_entered, kFalse);
  EXPECT_EQ(g_flags.reserves_entered, kFalse);
  press(perf_init_lsk_1l, "/30");
  EXPECT_FLOAT_EQ(g_fmc.cruise_cg, 30.0f);
  // The flags are forced on so that the blank rows come from the unit and not from missing
  // entries; a missing gross weight would show boxes.
  g_flags.gw_entered = g_flags.zfw_entered = kTrue;
  draw(40);
  EXPECT_EQ(text(line_pos::data_left(1)), "");
  EXPECT_EQ(text(line_pos::data_left(2)), "");
  EXPECT_EQ(text(line_pos::data_left(3)), "");
}

TEST_F(PerfInitTest, EmptyGrossWeightReadsTheAircraft) {
  const std::filesystem::path root = folder_->path() / "sim";
  std::filesystem::create_directories(root / "Aircraft" / "ATR");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the key handler reads it.
  std::ofstream(root / "Aircraft" / "ATR" / "Aircraft.cfg")
      << "[WEIGHT_AND_BALANCE]\nempty_weight=25000\nmax_number_of_stations=1\nstation_load.0=5000, 1, 0, 0\n";
  g_frame.fs_folder = root.string();
  g_settings.AircraftFolder = "ATR";
  // This entry leaves a ZFW of 40.5, so the values checked below have to come from the aircraft
  // file: 25000 + 5000 = 30000 pounds for the ZFW, and 5.0 of fuel on top for 35.0. The two blanks
  // of the next press count as an empty entry.
  press(perf_init_lsk_1l, "45.5");
  press(perf_init_lsk_1l, "  ");
  EXPECT_FLOAT_EQ(g_fmc.zfw, 30.0f);
  EXPECT_FLOAT_EQ(g_fmc.gross_weight, 35.0f);
  EXPECT_EQ(g_performance_export.get(pf::gw), 35000);
}

TEST_F(PerfInitTest, StartUpAndEnteredTexts) {
  draw(40);
  EXPECT_EQ(text(line_pos::data_left(1)), kBox + kBox + kBox + "." + kBox + " / 15.1");
  EXPECT_EQ(text(line_pos::data_left(5)), "080") << "the cost index starts entered";
  EXPECT_EQ(text(line_pos::data_right(1)), " / " + std::string(5, '\0'));
  EXPECT_EQ(text(line_pos::data_right(2)), "---\xB0/ ---");
  // The space after \xB0 also ends the hex escape; an F or C directly behind it would be read as
  // another hex digit.
  EXPECT_EQ(text(line_pos::data_right(4)), "---\xB0 F ---\xB0 C");
  EXPECT_NE(cdu_->text.lines().size(), 0u);

  g_flags.max_crz_alt_computed = kTrue;
  g_fmc.max_crz_alt = 37000;
  press(perf_init_lsk_1r, "09000");
  press(perf_init_lsk_2r, "/45");
  press(perf_init_lsk_4r, "-45");
  draw(40);
  EXPECT_EQ(text(line_pos::data_right(1)), "FL370 / 09000");
  EXPECT_EQ(text(line_pos::data_right(2)), "---\xB0/ 045");
  EXPECT_EQ(text(line_pos::data_right(4)), "-049\xB0 F -045\xB0 C");
  press(perf_init_lsk_2r, "270/45");
  press(perf_init_lsk_1r, "350");
  draw(40);
  EXPECT_EQ(text(line_pos::data_right(1)), "FL370 / FL350");
  EXPECT_EQ(text(line_pos::data_right(2)), "270\xB0/ 045");
  // An empty press changes nothing: the wind and the T/C OAT stay entered.
  for (const char* empty : {"", " "}) {
    press(perf_init_lsk_2r, empty);
    press(perf_init_lsk_4r, empty);
    draw(40);
    EXPECT_EQ(text(line_pos::data_right(2)), "270\xB0/ 045");
    EXPECT_EQ(text(line_pos::data_right(4)), "-049\xB0 F -045\xB0 C");
    EXPECT_EQ(g_flags.crz_wind_dir_entered, kTrue);
    EXPECT_EQ(g_flags.tc_oat_entered, kTrue);
  }
}

TEST_F(PerfInitTest, CompletionLightsExecAgainAfterExec) {
  g_flags.gw_entered = g_flags.zfw_entered = g_flags.reserves_entered = kTrue;
  press(perf_init_lsk_5l, "80");
  EXPECT_EQ(g_cdu.exec_pending, 0) << "no CRZ ALT yet";
  press(perf_init_lsk_1r, "250");
  EXPECT_EQ(g_cdu.exec_pending, 1);
  g_cdu.exec_pending = 0;  // EXEC on this page
  // 300 is over the limit of 200 but still a number, so the handler reaches the completion check;
  // x fails in the conversion and leaves before it. The refusal table above sees no EXEC light
  // because its weights are not entered.
  press(perf_init_lsk_5l, "300");
  EXPECT_EQ(g_cdu.exec_pending, 1) << "a refusal runs the check too";
  g_cdu.exec_pending = 0;
  press(perf_init_lsk_5l, "x");
  EXPECT_EQ(g_cdu.exec_pending, 0) << "the trap skips it";
  press(perf_init_lsk_1r, "400");
  EXPECT_EQ(g_cdu.exec_pending, 0) << "above the trip's altitude: no check";
}

// A cruise altitude below an at-or-above restriction is refused by the
// route's check; either form of the entry is withdrawn.
TEST_F(PerfInitTest, CruiseAltitudeRefusedByTheRouteIsWithdrawn) {
  for (const char* typed : {"200", "20000"}) {
    SCOPED_TRACE(typed);
    run("route EDDF FUL ALPHA BRAVO EDDH");
    g_plan.wpt_kind[2] = "A";
    g_plan.wpt_alt1[2] = 30000;
    // With the other entries in place an accepted altitude would complete the page, so
    // exec_pending staying 0 below shows that a withdrawn altitude does not count.
    g_flags.gw_entered = g_flags.zfw_entered = g_flags.reserves_entered = kTrue;
    g_changes.clear();
    g_performance_export.set(pf::crz_altitude, 0.0f);
    press(perf_init_lsk_1r, typed);
    EXPECT_EQ(g_frame.scratchpad, kUnableCruiseAltitude);
    EXPECT_EQ(g_fmc.crz_alt, 0);
    EXPECT_EQ(g_flags.crz_alt_entered, kFalse);
    EXPECT_EQ(g_cdu.exec_pending, 0);
    EXPECT_FLOAT_EQ(g_performance_export.get(pf::crz_altitude), 0.0f);
    for (const std::string& q : queued()) EXPECT_NE(q, "PERF crz_altitude");
  }
  // The plan of the last pass is still loaded, so 31000 is accepted against the same restriction
  // at 30000 that refused 20000.
  press(perf_init_lsk_1r, "31000");
  EXPECT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(g_fmc.crz_alt, 31000);
  EXPECT_FLOAT_EQ(g_performance_export.get(pf::crz_altitude), 31000.0f);
  EXPECT_EQ(g_cdu.exec_pending, 1);
}

}  // namespace
}  // namespace nc::test
