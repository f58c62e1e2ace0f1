#include "gaugepack/gauges/gauge_links.h"

#define GP_DEFAULT __attribute__((weak))

namespace gp {

GP_DEFAULT bool fsuipc_link_write(std::uint32_t, std::uint32_t, const void*, std::uint32_t* result) {
  if (result != nullptr) *result = 0;
  return false;
}
GP_DEFAULT bool fsuipc_link_process(std::uint32_t* result) {
  if (result != nullptr) *result = 0;
  return false;
}
GP_DEFAULT void to_prop_targets(double& np1, double& np2) { np1 = np2 = 0.0; }
GP_DEFAULT void clb_prop_targets(double& np1, double& np2) { np1 = np2 = 0.0; }
GP_DEFAULT void crz_prop_targets(double& np1, double& np2) { np1 = np2 = 0.0; }

}  // namespace gp
