/*
 * Covers the identification, position initialisation and position reference pages together with
 * the index that opens the preflight pages. The tests set global state, press a handler directly
 * or send a key name through dispatch_lsk, then draw a page by its number and read single fields
 * back. Flags are compared with kTrue exactly, so a plain 1 does not count as true. Functions in
 * key_services are replaced by counters, which shows a settings write or a gate jump without one
 * taking place.
 */
#include <gtest/gtest.h>

#include <string>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/perf/preflight_pages.h"
#include "navcomputer/pages/perf/tests/preflight_fixture.h"
#include "platform/winsys/clock.h"

namespace nc::test {
namespace {

namespace fs = blocks::fs2k;

class IdentTest : public PreflightTest {};
class PosInitTest : public PreflightTest {};

TEST_F(IdentTest, ShowsModelDataPeriodAndUnit) {
  g_settings.IdentName = "ATR 72-500";
  nav_database().ids.nav_data_name = "testdata";
  const struct {
    std::int16_t units;
    const char* shown;
  } cases[] = {{0, "LBS >"}, {1, "KGS >"}, {2, ""}};
  for (const auto& c : cases) {
    g_settings.Units = c.units;
    draw(10);
    EXPECT_EQ(text(line_pos::data_right(5)), c.shown) << c.units;
  }
  EXPECT_EQ(text(line_pos::data_left(1)), "ATR 72-500");
  EXPECT_EQ(text(line_pos::data_left(2)), "TESTDATA");
  EXPECT_EQ(text(line_pos::data_right(2)), "JAN15FEB12/04");
  EXPECT_EQ(text(line_pos::data_right(3)), "JAN15FEB12/04");
}

TEST_F(IdentTest, UnitKeyTogglesAndSavesEachTime) {
  int writes = 0;
  key_services().write_config = [&] { ++writes; };
  ident_lsk_5r();
  EXPECT_EQ(g_settings.Units, 1);
  ident_lsk_5r();
  EXPECT_EQ(g_settings.Units, 0);
  EXPECT_EQ(writes, 2);
  // Outside 0 and 1 the key neither changes the unit nor saves, so the count stays at 2.
  g_settings.Units = 2;
  ident_lsk_5r();
  EXPECT_EQ(g_settings.Units, 2);
  EXPECT_EQ(writes, 2);
}

TEST_F(IdentTest, IndexPromptsOpenThePreflightPages) {
  draw(0);
  EXPECT_EQ(text(line_pos::title), "INIT / REF INDEX");
  EXPECT_EQ(text(line_pos::data_left(5)), "< APPROACH");
  const struct {
    const char* key;
    std::int16_t page;
  } cases[] = {{"1L", 10}, {"2L", 20}, {"3L", 40}, {"4L", 60}, {"5L", 80}};
  for (const auto& c : cases) {
    // The key just dispatched has made its page current; without going back to 0 the next key
    // would be handled for that page and not for the index.
    g_frame.current_page = 0;
    dispatch_lsk(c.key);
    EXPECT_EQ(g_frame.current_page, c.page) << c.key;
  }
}

TEST_F(PosInitTest, AirportSetsGateAndCompletesThePage) {
  g_fmc.gate_confirmed = kFalse;
  press(pos_init_lsk_2l, "EDDF");
  EXPECT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(g_fmc.pos_init_complete, kTrue);
  draw(20);
  EXPECT_EQ(text(line_pos::data_left(2)), "EDDF");
  EXPECT_EQ(text(line_pos::data_right(2)), position_text(50.0333f, 8.5706f));
  // The gate row repeats the airport's position, since ANY GATE takes its coordinates.
  EXPECT_EQ(text(line_pos::data_right(3)), position_text(50.0333f, 8.5706f));
  const TextItem* gate = item(line_pos::data_left(3));
  ASSERT_NE(gate, nullptr);
  // 8 characters and 248 spaces make 256: the gate is drawn at its full fixed length, padding
  // included.
  EXPECT_EQ(gate->text, "ANY GATE" + std::string(248, ' '));
  EXPECT_FALSE(gate->transparent) << "an unconfirmed gate stands on the highlight";

  // The gate road from an aircraft at the airport: jump, then confirmed.
  int jumps = 0;
  key_services().jump_to_gate = [&] { ++jumps; };
  g_read.fs2k.set(fs::sim_latitude, 50.03f);
  g_read.fs2k.set(fs::sim_longitude, 8.57f);
  dispatch_lsk("3L");
  EXPECT_EQ(jumps, 1);
  EXPECT_EQ(g_fmc.gate_confirmed, kTrue);

  // A new airport while a gate is entered: ANY GATE there, confirmed.
  g_fmc.gate = "B12";
  // Reset so that the next press has to confirm by itself. With a gate already entered it does,
  // unlike the first airport entry, which left the gate unconfirmed.
  g_fmc.gate_confirmed = kFalse;
  press(pos_init_lsk_2l, "EDDH");
  EXPECT_EQ(std::string(g_fmc.gate.view().substr(0, 8)), "ANY GATE");
  EXPECT_EQ(g_fmc.gate_confirmed, kTrue);
  EXPECT_FLOAT_EQ(g_fmc.gate_lat, g_fmc.ref_airport_lat);

  // An empty entry copies the airport; DELETE clears both fields.
  press(pos_init_lsk_2l, "");
  EXPECT_EQ(g_frame.scratchpad, "EDDH");
  press(pos_init_lsk_2l, "DELETE");
  EXPECT_EQ(g_flags.ref_airport_entered, kFalse);
  EXPECT_EQ(g_flags.gate_entered, kFalse);
  EXPECT_FLOAT_EQ(g_fmc.gate_lat, 0.0f);
  // DELETE clears the entries but does not take the completion back.
  EXPECT_EQ(g_fmc.pos_init_complete, kTrue);
  draw(20);
  EXPECT_EQ(text(line_pos::data_left(2)), "");
  EXPECT_EQ(text(line_pos::data_right(3)), "");
}

TEST_F(PosInitTest, DrawCompletesWhenBothAreEntered) {
  g_flags.ref_airport_entered = kTrue;
  g_flags.gate_entered = 1;  // not exactly true
  draw(20);
  EXPECT_EQ(g_fmc.pos_init_complete, kFalse);
  g_flags.gate_entered = kTrue;
  draw(20);
  EXPECT_EQ(g_fmc.pos_init_complete, kTrue);
}

// Only whole idents: a text inside another airport's ident finds nothing.
TEST_F(PosInitTest, UnknownAirportsGiveDataNotFound) {
  // DDF lies inside EDDF, F ED would match across two idents in a list joined by blanks, and eddf
  // shows that case counts. The empty text fails because no airport is entered yet that could be
  // copied.
  for (const char* typed : {"", "DDF", "E", "F ED", "EDDFX", "eddf", "ZZZZ"}) {
    SCOPED_TRACE(typed);
    const FmcState fmc = g_fmc;
    const EntryFlags flags = g_flags;
    press(pos_init_lsk_2l, typed);
    EXPECT_EQ(g_frame.scratchpad, "DATA NOT FOUND");
    EXPECT_EQ(g_cdu.saved_scratchpad, typed);
    EXPECT_TRUE(g_fmc == fmc);
    EXPECT_TRUE(g_flags == flags);
  }
}

TEST_F(PosInitTest, ClockAndLastPosition) {
  // The virtual clock supplies the date alone: the hour shown is the simulator's 14, not 12. The
  // digit after the point is the tens of the seconds, 5 from 51.
  ws::useVirtualClock(1087300800000LL);  // 15 June 2004, 12:00 UTC
  g_read.fs2k.set(fs::sim_hour, 14);
  g_read.fs2k.set(fs::sim_minute, 23);
  g_read.fs2k.set(fs::sim_second, 51);
  g_fmc.link_status = kFalse;
  draw(20);
  EXPECT_EQ(text(line_pos::data_left(5)), "1423.5 - 06/15");
  EXPECT_EQ(text(line_pos::data_right(1)), "NO DATA AVAILABLE");
  ws::useRealClock();
  g_fmc.link_status = kTrue;
  // A latitude of exactly 0 is shown as south, hence S00 below.
  g_fmc.start_lat = 0.0f;
  g_fmc.start_lon = 8.5f;
  draw(20);
  EXPECT_EQ(text(line_pos::data_right(1)).substr(0, 4), "S00\xB0");
  // A link status that is neither kTrue nor kFalse blanks this field, while the position reference
  // page shows NO DATA AVAILABLE for it.
  g_fmc.link_status = 1;
  draw(20);
  EXPECT_EQ(text(line_pos::data_right(1)), "");
}

TEST_F(PosInitTest, PosRefShowsOnePositionAndSpeedThreeTimes) {
  g_read.fs2k.set(fs::sim_latitude, 50.5f);
  g_read.fs2k.set(fs::sim_longitude, -8.25f);
  // 249.6 is rounded to 250, not cut to 249.
  g_read.fs2k.set(fs::sim_ground_speed, 249.6f);
  const struct {
    std::int16_t link;
    std::string position, speed;
  } cases[] = {{kTrue, position_text(50.5f, -8.25f), "250KT"},
               {kFalse, "NO DATA AVAILABLE", "---KT"},
               {1, "NO DATA AVAILABLE", "---KT"}};
  for (const auto& c : cases) {
    g_fmc.link_status = c.link;
    draw(30);
    for (int row : {1, 2, 4}) {
      EXPECT_EQ(text(line_pos::data_left(row)), c.position) << c.link << " row " << row;
      EXPECT_EQ(text(line_pos::data_right(row)), c.speed) << c.link << " row " << row;
    }
  }
}

}  // namespace
}  // namespace nc::test
