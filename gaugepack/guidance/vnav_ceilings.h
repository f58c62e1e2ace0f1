#pragma once
// The ceilings of the descent met where their points are passed.  A fly-by
// point is passed half-way round its turn, inside the corner, and the path
// flown there is shorter than the legs by the turn's cut: the descent's own
// path, reckoned along the legs, reaches the turn's middle as high as it
// stands at the leg distance left, so an "at or below" a little above the
// path at a wide turn flown fast was passed high.  Each ceiling ahead (up to
// the descent's reference point) is aimed at over the distance flown to its
// point's passage: the turns' arcs, on the radius LNAV turns them on.

#include <cstdint>
#include <optional>

namespace gp {

// The vertical speed V (ft/min, negative down) of the path descent, made
// as steep as the ceilings ahead need (never steeper than the steepest path
// descent) to pass each at or below its altitude from altitude `a` at this
// cycle's ground speed.  Ceilings under the descent's target `tgt` wait for
// a later descent; one already abeam or under the aircraft is not aimed at.
float ceilings_met(float V, float a, float tgt);

// The distance flown (nm) from the aircraft to where route point k (the
// active point or one after it) is passed: along the legs, round each
// fly-by turn's arc, to the middle of k's own turn.  None without the
// blocks or for a point behind the active one.
std::optional<float> flown_distance_to_passage(std::int32_t k);

}  // namespace gp
