#include "gaugepack/guidance/vnav_state.h"

namespace gp {

std::int32_t vnav_state = -1;
VnavData vnav_data;

}  // namespace gp
