#include "gaugepack/gauges/lamps.h"

namespace gp {

double lamp(bool powered, bool lit, double picture, double test) {
  if (light_test()) return test;
  if (!powered || !lit) return kLampHidden;
  return picture;
}

double lamp_picture(bool powered, double picture, double test) {
  if (light_test()) return test;
  return powered ? picture : kLampHidden;
}

double light_test_only_icon(panel::ElementHeader*) { return light_test() ? 0.0 : kLampHidden; }

}  // namespace gp
