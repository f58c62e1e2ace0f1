#include "navcomputer/script/memory_host.h"

#include "platform/winsys/clock.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace nc::script {

namespace {

using blocks::BlockId;

// The gauge's start values of the words that do not start at 0.
void write_start_values(MemoryBlockHost& h) {
  namespace pn = blocks::panel;
  namespace pf = blocks::performance;
  namespace ch = blocks::change;
  blocks::View<BlockId::Panel> panel(h.block(BlockId::Panel));
  panel.set(pn::fmc_power_a, 1);
  panel.set(pn::fmc_power_b, 1);
  blocks::View<BlockId::Performance> perf(h.block(BlockId::Performance));
  perf.set(pf::clbspd, 270);
  perf.set(pf::clbmach, 0.76f);
  perf.set(pf::crzspd, 335);
  perf.set(pf::crzmach, 0.78f);
  perf.set(pf::desspd, 270);
  perf.set(pf::desmach, 0.77f);
  perf.set(pf::clbtype, 1);
  perf.set(pf::tr_alt, 1500);
  perf.set(pf::eng_rating, 24);
  perf.set(pf::tgt_altitude, 10000.0f);
  perf.set(pf::mcp_altitude, 10000.0f);
  perf.set(pf::gw, 120000);
  perf.set(pf::crz_altitude, 29000.0f);
  perf.set(pf::sel, 999);
  perf.set(pf::step_altitude, 99999);
  blocks::View<BlockId::Change> change(h.block(BlockId::Change));
  change.set(ch::fltplan_change, 1);
  change.set(ch::panel_change, 1);
  change.set(ch::perf_change, 1);
  change.set(ch::current_point, 1);
  change.set(ch::spd_alt_rest, 250100);
  blocks::View<BlockId::FlightPlan> plan(h.block(BlockId::FlightPlan));
  plan.set(blocks::flight_plan::current_point, 1);
  plan.set(blocks::flight_plan::cur_hold, blocks::flight_plan::kNoHold);
}

std::size_t slot(BlockId id) { return static_cast<std::size_t>(id); }

}  // namespace

MemoryBlockHost::MemoryBlockHost(bool linked) : linked_(linked) {
  for (BlockId id : blocks::kLinkedBlocks) blocks_[slot(id)].assign(blocks::spec(id).size, std::byte{0});
  write_start_values(*this);
  update_clock();
}

bool MemoryBlockHost::atom_exists(std::string_view atom) {
  if (!linked_) return false;
  for (BlockId id : blocks::kLinkedBlocks)
    if (blocks::spec(id).atom == atom) return true;
  return false;
}

std::uintptr_t MemoryBlockHost::open_mapping(std::string_view name) {
  if (!linked_) return 0;
  for (BlockId id : blocks::kLinkedBlocks)
    if (blocks::spec(id).mapping_name == name) return slot(id) + 1;
  return 0;
}

std::byte* MemoryBlockHost::map_view(std::uintptr_t handle, std::size_t size) {
  if (handle == 0 || handle > blocks_.size()) return nullptr;
  std::vector<std::byte>& b = blocks_[handle - 1];
  return b.size() < size ? nullptr : b.data();
}

std::span<std::byte> MemoryBlockHost::block(BlockId id) { return blocks_.at(slot(id)); }

void MemoryBlockHost::update_clock() {
  namespace fs = blocks::fs2k;
  const ws::SystemTime t = ws::GetSystemTime();
  blocks::View<BlockId::FS2K> v(block(BlockId::FS2K));
  v.set(fs::sim_hour, t.hour);
  v.set(fs::sim_minute, t.minute);
  v.set(fs::sim_second, t.second);
  ws::SystemTime jan1{};
  jan1.year = t.year;
  jan1.month = 1;
  jan1.day = 1;
  const std::int64_t day = (ws::fromSystemTime(t) - ws::fromSystemTime(jan1)) / 86400000 + 1;
  v.set(fs::sim_day, static_cast<std::int32_t>(day));
}

void MemoryBlockHost::mark_changed_by_gauge(BlockId id) {
  namespace ch = blocks::change;
  blocks::View<BlockId::Change> change(block(BlockId::Change));
  if (id == BlockId::FlightPlan) change.set(ch::fltplan_change, 3);
  else if (id == BlockId::Panel) change.set(ch::panel_change, 3);
  else if (id == BlockId::Performance) change.set(ch::perf_change, 3);
}

}  // namespace nc::script
