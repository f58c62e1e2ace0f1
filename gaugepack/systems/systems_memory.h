#pragma once
// What the systems steps remember between ticks outside AircraftState: the
// battery's last clock minute and the fuel-low episodes.  Module data, not
// saved; a freshly loaded module starts with all of it cleared.

namespace gp {

// Back to the state of a freshly loaded module.
void systems_memory_reset();

namespace detail {
void electrical_memory_reset();
void fuel_memory_reset();
}  // namespace detail

}  // namespace gp
