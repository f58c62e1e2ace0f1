#pragma once
// The light rule of every panel: a lamp is an icon with one picture, shown
// (index 0) or hidden (-1).  It shows whenever the lights test runs;
// otherwise it is dark without its power (as a rule the DC essential bus)
// and lit when its own condition holds.

#include "gaugepack/core/aircraft_state.h"

namespace gp {

inline constexpr double kLampLit = 0.0;
inline constexpr double kLampDark = -1.0;

inline double lamp(bool condition, bool powered) {
  if (state.ATR_MSYS_LIGHTTEST) return kLampLit;
  if (!powered) return kLampDark;
  return condition ? kLampLit : kLampDark;
}

inline double lamp(bool condition) { return lamp(condition, state.ATR_MSYS_ELEC_DC_ESS_BUS); }

}  // namespace gp
