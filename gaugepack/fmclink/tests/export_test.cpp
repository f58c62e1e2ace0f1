// The simulator data export: conversions, FM_FS2K's words and the pause test.
#include <cmath>
#include <cstring>

#include "gaugepack/fmclink/tests/link_fixture.h"
#include "sharedblocks/fs2k.h"

namespace gp::test {
namespace {

using blocks::BlockId;

class ExportTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    connect();
  }
  std::int32_t word_i(std::size_t n) {
    std::int32_t v;
    std::memcpy(&v, block_slot(BlockId::FS2K).view + 4 * n, 4);
    return v;
  }
  float word_f(std::size_t n) {
    float v;
    std::memcpy(&v, block_slot(BlockId::FS2K).view + 4 * n, 4);
    return v;
  }
};

TEST_F(ExportTest, ConversionsIntoTheBlockWords) {
  struct Case {
    const char* what;
    std::map<int, double> vars;
    std::size_t word;
    double want;
    bool integer;
  };
  const Case cases[] = {
      {"magnetic variation above 180", {{82, 190.0}}, 0, -170.0, false},
      {"magnetic variation of exactly 180", {{82, 180.0}}, 0, 180.0, false},
      {"longitude brought into -180..180", {{72, 200.0 / 1.2789763768842566e-12}}, 8, -160.0, false},
      {"latitude", {{71, 10001.0}}, 7, 10001.0 * 8.998430543236016e-06, false},
      {"seconds truncated", {{5, 59.9}}, 15, 59, true},
      {"hours truncated", {{6, 23.99}}, 13, 23, true},
      {"minutes truncated", {{7, 0.7}}, 14, 0, true},
      {"day truncated", {{8, 211.5}}, 22, 211, true},
      {"fuel per cent", {{303, 100}, {304, 100}, {305, 100}, {290, 400}, {292, 400}, {298, 400}}, 9, 25.0, false},
      {"no tank capacity", {{303, 100}}, 9, 0.0, false},
      {"fuel weight", {{303, 100}, {304, 200}, {305, 300}, {306, 6.7}}, 10, 4.02, false},
      {"ground elevation", {{2, 256.0}}, 2, 3.28084, false},
      {"height above ground", {{73, 1000.0}, {2, 256.0}}, 16, 999.0 * 3.28084, false},
      {"vertical speed", {{65, 256.0}}, 17, 3.281 * 60, false},
      {"wind speed doubled", {{343, 10.0}}, 18, 20.01, false},
      {"temperature", {{350, 15.0 / 256.0}}, 23, 15.0, false},
      {"fuel flow", {{138, 500.0}, {173, 700.0}}, 21, 1.2, false},
      {"mach 0: no airspeed, ground speed is the wind", {{343, 10.0}, {344, 270.0}, {86, 90.0}}, 5, 20.01, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim.vars = c.vars;
    export_fs_data();
    if (c.integer)
      EXPECT_EQ(word_i(c.word), static_cast<std::int32_t>(c.want));
    else
      EXPECT_NEAR(word_f(c.word), c.want, 1e-4 * std::max(1.0, std::fabs(c.want)));
  }
  EXPECT_EQ(fmc_link.fs2k_dirty, 1);
}

TEST_F(ExportTest, TrueAirspeedAndGroundSpeed) {
  sim.vars = {{64, 0.5 / (3.2 * 1.52587890625e-05)}, {350, 15.0 / 256.0}, {86, 0.0}, {343, 10.0}, {344, 0.0}};
  export_fs_data();
  const double tas = 39.0 * 0.5 * std::sqrt(288.15 / 1.05);
  EXPECT_NEAR(sim_sample.sim_tas, tas, 1e-3);
  EXPECT_NEAR(word_f(4), tas, 1e-3);
  EXPECT_NEAR(word_f(5), tas - 20.01, 1e-3) << "a head wind";
  EXPECT_NEAR(ground_speed_from_wind(3.0f, 0.0f, 4.0f, 90.0f), 5.0, 1e-4);
}

// Word 5 in the air is the triangle of airspeed and wind; on the ground it is
// the simulator's own ground speed (m/s), so a parked aircraft in any wind
// stands still.
TEST_F(ExportTest, GroundSpeedOnTheGroundIsTheSimulatorsOwn) {
  constexpr double kMach = 1.0 / (3.2 * 1.52587890625e-05), kKt = 1852.0 / 3600.0;
  struct Case {
    const char* what;
    double on_ground, mach, heading, wind_from, wind_speed, sim_ground_ms, want_kt;
  };
  const double headwind_tas = 39.0 * 0.02 * std::sqrt(288.15 / (0.2 * 0.02 * 0.02 + 1.0));
  const Case cases[] = {
      {"parked, crosswind, airspeed the headwind part", 1, 0.02, 90, 60, 10, 0, 0},
      {"parked, tailwind, no airspeed", 1, 0, 90, 270, 10, 0, 0},
      {"parked, calm", 1, 0, 0, 0, 0, 0, 0},
      {"taxiing at 15 kt in a crosswind", 1, 0.02, 90, 0, 10, 15 * kKt, 15},
      {"a negative ground speed is none", 1, 0, 90, 0, 0, -1, 0},
      {"airborne: the wind triangle", 0, 0.02, 90, 90, 0, 0, headwind_tas},
      {"airborne, mach 0: the wind", 0, 0, 90, 0, 10, 0, 10.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim.vars = {{60, c.on_ground},       {64, c.mach * kMach},     {350, 15.0 / 256.0}, {86, c.heading},
                {344, c.wind_from},      {343, c.wind_speed / 2}, {832, c.sim_ground_ms}};
    export_fs_data();
    EXPECT_NEAR(word_f(5), c.want_kt, 0.02);
  }
}

TEST_F(ExportTest, PauseOnTheTwentiethEqualSecondOnly) {
  // A second that changes every 19 cycles never counts as a pause.
  for (int i = 0; i < 19 * 8; ++i) {
    sim.vars[5] = (i / 19) % 60;
    export_fs_data();
    ASSERT_EQ(fmc_link.sim_paused, 0) << i;
  }
  sim.vars[5] = 59.0;
  export_fs_data();  // changed
  for (int i = 1; i <= 20; ++i) {
    export_fs_data();
    EXPECT_EQ(fmc_link.sim_paused, i == 20 ? 1 : 0) << i;
  }
  export_fs_data();
  EXPECT_EQ(fmc_link.sim_paused, 1);
  sim.vars[5] = 0.0;
  export_fs_data();
  EXPECT_EQ(fmc_link.sim_paused, 0);
}

TEST_F(ExportTest, WithoutTheBlockTheSampleIsStillMade) {
  block_op(BlockId::FS2K, kOpUnmap);
  sim.vars = {{82, 190.0}};
  export_fs_data();
  EXPECT_EQ(sim_sample.sim_magvar, -170.0f);
  EXPECT_EQ(fmc_link.fs2k_dirty, 1);
}

}  // namespace
}  // namespace gp::test
