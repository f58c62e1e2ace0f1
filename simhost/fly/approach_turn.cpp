// A sharp turn close in, before the approach fix, flown at a speed whose
// turn the leg after it can hold: the crew reckons how much of that leg the
// turn takes at the speed it would fly there, in the wind of the moment,
// and where the leg is too short for it (and for the turn at its end to
// begin from it, settled), slows to the approach speed and configures for
// landing before the turn, as it does before a step down close in.
#include "simhost/fly/approach.h"

#include <algorithm>
#include <cmath>

#include "simhost/fly/approach_rules.h"
#include "simhost/fly/geo.h"

namespace fly {

using namespace approach_rules;

namespace {

// Per mile of the turn's radius over the ground, how far along the leg
// after it the turn of `deg` leaves the aircraft on it: begun before its
// point and rolled out on the leg, the tangent's r tan(deg / 2); or flown
// from its point, where that is shorter (a reversal), out beyond the leg by
// r (1 - cos), the roll-out's r sin along it, and the way back at 45 degrees
// with its two turns.
double along_per_radius(double deg) {
    const double a = std::clamp(deg, 0.0, 180.0) * geo::kRad;
    const double tangent = deg < 179 ? std::tan(a / 2) : 1e9;
    if (deg <= 90) return tangent;
    const double from_point = std::sin(a) + (1 - std::cos(a)) + 2 * std::tan(22.5 * geo::kRad);
    return std::min(tangent, from_point);
}

// The radius over the ground of LNAV's turn flown at `ias_kt` with the
// whole wind (kt toward the east and the north) behind: its widest part.
double widest_radius_nm(const Sample& s, double ias_kt, std::pair<double, double> wind) {
    const double tas_per_kt = s.tas_kt > 0 && s.ias_kt > 50 ? s.tas_kt / s.ias_kt : 1 + kTasPerFt * s.alt_ft;
    return lnav_radius_nm(ias_kt * tas_per_kt + std::hypot(wind.first, wind.second));
}

}  // namespace

// The crew's figures: the ground radius at 25 degrees of bank with the
// whole wind behind (the widest part of the turn), the turn's share of the
// leg after it, the next turn's start (a fly-by's r tan(deg / 2), no more
// than 120 degrees' worth), and half a mile to settle on the leg between.
bool ApproachCrew::turn_needs_slowing(const Sample& s, const ApproachReadings& r) const {
    if (flaps_deg_ >= figures_.landing_flaps_deg) return false;
    if (!r.turn_ahead) return join_needs_slowing(s, r);
    const TurnAhead& t = *r.turn_ahead;
    const double point_nm = progress_nm_ - t.to_nm;
    if (point_nm > kFlaps15Nm) return false;
    // The speed it would fly there: inside 15 NM flaps 15 and 160 kt; the
    // descent's speed outside it.
    const double flown_kt = above_threshold_ft(s) > kSlowBelowFt ? kDescentKt : kLastStepKt;
    const double radius_nm = widest_radius_nm(s, flown_kt, wind_now(s));
    const double share = along_per_radius(t.deg) + std::tan(std::min(t.next_deg, kTurnNextMostDeg) / 2 * geo::kRad);
    if (radius_nm * share + kTurnSettleNm <= t.leg_after_nm) return false;
    // Slowed before the turn begins (a fly-by's start before its point).
    const double start_nm = radius_nm * std::tan(std::min(t.deg, kTurnNextMostDeg) / 2 * geo::kRad);
    return t.to_nm <= slowing_nm(s) + start_nm;
}

// The join at the approach fix onto the final course, where the fix lies
// under the glide path: the join's turn is to be rolled out and settled
// before the glide path comes down to the fix's altitude (where the glide
// slope is met), at the speed flown there (flaps 15 and 160 kt) with the
// whole wind behind; where that room is too short, how far before the fix
// the turn begins (slowed and configured for landing by there).
std::optional<double> ApproachCrew::tight_join_start_nm(const Sample& s, const ApproachReadings& r) const {
    if (!r.join_deg || !r.fix_nm || !r.last_floor || !r.last_floor->at) return std::nullopt;
    const double fix_above_ft = r.last_floor->floor_ft - ils_.threshold_elevation_ft;
    const double room_nm = *r.fix_nm - fix_above_ft / (kFeetPerNm * std::tan(ils_.glide_angle * geo::kRad));
    if (room_nm <= 0) return std::nullopt;
    const double radius_nm = widest_radius_nm(s, kLastStepKt, wind_now(s));
    const double start_nm = radius_nm * std::tan(std::min(*r.join_deg, kTurnNextMostDeg) / 2 * geo::kRad);
    if (start_nm + kTurnSettleNm <= room_nm) return std::nullopt;
    return start_nm;
}

// On the leg into the fix, slowed before the join's turn begins.
bool ApproachCrew::join_needs_slowing(const Sample& s, const ApproachReadings& r) const {
    if (!r.fix_ahead || !r.joining) return false;
    const std::optional<double> start_nm = tight_join_start_nm(s, r);
    return start_nm && progress_nm_ - *r.fix_nm <= slowing_nm(s) + *start_nm;
}

}  // namespace fly
