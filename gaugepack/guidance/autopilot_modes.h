#pragma once
// The autopilot mode machines: the modes chosen on the autopilot panel turned
// into the simulator's own autopilot holds, targets and key events on every
// systems tick, and the coupling of the heading hold to the lateral guidance
// on every frame.  The steps themselves are declared in
// gaugepack/core/steps.h (autopilot_mode_step, lnav_coupling_step).

#include <cstdint>

namespace gp {

// The airspeed deviation of the previous IAS tick; -1 when the module loads.
extern std::int32_t ias_last_deviation;

// The "off" events of the present vertical mode.
void autopilot_vertical_mode_events();
// The "off" events of the lateral mode being left (the old lateral mode).
void autopilot_lateral_mode_events();

// The lateral guidance has flown the route to its end (it cleared FM_Panel's
// LNAV word while LNAV was engaged): the heading mode takes over on the
// heading being flown, from the next tick.
void autopilot_lnav_route_ended();

// The VNAV button's request and the vertical modes against FM_Panel's VNAV
// word (vnav_engage.cpp); run at the head of autopilot_mode_step.
void vnav_engagement_step();

// Back to the state of a freshly loaded module (tests).
void autopilot_modes_reset();
void lnav_coupling_reset();

}  // namespace gp
