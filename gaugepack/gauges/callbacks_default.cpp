/*
 * Supplies weak fallback definitions for the gauge callbacks and the NAV tooltip buffer: the
 * linker uses them only when no ordinary definition of the same name is linked in.
 */
#include "gaugepack/gauges/aplt.h"
#include "gaugepack/gauges/callbacks.h"

// Without the weak attribute, a second definition in another file would be a duplicate-symbol
// error.
#define GP_DEFAULT __attribute__((weak))

namespace gp {

GP_DEFAULT void sadi_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}
GP_DEFAULT void asi_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}
GP_DEFAULT void alt_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}
GP_DEFAULT void salt_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}
GP_DEFAULT void flap_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}
GP_DEFAULT void clck_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}
GP_DEFAULT void tas_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}

// The advisory display owns APLT's callback and fills the NAV tooltip.
GP_DEFAULT void aplt_callback(panel::GAUGEHDR*, std::int32_t, std::uint32_t) {}
GP_DEFAULT char aplt_nav_tooltip[kApltNavTooltipSize] = "";

}  // namespace gp
