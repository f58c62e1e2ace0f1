#pragma once
// Fields of the shared blocks by their scenario names: "num_wpt", "vpt[2]",
// "wpt[3].lat", "hold_pt[0].corner_lon[2]", with the block by its mapping
// name ("FM_Panel") or block name ("Panel").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sharedblocks/catalog.h"

namespace simhost {

struct BlockField {
    blocks::BlockId block;
    std::size_t offset;      // bytes from the block's start
    blocks::FieldType type;  // Int32, Float32 or Ident
};

// The field, or nullopt with error set.
std::optional<BlockField> locate_block_field(std::string_view block, std::string_view field, std::string& error);

}  // namespace simhost
