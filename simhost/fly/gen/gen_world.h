#pragma once
// The world the flight generator draws from, read from a laid-out
// simulator root: the FMC's airports, runways (in the order its runway
// lists show them) and VORs, and the simulator's ILS stations.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "simhost/fly/approach.h"
#include "simhost/fly/gen/flight_gen.h"
#include "simhost/radio/stations.h"

namespace fly::gen {

// None, with the reason, when the root's databases cannot be read.
std::optional<World> load_world(const std::filesystem::path& simroot, std::string& error);

// Another localiser of `all` on the frequency of `ils` (a localiser)
// that the receiver would tune on its approach (from kSharedFromNm out to
// kSharedApproachNm before the threshold): within its range, heard from its
// front, and nearer than the ILS's own antenna (two parallel runways'
// localisers on one frequency, say).  The reason the ILS is left out of the
// draws, or nothing.  The two ends of one runway on one frequency face
// each other: on either's approach, outside the runway, the other is heard
// from behind.
inline constexpr double kSharedFromNm = 1, kSharedApproachNm = 20;
std::optional<std::string> frequency_shared(const simhost::radio::Station& ils, const std::vector<simhost::radio::Station>& all);

}  // namespace fly::gen
