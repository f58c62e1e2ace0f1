#include "gaugepack/displays/tests/display_fixture.h"

#include <cmath>

namespace gp::test {

DisplayRig::DisplayRig() {
  state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
  state.ATR_DSPP_PFD_DIM = 100;
  state.ATR_DSPP_ND_DIM = 100;
  unit.radio_height = 3000;
  unit.altitude = 3000;
  unit.selected_altitude = 3000;
}

std::vector<const Call*> strings(const gfx::RecordingCanvas& c, const std::string& text) {
  std::vector<const Call*> out;
  for (const Call* s : c.of(Op::string))
    if (s->text == text) out.push_back(s);
  return out;
}

std::vector<const Call*> in_colour(const gfx::RecordingCanvas& c, Op op, std::uint32_t argb) {
  const bool filled = op == Op::fill_polygon || op == Op::fill_rectangle || op == Op::fill_ellipse || op == Op::string;
  std::vector<const Call*> out;
  for (const Call* s : c.of(op))
    if ((filled ? s->brush.argb : s->pen.argb) == argb) out.push_back(s);
  return out;
}

bool near(gfx::PointF a, gfx::PointF b, float tol) { return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol; }

}  // namespace gp::test
