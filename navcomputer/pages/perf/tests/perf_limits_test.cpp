// PERF LIMITS keys: accepted and refused entries, the pull of the targets
// and what is exported.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/perf/perf_limits_page.h"
#include "sharedblocks/performance.h"

namespace nc {
namespace {

namespace pf = blocks::performance;

class PerfLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fmc = FmcState{};
    apply_start_values(g_fmc);
    g_fmc.tgt_clb_spd = 240;
    g_fmc.tgt_clb_mach = 0.74f;
    g_fmc.tgt_crz_spd = 230;
    g_fmc.tgt_crz_mach = 0.74f;
    g_fmc.crz_mode = 1;  // a selected cruise pair: two targets, each bounded alone
    g_fmc.tgt_des_spd = 260;
    g_fmc.tgt_des_mach = 0.60f;
    g_changes.clear();
    g_performance_export = {};
    g_cdu.saved_scratchpad.clear();
  }
  void press(const std::function<void()>& key, const std::string& text) {
    g_frame.scratchpad = text;
    key();
  }
  std::vector<std::string> queued() const {
    std::vector<std::string> v;
    for (std::size_t i = 0; i < g_changes.size(); ++i) v.push_back(g_changes.at(i).field);
    return v;
  }
};

TEST_F(PerfLimitsTest, EmptyScratchpadCopiesTheRowAndTakesItBack) {
  press(perf_limits_lsk_2l, "");
  EXPECT_EQ(g_frame.scratchpad, "210/.40");
  perf_limits_lsk_2l();
  EXPECT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(g_fmc.min_clb_spd, 210);
  EXPECT_FLOAT_EQ(g_fmc.min_clb_mach, 0.40f);
}

TEST_F(PerfLimitsTest, SpeedPullsTargetAndExports) {
  press(perf_limits_lsk_2l, "250");
  EXPECT_EQ(g_fmc.min_clb_spd, 250);
  EXPECT_EQ(g_fmc.tgt_clb_spd, 250);
  EXPECT_EQ(g_performance_export.get(pf::clbspd), 250);
  EXPECT_EQ(queued(), (std::vector<std::string>{"clbspd", "perf_change"}));
  // A target inside the new limit stays and is sent again.
  g_fmc.tgt_clb_spd = 280;
  g_changes.clear();
  press(perf_limits_lsk_2l, "260");
  EXPECT_EQ(g_fmc.tgt_clb_spd, 280);
  EXPECT_EQ(g_performance_export.get(pf::clbspd), 280);
  EXPECT_EQ(queued(), (std::vector<std::string>{"clbspd", "perf_change"}));
}

TEST_F(PerfLimitsTest, RefusedEntriesChangeNothing) {
  for (const char* text : {"179", "401", "340", "250/", "abc", "x/.70", "/.39", "/.83", "/.82", "250/.9"}) {
    SCOPED_TRACE(text);
    SetUp();
    press(perf_limits_lsk_2l, text);
    EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
    EXPECT_EQ(g_cdu.saved_scratchpad, text);
    EXPECT_EQ(g_fmc.min_clb_spd, 210);
    EXPECT_FLOAT_EQ(g_fmc.min_clb_mach, 0.40f);
    EXPECT_EQ(g_fmc.tgt_clb_spd, 240);
    EXPECT_EQ(g_changes.size(), 0u);
  }
  for (const char* text : {"180", "339", "/.4", "250.9/.5"}) {
    SCOPED_TRACE(text);
    SetUp();
    press(perf_limits_lsk_2l, text);
    EXPECT_EQ(g_frame.scratchpad, "");
  }
  EXPECT_EQ(g_fmc.min_clb_spd, 250);  // truncated toward zero
}

// Every row keeps its targets within the new limits and sends them: a
// cruise target over a new maximum is never left in force.
TEST_F(PerfLimitsTest, MachRowsAndCruiseRowsPullTheirTargets) {
  press(perf_limits_lsk_2r, "/.70");
  EXPECT_FLOAT_EQ(g_fmc.tgt_clb_mach, 0.70f);
  EXPECT_EQ(queued(), (std::vector<std::string>{"clbmach", "perf_change"}));

  press(perf_limits_lsk_3r, "/.70");
  EXPECT_FLOAT_EQ(g_fmc.max_crz_mach, 0.70f);
  EXPECT_FLOAT_EQ(g_fmc.tgt_crz_mach, 0.70f);
  EXPECT_FLOAT_EQ(g_performance_export.get(pf::crzmach), 0.70f);

  press(perf_limits_lsk_4l, "/.70");
  EXPECT_FLOAT_EQ(g_fmc.tgt_des_mach, 0.70f);
  EXPECT_FLOAT_EQ(g_performance_export.get(pf::desmach), 0.70f);

  // Both parts on a cruise row: the speed under the new minimum is raised;
  // Mach goes first.
  SetUp();
  press(perf_limits_lsk_3l, "250/.70");
  EXPECT_EQ(g_fmc.min_crz_spd, 250);
  EXPECT_FLOAT_EQ(g_fmc.min_crz_mach, 0.70f);
  EXPECT_EQ(g_fmc.tgt_crz_spd, 250);
  EXPECT_EQ(g_performance_export.get(pf::crzspd), 250);
  EXPECT_EQ(queued(), (std::vector<std::string>{"crzmach", "crzspd", "perf_change"}));
  // A Mach equal to the other end of its row is refused.
  press(perf_limits_lsk_3r, "/.70");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
}

