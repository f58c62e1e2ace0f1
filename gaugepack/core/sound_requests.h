#pragma once
// SoundRequests: one play-request counter per cockpit sound.  Anything in
// the module asks for a sound by adding 1 to its slot (request_sound); the
// looped warnings (slots 5 to 7) are held non-zero by their writers while
// the condition lasts and set back to 0 when it ends.  Only the sound player
// lowers or clears a counter.  All counters are 0 when the module loads.

#include <array>
#include <cstddef>
#include <cstdint>

namespace gp {

inline constexpr std::size_t kSoundSlots = 37;

// Slots, in the order of the sound table.
inline constexpr int kSndClickQuiet = 0;
inline constexpr int kSndClick = 1;
inline constexpr int kSndClickLoud = 2;
inline constexpr int kSndDing = 3;
inline constexpr int kSndCaution = 4;
inline constexpr int kSndWarning = 5;    // looped
inline constexpr int kSndStall = 6;      // looped
inline constexpr int kSndOverspeed = 7;  // looped
inline constexpr int kSndAltAlert = 8;
inline constexpr int kSndGroundCall = 9;
inline constexpr int kSndSinkRate = 10;
inline constexpr int kSndPullUp = 11;
inline constexpr int kSndTerrain = 12;
inline constexpr int kSndDontSink = 13;
inline constexpr int kSndTooLowTerrain = 14;
inline constexpr int kSndTooLowGear = 15;
inline constexpr int kSndTooLowFlaps = 16;
inline constexpr int kSndGlideSlope = 17;
inline constexpr int kSndMinimums = 18;
inline constexpr int kSndApDisconnect = 19;
inline constexpr int kSndTcasTraffic = 20;
inline constexpr int kSndTcasClimb = 21;
inline constexpr int kSndTcasDescend = 22;
inline constexpr int kSndTcasClear = 23;
inline constexpr int kSndFlapsUp = 24;
inline constexpr int kSndFlaps15 = 25;
inline constexpr int kSndFlaps25 = 26;
inline constexpr int kSndFlaps30 = 27;
inline constexpr int kSndFlaps35 = 28;
inline constexpr int kSndFlaps45 = 29;
inline constexpr int kSndSeventyKnots = 30;
inline constexpr int kSndV1 = 31;
inline constexpr int kSndRotate = 32;
inline constexpr int kSndV2 = 33;
inline constexpr int kSndPositiveClimb = 34;
inline constexpr int kSndClimbSequence = 35;
inline constexpr int kSndApproach = 36;

extern std::array<std::uint32_t, kSoundSlots> sound_requests;

// Adds 1 to a slot's counter; a slot outside the table is ignored.
void request_sound(int slot);

}  // namespace gp
