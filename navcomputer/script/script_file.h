#pragma once
// A CDU key script's file, read whole through the programs' one reader
// before a line of it plays: a regular file of at most kKeyScriptLimit
// bytes.  A folder, a FIFO or a device in its place (/dev/zero among them)
// is refused at once with the reason, never played as an empty script and
// never waited on or read without end.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace nc::script {

// Far past any script (the longest here is a few kilobytes).
inline constexpr std::uint64_t kKeyScriptLimit = std::uint64_t{1} << 20;

// The script's text; nullopt with `why` set to the message ("cannot read
// "FILE": is not a regular file") when it cannot be played.
std::optional<std::string> read_key_script(const std::filesystem::path& file, std::string& why);

}  // namespace nc::script
