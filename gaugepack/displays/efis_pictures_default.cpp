// Weak, empty navigation-display pictures: the ND gauges draw black until
// the navigation display defines these functions, which then take their place.
#include "gaugepack/displays/efis_pictures.h"

namespace gp {

__attribute__((weak)) void nd_draw_rose(const DisplayUnit&, gfx::Canvas&) {}
__attribute__((weak)) void nd_draw_arc(const DisplayUnit&, gfx::Canvas&, bool) {}

}  // namespace gp
