// What the gauge writes into the shared blocks when it creates them (and
// again when Navcomputer asks with current_point 7777), and what it leaves in
// them when the link closes.  One table for both programs: the gauge writes
// it into its mappings, the empty-plan template carries it as its block
// images.
#pragma once

#include <cstddef>
#include <span>

#include "sharedblocks/layout.h"

namespace blocks {

// Writes the defaults of block `id` into `bytes` (the block's exact size).
// FM_Flight_Plan is written field by field as the gauge does: of each ident
// only its first byte, and nothing of a waypoint's word at offset 48.
void write_block_defaults(BlockId id, std::span<std::byte> bytes);

// The contents of a closed link: every word 0 but lnav and vnav (-1).
void write_block_clear(BlockId id, std::span<std::byte> bytes);

// An image of a block holding its defaults (from zero bytes).
template <BlockId B>
Image<B> default_image() {
  Image<B> image;
  write_block_defaults(B, image.bytes);
  return image;
}

}  // namespace blocks
