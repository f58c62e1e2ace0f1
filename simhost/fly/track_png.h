#pragma once
// The picture of a flight: the route's legs and points, the flown path,
// the FMC's predicted top of descent and where the descent really began,
// over a profile strip of altitude against time.  Needs a Qt GUI
// application for its fonts.

#include <filesystem>
#include <string>
#include <vector>

#include "simhost/fly/flight_log.h"

namespace fly {

// Writes the PNG; false when it cannot be written.
bool write_track_png(const std::filesystem::path& file, const std::string& title, const std::vector<Sample>& samples,
                     const Route& route, int descent_start);

}  // namespace fly
