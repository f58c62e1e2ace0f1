#pragma once
// Take-off speeds of the current model at the present gross weight.

#include <cstdint>

namespace gp {

// V1, VR and V2 in knots for the current model's family and weight band.
void takeoff_speeds(std::int32_t& v1, std::int32_t& vr, std::int32_t& v2);

}  // namespace gp
