// The copies of the shared blocks a saved plan holds, checked before any of
// them is taken or goes to the gauge: every real word finite, the places on
// the earth within range, and every count and index the gauge addresses
// records by within its records.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "sharedblocks/catalog.h"

namespace nc {

// Empty when the copy is sound; otherwise "<block> <field>=<value>: <why>"
// for the first word that is not (the block by its mapping name).
std::string block_copy_refusal(blocks::BlockId id, std::span<const std::byte> bytes);

}  // namespace nc
