#pragma once
// The FMC's judgement of a drawn flight's cruise level: the route the key
// script types (route_points: the origin's runway, the SID's points with
// their restrictions, the VOR and airway, the STAR's, the point the last
// leg starts at, RWY EXT's approach fix and the runway; then the missed
// approach point) worked through the FMC's own vertical profile, as the FMC works it when the
// level is typed on PERF INIT and again once the script's speeds are in
// force.  The FMC calls a level UNABLE when its top of descent lies before
// its top of climb (or under a restriction): the flight would stop at the
// entry.

#include <optional>

#include "simhost/fly/gen/flight_gen.h"

namespace fly::gen {

// The speeds the FMC works the profile with while the script types: when
// the level is typed its ECON climb and descent speeds at the cost index it
// starts with (80: 311 and 299 kt), and once the CLB and DES pages are
// typed the script's own 180 and 240 kt.
struct ProfileSpeeds {
    int climb_kt, descent_kt;
};
inline constexpr ProfileSpeeds kProfileSpeeds[] = {{311, 299}, {180, 240}};

// Along the route, NM: the FMC's top of descent less its top of climb with
// the flight's fuel (the climb rate's weight), the level `fl` and the given
// speeds; negative when the top of descent comes first; none when the
// climb never reaches the level.
std::optional<double> fmc_cruise_room_nm(const Drawn& d, int fl, ProfileSpeeds speeds);

// Whether the FMC takes `fl` for the flight: not under a restriction of
// the route (the FMC's own test), and at every one of kProfileSpeeds.
bool fmc_takes_cruise(const Drawn& d, int fl);

}  // namespace fly::gen
