/*
 * Checks the start-up decisions with tables of inputs and expected results, then the values that
 * init_globals and set_locale_separators set and the range checks on values read from the shared
 * blocks. The first group works on plain arguments; the later ones go through globals, so each of
 * them resets what it touched.
 */
#include <gtest/gtest.h>

#include "navcomputer/settings/startup.h"

namespace {

using namespace nc;

TEST(StartupDecisions, OnlyTheExactFsArgumentDocksUnlessInFltSim) {
  struct Case {
    std::vector<std::string> args;
    std::int16_t in_flt_sim;
    bool docks;
  };
  // Any second argument changes the joined text, so "/fs" with "x" becomes "/fs x" and no longer
  // matches. A setting of 2 does not dock by itself, because only 1 counts.
  const Case cases[] = {
      {{"/fs"}, 0, true},   {{"/FS"}, 0, false},       {{"/fs", "x"}, 0, false}, {{}, 0, false},
      {{"/FS"}, 1, true},   {{"/fs", "x"}, 1, true},   {{}, 1, true},            {{" /fs"}, 0, false},
      {{"/fs"}, 2, true},   {{}, 2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(docking_wanted(command_text(c.args), c.in_flt_sim), c.docks)
        << command_text(c.args) << " In_FltSim=" << c.in_flt_sim;
}

TEST(StartupDecisions, BothWindowsAreNeededToDock) {
  struct Case {
    bool wanted, sim, popup;
    StartupDock result;
  };
  // The last row has both windows present and still floats, since without the wish to dock they do
  // not matter.
  const Case cases[] = {
      {true, true, true, StartupDock::Docked},           {true, true, false, StartupDock::FloatAndRequest},
      {true, false, true, StartupDock::FloatAndRequest}, {true, false, false, StartupDock::FloatAndRequest},
      {false, true, true, StartupDock::Float},
  };
  for (const Case& c : cases) EXPECT_EQ(startup_dock(c.wanted, c.sim, c.popup), c.result);
}

TEST(StartupDecisions, PopupIsCentredOnTheSimulatorWindow) {
  EXPECT_EQ(centred_on(0, 0, 1025, 769, 100, 51), (Corner{462, 359}));
  // The popup is taller than the simulator window here: 50 + 300 - 384 = -34, and the negative
  // corner is kept, not moved to 0.
  EXPECT_EQ(centred_on(100, 50, 900, 650, 508, 768), (Corner{246, -34}));
}

TEST(StartupDecisions, WindowSizesConvertWithoutOverflow) {
  // 16-bit twips end at 2184 pixels; a CDU on a large screen is taller.
  EXPECT_EQ(twips_to_pixels(11520), 768);
  EXPECT_EQ(pixels_to_twips(4320), 64800);
  EXPECT_EQ(twips_to_pixels(pixels_to_twips(4320)), 4320);
  // Fifteen times either limit does not fit in 32 bits, so the result stays at that limit.
  EXPECT_EQ(pixels_to_twips(INT32_MAX), INT32_MAX);
  EXPECT_EQ(pixels_to_twips(INT32_MIN), INT32_MIN);
}

TEST(StartupDecisions, CaptionIsTheTrimmedIdentName) {
  EXPECT_EQ(fmc_caption("ATR"), "ATR FMC");
  EXPECT_EQ(fmc_caption("  ATR "), "ATR FMC");
  // The blank before FMC stays even without a name.
  EXPECT_EQ(fmc_caption(""), " FMC");
}

}  // namespace

#include "navcomputer/link/block_reads.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/locale_settings.h"

namespace {

using namespace nc;

TEST(StartupValues, TransitionAltitudeBelow500Becomes18000) {
  for (auto [read, start] : {std::pair{400, 18000}, {500, 500}, {0, 18000}, {5000, 5000}}) {
    g_fmc = {};
    // Set before the call because init_globals judges the value already in g_fmc; 500 itself is
    // kept.
    g_fmc.trans_alt = read;
    init_globals();
    EXPECT_EQ(g_fmc.trans_alt, start) << read;
  }
  EXPECT_EQ(g_frame.current_page, 10);
  EXPECT_EQ(g_frame.procedure_side, "Dept");
  EXPECT_EQ(g_fmc.co_route, std::string(256, ' '));
  EXPECT_EQ(g_fmc.route_status, -1);
  g_fmc = {};
  g_flags = {};
}

TEST(StartupValues, MonetarySeparatorFallsBackToTheDecimalOne) {
  struct Case {
    char dec, money, want_dec, want_money;
  };
  // Both a zero character and a blank count as no monetary separator.
  for (const Case& c : {Case{'.', '\0', '.', '.'}, Case{',', ' ', ',', ','}, Case{',', '.', ',', '.'}}) {
    set_locale_separators(c.dec, c.money);
    EXPECT_EQ(g_decimal_separator, c.want_dec);
    EXPECT_EQ(g_money_decimal_separator, c.want_money);
  }
  set_locale_separators('.', '.');
}

TEST(BlockReads, IndexesAndCommandsOutOfRangeReadAsNothing) {
  g_read = {};
  // 98 is the last index accepted.
  for (auto [v, ok] : {std::pair{0, true}, {98, true}, {99, false}, {7777, false}, {-1, false}}) {
    g_read.change.set(blocks::change::current_point, v);
    EXPECT_EQ(read_current_point().has_value(), ok) << v;
  }
  // 5 is refused but 99 is accepted, so one upper bound cannot replace this check; the hold status
  // below likewise refuses 6 and accepts 100.
  for (auto [v, ok] : {std::pair{0, true}, {4, true}, {5, false}, {99, true}, {-3, false}}) {
    g_read.flight_plan.set(blocks::flight_plan::cur_hold, v);
    EXPECT_EQ(read_cur_hold().has_value(), ok) << v;
  }
  for (auto [v, ok] : {std::pair{3, true}, {5, true}, {6, false}, {100, true}, {-1, false}}) {
    g_read.change.set(blocks::change::hold_status, v);
    EXPECT_EQ(read_hold_status().has_value(), ok) << v;
  }
  for (auto [v, ok] : {std::pair{6, true}, {3, false}, {99999, false}}) {
    g_read.panel.set(blocks::panel::fmc_visible, v);
    EXPECT_EQ(read_fmc_visible().has_value(), ok) << v;
  }
  g_read = {};
}

}  // namespace
