#pragma once
// The speed restriction entry of the CLB and DES pages: "DELETE" (250 kt
// below 10000 ft), a speed, "/" and an altitude, or both. Takes effect at
// once: "spd_alt_rest" is sent and the route's target speeds recomputed.

#include <string>

namespace nc {

// Acts on `entry` (the scratchpad); shows INVALID ENTRY on a refusal.
void enter_spd_rest(const std::string& entry);

}  // namespace nc
