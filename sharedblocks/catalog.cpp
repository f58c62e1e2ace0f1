#include "sharedblocks/catalog.h"

#include <algorithm>
#include <stdexcept>

#include "sharedblocks/aliases.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace blocks {

std::optional<BlockId> block_by_name(std::string_view block_name) {
  for (const BlockSpec& s : kBlocks)
    if (!s.block_name.empty() && s.block_name == block_name) return s.id;
  return std::nullopt;
}

std::optional<BlockId> block_by_section(std::string_view section) {
  for (const BlockSpec& s : kBlocks)
    if (!s.section.empty() && s.section == section) return s.id;
  return std::nullopt;
}

std::span<const FieldInfo> fields(BlockId id) {
  switch (id) {
    case BlockId::FlightPlan: return flight_plan::kFields;
    case BlockId::Panel: return panel::kFields;
    case BlockId::Performance: return performance::kFields;
    case BlockId::Change: return change::kFields;
    case BlockId::FS2K: return fs2k::kFields;
    case BlockId::Autopilot: return autopilot::kFields;
  }
  return {};
}

const FieldInfo* find_field(BlockId id, std::string_view name) {
  const auto table = fields(id);
  const auto it = std::find_if(table.begin(), table.end(), [&](const FieldInfo& f) { return f.name == name; });
  return it == table.end() ? nullptr : &*it;
}

void copy_field(const FieldInfo& f, std::span<const std::byte> src, std::span<std::byte> dst) {
  if (f.end() > src.size() || f.end() > dst.size()) throw std::out_of_range("shared block field copy");
  std::copy_n(src.begin() + static_cast<std::ptrdiff_t>(f.offset), f.width,
              dst.begin() + static_cast<std::ptrdiff_t>(f.offset));
}

namespace {

constexpr Alias kAliases[] = {
    {BlockId::Panel, "n1_request", "(no name)", "word 21; 1 takeoff, 2 go-around; Navcomputer never queues it"},
    {BlockId::Panel, "fmc_power_a", "cdu_power", "word 23; Navcomputer's CDU power word, lit unless both are 0"},
    {BlockId::Panel, "fmc_power_b", "cdu_power", "word 24; set and cleared with fmc_power_a"},
    {BlockId::Performance, "mach_var", "integer mach_var", "float: the gauge writes and reads the Mach held"},
    {BlockId::Change, "vguid_flag", "(no name)", "word 113; written by the gauge's VNAV steps, never queued"},
    {BlockId::Change, "eta", "int32 eta[99]", "floats, hours x 100 + minutes, as Navcomputer writes them"},
    {BlockId::Change, "crs_deviation", "integer crs_deviation", "float: cross-track distance in nm"},
    {BlockId::Change, "FltDir_Vertical", "integer FltDir_Vertical", "float: commanded pitch in degrees"},
    {BlockId::FlightPlan, "wpt.hold_flag", "leg kind", "record offset 48; 0 or 1 selects the leg's steering"},
    {BlockId::FlightPlan, "wpt.type_code", "Navcomputer's word 16", "0 VOR, 1 ISC, 2 NDB, 3 RWY"},
    {BlockId::FlightPlan, "wpt.restriction", "Navcomputer's word 24", "0 none, 1 A, 2 B, 3 T, 4 M"},
    {BlockId::FlightPlan, "vpt[4], vpt[5]", "lead point", "the lateral guidance's lead point for the ND"},
    {BlockId::FS2K, "sim_magvar", "heading (-180 to 180), word 0", "the gauge exports the magnetic variation here"},
    {BlockId::FS2K, "sim_ground_elevation", "an altitude in feet, word 2", ""},
    {BlockId::FS2K, "sim_airspeed", "indicated airspeed / a simulator value, word 3", ""},
    {BlockId::FS2K, "sim_fuel_quantity", "weight input of the vertical-rate formula, word 9", "percent of capacity"},
    {BlockId::FS2K, "sim_heading_true", "heading used with the wind, word 11", ""},
    {BlockId::FS2K, "sim_heading_mag", "a simulator value, word 12", ""},
    {BlockId::FS2K, "sim_wind_speed", "wind speed at offset 76 (one reading)", "word 18, offset 72, as the gauge writes it"},
    {BlockId::FS2K, "sim_wind_direction", "wind direction at offset 72 (one reading)", "word 19, offset 76"},
    {BlockId::FS2K, "sim_pitch", "flight-path angle / a simulator value, word 20", ""},
    {BlockId::FS2K, "sim_fuel_flow", "sum of two simulator values, word 21", "thousands of pounds per hour"},
};

}  // namespace

std::span<const Alias> aliases() { return kAliases; }

}  // namespace blocks
