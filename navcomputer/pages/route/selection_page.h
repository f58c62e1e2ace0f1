// The selection page (page codes 700 to 799): one pick list of six rows a
// page for same-ident navaids and waypoints, the gate positions of the
// reference airport, the simulator's flight plans and the saved FMC plans;
// its list sources and its left keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "platform/winsys/paths.h"

namespace nc {

inline constexpr std::size_t kSelectionRows = 6;
inline constexpr std::size_t kSelectionMaxEntries = 600;  // 100 pages
inline constexpr std::size_t kListedNameChars = 44;

// One 52-byte record of a gate-position file.
struct GatePositionRecord {
  rt::FixedString<4> icao;
  rt::FixedString<36> name;
  float lat = 0, lon = 0, heading = 0;
};
inline constexpr std::size_t kGatePositionRecords = 100;
inline constexpr std::size_t kGatePositionRecordSize = 52;

extern std::array<GatePositionRecord, kGatePositionRecords> g_gate_positions;
extern std::int16_t g_gate_position_count;

// Decodes the records of a positions file into `out`; gives the number
// listed for `airport` (records 0 to the last one of that airport, letter
// case ignored).  At most 100 records; a partial last record is ignored.
// A record no positions file holds (control characters in its texts, a
// position off the earth, a heading outside 0-360) refuses the file: -1,
// with the record and its fault in `why`.
std::int16_t decode_gate_positions(std::span<const std::byte> bytes, std::string_view airport,
                                   std::array<GatePositionRecord, kGatePositionRecords>& out, std::string* why = nullptr);
// The positions file of `airport` under the simulator folder: false when it
// is missing (or the airport's text could not name a file) or refused (named
// on standard error); when taken, g_gate_positions and g_gate_position_count
// are fresh.
bool read_gate_positions(std::string_view airport);

// The simulator's flight plans: file names with their extension, sorted,
// at most 600, each bound to its file.
std::vector<ws::FolderEntry> list_simulator_plans();
std::string simulator_plans_folder();

// The two texts at the head of a saved plan; nothing for a file shorter than
// their 60 bytes.
struct SavedPlanHeader {
  std::string first;        // 30 characters at byte 1, blank in every plan saved here
  std::string description;  // 30 characters at byte 31
};
std::optional<SavedPlanHeader> read_saved_plan_header(std::span<const std::byte> bytes);

struct SavedPlanEntry {
  std::string name;         // without the extension
  std::string description;  // 30 characters
  std::filesystem::path file;  // what a pick loads
};
// The saved FMC plans that the list offers, in name order.
std::vector<SavedPlanEntry> list_saved_plans();
// The program's folder, where "Saved Plans" lies.
std::string program_folder();

// Draws the page of the mode in g_selection_mode.
void draw_selection_page();
void selection_lsk_1l();
void selection_lsk_2l();
void selection_lsk_3l();
void selection_lsk_4l();
void selection_lsk_5l();
void selection_lsk_6l();

// What later parts of the route pages hand the picks: the listed file
// itself, never its shown name resolved again.  Empty: nothing done.
struct SelectionHooks {
  std::function<bool(const std::filesystem::path& file)> import_fs_plan;  // false: refused
  std::function<void(const std::filesystem::path& file)> load_fmc_file;
  // With a direct-to pending: before and after the insertion of a pick.
  std::function<void(std::int16_t candidate)> set_intercept_course_from_candidate;
  std::function<void(std::int16_t index)> mark_route_modified;
};
SelectionHooks& selection_hooks();

void register_selection_page();

}  // namespace nc
