#pragma once
// A powered aircraft with the simulator faked, and helpers that find what a
// picture drew on the recording canvas.

#include <optional>
#include <string>
#include <vector>

#include "gaugepack/core/tests/fakes.h"
#include "gaugepack/displays/efis_frame.h"
#include "platform/gfx/recording_canvas.h"

namespace gp::test {

struct DisplayRig : Rig {
  DisplayRig();
  // A primary display record in the reference frame (centre 87, 70), its
  // snapshot fields at rest: wings level, high above ground, nothing tuned.
  DisplayUnit unit;
};

using Call = gfx::CanvasCall;
using Op = gfx::CanvasCall::Op;

// The string calls of a text (exactly), in order.
std::vector<const Call*> strings(const gfx::RecordingCanvas& c, const std::string& text);
// The calls of one kind drawn with a pen or brush of that colour.
std::vector<const Call*> in_colour(const gfx::RecordingCanvas& c, Op op, std::uint32_t argb);
// Whether a point lies within 0.01 of another.
bool near(gfx::PointF a, gfx::PointF b, float tol = 0.01f);

// The EFIS palette's colours, as the displays draw them.
inline constexpr std::uint32_t kWhite = kEfisPalette[0], kGreen = kEfisPalette[1], kCyan = kEfisPalette[2],
                               kAmber = kEfisPalette[3], kYellow = kEfisPalette[4], kMagenta = kEfisPalette[5],
                               kRed = kEfisPalette[6];
// The navigation display's arc centre (the aircraft on the arc display).
inline constexpr gfx::PointF kArc{87, 100};

}  // namespace gp::test
