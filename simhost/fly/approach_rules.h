#pragma once
// The approach crew's figures (approach.h): the distances, heights, rates,
// speeds and margins its rules are made of, shared by the files that build
// the crew (approach*.cpp).  Not for other users.

#include <cmath>

#include "simhost/fly/approach.h"
#include "simhost/fly/geo.h"
#include "simhost/radio/beam_hold.h"

namespace fly::approach_rules {

inline constexpr double kTuneNm = 45;           // the crew takes the descent and tunes the ILS inside this distance
inline constexpr double kArmNm = 20;            // and arms APP no farther out
// Beside an offset localiser (the route's final course not the localiser's):
// its needle on its stop (past where the display calls LOC*), within a mile
// of the localiser, the track within 30 degrees of the course.
inline constexpr double kArmLocNeedle = 120;
// The localiser's full scale either side seen from a mile past the threshold.
inline constexpr double kFullScaleDeg = 1.5, kAntennaPastThresholdNm = 1;
inline constexpr double kOnCourseDeg = 30, kOnCourseNm = 1;
// A join onto the final course: the track converging on the localiser's
// beam at this angle or more (up to the widest a leg meets it at, and a
// wind's drift), where the hold is armed at its turn's lead.
inline constexpr double kJoinFromDeg = 15, kJoinToDeg = 100;
// Where the route's final course misses the beam, the approach fix beside
// it by no more than this, the hold is armed on the join and turns onto the
// beam itself: the join then leaves the route's turn by the fix's offset,
// within the route's 0.3 NM beyond the least a turn onto the final course
// swings out (a tenth of a mile).  Farther beside (a localiser some
// degrees off its runway) the route's join is flown as it stands.
inline constexpr double kJoinFixBesideMostNm = 0.4;
// LNAV's turn at the approach fix begins its anticipation, r tan(J / 2),
// before the fix, and earlier by the bank's rolling in; the crew's hand on
// APP comes this long before that.
inline constexpr double kLnavRollInS = 4, kArmBeforeLnavTurnS = 3;
// LNAV settled on the route's final course: on its line, the track near the
// localiser's course, the wings about level (not still turning onto it).
inline constexpr double kSettledNm = 0.05, kSettledDeg = 10, kSettledBankDeg = 5;
// LNAV settled on the final course this long before the turn onto a localiser beside it.
inline constexpr double kBesideSettledS = 8;
// The wings nearly level, established on the localiser.
inline constexpr double kEstablishedBankDeg = 10;
// The approach hold's roll as the crew knows it: the bank it asks, degrees
// a degree of turn still to fly (at most 15), and how fast the wings roll
// toward it, degrees a second.
inline constexpr double kHoldBankPerDeg = 2.5, kHoldBankMostDeg = 15, kRollDegPerS = 5;
// The glide slope's capture band, degrees either side of the path.
inline constexpr double kBandOfGlideDeg =
    simhost::radio::BeamHold::kCaptureBand / simhost::radio::kNeedleFull * simhost::radio::kGlideFullScale;
// The display calls GS* (GS armed) with the glide slope's needle under this.
inline constexpr double kGlideShownNeedle = 119;
inline constexpr double kGlideShownDeg = kGlideShownNeedle / simhost::radio::kNeedleFull * simhost::radio::kGlideFullScale;
inline constexpr double kArmAnywayNeedle = 1.1 * kNeedlePerDot;
// The wait for the approach speed before APP is armed leaves the hold at
// least this long before the glide slope's band: the localiser captured
// and settled (ten seconds) before the glide slope is taken; so armed
// within this of the approach speed, not over it by more than the speed's
// allowance from the display's GS*.
inline constexpr double kSpeedWaitLeftS = 15, kArmFastKt = 8;
// The localiser had at least this long before the glide slope's band has
// passed over the level aircraft, for the crew to stay at its altitude.
inline constexpr double kLocaliserBeforeGlidePassesS = 10;
// APP armed level in the glide slope's band above the path no later than
// this before the band has passed over (the hold takes the glide slope a
// second or two after the push).
inline constexpr double kGlideTakenS = 2;
// The step down waits for a glide slope not yet heard whose band passes
// over the level aircraft within this time.
inline constexpr double kGlideUnheardWaitS = 120, kGlideHeardBeforePassesS = 20;
// The track is read from the position a second or two before (geo::track_deg).
inline constexpr double kTrackWithinS = 2;
// The glide slope's coverage, out from the threshold (APP is armed inside
// it), and the intercept the approach hold closes on the localiser at from
// a mile off.
inline constexpr double kGlideRangeNm = 10;
inline constexpr double kHoldInterceptDeg = 30;
// LNAV's turn onto the final course: its bank, and the figures of its radius.
inline constexpr double kLnavBankDeg = 25, kLnavMsPerKnot = 0.514444, kLnavGravityMs2 = 9.80665, kLnavMetresPerNm = 1852;
// That turn's radius (nm) at a speed (kt).
inline double lnav_radius_nm(double kt) {
    const double ms = kt * kLnavMsPerKnot;
    return ms * ms / (kLnavGravityMs2 * std::tan(kLnavBankDeg * geo::kRad)) / kLnavMetresPerNm;
}
inline constexpr double kDescentKt = 210;       // the descent's speed
inline constexpr double kApproachDescentKt = 170;  // and below this height above the threshold
inline constexpr double kSlowBelowFt = 7000;
inline constexpr double kInterceptAboveFt = 2500;  // the altitude the glide slope is met from, above the threshold
inline constexpr double kLowestInterceptFt = 1500; // and never lower
// Where the approach fix lies so close in that the glide path comes down
// to that altitude before the turn onto the final course is flown, lower
// (never below this): the localiser before the glide slope.
inline constexpr double kLowestJoinFt = 1200;
// After a join at the approach fix the localiser is flown this far past
// the fix for each degree of the turn onto the final course (the turn, and
// the approach hold's intercept where it ends off the course: about 3 NM
// after a 90-degree join).
inline constexpr double kJoinNmPerDeg = 3.0 / 90.0;
// An arrival ending above the glide path: the crew configures from this
// far before its last constraint's point.
// or farther where the speed to lose and the ground speed ask for more:
// level and clean at idle the aircraft slows about a knot a second, and a
// mile is added for the level-off.
inline constexpr double kSlowBeforeNm = 5;
inline constexpr double kSlowingKtPerS = 1.0, kSlowingMarginNm = 1.0;
// Before APP is armed the crew slows for landing where the glide slope's
// needle comes off its stop at the altitude cleared (the display's GS* as
// soon as APP is armed) within the time the slowing takes from the speed of
// the moment, and this much more (the flaps and the gear going out).
inline constexpr double kAliveLeadS = 15;
// Where the descent to that floor, clean, would need this rate or more to
// be level there in time (the speed building at idle all the way down, and
// the slowing after it the longer), the crew slows first: to the gear's
// speed, at no more than this rate, and lowers the gear with flaps 15,
// which at that speed holds about 2000 ft/min at idle without the speed
// building; the slowing at the floor is then short.
inline constexpr double kConfigureEarlyFpm = 1800, kSlowingDescentFpm = 500;
// The energy idle clean loses, as feet a minute of height: about what it
// descends at with the speed steady near 210 kt at sea level, more as high
// as the true airspeed is (1300 ft/min at 3000 ft, 1460 at 10,000), less
// as it slows (about as the speed to the power 2.3: 1020 ft/min at 190 kt,
// 810 at 170, at 3000 ft); with flaps 15 at 160 kt about 1150 ft/min at
// sea level (1170 at 3000 ft for the 72-500, 1350 for the 42-500).  An
// "at" restriction and a speed to lose that ask more together, beyond what
// the level flight after the restriction slows before the glide slope's
// needle comes alive, are taken with drag (drag_needed); true airspeed
// rises about 2 % a thousand feet.
inline constexpr double kIdleCleanFpm = 1220, kIdleCleanKt = 210, kIdleCleanPower = 2.3, kTasPerFt = 0.00002;
inline constexpr double kIdleFlaps15Fpm = 1150;
inline constexpr double kFtPerSPerKt = 1.68781, kGravityFtS2 = 32.174;
inline constexpr double kSlowingOverKt = 10;  // the rate given back returns this far under the flaps' margin
// ... or, where the "at" restriction ahead needs it, as the speed falls this far under that margin.
inline constexpr double kReturnUnderMarginKt = 1;
inline constexpr double kDescentFpm = 1400;     // the descent's vertical speed
// Inside this distance to the threshold (below 7000 ft above it) flaps 15 and 160
// kt.  The step down from the last constraint to the intercept altitude is
// steep: flown at 2000 ft/min with the gear down as well, or, where the
// crew was above the glide path inside that distance, in landing
// configuration at the approach speed at 1300 ft/min.  The wheel gives back
// a hundred feet a minute each second the speed still rises 5 kt over the
// target with the levers at idle (never below 1000 ft/min), and returns the
// rate as it comes back under.
inline constexpr double kFlaps15Nm = 15;
// A sharp turn before the approach fix: the leg after it settled on for
// this far before the next turn begins; a fly-by's start counted no more
// than this turn's.
inline constexpr double kTurnSettleNm = 0.5, kTurnNextMostDeg = 120;
inline constexpr double kLastStepKt = 160;
inline constexpr double kLastStepFpm = 2000, kLandingStepFpm = 1300;
inline constexpr double kEaseFpm = 100, kEaseOverKt = 5, kLeastStepFpm = 1000;
// The level flight wanted under the glide path before meeting it.
inline constexpr double kLevelBeforeGlideNm = 1.0;
// An "at" restriction ahead is reached this far before its point.
inline constexpr double kAtLevelBeforeNm = 0.5;
// A step down to an "at" restriction from the constraint before it steeper
// than this is more than flaps 15 at 160 kt flies at idle: the crew slows
// and configures for landing before the step, as before an arrival ending
// above the glide path, and flies the step at the landing flaps' speed
// (their limit less the margin), as steep as the aircraft descends at idle.
inline constexpr double kSteepStepDeg = 4.5;
// The glide slope met within this of where the localiser is had (its
// needle in the capture band): met later, the aircraft flies level under
// the path for miles after the join, a dive under it.  The crew goes no
// lower before the glide slope's capture than the height that meets it
// there.
inline constexpr double kMeetGlideWithinNm = 2.5;
// The localiser foreseen in its band this soon: the floor that meeting the
// glide slope within kMeetGlideWithinNm of there asks is kept from then.
inline constexpr double kForeseeBandS = 60;
inline constexpr double kUnderFixFt = 300;      // the intercept altitude at least this far under the glide path at the approach fix
inline constexpr double kBelowPathNeedle = 2.0 * kNeedlePerDot;  // the step down ends this far under the glide path
inline constexpr double kCaptureFt = 250;       // the autopilot captures ALT SEL this close (ALT)
// Level: this close to the altitude cleared, this slow, and this far under
// the glide path.
inline constexpr double kLevelFt = 100, kLevelFpm = 300;
inline constexpr double kWheelClearFt = 1000;   // and flies the capture from about this far: the wheel left alone
inline constexpr double kFeetPerNm = 6076.12;
inline constexpr double kCleanKt = 170;         // the clean speed on the intercept
inline constexpr double kFlaps15Kt = 150;       // with flaps 15, APP armed
inline constexpr double kGlideAliveNeedle = 2 * kNeedlePerDot;
// The glide slope near: the aircraft seen from the glide path's origin this
// far under the path's angle (the needle comes off its stop about 0.7
// degrees under it, and the display calls the capture soon after), or its
// needle alive.  The crew configures for landing from there, so the
// approach speed is flown by the time the glide slope is captured.
inline constexpr double kConfigureUnderDeg = 1.2;
// On a steeper glide path that margin shrinks to a few seconds of flight:
// there the crew configures as far before the path comes down to its
// height as the margin gives on a 3-degree path (about 5 NM from 2500 ft).
inline const double kConfigureLeadNmPerFt =
    (1.0 / std::tan((3.0 - kConfigureUnderDeg) * geo::kRad) - 1.0 / std::tan(3.0 * geo::kRad)) / 6076.12;
inline constexpr double kThresholdCrossingFt = 50;  // the glide path's height over the threshold
// A flap setting goes out this far below its limit speed or slower, the
// gear this far below its extension limit (VLO: down, it may fly faster).
inline constexpr double kFlapMargin = 15, kGearMargin = 5;
// What the crew puts on as the gear and each flap setting go out at the
// target speed (power_hands.h flies the levers).
inline constexpr double kGearPower = 0.08, kFlapPower = 0.06;
// At the target: within this many knots above it.
inline constexpr double kOnSpeedKt = 5;
// The levers at flight idle.
inline constexpr double kIdle = 0.01;

}  // namespace fly::approach_rules
