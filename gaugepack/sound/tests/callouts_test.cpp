// GPWS modes, minimums, and the takeoff, climb, approach and flap calls on
// the fake simulator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/msys.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/sound/callouts.h"
#include "gaugepack/core/tests/fakes.h"

namespace gp {
namespace {

struct CalloutTest : ::testing::Test {
  void SetUp() override {
    // Requests and GPWS latches are globals, so they are cleared before and after each test to
    // keep one test from feeding the next.
    sound_requests.fill(0);
    gpws_latches = GpwsLatches{};
    state.ATR_MSYS_GPWS = state.ATR_MSYS_CALLOUTS = true;
    state.ATR_MSYS_MODEL = kModel72500Id;
    airborne(1000, 0);
  }
  void TearDown() override {
    sound_requests.fill(0);
    gpws_latches = GpwsLatches{};
  }
  // In the air at h whole feet above the ground, descending or climbing.
  void airborne(int h, double vs) {
    rig.sim.vars[60] = 0.0;
    // The ground value is in 1/256 metre, the aircraft's in metres. The extra half foot keeps the
    // height in the middle of a whole foot, so rounding in the conversion cannot tip it to the
    // next one: h = 1000 gives 1000.5 feet, cut to 1000.
    rig.sim.vars[2] = 256.0 * 100.0;  // ground at 100 m
    rig.sim.vars[73] = 100.0 + (h + 0.5) / 3.280839895013123;
    rig.sim.vars[65] = vs;
  }
  // Requests other than zero, as slot -> count.
  std::map<int, std::uint32_t> raised() const {
    std::map<int, std::uint32_t> m;
    for (std::size_t i = 0; i < kSoundSlots; ++i)
      if (sound_requests[i] != 0) m[static_cast<int>(i)] = sound_requests[i];
    return m;
  }
  static constexpr std::int32_t kModel72500Id = 72500;
  test::Rig rig;
};

using Raised = std::map<int, std::uint32_t>;

TEST_F(CalloutTest, HeightIsWholeFeetAboveTheGround) {
  // 25600 / 256 is 100 m of ground, which leaves 1000.5 feet and is cut to 1000. NaN gives 0, and
  // a height past the integer range stops at its largest value.
  EXPECT_EQ(gpws_height_ft(100.0 + 1000.5 / 3.280839895013123, 25600.0), 1000);
  EXPECT_EQ(gpws_height_ft(std::numeric_limits<double>::quiet_NaN(), 0.0), 0);
  EXPECT_EQ(gpws_height_ft(1e300, 0.0), 2147483647);
}

TEST_F(CalloutTest, SinkRateAndPullUpLimits) {
  // Each pair sits on either side of a limit: at 1000 feet, -2650 is still silent and -2651 calls.
  const struct {
    int h;
    double vs;
    int slot;  // -1: none
  } cases[] = {
      {1000, -2650, -1}, {1000, -2651, kSndSinkRate}, {284, -1702, -1}, {284, -1703, kSndPullUp},
      {2451, -9000, -1},  // above the envelope of every mode
  };
  for (const auto& c : cases) {
    sound_requests.fill(0);
    // A mode that fires starts the pause, so the globals are reset to let the next case be judged
    // by its own values.
    msys = MsysGlobals{};
    airborne(c.h, c.vs);
    gpws_callouts_step();
    // Comparing the whole map also fails the case when a second, unexpected slot is raised.
    EXPECT_EQ(raised(), (c.slot < 0 ? Raised{} : Raised{{c.slot, 1}})) << c.h << " " << c.vs;
    EXPECT_EQ(msys.gpws_pause_active, c.slot >= 0);
  }
}

TEST_F(CalloutTest, OnlyTheFirstModeFiresThenTheMsysPauseHolds45CountedFrames) {
  // Mode 1 (sink rate) and mode 2 (terrain closure) hold at once.
  rig.sim.vars[61] = 250.0;
  airborne(1000, -3400);
  msys.connected = true;
  // No player lowers the counters here, so requests add up over the frames. Frame 1 calls, and the
  // total of 2 after 50 frames shows one repeat after the pause and no call during it.
  for (int frame = 1; frame <= 50; ++frame) {
    rig.sim.vars[1] = frame;
    msys_service(kServicePreUpdate, 0, "72-500");
    if (frame == 1) {
      EXPECT_EQ(raised(), (Raised{{kSndSinkRate, 1}}));
    }
  }
  EXPECT_EQ(raised(), (Raised{{kSndSinkRate, 2}})) << "once, then again after the pause";
}

// The option mutes the request only; the mode still counts as fired and starts the pause.
TEST_F(CalloutTest, GpwsOffStillFiresAndPausesSilently) {
  state.ATR_MSYS_GPWS = false;
  airborne(1000, -2700);
  gpws_callouts_step();
  EXPECT_TRUE(raised().empty());
  EXPECT_TRUE(msys.gpws_pause_active);
}

TEST_F(CalloutTest, DontSinkAfterTakeoffLatchesSilentlyNearTheGround) {
  rig.sim.vars[60] = 1.0;
  gpws_callouts_step();  // on the ground: takeoff armed
  EXPECT_TRUE(gpws_latches.takeoff_armed);
  // At 15 feet the sink sets the latch and the pause but requests no sound; the latch carries the
  // call over to the next step higher up.
  airborne(15, -10);
  gpws_callouts_step();
  EXPECT_TRUE(raised().empty());
  EXPECT_TRUE(gpws_latches.dont_sink_latched);
  EXPECT_TRUE(msys.gpws_pause_active);
  // Still sinking higher up: the latch calls.
  msys = MsysGlobals{};
  airborne(300, -10);
  gpws_callouts_step();
  EXPECT_EQ(raised(), (Raised{{kSndDontSink, 1}}));
  // Climbing clears it.
  msys = MsysGlobals{};
  sound_requests.fill(0);
  airborne(300, 100);
  gpws_callouts_step();
  EXPECT_FALSE(gpws_latches.dont_sink_latched);
  EXPECT_TRUE(raised().empty());
}

// The latches live on through the whole path, while requests and pause are reset at each point.
// With a decision height of 200, 250 does not arm, so 200 stays silent. 251 arms, 201 is still
// above the height, 200 calls and uses up the arm, 150 is silent, 260 arms again and 190 calls.
TEST_F(CalloutTest, MinimumsArmAboveDhPlus50AndCallOnceWithTheGearDown) {
  state.ATR_MSYS_DH = 200;
  rig.sim.vars[333] = 16383.0;
  const struct {
    int h;
    bool call;
  } path[] = {{250, false}, {200, false}, {251, false}, {201, false}, {200, true}, {150, false}, {260, false}, {190, true}};
  for (const auto& p : path) {
    sound_requests.fill(0);
    msys = MsysGlobals{};
    airborne(p.h, 0);
    gpws_callouts_step();
    EXPECT_EQ(raised(), (p.call ? Raised{{kSndMinimums, 1}} : Raised{})) << p.h;
  }
}

TEST_F(CalloutTest, OnTheGroundNothingAndTheArmsAreCleared) {
  gpws_latches.low_alerts_armed = gpws_latches.minimums_armed = true;
  rig.sim.vars[60] = 1.0;
  // A sink rate this steep would call in the air, so silence here comes from being on the ground.
  rig.sim.vars[65] = -20000.0;
  gpws_callouts_step();
  EXPECT_TRUE(raised().empty());
  EXPECT_FALSE(gpws_latches.low_alerts_armed);
  EXPECT_FALSE(gpws_latches.minimums_armed);
  EXPECT_TRUE(gpws_latches.takeoff_armed);
}

TEST_F(CalloutTest, NotANumberEverywhereRequestsNothing) {
  // For the takeoff step, a NaN on-ground value means airborne, and a NaN vertical speed fails the
  // test for more than 650.
  for (int v : {2, 41, 44, 60, 61, 65, 73, 329, 333, 624, 643}) rig.sim.vars[v] = std::nan("");
  gpws_callouts_step();
  state.opt_altitude_callouts = true;
  takeoff_callouts_step();
  EXPECT_TRUE(raised().empty());
}

// Takeoff and climb calls.
struct TakeoffTest : CalloutTest {
  void SetUp() override {
    // The base set-up comes first because it puts the aircraft in the air; the ground value below
    // then overrides that.
    CalloutTest::SetUp();
    state.opt_altitude_callouts = true;
    state.ATR_MSYS_ZFW = 15000;  // 72-500 band 2: V1 = VR = 104, V2 = 110
    load_performance_record();
    // Matches the flap variable below, so the first step sees no flap change and makes no flap
    // call.
    state.ATR_MSYS_FLAPS = 0;
    rig.sim.vars[60] = 1.0;
    rig.sim.vars[329] = 0.0;
  }
  void run(double speed) {
    rig.sim.vars[61] = speed;
    takeoff_callouts_step();
  }
};

TEST_F(TakeoffTest, RollCallsEachSpeedOnceThenPositiveClimbSequenceAndApproach) {
  // The step at 0 arms all four speeds. 70 calls the first, 105 is the first speed past 104 and
  // calls V1 and VR in one step, and 110 calls V2.
  for (double kt = 0; kt <= 130; kt += 5) run(kt);
  run(60);  // slowing down on the ground rearms without a call
  EXPECT_EQ(raised(), (Raised{{kSndSeventyKnots, 1}, {kSndV1, 1}, {kSndRotate, 1}, {kSndV2, 1}}));
  sound_requests.fill(0);
  // Airborne: positive climb above 650 only.
  rig.sim.vars[60] = 0.0;
  // The flaps move in the same step, so the flaps 15 call shows the step ran while exactly 650 did
  // not count as a climb.
  rig.sim.vars[329] = 8192.0;
  rig.sim.vars[65] = 650.0;
  run(130);
  EXPECT_EQ(raised(), (Raised{{kSndFlaps15, 1}}));
  sound_requests.fill(0);
  rig.sim.vars[65] = 651.0;
  run(130);
  run(130);
  EXPECT_EQ(raised(), (Raised{{kSndPositiveClimb, 1}}));
  sound_requests.fill(0);
  // Positive climb has been called by now, so flaps at zero is the last condition for the climb
  // sequence, which in turn arms the approach call.
  rig.sim.vars[329] = 0.0;
  run(150);
  EXPECT_EQ(raised(), (Raised{{kSndClimbSequence, 1}})) << "flaps up in the air: no flaps-up call";
  sound_requests.fill(0);
  rig.sim.vars[332] = 16382.0;
  run(150);
  EXPECT_TRUE(raised().empty());
  rig.sim.vars[332] = 16383.0;
  run(150);
  run(150);
  EXPECT_EQ(raised(), (Raised{{kSndApproach, 1}}));
}

TEST_F(TakeoffTest, CallsFirstReachedInTheAirAreNotMade) {
  // Arms the speeds on the ground. In the air they are not compared, the vertical speed of 0 is no
  // positive climb, and the climb sequence waits for that call, so nothing sounds.
  run(0);
  rig.sim.vars[60] = 0.0;
  run(120);
  EXPECT_TRUE(raised().empty());
}

TEST_F(TakeoffTest, FlapCallsByFamily) {
  const struct {
    std::int32_t model;
    double flaps;
    int slot;  // -1: none
  } cases[] = {
      {42300, 5461, kSndFlaps15},  {42300, 10922, kSndFlaps30}, {42300, 16384, kSndFlaps45},
      {42500, 7021, kSndFlaps15},  {42500, 11702, kSndFlaps25}, {42500, 16384, kSndFlaps35},
      {72202, 8192, kSndFlaps15},  {72212, 16384, kSndFlaps30}, {72500, 5461, -1},
      {12345, 16384, -1},          {42500, 16383, -1},
  };
  for (const auto& c : cases) {
    sound_requests.fill(0);
    state.ATR_MSYS_MODEL = c.model;
    load_performance_record();
    // Going back to 0 makes each case's position a change; without it, an unchanged position would
    // stay silent whatever the table says.
    state.ATR_MSYS_FLAPS = 0;
    rig.sim.vars[329] = c.flaps;
    run(0);
    std::map<int, std::uint32_t> flap_calls;
    for (auto [slot, n] : raised())
      if (slot >= kSndFlapsUp && slot <= kSndFlaps45) flap_calls[slot] = n;
    EXPECT_EQ(flap_calls, (c.slot < 0 ? Raised{} : Raised{{c.slot, 1}})) << c.model << " " << c.flaps;
  }
  // The same position again calls nothing; up on the ground calls flaps up.
  sound_requests.fill(0);
  state.ATR_MSYS_MODEL = 42500;
  state.ATR_MSYS_FLAPS = 16384;
  rig.sim.vars[329] = 16384;
  run(0);
  EXPECT_EQ(sound_requests[kSndFlaps35], 0u);
  rig.sim.vars[329] = 0;
  run(0);
  EXPECT_EQ(sound_requests[kSndFlapsUp], 1u);
  EXPECT_EQ(state.ATR_MSYS_FLAPS, 0);
}

TEST_F(TakeoffTest, CalloutsOffChangesNothing) {
  state.opt_altitude_callouts = false;
  // At speed 0 an enabled step would arm the 70 knot call, so the clear flag shows that the step
  // returned before touching its state.
  run(0);
  EXPECT_FALSE(state.ATR_MSYS_70_ARMED);
  EXPECT_TRUE(raised().empty());
}

}  // namespace
}  // namespace gp
