// The change queue: pages set a value in a block's export record and queue
// (section, field); once per main cycle, while all five blocks are linked,
// export_changes refreshes each touched block, starts its write copy from
// what the gauge has just written and overwrites only the queued fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "sharedblocks/catalog.h"

namespace nc {

struct ChangeEntry {
  std::string section;  // "FLTP", "PANL", "PERF" or "CHNG", trimmed
  std::string field;    // trimmed
};

inline constexpr std::size_t kChangeQueueCapacity = 1000;

struct DirtyFlags {
  bool flight_plan = false, panel = false, performance = false, change = false;
  bool any() const { return flight_plan || panel || performance || change; }
};

class ChangeQueue {
 public:
  // Queues one entry and marks its block dirty.  An entry with the same
  // section and field already waiting is not queued again: the export
  // carries the export record's value at export time either way.  When 1000
  // distinct entries wait, a further one is dropped (and counted).
  void add(std::string_view section, std::string_view field);

  std::size_t size() const { return count_; }
  const ChangeEntry& at(std::size_t i) const { return entries_.at(i); }
  std::size_t dropped() const { return dropped_; }
  DirtyFlags& dirty() { return dirty_; }
  void clear() {
    count_ = 0;
    waiting_.clear();
  }

 private:
  std::array<ChangeEntry, kChangeQueueCapacity> entries_;
  std::size_t count_ = 0;
  std::size_t dropped_ = 0;
  std::unordered_set<std::string> waiting_;  // upper-cased section, NUL, field
  DirtyFlags dirty_;
};

extern ChangeQueue g_changes;

// add_change of the program: queue on the program's queue.
void add_change(std::string_view section, std::string_view field);

// Refreshes one block into its read copy (the link's mode 2).
using RefreshBlock = std::function<void(blocks::BlockId)>;

// Applies and empties the queue into the write copies.
void export_changes(ChangeQueue& queue, const RefreshBlock& refresh);

// Fills the route part of the flight-plan export record from the route,
// the VNAV points and the hold list (export_sources.h), and copies the hold
// records into the write copy.
void export_route_points();

// The side effects every PERF entry has on the write copy.
void apply_perf_side_effects();

}  // namespace nc
