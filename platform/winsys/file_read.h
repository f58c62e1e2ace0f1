#pragma once
// Reading the programs' input files whole.
//
// Only a regular file is read: a folder, a FIFO, a device or a socket where a
// file is expected is refused, and opening one never blocks (a FIFO without a
// writer would hold the program at its start).  A refusal comes with the
// reason, for the caller's message, which names the file.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ws {

// Reads a whole regular file at a host path (not resolved); nullopt when it
// is missing, not a regular file or unreadable, with the reason in `why`
// ("no such file", "is a folder", "is not a regular file", or the system's
// text of the error) when it is given.  A file larger than max_size is
// refused unread ("is larger than <max_size> bytes").  (ws::read_file_bytes
// is this without the reason.)
inline constexpr std::uint64_t kAnySize = std::numeric_limits<std::uint64_t>::max();
std::optional<std::string> read_regular_file(const std::filesystem::path& file, std::string* why = nullptr,
                                             std::uint64_t max_size = kAnySize);

// The same as bytes.
std::optional<std::vector<std::byte>> read_file_image(const std::filesystem::path& file,
                                                      std::string* why = nullptr,
                                                      std::uint64_t max_size = kAnySize);

// Why a file cannot be read by the above (the same texts), without reading
// it; empty when it can.
std::string unreadable_reason(const std::filesystem::path& file, std::uint64_t max_size = kAnySize);

// "<file>: <why>", the file as its program text (name_text.h), for messages.
std::string file_failure(const std::filesystem::path& file, const std::string& why);

}  // namespace ws
