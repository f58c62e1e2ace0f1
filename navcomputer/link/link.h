// Navcomputer's side of the shared blocks: linking by the five atoms, the
// block operations (open, refresh, write, unmap) and the reads of the
// simulator values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "navcomputer/link/block_host.h"
#include "sharedblocks/catalog.h"

namespace nc {

enum class BlockMode : std::int16_t { Open = 1, Refresh = 2, Write = 3, Unmap = 4 };

struct BlockLink {
  std::uintptr_t handle = 0;
  std::byte* view = nullptr;
  bool view_unmapped = true;  // true at start-up and after an unmapping
  bool linked = false;        // the block's atom was found and the block opened
};

class GaugeLink {
 public:
  explicit GaugeLink(BlockHost& host) : host_(host) {}

  // One operation on the block of that name ("FltPlan", "Panel",
  // "Performance", "Change", "FS2K"); another name does nothing.
  void map_shared_block(BlockMode mode, std::string_view block_name);
  void map_shared_block(BlockMode mode, blocks::BlockId id);

  // Links every block whose atom exists and that is not linked yet; runs
  // resync_gauge_link once when all five are linked again after a loss.
  void link_to_gauge();
  bool all_linked() const;
  bool gauge_link_down() const { return gauge_link_down_; }

  // At start-up, when linked: refresh FM_FS2K and take the aircraft position.
  void read_sim_block();
  // Refreshes FM_FS2K; a negative or NaN true airspeed or ground speed reads 0.
  void get_sim_values();
  // The full re-export after the link came back.
  void resync_gauge_link();
  // At shutdown: when all five are linked, report fmc_visible 4 and
  // panel_change 2, leaving every other byte as the gauge wrote it; then
  // unmap the five views.
  void report_end_and_unmap();

  const BlockLink& block(blocks::BlockId id) const { return links_[static_cast<std::size_t>(id)]; }
  // Told of every refresh that read a block and every write that reached
  // one (the program's trace).
  std::function<void(BlockMode, blocks::BlockId)> observer;
  std::size_t resync_count() const { return resyncs_; }

 private:
  BlockLink& slot(blocks::BlockId id) { return links_[static_cast<std::size_t>(id)]; }

  BlockHost& host_;
  BlockLink links_[blocks::kBlockCount];
  bool link_was_down_ = false;
  bool gauge_link_down_ = false;
  std::size_t resyncs_ = 0;
};

}  // namespace nc
