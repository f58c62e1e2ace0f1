// The six shared blocks: names, atoms, section codes and field tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "sharedblocks/layout.h"

namespace blocks {

enum class FieldType : std::uint8_t {
  Int32,    // signed 32-bit, little-endian
  Float32,  // IEEE single, little-endian
  Ident,    // 8 ANSI bytes, NUL-padded
  Record,   // a run of records with a layout of its own (wpt, rwy, hold_pt, fix_info)
};

// One named field of a block: `count` values of `type` starting at `offset`.
struct FieldInfo {
  std::string_view name;
  std::size_t offset;
  FieldType type;
  std::size_t count = 1;
  std::size_t width = 4;  // bytes of the whole field

  constexpr std::size_t end() const { return offset + width; }
};

constexpr FieldInfo int_field(std::string_view n, std::size_t off, std::size_t count = 1) {
  return {n, off, FieldType::Int32, count, 4 * count};
}
constexpr FieldInfo float_field(std::string_view n, std::size_t off, std::size_t count = 1) {
  return {n, off, FieldType::Float32, count, 4 * count};
}
constexpr FieldInfo ident_field(std::string_view n, std::size_t off) { return {n, off, FieldType::Ident, 1, 8}; }
constexpr FieldInfo record_field(std::string_view n, std::size_t off, std::size_t count, std::size_t rec) {
  return {n, off, FieldType::Record, count, count * rec};
}

struct BlockSpec {
  BlockId id;
  std::string_view mapping_name;  // the named file mapping
  std::size_t size;
  std::string_view atom;          // the global atom that announces the block
  std::string_view block_name;    // Navcomputer's name for the block ("" = none)
  std::string_view section;       // the change-queue section code ("" = none)
};

inline constexpr BlockSpec kBlocks[kBlockCount] = {
    {BlockId::FlightPlan, "FM_Flight_Plan", 6156, "QNVLINKFMC", "FltPlan", "FLTP"},
    {BlockId::Panel, "FM_Panel", 108, "QNVLINKPANEL", "Panel", "PANL"},
    {BlockId::Performance, "FM_Performance", 120, "QNVLINKPERF", "Performance", "PERF"},
    {BlockId::Change, "FM_Change", 472, "QNVLINKCHNG", "Change", "CHNG"},
    {BlockId::FS2K, "FM_FS2K", 96, "QNVLINKFS2K", "FS2K", ""},
    {BlockId::Autopilot, "FM_Autopilot", 24, "QNVLINKAUTOPILOT", "", ""},
};

constexpr const BlockSpec& spec(BlockId id) { return kBlocks[static_cast<std::size_t>(id)]; }

// The five blocks Navcomputer links, in its link order.
inline constexpr BlockId kLinkedBlocks[5] = {BlockId::FlightPlan, BlockId::Panel, BlockId::Performance,
                                             BlockId::Change, BlockId::FS2K};

// Lookups by the texts the programs use.  Section codes compare exactly here;
// callers that accept free text trim and upper-case first.
std::optional<BlockId> block_by_name(std::string_view block_name);
std::optional<BlockId> block_by_section(std::string_view section);

// The named fields of a block, in block order.
std::span<const FieldInfo> fields(BlockId id);
// The field of that exact name (names compare case-sensitively), or null.
const FieldInfo* find_field(BlockId id, std::string_view name);

// Copies the bytes of one field from `src` to `dst` (both of the block's size).
void copy_field(const FieldInfo& f, std::span<const std::byte> src, std::span<std::byte> dst);

}  // namespace blocks
