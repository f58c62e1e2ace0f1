#pragma once
// Fields of the shared blocks by their scenario names: "num_wpt", "vpt[2]",
// "wpt[3].lat", "hold_pt[0].corner_lon[2]", with the block by its mapping
// name ("FM_Panel") or block name ("Panel").

#include <cstddef>
#include <cstdint>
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

// A view of a block's mapping, opened by the program that shares it.
struct MappedBlock {
    std::uintptr_t handle = 0;
    unsigned char* base = nullptr;
    MappedBlock() = default;
    MappedBlock(const MappedBlock&) = delete;
    MappedBlock& operator=(const MappedBlock&) = delete;
    ~MappedBlock();
};
// Why a mapping of `size` bytes under the block's name is refused.
std::string block_size_refusal(blocks::BlockId id, std::uint32_t size);
// The refusal of the first of the six blocks whose mapping exists with
// another size than the block's; empty when none does.
std::string wrong_size_blocks();

// Maps the block's mapping (only at the block's own size) for reading or
// writing; false with an error.
bool map_block(MappedBlock& m, blocks::BlockId id, bool write, std::string& error);

// One field of a shared block as a number or text; nullopt with an error.
struct BlockValue {
    double number = 0;
    std::string text;
    bool is_text = false;
};
std::optional<BlockValue> read_block(std::string_view block, std::string_view field, std::string& error);

}  // namespace simhost
