#pragma once
// The floor of a VNAV descent: the highest minimum altitude ("at", "at or
// above", a window's lower altitude) of the route points the aircraft has
// not yet passed, up to the descent's reference point; and the ceiling of
// the climb, its counterpart.  The lateral guidance
// sequences a point where the turn onto the next leg begins, well before the
// aircraft passes it, and the FMC then hands over the next constraint's
// altitude; the point sequenced last still counts until it lies abeam or
// behind the aircraft (half-way round a fly-by turn).

#include <cstdint>
#include <optional>

namespace gp {

// The descent's reference point: FM_Performance descent_pt, or the last
// route point when it is 999 or outside the route.
std::int32_t descent_reference_point();

// The floor now, ft; none when no point ahead has one (or the blocks are
// not linked).
std::optional<float> descent_floor();

// The ceiling of the climb now: the lowest altitude that a restriction of
// the climb's points not yet passed holds the climb to ("at", "at or below",
// a window's ceiling; the point sequenced last, until abeam, the target the
// FMC gave for it); none when no such point lies ahead.
std::optional<float> climb_ceiling();

// Every cycle: the cruise altitude reached since the take-off, which makes
// the FMC's targets the descent's; near the ground both that and the passed
// point are forgotten.
void descent_phase_step();

// The altitude a hold is flown at while the gauge flies one (FM_Performance
// holding not 0, a hold record active): its fix's restriction ("at" its
// altitude; "at or above", "at or below" and a window the altitude at the
// hold's start brought within them), else the altitude at the start, to
// the nearest 100 ft where the vertical speed of the moment takes it in
// ten seconds.  None outside a hold.
std::optional<float> hold_level();

// The hold's altitude where a restriction of route point kind `restriction`
// (1 at or above, 2 at or below, 3 at, 4 window; other kinds none) with
// altitudes alt1 and alt2 meets a hold begun at `entry` ft.
float hold_level_for(std::int32_t restriction, float alt1, float alt2, float entry);

// The altitude VNAV flies to by the route: FM_Performance tgt_altitude, in
// the descent raised to the floor while the aircraft is above it; in a
// hold, the hold's level until the hold is left.  A climb
// flies the FMC's target capped by the climb's ceiling: the FMC moves its
// target on when the point is sequenced, where the turn begins, and looks
// no further than the first restriction; the climb holds each till abeam.
float vnav_route_target();

}  // namespace gp
