// The fitted performance formulas against their worked values.

#include "navcomputer/route/perf_formulas.h"

#include <gtest/gtest.h>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/tests/route_fixture.h"

namespace nc::test {
namespace {

using PerfFormulasTest = RouteTest;

TEST_F(PerfFormulasTest, TripAltitudeTurbulenceOptimumAndPenalty) {
  struct Trip {
    float distance, weight;
    std::int32_t altitude;
  };
  // Weights are in pounds here, unlike the optimum altitude below, which takes thousands of
  // pounds. At 300 nm a light and a heavy aircraft both get 37000 ft, and a trip of 0 nm gives 0.
  for (const auto& t : {Trip{100, 120000, 14000}, Trip{50, 100000, 10500}, Trip{200, 130000, 27000},
                        Trip{300, 90000, 37000}, Trip{300, 150000, 37000}, Trip{0, 120000, 0}})
    EXPECT_EQ(calc_max_crz_altitude(t.distance, t.weight), t.altitude) << t.distance << " nm " << t.weight << " lb";

  EXPECT_NEAR(calc_turb_n1(30000, 120), 86.05f, 0.005f);
  EXPECT_NEAR(calc_turb_n1(20000, 100), 77.96f, 0.005f);
  // Altitudes outside the formula's range, above it or below zero, give 0 rather than an
  // extrapolated N1.
  EXPECT_EQ(calc_turb_n1(100000, 120), 0.0f);
  EXPECT_EQ(calc_turb_n1(-1, 120), 0.0f);

  struct Optimum {
    float weight, mach;
    std::int32_t altitude;
  };
  // At one weight, a higher target Mach lowers the optimum: 0.70 gives 35300 ft and 0.78 gives
  // 33800 ft.
  for (const auto& o : {Optimum{120, 0.7393f, 34500}, Optimum{120, 0.78f, 33800}, Optimum{120, 0.70f, 35300},
                        Optimum{80, 0.74f, 37000}}) {
    g_fmc.tgt_crz_mach = o.mach;
    // Cleared for each case, so that the check below proves this call set it.
    g_flags.opt_alt_computed = kFalse;
    // The function overwrites its argument, so it needs a variable of its own. For 120 the band
    // index is (54.431 - 40) / 5 + 1 = 3.886; for 80 it is about 0.257, so the index is not held
    // at 1 or above.
    float weight = o.weight;
    EXPECT_EQ(calc_optimum_altitude(weight), o.altitude) << o.weight << " " << o.mach;
    EXPECT_NE(g_flags.opt_alt_computed, 0);
    EXPECT_NEAR(weight, (o.weight / 2.204622622f - 40) / 5 + 1, 1e-4f);  // the weight band index
  }

  struct Penalty {
    std::int32_t opt_alt, crz_alt;
    std::int16_t crz_state;
    float penalty;
  };
  // The inputs and the result all pass through g_fmc. The cruise state matters by itself: flying
  // exactly at the optimum costs 0.2939 in state 2 but gives -0.1582 in state 1, so a negative
  // penalty is valid.
  for (const auto& p : {Penalty{34500, 30000, 0, 4.944f}, Penalty{34500, 30000, 1, 4.673f},
                        Penalty{34500, 34500, 2, 0.2939f}, Penalty{34500, 34500, 1, -0.1582f}}) {
    g_fmc.opt_alt = p.opt_alt;
    g_fmc.crz_alt = p.crz_alt;
    g_fmc.crz_state = p.crz_state;
    calc_opt_alt_penalty();
    EXPECT_NEAR(g_fmc.opt_alt_penalty, p.penalty, 0.0006f) << p.crz_alt << " state " << p.crz_state;
  }
}

TEST_F(PerfFormulasTest, EconSpeedsByCostIndexAndCruiseAltitude) {
  struct Econ {
    std::int16_t cost_index;
    std::int32_t crz_alt;  // 0: none entered (26000 ft)
    float crz_mach;
    std::int16_t crz_spd, des_spd;
    float des_mach;
  };
  for (const auto& e : {Econ{80, 0, 0.7393f, 304, 299, 0.7609f}, Econ{0, 0, 0.7078f, 290, 233, 0.7009f},
                        Econ{80, 20000, 0.6643f, 306, 299, 0.7609f}}) {
    SCOPED_TRACE(testing::Message() << "cost index " << e.cost_index << " at " << e.crz_alt);
    // The flag, not the value, says that a cost index was entered, which makes 0 a valid index, as
    // the second case uses.
    g_flags.cost_index_entered = kTrue;
    g_fmc.cost_index = e.cost_index;
    g_fmc.crz_alt = e.crz_alt;
    g_flags.crz_alt_entered = e.crz_alt != 0 ? kTrue : kFalse;
    // Emptied so that the queue checks, inside the climb callback and at the end, see just this
    // round's entries.
    g_changes.clear();
    int climb_calls = 0;
    // Stands in for the climb calculation and checks the order: the queue must still be empty when
    // it is called, before any cruise or descent target is queued.
    route_services().calc_climb_speed = [&](bool apply) {
      EXPECT_TRUE(apply);
      EXPECT_TRUE(g_changes.size() == 0) << "the climb targets come first";
      ++climb_calls;
    };
    calc_econ_speeds();
    EXPECT_EQ(climb_calls, 1);
    EXPECT_NEAR(g_fmc.tgt_crz_mach, e.crz_mach, 0.00005f);
    EXPECT_EQ(g_fmc.tgt_crz_spd, e.crz_spd);
    EXPECT_EQ(g_fmc.tgt_des_spd, e.des_spd);
    EXPECT_NEAR(g_fmc.tgt_des_mach, e.des_mach, 0.00005f);
    EXPECT_EQ(g_performance_export.get(blocks::performance::crzspd), e.crz_spd);
    // Compared exactly, because the exported Mach must be the very value held in g_fmc, not one
    // computed again.
    EXPECT_EQ(g_performance_export.get(blocks::performance::desmach), g_fmc.tgt_des_mach);
    EXPECT_EQ(g_change_export.get(blocks::change::perf_change), 2);
    EXPECT_EQ(queued(), (std::vector<std::string>{"PERF crzspd", "PERF crzmach", "CHNG perf_change", "PERF desspd",
                                                  "PERF desmach"}));  // perf_change queued twice, held once
  }
}

TEST_F(PerfFormulasTest, EconSpeedsWaitForACostIndexAndEndFarAboveTheCeiling) {
  g_flags.cost_index_entered = kFalse;
  // An arbitrary speed that must survive: without a cost index the calculation changes no target
  // and queues nothing.
  g_fmc.tgt_crz_spd = 123;
  calc_econ_speeds();
  EXPECT_EQ(g_fmc.tgt_crz_spd, 123);
  EXPECT_TRUE(queued().empty());

  // Above about 77,570 ft the speed ceiling falls below 10 kt: the Mach
  // lowering ends, and the speed stays within PERF LIMITS (the maximum
  // Mach wins where no speed there meets the minimum).
  g_flags.cost_index_entered = kTrue;
  g_flags.crz_alt_entered = kTrue;
  // Both altitudes lie above the 77,570 ft mark, so the call returning at all is part of the test.
  // A NaN Mach would fail the comparisons too.
  for (const std::int32_t altitude : {80000, 200000}) {
    g_fmc.crz_alt = altitude;
    calc_econ_speeds();
    EXPECT_GT(g_fmc.tgt_crz_mach, 0.0f) << altitude;
    EXPECT_LE(g_fmc.tgt_crz_mach, g_fmc.max_crz_mach) << altitude;
  }
}

TEST_F(PerfFormulasTest, EconSpeedsEndTheStartValues) {
  g_flags.cost_index_entered = kTrue;
  install_perf_formulas();
  // Asserted because the next line calls the hook, which must have been installed first.
  ASSERT_TRUE(hooks().init_part_globals);
  hooks().init_part_globals();
  // The same 304 kt as the case above with cost index 80 and no cruise altitude.
  EXPECT_EQ(g_fmc.tgt_crz_spd, 304);
}

TEST(StandardAtmosphere, MachAndCalibratedAirspeedBothWays) {
  // At sea level calibrated and true airspeed agree, so Mach 1 gives the standard speed of sound
  // in knots.
  EXPECT_NEAR(cas_from_mach(1.0, 0), 661.4786, 1e-3);
  EXPECT_NEAR(pressure_ratio(36089), 0.2234, 1e-3);
  // The heights include 37000 ft, above the tropopause at 36089 ft, so both layers of the
  // atmosphere are converted there and back.
  for (const double h : {0.0, 10000.0, 26000.0, 37000.0})
    for (const double m : {0.3, 0.6, 0.78})
      EXPECT_NEAR(mach_from_cas(cas_from_mach(m, h), h), m, 1e-9) << m << " at " << h;
  // The factor is 1.1328, so 250 kt at 10000 ft gives 283.2 kt.
  EXPECT_FLOAT_EQ(calc_tas_from_ias(250, 10000), 250.0f * (1 + 0.1072f + 0.0256f));
}

}  // namespace
}  // namespace nc::test
