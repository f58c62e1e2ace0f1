// The vertical profile of the route: the 3-degree descent worked back from
// the end of the route to the top of descent, the climb simulated second by
// second to the top of climb, an altitude for every point, and the cruise
// wind spread over the points.
#pragma once

#include <functional>

#include "navcomputer/pages/perf/vnav/vnav_formulas.h"
#include "navcomputer/route/recompute.h"

namespace nc::vnav {

// The program's one VnavPoints record (saved and loaded with the plans).
VnavPoints& vnav_record();
// Zeroes the record, spare words included.
void clear_vnav_points();
// The engine's state as it stands (the points and the windows the descent
// was anchored at) and the call that puts it back.
std::function<void()> keep_vnav_state();

// The profile of a route into `points`: predicted_altitude of the points the
// descent and the climb reach, the altitude of the "N" points they handle,
// the cruise fill between the top of climb and the top of descent. Returns
// the counters of the computation.
Stats calc_vnav_profile(const RouteView& r, const Inputs& in, const TasFunction& tas, VnavPoints& points);

// Whether the last profile's descent path was anchored at the window of
// point k (its middle): the path as flown would have left it.  Such a
// window is the gauge's target; one the path passes through is not.
bool descent_window_anchor(int k);

// The working route, the FMC state and the program's record.
void calc_vnav_profile();

// Every point's wind direction becomes the cruise direction; its speed the
// cruise speed at cruise altitude, a linear share of it in the climb and the
// descent (0 when the span is 0); a point 100 ft or more above the cruise
// altitude keeps its speed. Points 0 to the last, never beyond index 99.
void apply_cruise_wind(const RouteView& r, const Inputs& in, const VnavPoints& points);
void apply_cruise_wind();

// Installs the profile, the wind, the climb-rate model and the record into
// the route's services.
void install_vnav_services();

}  // namespace nc::vnav
