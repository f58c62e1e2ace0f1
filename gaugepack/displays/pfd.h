#pragma once
// The primary flight display and the composite display, and the
// annunciation routines both draw (the glide-slope scale also on the
// navigation display).  Each routine draws in the reference frame on a
// canvas whose scale is already set.

#include "gaugepack/displays/efis_frame.h"
#include "gaugepack/displays/efis_pictures.h"
#include "platform/gfx/canvas.h"

namespace gp {

// Layouts of the flight-director bars.
inline constexpr int kLayoutPrimary = 3;
inline constexpr int kLayoutComposite = 4;

// The attitude sphere: clipped sky, ground, ladder and bank pointer, rising
// runway and aircraft symbol, then unclipped bank scale and horizon marks.
// The composite's clip is shorter.
void pfd_attitude_sphere(const DisplayUnit& unit, gfx::Canvas& canvas, bool composite);
void pfd_coupling_arrow(const DisplayUnit& unit, gfx::Canvas& canvas);
void pfd_heading_box_and_scale(const DisplayUnit& unit, gfx::Canvas& canvas);

// Annunciations, in the order the pictures draw them.
void pfd_localizer_scale(const DisplayUnit& unit, gfx::Canvas& canvas);
void efis_glideslope_scale(const DisplayUnit& unit, gfx::Canvas& canvas);
void pfd_fast_slow(const DisplayUnit& unit, gfx::Canvas& canvas);
void pfd_radio_height(const DisplayUnit& unit, gfx::Canvas& canvas);
void pfd_decision_height(const DisplayUnit& unit, gfx::Canvas& canvas);
void pfd_mode_annunciator(const DisplayUnit& unit, gfx::Canvas& canvas);
void pfd_flight_director(const DisplayUnit& unit, gfx::Canvas& canvas, int layout);
void pfd_marker(const DisplayUnit& unit, gfx::Canvas& canvas);

// A relative angle brought into -180..180 by one turn either way.
float pfd_relative_angle(float angle);

}  // namespace gp
