// The player on the recording device: caps, one request a frame, loops,
// gates, power, the lost-buffer road, reloads and a device that fails.
#include <gtest/gtest.h>

#include <algorithm>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/sound/sound_player.h"
#include "gaugepack/sound/tests/sound_fixture.h"

namespace gp {
namespace {

using snd::SoundEvent;

// Drives the player frame by frame against a recording device, then reads back the request
// counters and the recorded events. The fixture opens the gates and loads the sounds before each
// of its tests, and stops a test if loading raised an error box. A test writes to sound_requests,
// calls step() for one frame and moves the clock with advance_ms() where a sound has to run on or
// end. The last two tests build their own rig, because a failure has to be in place before init().
struct PlayerTest : ::testing::Test {
  void SetUp() override {
    s.open_all_gates();
    s.init();
    ASSERT_TRUE(s.box_texts().empty());
  }
  test::SoundRig s;
};

TEST_F(PlayerTest, ClicksAreCappedAndOneIsTakenPerFrameWithoutRestartingASoundingClick) {
  sound_requests[kSndClick] = 3;
  s.step();
  EXPECT_EQ(sound_requests[kSndClick], 1u) << "capped at 2, one consumed";
  EXPECT_EQ(s.starts("IDR_CLICK"), 1);
  s.advance_ms(50);  // the click (100 ms) still sounds
  s.step();
  EXPECT_EQ(sound_requests[kSndClick], 0u);
  EXPECT_EQ(s.starts("IDR_CLICK"), 1) << "consumed silently";
  // 50 + 60 = 110 ms since the start, past the click's 100 ms, so the next request is heard again.
  s.advance_ms(60);
  request_sound(kSndClick);
  s.step();
  EXPECT_EQ(s.starts("IDR_CLICK"), 2);
}

TEST_F(PlayerTest, WarningLoopsOnWithoutPowerAndStopsRewoundAtZero) {
  // The counter of a loop is a level, not a queue: 5 becomes 1 and stays there until the requester
  // writes 0.
  sound_requests[kSndWarning] = 5;
  s.step();
  EXPECT_EQ(sound_requests[kSndWarning], 1u) << "capped, never lowered";
  EXPECT_TRUE(sound_object_is_playing(sound_slot(kSndWarning)));
  s.advance_ms(250);
  state.ATR_MSYS_ELEC_DC_ESS_BUS = false;
  s.step();
  EXPECT_TRUE(sound_object_is_playing(sound_slot(kSndWarning))) << "a running loop ignores the gate";
  EXPECT_EQ(s.starts("IDR_WARNING"), 1);
  sound_requests[kSndWarning] = 0;
  s.step();
  EXPECT_FALSE(sound_object_is_playing(sound_slot(kSndWarning)));
  // 99 is a marker, so the 0 read below must have come from position().
  std::uint32_t pos = 99;
  sound_slot(kSndWarning)->buffers[0]->position(pos);
  EXPECT_EQ(pos, 0u);
  // Requested again without power: consumed nothing, plays nothing.
  sound_requests[kSndWarning] = 1;
  s.step();
  EXPECT_FALSE(sound_object_is_playing(sound_slot(kSndWarning)));
}

TEST_F(PlayerTest, AltitudeAlertOnlyInTheAir) {
  // While this variable is 1.0 the request is used up in silence, not held back, so a new one is
  // needed once it reads 0.0.
  s.rig.sim.vars[60] = 1.0;
  request_sound(kSndAltAlert);
  s.step();
  EXPECT_EQ(sound_requests[kSndAltAlert], 0u);
  EXPECT_EQ(s.starts("IDR_ALTALERT"), 0);
  s.rig.sim.vars[60] = 0.0;
  request_sound(kSndAltAlert);
  s.step();
  EXPECT_EQ(s.starts("IDR_ALTALERT"), 1);
}

// Each option silences its own slots; every request is consumed either way.
TEST_F(PlayerTest, EachOptionGatesItsSlots) {
  struct Case {
    bool AircraftState::*option;
    std::vector<int> silenced;
  };
  // The lists share no slot and together cover 0 to 36. A slot missing from all of them is
  // expected to sound in each case.
  const Case cases[] = {
      {&AircraftState::opt_cockpit_sounds, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 19}},
      {&AircraftState::opt_gpws, {10, 11, 12, 13, 14, 15, 16, 17}},
      {&AircraftState::opt_tcas, {20, 21, 22, 23}},
      {&AircraftState::opt_altitude_callouts, {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36}},
  };
  for (const Case& c : cases) {
    s.open_all_gates();
    state.*c.option = false;
    // Lets sounds of the previous case run out, since one still sounding would not be started
    // again and would count 0 starts.
    s.advance_ms(1000);
    s.device.clear_events();
    for (int slot = 0; slot < kSoundSlotCount; ++slot) sound_requests[slot] = 1;
    s.step();
    for (int slot = 0; slot < kSoundSlotCount; ++slot) {
      const bool silenced = std::find(c.silenced.begin(), c.silenced.end(), slot) != c.silenced.end();
      const std::string label = slot >= kSndFlapsUp ? "ZELTA_dt_" + std::string(kSoundTable[slot].path)
                                                     : kSoundTable[slot].name;
      EXPECT_EQ(s.starts(label), silenced ? 0 : 1) << "slot " << slot;
      // The loops from kSndWarning to kSndOverspeed keep their request, so only the other slots
      // must be back at 0.
      if (slot < kSndWarning || slot > kSndOverspeed) {
        EXPECT_EQ(sound_requests[slot], 0u) << "slot " << slot;
      }
    }
    // Stops the loops before the next case, where a loop still running would record no new start.
    for (int slot = kSndWarning; slot <= kSndOverspeed; ++slot) sound_requests[slot] = 0;
    s.step();
  }
}

TEST_F(PlayerTest, LostBufferIsRefilledFromTheSoundsOwnCopy) {
  s.remove("sim/Sound/Zelta/Zelta_A319_SINKRATE.wav");  // the file is gone; the copy stays
  SoundObject* o = sound_slot(kSndSinkRate);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->data.size(), 2000u);
  const int id = snd::RecordingDevice::id_of(*o->buffers[0]);
  o->buffers[0]->force_lost();
  request_sound(kSndSinkRate);
  s.step();
  EXPECT_EQ(s.device.count(SoundEvent::Op::restore, id), 1);
  // The play must come last, after the restore and the refill.
  EXPECT_EQ(s.device.events().back().op, SoundEvent::Op::play);
  EXPECT_EQ(s.starts("Zelta_A319_SINKRATE.wav"), 1);
  // Keeps the size of the last write to this buffer, which must be the whole 2000-byte copy.
  int refill = 0;
  for (const auto& e : s.device.events())
    if (e.buffer == id && e.op == SoundEvent::Op::write) refill = static_cast<int>(e.value);
  EXPECT_EQ(refill, 2000);
  EXPECT_EQ(std::to_integer<int>(o->data[1]), 7);
}

