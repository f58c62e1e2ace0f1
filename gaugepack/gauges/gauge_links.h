#pragma once
// What the panel gauges use of other parts of the module: the FSUIPC
// in-process link and the propeller-speed targets of power management.
// gauge_links_default.cpp gives each a weak stand-in (nothing written, no
// target) until its own part defines it.

#include <cstdint>

namespace gp {

// Queues a write of `size` bytes at an FSUIPC offset; false when it cannot.
bool fsuipc_link_write(std::uint32_t offset, std::uint32_t size, const void* data, std::uint32_t* result);
// Sends the queued requests at once.
bool fsuipc_link_process(std::uint32_t* result);

// Propeller-speed targets in percent of engines 1 and 2 for the selector's
// take-off (with the in-flight take-off flag), climb and cruise positions.
void to_prop_targets(bool to_in_air, double& np1, double& np2);
void clb_prop_targets(double& np1, double& np2);
void crz_prop_targets(double& np1, double& np2);

}  // namespace gp
