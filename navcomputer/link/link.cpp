/*
 * Moves whole blocks between shared memory and the program's own records: a refresh copies a
 * mapped view into g_read, and a write copies g_write out through that view. Views are mapped by a
 * refresh alone, so a write needs an earlier one that succeeded. link_to_gauge opens and reads the
 * blocks as their atoms appear; after a loss it runs resync_gauge_link, which fills the export
 * records from g_fmc and queues the names of their fields. Those fields reach the blocks later,
 * when the main cycle drains the change queue.
 */
#include "navcomputer/link/link.h"

#include <algorithm>
#include <cmath>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "sharedblocks/codes.h"

namespace nc {

namespace pn = blocks::panel;
namespace pf = blocks::performance;
namespace ch = blocks::change;
namespace fs = blocks::fs2k;

void GaugeLink::map_shared_block(BlockMode mode, std::string_view block_name) {
  if (const auto id = blocks::block_by_name(block_name)) map_shared_block(mode, *id);
}

void GaugeLink::map_shared_block(BlockMode mode, blocks::BlockId id) {
  // Autopilot has no part in this link, so every mode leaves its slot untouched.
  if (id == blocks::BlockId::Autopilot) return;
  const blocks::BlockSpec& spec = blocks::spec(id);
  BlockLink& b = slot(id);
  switch (mode) {
    case BlockMode::Open:
      b.handle = host_.open_mapping(spec.mapping_name);
      break;
    case BlockMode::Refresh: {
      // The old view must go before a new one is mapped. view_unmapped is still true after a
      // failed map, so a block left without a view passes the check below and is tried again.
      if (b.view) {
        b.view_unmapped = host_.unmap_view(b.view);
        if (b.view_unmapped) b.view = nullptr;
      }
      if (!b.view_unmapped) break;  // the old view and the read copy stay
      // A block whose mapping could not be opened when it was linked is
      // opened again here, so that it recovers once the mapping exists.
      if (b.handle == 0) b.handle = host_.open_mapping(spec.mapping_name);
      b.view = host_.map_view(b.handle, spec.size);
      if (!b.view) break;
      const auto copy = g_read.bytes(id);
      std::copy_n(b.view, spec.size, copy.begin());
      b.view_unmapped = false;
      if (observer) observer(mode, id);
      break;
    }
    // Stores every byte of the block, not just the changed fields, so g_write must already hold
    // the gauge's current values for the rest or they are overwritten.
    case BlockMode::Write: {
      if (!b.view) break;  // never write through a view that failed to map
      const auto copy = g_write.bytes(id);
      std::copy(copy.begin(), copy.end(), b.view);
      host_.flush_view(b.view, spec.size);
      if (observer) observer(mode, id);
      break;
    }
    // The handle is kept, so a later refresh can map the block again without opening it.
    case BlockMode::Unmap:
      if (b.view) {
        b.view_unmapped = host_.unmap_view(b.view);
        if (b.view_unmapped) b.view = nullptr;
      }
      break;
  }
}

// Tests the linked flags alone: a block whose atom exists but whose mapping failed to open still
// counts as linked.
bool GaugeLink::all_linked() const {
  return std::all_of(std::begin(blocks::kLinkedBlocks), std::end(blocks::kLinkedBlocks),
                     [&](blocks::BlockId id) { return block(id).linked; });
}

void GaugeLink::link_to_gauge() {
  bool present[5];
  for (std::size_t i = 0; i < 5; ++i) present[i] = host_.atom_exists(blocks::spec(blocks::kLinkedBlocks[i]).atom);
  for (std::size_t i = 0; i < 5; ++i) {
    const blocks::BlockId id = blocks::kLinkedBlocks[i];
    BlockLink& b = slot(id);
    if (!present[i]) {
      // Clearing the flag is what makes the block be opened and read again once its atom returns.
      b.linked = false;
    } else if (!b.linked) {
      map_shared_block(BlockMode::Open, id);
      map_shared_block(BlockMode::Refresh, id);
      b.linked = true;
    }
  }
  if (all_linked()) {
    gauge_link_down_ = false;
    // A first call that finds an atom missing also sets link_was_down_, so starting before the
    // gauge leads to one resync, while linking at the first attempt leads to none.
    if (link_was_down_) {
      resync_gauge_link();
      link_was_down_ = false;
    }
  } else {
    link_was_down_ = true;
    gauge_link_down_ = true;
  }
}

void GaugeLink::read_sim_block() {
  if (!all_linked()) return;
  map_shared_block(BlockMode::Refresh, blocks::BlockId::FS2K);
  g_fmc.start_lat = g_read.fs2k.get(fs::sim_latitude);
  g_fmc.start_lon = g_read.fs2k.get(fs::sim_longitude);
}

void GaugeLink::get_sim_values() {
  map_shared_block(BlockMode::Refresh, blocks::BlockId::FS2K);
  for (const auto f : {fs::sim_tas, fs::sim_ground_speed}) {
    const float v = g_read.fs2k.get(f);
    // NaN compares false with everything, so it needs its own test. Only the copy in g_read is
    // corrected, and the next refresh brings the raw value back.
    if (std::isnan(v) || v < 0.0f) g_read.fs2k.set(f, 0.0f);
  }
}

void GaugeLink::resync_gauge_link() {
  ++resyncs_;
  using blocks::BlockId;
  for (BlockId id : {BlockId::Panel, BlockId::Performance, BlockId::Change, BlockId::FlightPlan, BlockId::FS2K})
    map_shared_block(BlockMode::Refresh, id);
  if (hooks().recompute_derived) hooks().recompute_derived();

  auto& panel = g_panel_export;
  panel.set(pn::v1, g_fmc.takeoff_v1);
  panel.set(pn::vr, g_fmc.takeoff_vr);
  panel.set(pn::v2, g_fmc.takeoff_v2);
  panel.set(pn::vref_flap, g_fmc.app_flap);

  auto& perf = g_performance_export;
  perf.set(pf::clbspd, g_fmc.tgt_clb_spd);
  perf.set(pf::clbmach, g_fmc.tgt_clb_mach);
  perf.set(pf::crzspd, g_fmc.tgt_crz_spd);
  perf.set(pf::crzmach, g_fmc.tgt_crz_mach);
  perf.set(pf::desspd, g_fmc.tgt_des_spd);
  perf.set(pf::desmach, g_fmc.tgt_des_mach);
  // Ratings 0, 1 and 2 become 24, 22 and 20; with another rating the export keeps the word it had.
  if (g_fmc.to_rating >= 0 && g_fmc.to_rating <= 2) perf.set(pf::eng_rating, 24 - 2 * g_fmc.to_rating);
  perf.set(pf::destype, g_fmc.des_path_mode);
  perf.set(pf::clbtype, g_fmc.clb_rating);
  // The gauge's own value wins unless it is 0.
  if (g_read.performance.get(pf::tr_alt) == 0) perf.set(pf::tr_alt, g_fmc.tr_alt);
  perf.set(pf::sel, g_flags.sel_temp_entered ? g_fmc.sel_temp : 999);
  g_fmc.gross_weight = g_read.fs2k.get(fs::sim_fuel_weight) + g_fmc.zfw;
  // A sum of 62.5 is exported as 62500, while 50 or less gives 120000. NaN fails this comparison
  // and is caught by isfinite below; the 2.0e9 limit keeps the cast within 32 bits.
  if (g_fmc.gross_weight <= 50.0f) {
    perf.set(pf::gw, 120000);
  } else {
    const double lb = std::nearbyint(static_cast<double>(g_fmc.gross_weight) * 1000.0);
    perf.set(pf::gw, std::isfinite(lb) && std::fabs(lb) < 2.0e9 ? static_cast<std::int32_t>(lb) : 120000);
  }
  perf.set(pf::crz_altitude, static_cast<float>(g_fmc.crz_alt));
  perf.set(pf::oat, g_fmc.oat);

  auto& chg = g_change_export;
  // The point is raised to at least 1 before the target altitude hooks receive it.
  if (plan_current_point() < 1) {
    set_plan_current_point(1);
    chg.set(ch::current_point, 1);
  } else {
    chg.set(ch::current_point, plan_current_point());
  }
  const std::int16_t point = plan_current_point();
  if (hooks().calc_climb_target_altitude) hooks().calc_climb_target_altitude(point, false);
  if (hooks().calc_descent_target_altitude) hooks().calc_descent_target_altitude(point, false);

  chg.set(ch::route_status, g_fmc.route_status);
  for (const auto f : {ch::climb_status, ch::cruise_status, ch::descent_status, ch::hold_status}) chg.set(f, 0);
  if (hooks().recompute_etas) hooks().recompute_etas();

  // Queues 25 entries: 1 for FLTP, 4 for PANL, 14 for PERF and 6 for CHNG. The names are matched
  // as text, so they must be spelled as the queue knows them.
  add_change("FLTP", "ALL");
  for (const char* f : {"v1", "v2", "vr", "vref_flap"}) add_change("PANL", f);
  for (const char* f : {"clbspd", "clbmach", "crzspd", "crzmach", "desspd", "desmach", "eng_rating", "clbtype",
                        "destype", "tr_alt", "sel", "gw", "crz_altitude", "oat"})
    add_change("PERF", f);
  for (const char* f :
       {"current_point", "route_status", "climb_status", "cruise_status", "descent_status", "hold_status"})
    add_change("CHNG", f);
}

void GaugeLink::report_end_and_unmap() {
  if (!all_linked()) return;
  map_shared_block(BlockMode::Refresh, blocks::BlockId::Panel);
  map_shared_block(BlockMode::Refresh, blocks::BlockId::Change);
  // A write replaces the whole block, so both start from the copies just refreshed. The writes
  // come before the unmapping because they need the views.
  g_write.panel = g_read.panel;
  g_write.change = g_read.change;
  g_write.panel.set(pn::fmc_visible, blocks::fmc_visible::kUndocked);
  g_write.change.set(ch::panel_change, blocks::change_code::kByNavcomputer);
  map_shared_block(BlockMode::Write, blocks::BlockId::Panel);
  map_shared_block(BlockMode::Write, blocks::BlockId::Change);
  for (blocks::BlockId id : blocks::kLinkedBlocks) map_shared_block(BlockMode::Unmap, id);
}

}  // namespace nc