TEST_F(PlayerTest, SecondPostInstallReleasesTheLoadedSoundsFirst) {
  sound_requests[kSndStall] = 1;
  s.step();
  ASSERT_TRUE(sound_object_is_playing(sound_slot(kSndStall)));
  const auto buffers_before = s.device.live_buffers().size();
  s.init();
  EXPECT_EQ(s.device.live_buffers().size(), buffers_before) << "the old objects are gone";
  // With the request left at 1 the reloaded loop would rightly start, and a playing buffer would
  // prove nothing.
  sound_requests[kSndStall] = 0;
  s.step();
  for (const snd::Buffer* b : s.device.live_buffers()) {
    std::uint32_t flags = 0;
    b->status(flags);
    EXPECT_FALSE(flags & snd::status_playing) << b->label();
  }
}

TEST(PlayerWithoutDevice, BuffersThatCannotBeMadeLeaveSilentSoundsAndNoBox) {
  test::SoundRig s;
  s.open_all_gates();
  s.device.fail_creates(snd::Result::out_of_memory);
  s.init();
  EXPECT_TRUE(s.box_texts().empty());
  // The sound object exists even though its buffers could not be made.
  ASSERT_NE(sound_slot(kSndDing), nullptr);
  sound_requests[kSndDing] = 1;
  sound_requests[kSndWarning] = 1;
  s.step();
  EXPECT_FALSE(sound_object_is_playing(sound_slot(kSndWarning)));
  EXPECT_EQ(sound_requests[kSndDing], 0u);
  EXPECT_EQ(s.device.count(snd::SoundEvent::Op::play), 0);
}

TEST(PlayerWithoutDevice, OneBoxNothingPlaysCountersStillCount) {
  test::SoundRig s;
  s.open_all_gates();
  s.device_fails = true;
  s.init();
  EXPECT_EQ(s.box_texts(), std::vector<std::string>{"DirectSound: Object Create failed"});
  sound_requests[kSndClick] = 2;
  sound_requests[kSndTcasClimb] = 4;
  sound_requests[kSndStall] = 1;
  // Counters move as they do with a device: the click goes from 2 to 1, the climb call from 4
  // straight to 0, and the stall loop stays at 1.
  s.step();
  EXPECT_EQ(sound_requests[kSndClick], 1u);
  EXPECT_EQ(sound_requests[kSndTcasClimb], 0u);
  EXPECT_EQ(sound_requests[kSndStall], 1u);
  EXPECT_TRUE(s.device.events().empty());
}

}  // namespace
}  // namespace gp
