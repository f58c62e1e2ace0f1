// Navcomputer's copies of the shared blocks: for each block the read copy
// (the block as last read) and the write copy (what the next write sends),
// and the export records the pages fill for the change queue.
#pragma once

#include "sharedblocks/catalog.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace nc {

using blocks::BlockId;

struct BlockCopies {
  blocks::Image<BlockId::FlightPlan> flight_plan;
  blocks::Image<BlockId::Panel> panel;
  blocks::Image<BlockId::Performance> performance;
  blocks::Image<BlockId::Change> change;
  blocks::Image<BlockId::FS2K> fs2k;

  std::span<std::byte> bytes(BlockId id);
};

extern BlockCopies g_read;    // the blocks as last read
extern BlockCopies g_write;   // what the next write of a block sends
// The export records: pages set a field here, then queue it.
extern blocks::Image<BlockId::FlightPlan> g_flight_plan_export;
extern blocks::Image<BlockId::Panel> g_panel_export;
extern blocks::Image<BlockId::Performance> g_performance_export;
extern blocks::Image<BlockId::Change> g_change_export;

}  // namespace nc
