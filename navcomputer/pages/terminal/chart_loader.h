// Reading a whole SID or STAR file into the chart view's procedures.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "navcomputer/input/chart_view.h"

namespace nc {

// The records of a procedure file as charts: a record of more than 100
// legs keeps its first 100, a damaged or short file keeps the whole
// records before the damage; a count of 0 or below gives none.
std::vector<ChartProcedure> read_chart_procedures(std::span<const std::uint8_t> bytes);

}  // namespace nc
