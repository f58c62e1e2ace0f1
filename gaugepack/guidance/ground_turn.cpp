#include "gaugepack/guidance/ground_turn.h"

#include <cmath>

#include "gaugepack/guidance/geometry.h"
#include "platform/runtime/recent_results.h"

namespace gp::ground_turn {

namespace {

constexpr double kStepS = 1.0;
constexpr double kMostTurnDeg = 400.0;
// No aircraft the guidance flies takes longer than this to roll in or to
// come round its 400 degrees (a rate under a degree a second is a jet at
// the top of its speed): figures beyond it (a speed of the moment read as
// millions of knots, a radius of thousands of miles) are no turn.
constexpr double kMostSeconds = 1800.0;

double wrap(double a) {
  a = std::fmod(a, 360.0);
  return a < 0.0 ? a + 360.0 : a;
}

}  // namespace

Air air(double tas_kt, double radius_nm, double wind_from_deg, double wind_kt) {
  const double to = (wind_from_deg + 180.0) * kGuideDegToRad;
  return {tas_kt, radius_nm, wind_kt * std::sin(to), wind_kt * std::cos(to)};
}

double track_of(const Air& a, double heading_deg) {
  const double h = heading_deg * kGuideDegToRad;
  return wrap(std::atan2(a.tas_kt * std::sin(h) + a.wind_east_kt, a.tas_kt * std::cos(h) + a.wind_north_kt) / kGuideDegToRad);
}

namespace {

// The turn's places, one a second, each handed to `keep` in turn; false
// where the figures fly no turn (nothing kept).
template <class Keep>
bool each_place(const Air& a, Place start, double heading_deg, int side, double roll_in_s, double track_deg, Keep&& keep) {
  const double wind = std::hypot(a.wind_east_kt, a.wind_north_kt);
  if (!(a.tas_kt > wind) || !(a.radius_nm > 0.0) || !std::isfinite(heading_deg) || !std::isfinite(track_deg)) return false;
  const double rate0 = a.tas_kt / a.radius_nm / 3600.0 / kGuideDegToRad;  // degrees a second
  if (!(rate0 * kMostSeconds >= kMostTurnDeg) || !(roll_in_s >= 0.0 && roll_in_s <= kMostSeconds)) return false;
  // Slowing: never below the wind's speed (the air mass would outrun it) or
  // a tenth of the speed now.
  const double slow_to = std::fmax(std::fmax(a.slow_to_kt, wind + 1.0), 0.1 * a.tas_kt);
  const double slowing = a.slow_kt_s > 0.0 && std::isfinite(a.slow_kt_s) && slow_to < a.tas_kt ? a.slow_kt_s : 0.0;
  // Gaining: never past twice the speed now.
  const double gaining = a.gain_kt_s > 0.0 && std::isfinite(a.gain_kt_s) && std::isfinite(a.gain_after_s) &&
                                 a.gain_to_kt > a.tas_kt && a.gain_to_kt <= 2.0 * a.tas_kt
                             ? a.gain_kt_s
                             : 0.0;
  const double s = side < 0 ? -1.0 : 1.0;
  double h = heading_deg, turned = 0.0, t = 0.0;
  Air flown = a;  // the air as the turn slows
  double rate = rate0;
  Place p = start;
  p.track = track_of(a, h);
  // How far the track still has to come round, the turn's way.
  const auto to_go = [&](double track) { return wrap((track_deg - track) * s); };
  double left = to_go(p.track);
  keep(p);
  while (turned < kMostTurnDeg) {
    const double turning = t >= roll_in_s ? rate * kStepS : 0.0;
    const double mid = (h + s * turning * 0.5) * kGuideDegToRad;
    p.east += (flown.tas_kt * std::sin(mid) + a.wind_east_kt) * kStepS / 3600.0;
    p.north += (flown.tas_kt * std::cos(mid) + a.wind_north_kt) * kStepS / 3600.0;
    h += s * turning;
    turned += turning;
    t += kStepS;
    if (slowing > 0.0 && flown.tas_kt > slow_to) {
      // The same bank: the radius with the speed's square, the rate with
      // its inverse.
      flown.tas_kt = std::fmax(slow_to, flown.tas_kt - slowing * kStepS);
      rate = rate0 * a.tas_kt / flown.tas_kt;
    } else if (gaining > 0.0 && t > a.gain_after_s && flown.tas_kt < a.gain_to_kt) {
      flown.tas_kt = std::fmin(a.gain_to_kt, flown.tas_kt + gaining * kStepS);
      rate = rate0 * a.tas_kt / flown.tas_kt;
    }
    p.track = track_of(flown, h);
    const double now = to_go(p.track);
    // Come round past the track (the rest jumps from near 0 to near 360).
    if (turning > 0.0 && now > left + 180.0) {
      keep(p);
      break;
    }
    left = now;
    keep(p);
  }
  return true;
}

}  // namespace

std::vector<Place> fly_turn(const Air& a, Place start, double heading_deg, int side, double roll_in_s, double track_deg) {
  std::vector<Place> out;
  each_place(a, start, heading_deg, side, roll_in_s, track_deg, [&out](const Place& p) { out.push_back(p); });
  return out;
}

namespace {

std::optional<TurnEnd> turn_end_flown(const Air& a, Place start, double heading_deg, int side, double roll_in_s, double track_deg) {
  TurnEnd end;
  const bool turns = each_place(a, start, heading_deg, side, roll_in_s, track_deg, [&end](const Place& p) {
    end.end = p;
    ++end.places;
  });
  if (!turns) return std::nullopt;
  return end;
}

// One guidance cycle asks where the same turn ends more than once (the
// roll-out onto the leg and whether the fly-by is due read the same
// turn): the last few turns asked are kept, with their ends.
using TurnsKept = rt::RecentResults<16, std::optional<TurnEnd>, 4>;
// Every figure of the air and the place is in the key: one added there must be too.
static_assert(sizeof(Air) == 9 * sizeof(double) && sizeof(Place) == 3 * sizeof(double));
thread_local TurnsKept turns_asked;

}  // namespace

std::optional<TurnEnd> turn_end(const Air& a, Place start, double heading_deg, int side, double roll_in_s, double track_deg) {
  const TurnsKept::Key key = TurnsKept::key(a.tas_kt, a.radius_nm, a.wind_east_kt, a.wind_north_kt, a.slow_to_kt, a.slow_kt_s,
                                            a.gain_to_kt, a.gain_kt_s, a.gain_after_s, start.east, start.north, start.track, heading_deg, side, roll_in_s, track_deg);
  if (const auto* end = turns_asked.find(key)) return *end;
  return turns_asked.keep(key, turn_end_flown(a, start, heading_deg, side, roll_in_s, track_deg));
}

}  // namespace gp::ground_turn
