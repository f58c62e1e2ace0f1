#include <gtest/gtest.h>

#include "navcomputer/frame/startup.h"

namespace {

using namespace nc;

TEST(StartupDecisions, OnlyTheExactFsArgumentDocksUnlessInFltSim) {
  struct Case {
    std::vector<std::string> args;
    std::int16_t in_flt_sim;
    bool docks;
  };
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
  const Case cases[] = {
      {true, true, true, StartupDock::Docked},           {true, true, false, StartupDock::FloatAndRequest},
      {true, false, true, StartupDock::FloatAndRequest}, {true, false, false, StartupDock::FloatAndRequest},
      {false, true, true, StartupDock::Float},
  };
  for (const Case& c : cases) EXPECT_EQ(startup_dock(c.wanted, c.sim, c.popup), c.result);
}

TEST(StartupDecisions, CaptionIsTheTrimmedIdentName) {
  EXPECT_EQ(fmc_caption("ATR"), "ATR FMC");
  EXPECT_EQ(fmc_caption("  ATR "), "ATR FMC");
  EXPECT_EQ(fmc_caption(""), " FMC");
}

}  // namespace
