// The list sources of the selection page: gate positions, simulator plans
// and saved FMC plans.

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>

#include "navcomputer/core/frame_globals.h"
#include "navcomputer/pages/route/selection_page.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/paths.h"

namespace nc {

std::array<GatePositionRecord, kGatePositionRecords> g_gate_positions{};
std::int16_t g_gate_position_count = 0;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeaderText = 30;

float read_float_at(const std::byte* p) {
  float v = 0;
  std::memcpy(&v, p, sizeof v);  // little-endian, as written
  return v;
}

std::string text_of(const std::byte* p, std::size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// The first `limit` bytes of a regular file (opened without waiting: a FIFO
// in a plan's place holds no page up); none when it cannot be read.
std::vector<std::byte> read_file(const fs::path& path, std::size_t limit) {
  const std::optional<std::string> head = ws::read_file_head(path, limit, nullptr);
  if (!head) return {};
  const auto* b = reinterpret_cast<const std::byte*>(head->data());
  return {b, b + head->size()};
}

std::string without_extension(const std::string& name) { return name.size() >= 4 ? name.substr(0, name.size() - 4) : ""; }

// The first 600 files matching `pattern` in `folder` (a path in the programs'
// form).
std::vector<ws::FolderEntry> first_names(const std::string& folder, std::string_view pattern) {
  std::vector<ws::FolderEntry> names = ws::list_folder_entries(ws::resolve_path(folder), pattern);
  if (names.size() > kSelectionMaxEntries) names.resize(kSelectionMaxEntries);
  return names;
}

// Saved plans already read, by file: a file is opened again only when its
// size or modification time changed.
struct CachedHeader {
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::optional<SavedPlanHeader> header;
};

std::map<std::string, CachedHeader>& header_cache() {
  static std::map<std::string, CachedHeader> cache;
  return cache;
}

std::optional<SavedPlanHeader> saved_plan_header(const fs::path& path) {
  const std::string& name = path.native();
  // One status call gives both keys of the cache.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const std::int64_t size = st.st_size;
  const std::int64_t modified = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  auto& cache = header_cache();
  if (auto it = cache.find(name); it != cache.end() && it->second.size == size && it->second.modified_ns == modified)
    return it->second.header;
  const std::vector<std::byte> bytes = read_file(path, 2 * kHeaderText);
  std::optional<SavedPlanHeader> header = read_saved_plan_header(bytes);
  // A file that could not be read whole is tried again at the next draw.
  const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(size, 2 * kHeaderText));
  if (bytes.size() == wanted) cache[name] = {size, modified, header};
  return header;
}

}  // namespace

std::string gate_record_fault(const GatePositionRecord& r) {
  const auto control = [](std::string_view t) {
    return std::any_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\0'; });
  };
  if (control(r.icao.view()) || control(r.name.view())) return "with control characters in its texts";
  if (!(std::fabs(r.lat) <= 90.0f) || !(std::fabs(r.lon) <= 180.0f)) return "with a position off the earth";
  if (!(r.heading >= 0.0f && r.heading <= 360.0f)) return "with a heading outside 0-360";
  return {};
}

std::int16_t decode_gate_positions(std::span<const std::byte> bytes, std::string_view airport,
                                   std::array<GatePositionRecord, kGatePositionRecords>& out, std::string* why) {
  const std::string wanted = rt::to_upper(airport.substr(0, std::min<std::size_t>(4, airport.size())));
  const std::size_t records = std::min(bytes.size() / kGatePositionRecordSize, kGatePositionRecords);
  std::int16_t count = 0;
  for (std::size_t i = 0; i < records; ++i) {
    const std::byte* p = bytes.data() + i * kGatePositionRecordSize;
    GatePositionRecord& r = out[i];
    r.icao = text_of(p, 4);
    r.name = text_of(p + 4, 36);
    r.lat = read_float_at(p + 40);
    r.lon = read_float_at(p + 44);
    r.heading = read_float_at(p + 48);
    if (const std::string fault = gate_record_fault(r); !fault.empty()) {
      if (why) *why = "record " + std::to_string(i + 1) + " " + fault;
      return -1;
    }
    if (rt::to_upper(r.icao.view()) == wanted) count = static_cast<std::int16_t>(i + 1);
  }
  return count;
}

bool read_gate_positions(std::string_view airport) {
  const std::string name = std::string(airport) + ".pf2";
  const auto path = ws::join_name(ws::resolve_path(g_frame.fs_folder + "\\SnapIT\\Positions"), name);
  std::error_code ec;
  if (!path || !fs::is_regular_file(*path, ec)) return false;
  const std::vector<std::byte> bytes = read_file(*path, kGatePositionRecords * kGatePositionRecordSize);
  std::string why;
  const std::int16_t count = decode_gate_positions(bytes, airport, g_gate_positions, &why);
  if (count < 0) {
    // No positions file: named, and the pilot's list stays as for a missing one.
    static std::set<std::string> told;
    if (told.insert(path->string()).second)
      std::fprintf(stderr, "Navcomputer: %s\n", ws::file_failure(*path, "refused: " + why).c_str());
    g_gate_position_count = 0;
    return false;
  }
  g_gate_position_count = count;
  return true;
}

std::string simulator_plans_folder() {
  return g_frame.fs_folder + (g_frame.fs2002_present == 1 ? "\\flights\\myflts" : "\\Pilots");
}

std::vector<ws::FolderEntry> list_simulator_plans() { return first_names(simulator_plans_folder(), "*.pln"); }

std::optional<SavedPlanHeader> read_saved_plan_header(std::span<const std::byte> bytes) {
  if (bytes.size() < 2 * kHeaderText) return std::nullopt;
  return SavedPlanHeader{text_of(bytes.data(), kHeaderText), text_of(bytes.data() + kHeaderText, kHeaderText)};
}

std::string program_folder() {
  constexpr std::string_view kUp = "\\..\\..";
  const std::string& f = g_frame.fs_folder;
  return f.ends_with(kUp) ? f.substr(0, f.size() - kUp.size()) : f + "\\Skyrail Software\\Waypoint Navigator";
}

std::vector<SavedPlanEntry> list_saved_plans() {
  std::vector<SavedPlanEntry> plans;
  for (const ws::FolderEntry& entry : first_names(program_folder() + "\\Saved Plans", "*.fmc")) {
    const std::string name = without_extension(entry.text);
    // A name the list could not show whole, or one with outer blanks, is
    // not offered.
    if (name.empty() || name.size() > kListedNameChars || rt::trim(name) != name) continue;
    const std::optional<SavedPlanHeader> header = saved_plan_header(entry.file);
    if (!header || !rt::trim(header->first).empty()) continue;
    plans.push_back({name, header->description, entry.file});
  }
  return plans;
}

}  // namespace nc
