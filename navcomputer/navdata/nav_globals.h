#pragma once
// Navcomputer's one navigation database, filled by the start-up and read by
// the pages and the route model.

#include <filesystem>

#include "navcomputer/navdata/nav_database.h"

namespace nc {

// The program's database (empty until load_navigation_database ran).
NavDatabase& nav_database();

// The start-up's part: makes sure the magnetic-variation copy exists (from
// the simulator folder, two levels above the program folder), then runs the
// readers in start-up order on "<program folder>/Data". Database errors are
// kept in nav_database().errors and written to stderr.
void load_navigation_database(const std::filesystem::path& program_folder);

}  // namespace nc