// The cruise target is held by the cruise row alone: an entry on the
// cruise row leaves a target inside its row where it is, whatever the
// descent row holds, and moves one outside it onto the row (the maximum
// where the row's speed and Mach leave no speed between them).
TEST_F(PerfLimitsTest, CruiseTargetHeldByTheCruiseRowAlone) {
  struct Case {
    const char* what;
    std::int16_t mode;  // 0 ECON (a computed pair), 1 selected
    std::int16_t speed;
    float mach;
    const char* entry;  // on 3L, the cruise minimum
    std::int16_t expected;
  };
  const Case cases[] = {
      {"selected, inside the row, over the descent maximum", 1, 330, 0.76f, "250", 330},
      {"ECON, inside the row, over the descent maximum", 0, 330, 0.60f, "250", 330},
      {"ECON, under a minimum whose Mach leaves no room at FL200", 0, 320, 0.78f, "330/.80", 340},
      {"selected, under the new minimum", 1, 240, 0.70f, "250", 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    g_flags.crz_alt_entered = kTrue;
    g_fmc.crz_alt = 20000;
    g_fmc.crz_mode = c.mode;
    g_fmc.tgt_crz_spd = c.speed;
    g_fmc.tgt_crz_mach = c.mach;
    g_fmc.max_des_spd = 300;
    g_fmc.max_des_mach = 0.70f;
    press(perf_limits_lsk_3l, c.entry);
    EXPECT_EQ(g_frame.scratchpad, "");
    EXPECT_EQ(g_fmc.tgt_crz_spd, c.expected);
    EXPECT_GE(g_fmc.tgt_crz_spd, g_fmc.min_crz_spd);
    EXPECT_LE(g_fmc.tgt_crz_spd, g_fmc.max_crz_spd);
    EXPECT_EQ(g_performance_export.get(pf::crzspd), c.expected);
  }
  g_flags.crz_alt_entered = kFalse;
}

TEST_F(PerfLimitsTest, DeleteRestoresDefaultsAndKeepsEachRowARow) {
  press(perf_limits_lsk_4r, "300/.70");
  g_changes.clear();
  press(perf_limits_lsk_4r, "DELETE");
  EXPECT_EQ(g_fmc.max_des_spd, 320);
  EXPECT_FLOAT_EQ(g_fmc.max_des_mach, 0.78f);
  EXPECT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(g_changes.size(), 0u);
  // A default that would cross the other end of its row takes that end
  // back to its default too (a minimum over its maximum would refuse every
  // speed of the phase); an end it does not cross stays.
  press(perf_limits_lsk_2r, "390/.80");
  press(perf_limits_lsk_2l, "350/.45");
  press(perf_limits_lsk_2r, "DELETE");
  EXPECT_EQ(g_fmc.min_clb_spd, 210);
  EXPECT_EQ(g_fmc.max_clb_spd, 340);
  EXPECT_FLOAT_EQ(g_fmc.min_clb_mach, 0.45f);
  EXPECT_FLOAT_EQ(g_fmc.max_clb_mach, 0.82f);
  press(perf_limits_lsk_3l, "180/.40");
  press(perf_limits_lsk_3r, "200/.50");
  press(perf_limits_lsk_3l, "DELETE");
  EXPECT_EQ(g_fmc.min_crz_spd, 220);
  EXPECT_EQ(g_fmc.max_crz_spd, 340);
  EXPECT_FLOAT_EQ(g_fmc.min_crz_mach, 0.65f);
  EXPECT_FLOAT_EQ(g_fmc.max_crz_mach, 0.82f);
  for (const auto& [low, high] : {std::pair{g_fmc.min_clb_spd, g_fmc.max_clb_spd},
                                  std::pair{g_fmc.min_crz_spd, g_fmc.max_crz_spd},
                                  std::pair{g_fmc.min_des_spd, g_fmc.max_des_spd}})
    EXPECT_LT(low, high);
}

}  // namespace
}  // namespace nc
