#pragma once
// The world the flight generator draws from, read from a laid-out
// simulator root: the FMC's airports, runways (in the order its runway
// lists show them) and VORs, and the simulator's ILS stations.

#include <filesystem>
#include <optional>
#include <string>

#include "simhost/fly/gen/flight_gen.h"

namespace fly::gen {

// None, with the reason, when the root's databases cannot be read.
std::optional<World> load_world(const std::filesystem::path& simroot, std::string& error);

}  // namespace fly::gen
