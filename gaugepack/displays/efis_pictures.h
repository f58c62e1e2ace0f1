#pragma once
// The pictures the display frame chooses between.  Each draws in the
// 174 x 140 reference frame on a canvas whose scale is already set, from a
// display record whose snapshot has just been taken.

#include "gaugepack/displays/efis_frame.h"
#include "platform/gfx/canvas.h"

namespace gp {

// Primary flight display and composite (pfd.cpp).
void pfd_draw(const DisplayUnit& unit, gfx::Canvas& canvas);
void pfd_draw_composite(const DisplayUnit& unit, gfx::Canvas& canvas);

// Navigation display: the full compass rose, and the arc with or without the
// route map (nd.cpp).
void nd_draw_rose(const DisplayUnit& unit, gfx::Canvas& canvas);
void nd_draw_arc(const DisplayUnit& unit, gfx::Canvas& canvas, bool map);

}  // namespace gp
