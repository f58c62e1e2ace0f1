#pragma once
// Reading the programs' input files: the one way every file from outside is
// read.
//
// Only a regular file is read: a folder, a FIFO, a device or a socket where a
// file is expected is refused, and opening one never blocks (a FIFO without a
// writer would hold the program at its start).  The file is opened once, and
// what was opened is what is looked at and read.  Its size is checked before
// a byte is read (a sparse file of gigabytes is never taken in), and a file
// that grows while it is read is refused at the limit.  A refusal comes with
// the reason, for the caller's message, which names the file:
//   "no such file", "is a folder", "is not a regular file",
//   "is too large (N bytes, at most M)", "cannot be opened: <system's text>",
//   "cannot be read: <system's text>".

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ws {

// For a reader whose caller bounds the file otherwise (a program's own
// temporary file, a test's look at what was written).
inline constexpr std::uint64_t kAnySize = std::numeric_limits<std::uint64_t>::max();

// Reads a whole regular file of at most max_size bytes at a host path (not
// resolved); nullopt when it is missing, not a regular file, too large or
// unreadable, with the reason in `why` when it is given.  (ws::read_file_bytes
// is this without the reason.)
std::optional<std::string> read_regular_file(const std::filesystem::path& file, std::string* why,
                                             std::uint64_t max_size);

// The same as bytes.
std::optional<std::vector<std::byte>> read_file_image(const std::filesystem::path& file, std::string* why,
                                                      std::uint64_t max_size);

// The first bytes of a regular file of any size, at most `count` of them
// (fewer when the file is shorter), opened as above.
std::optional<std::string> read_file_head(const std::filesystem::path& file, std::size_t count, std::string* why);

// Why a file cannot be read by the above (the same texts), without reading
// it; empty when it can.
std::string unreadable_reason(const std::filesystem::path& file, std::uint64_t max_size);

// Opens a regular file of at most max_size bytes for reading, as the readers
// above do: the descriptor (the caller closes it) and the file's size, else
// -1 with the reason in `why`.  For readers that take a file a part at a time.
int open_regular_file(const std::filesystem::path& file, std::uint64_t max_size, std::uint64_t& size,
                      std::string* why);

// The check of a descriptor opened without waiting (O_NONBLOCK, as a writer
// that opens its target in a held folder does): its size when it is a
// regular file of at most max_size bytes, else nullopt with the reason.
std::optional<std::uint64_t> regular_file_size(int fd, std::uint64_t max_size, std::string* why);

// Reads an open regular file from where it stands to its end, never past
// max_size bytes (a file that grew past it is refused).
std::optional<std::string> read_open_file(int fd, std::uint64_t max_size, std::string* why);

// The reason for a file over a limit: "is too large (N bytes, at most M)".
std::string too_large_reason(std::uint64_t size, std::uint64_t max_size);

// "<file>: <why>", the file as its program text (name_text.h), for messages.
std::string file_failure(const std::filesystem::path& file, const std::string& why);

}  // namespace ws
