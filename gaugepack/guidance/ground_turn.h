#pragma once
// A turn flown over the ground: the aircraft turning at a steady rate in the
// air mass while the wind carries the air mass along.  Worked on a flat
// plane of nautical miles east and north of a point near the turn (a few
// miles across, where the plane and the sphere agree to a few feet), so
// that the hold's entries can ask where a turn begun now goes and ends.

#include <cstddef>
#include <optional>
#include <vector>

namespace gp::ground_turn {

struct Air {
  double tas_kt = 0;     // true airspeed
  double radius_nm = 0;  // the turn's radius in the air mass at its bank
  double wind_east_kt = 0, wind_north_kt = 0;  // the way the wind blows
  // Slowing in the turn: the true airspeed falls toward slow_to_kt at
  // slow_kt_s knots a second (0: held), the radius at the same bank with the
  // square of the speed.
  double slow_to_kt = 0, slow_kt_s = 0;
  // Gaining speed in the turn: from gain_after_s seconds on, the true
  // airspeed rises toward gain_to_kt at gain_kt_s knots a second (0: held),
  // the radius at the same bank with the square of the speed.
  double gain_to_kt = 0, gain_kt_s = 0, gain_after_s = 0;
};

// The wind blowing from `from_deg` (true) at `kt`.
Air air(double tas_kt, double radius_nm, double wind_from_deg, double wind_kt);

struct Place {
  double east = 0, north = 0;  // nm
  double track = 0;            // degrees true over the ground, 0..360
};

// The ground track of heading `heading_deg` in that air (degrees true).
double track_of(const Air& a, double heading_deg);

// The turn begun at `start` on heading `heading_deg`, `side` 1 right and -1
// left, after `roll_in_s` seconds still straight (rolling in), to where its
// track over the ground reaches `track_deg` (at most 400 degrees round):
// its places a second apart, the last where it ends.  Empty when the air
// has no speed, no radius or a wind as fast as the aircraft, and when the
// turn or its roll-in would last longer than half an hour (no turn at all).
std::vector<Place> fly_turn(const Air& a, Place start, double heading_deg, int side, double roll_in_s, double track_deg);

// The same turn's last place and how many places fly_turn gives it, without
// keeping the places between (what the guidance asks at every cycle):
// nullopt where fly_turn gives none.
struct TurnEnd {
  Place end;
  std::size_t places = 0;
};
std::optional<TurnEnd> turn_end(const Air& a, Place start, double heading_deg, int side, double roll_in_s, double track_deg);

}  // namespace gp::ground_turn
