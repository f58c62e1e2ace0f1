// The program's values by name, as the scripts read and set them: every
// FmcState and EntryFlags field, a few frame values, and the shared-block
// fields ("eta[5]" names one element).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sharedblocks/catalog.h"

namespace nc::script {

// nullopt when there is no such name.
std::optional<std::string> get_value(std::string_view name);
// False (and `error` set) for an unknown name or a value that does not fit.
bool set_value(std::string_view name, std::string_view value, std::string& error);

// A block by the Navcomputer name ("Panel", "FltPlan") or the mapping name
// ("FM_Panel"), case-insensitive.
std::optional<blocks::BlockId> find_block(std::string_view name);
std::optional<std::string> get_block_field(std::span<const std::byte> block, blocks::BlockId id,
                                           std::string_view field);
bool set_block_field(std::span<std::byte> block, blocks::BlockId id, std::string_view field,
                     std::string_view value, std::string& error);

// Two values are the same: numerically when both are numbers, else as
// trimmed texts.
bool same_value(std::string_view a, std::string_view b);

}  // namespace nc::script
