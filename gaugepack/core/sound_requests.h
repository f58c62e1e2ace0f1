#pragma once
// SoundRequests: the play-request counters of the cockpit sounds, one per
// slot.  Code anywhere in the module asks for a sound by adding 1 to its
// counter (the three looped warnings: non-zero while the condition lasts,
// back to 0 when it ends); only the sound player lowers or clears them.

#include <array>
#include <cstdint>

namespace gp {

inline constexpr int kSoundSlotCount = 37;

enum SoundSlot : int {
  kSndClickQuiet = 0,
  kSndClick = 1,
  kSndClickLoud = 2,
  kSndDing = 3,
  kSndCaution = 4,
  kSndWarning = 5,
  kSndStall = 6,
  kSndOverspeed = 7,
  kSndAltAlert = 8,
  kSndGroundCall = 9,
  kSndSinkRate = 10,
  kSndPullUp = 11,
  kSndTerrain = 12,
  kSndDontSink = 13,
  kSndTooLowTerrain = 14,
  kSndTooLowGear = 15,
  kSndTooLowFlaps = 16,
  kSndGlideSlope = 17,
  kSndMinimums = 18,
  kSndApDisconnect = 19,
  kSndTcasTraffic = 20,
  kSndTcasClimb = 21,
  kSndTcasDescend = 22,
  kSndTcasClear = 23,
  kSndFlapsUp = 24,
  kSndFlaps15 = 25,
  kSndFlaps25 = 26,
  kSndFlaps30 = 27,
  kSndFlaps35 = 28,
  kSndFlaps45 = 29,
  kSndSeventyKnots = 30,
  kSndV1 = 31,
  kSndRotate = 32,
  kSndV2 = 33,
  kSndPositiveClimb = 34,
  kSndClimbSequence = 35,
  kSndApproach = 36,
};

// The counters, all 0 when the module is loaded.
extern std::array<std::uint32_t, kSoundSlotCount> sound_requests;

// Adds 1 to the slot's counter.
inline void request_sound(int slot) { ++sound_requests[static_cast<std::size_t>(slot)]; }

}  // namespace gp
