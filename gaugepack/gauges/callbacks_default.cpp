#include "gaugepack/gauges/callbacks.h"

#define GP_DEFAULT __attribute__((weak))

namespace gp {

GP_DEFAULT void sadi_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}
GP_DEFAULT void asi_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}
GP_DEFAULT void alt_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}
GP_DEFAULT void salt_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}
GP_DEFAULT void flap_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}
GP_DEFAULT void clck_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}
GP_DEFAULT void tas_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}

}  // namespace gp
