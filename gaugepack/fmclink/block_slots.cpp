#include "gaugepack/fmclink/block_slots.h"

#include <array>
#include <string_view>

#include "platform/winsys/atoms.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/block_defaults.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp {

namespace {

using blocks::BlockId;

std::array<BlockSlot, blocks::kBlockCount> g_slots{};

// Writes the shared table's defaults (or the closed link's values) into a
// mapped block; an unmapped block is left alone.
template <BlockId B>
void write_block(bool defaults) {
  const auto view = block_view<B>();
  if (!view) return;
  if (defaults)
    blocks::write_block_defaults(B, view->bytes());
  else
    blocks::write_block_clear(B, view->bytes());
}

void write_all(bool defaults) {
  write_block<BlockId::Performance>(defaults);
  write_block<BlockId::Panel>(defaults);
  write_block<BlockId::Change>(defaults);
  write_block<BlockId::FlightPlan>(defaults);
  write_block<BlockId::FS2K>(defaults);
  write_block<BlockId::Autopilot>(defaults);
}

void flush_all_six() {
  for (BlockId id : {BlockId::FlightPlan, BlockId::Panel, BlockId::Performance, BlockId::FS2K, BlockId::Change,
                     BlockId::Autopilot})
    block_op(id, kOpFlush);
}

}  // namespace

BlockSlot& block_slot(BlockId id) { return g_slots[static_cast<std::size_t>(id)]; }

void block_op(BlockId id, std::uint32_t op) {
  BlockSlot& s = block_slot(id);
  const blocks::BlockSpec& spec = blocks::spec(id);
  const auto size = static_cast<std::uint32_t>(spec.size);
  switch (op) {
    case kOpCreate: {
      const ws::HANDLE created = ws::CreateFileMapping(spec.mapping_name, size, ws::PAGE_READWRITE);
      if (created == 0) return;
      // Keep the creation's handle so that the close can release it; a second
      // creation in the same process finds the mapping with its contents.
      if (s.create_handle != 0) ws::CloseHandle(s.create_handle);
      s.create_handle = created;
      if (s.handle != 0) ws::CloseHandle(s.handle);
      s.handle = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, spec.mapping_name);
      s.open = s.handle != 0 ? 1 : 0;
      if (s.atom == 0) s.atom = ws::GlobalAddAtom(spec.atom);
      if (s.view != nullptr) ws::UnmapViewOfFile(s.view);
      s.view = nullptr;
      // A mapping smaller than the block (someone else's under our name)
      // is never mapped: nothing may be read or written past its end.
      if (s.handle != 0 && ws::MappingSize(s.handle) >= size)
        s.view = static_cast<std::byte*>(ws::MapViewOfFile(s.handle, ws::FILE_MAP_ALL_ACCESS, 0, 0, size));
      s.last_unmap = s.view != nullptr ? 0 : 1;
      if (s.view != nullptr) ws::FlushViewOfFile(s.view, size);
      s.open = s.handle != 0 ? 1 : 0;
      return;
    }
    case kOpOpen: {
      const ws::HANDLE h = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, spec.mapping_name);
      if (h != 0 && s.handle != 0 && s.handle != h) ws::CloseHandle(s.handle);
      s.handle = h;
      s.open = h != 0 ? 1 : 0;
      return;
    }
    case kOpRemap: {
      if (s.view != nullptr) s.last_unmap = ws::UnmapViewOfFile(s.view) ? 1 : 0;
      if (s.last_unmap != 1) return;  // the old view stays in place
      s.view = nullptr;
      if (s.handle != 0 && ws::MappingSize(s.handle) >= size)
        s.view = static_cast<std::byte*>(ws::MapViewOfFile(s.handle, ws::FILE_MAP_ALL_ACCESS, 0, 0, size));
      // A failed mapping leaves the block unlinked, and the next remap tries again.
      s.last_unmap = s.view != nullptr ? 0 : 1;
      return;
    }
    case kOpFlush:
      if (s.view != nullptr) ws::FlushViewOfFile(s.view, size);
      return;
    case kOpUnmap:
      if (s.view != nullptr) ws::UnmapViewOfFile(s.view);
      s.view = nullptr;
      s.last_unmap = 1;
      return;
    case kOpClose:
      if (s.handle != 0) ws::CloseHandle(s.handle);
      if (s.create_handle != 0) ws::CloseHandle(s.create_handle);
      s.handle = 0;
      s.create_handle = 0;
      s.open = 0;
      return;
    default:
      return;
  }
}

void fm_flight_plan_op(std::uint32_t op) { block_op(BlockId::FlightPlan, op); }
void fm_panel_op(std::uint32_t op) { block_op(BlockId::Panel, op); }
void fm_performance_op(std::uint32_t op) { block_op(BlockId::Performance, op); }
void fm_change_op(std::uint32_t op) { block_op(BlockId::Change, op); }
void fm_fs2k_op(std::uint32_t op) { block_op(BlockId::FS2K, op); }
void fm_autopilot_op(std::uint32_t op) { block_op(BlockId::Autopilot, op); }

bool fmc_link_open_blocks() {
  for (BlockId id : {BlockId::Performance, BlockId::FlightPlan, BlockId::Panel, BlockId::Change, BlockId::FS2K,
                     BlockId::Autopilot}) {
    if (block_slot(id).open != 0) continue;
    block_op(id, kOpCreate);
    if (block_slot(id).open == 0) return false;
  }
  return true;
}

bool fmc_link_all_mapped() {
  for (const BlockSlot& s : g_slots)
    if (s.view == nullptr) return false;
  return true;
}

std::int32_t fmc_link_write_defaults() {
  if (!fmc_link_all_mapped()) return 0;
  write_all(true);
  flush_all_six();
  return 1;
}

void fmc_link_clear_blocks() {
  if (!fmc_link_all_mapped()) return;
  write_all(false);
  flush_all_six();
}

void fmc_link_forget_slots() { g_slots.fill(BlockSlot{}); }

}  // namespace gp
