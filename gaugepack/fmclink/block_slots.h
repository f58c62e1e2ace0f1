#pragma once
// The six shared blocks as the gauge module owns them: one slot per block,
// the six block operations, the opening of all blocks, and the default and
// clear contents written field by field.
//
// Every view handed out covers exactly the block's bytes; a block whose view
// is missing is simply not linked, and every writer checks for it.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/winsys/shared_memory.h"
#include "platform/winsys/windows.h"
#include "sharedblocks/catalog.h"
#include "sharedblocks/layout.h"

namespace gp {

struct BlockSlot {
  ws::HANDLE handle = 0;         // the open mapping handle, 0 when none
  ws::HANDLE create_handle = 0;  // the handle of the creation, released at the close
  std::byte* view = nullptr;     // the whole mapping, null when not mapped
  std::int32_t open = 0;         // 1 once the block is created and opened
  std::int32_t last_unmap = 1;   // 1: the next remap maps a fresh view
  ws::ATOM atom = 0;             // the announcing global atom
};

enum BlockOp : std::uint32_t { kOpCreate = 0, kOpOpen = 1, kOpRemap = 2, kOpFlush = 3, kOpUnmap = 4, kOpClose = 5 };

BlockSlot& block_slot(blocks::BlockId id);

// One operation on one block; an operation number above 5 does nothing.
void block_op(blocks::BlockId id, std::uint32_t op);
void fm_flight_plan_op(std::uint32_t op);
void fm_panel_op(std::uint32_t op);
void fm_performance_op(std::uint32_t op);
void fm_change_op(std::uint32_t op);
void fm_fs2k_op(std::uint32_t op);
void fm_autopilot_op(std::uint32_t op);

// Creates every block not open yet, in the order FM_Performance,
// FM_Flight_Plan, FM_Panel, FM_Change, FM_FS2K, FM_Autopilot; stops at the
// first that fails.  True when all six are open.
bool fmc_link_open_blocks();

// True when all six views are mapped.
bool fmc_link_all_mapped();

// Writes the defaults into all six blocks and flushes them; 0 (nothing
// written) unless all six views are mapped.
std::int32_t fmc_link_write_defaults();
// Writes the values of a closed link into all six blocks and flushes them
// (nothing unless all six views are mapped).
void fmc_link_clear_blocks();

// Back to the state of a freshly loaded module: no handle, view, flag or
// atom left in any slot (releases nothing; the closing road does that).
void fmc_link_forget_slots();

// The view of a block when it is mapped.
template <blocks::BlockId B>
std::optional<blocks::View<B>> block_view() {
  BlockSlot& s = block_slot(B);
  if (s.view == nullptr) return std::nullopt;
  return blocks::View<B>(std::span<std::byte>(s.view, blocks::block_size(B)));
}

}  // namespace gp
