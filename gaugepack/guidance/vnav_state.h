#pragma once
// The VNAV steps' state as the thrust targets read it: -1 at load, 0 while
// VNAV flies the computed N1, 2 in the descent, 7 after a go-around request.

#include <cstdint>

namespace gp {

extern std::int32_t vnav_state;

}  // namespace gp
