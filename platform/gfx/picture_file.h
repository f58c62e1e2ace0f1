#pragma once
// Reading a picture file (BMP and the other formats Qt reads) with the checks
// of every input file: only a regular file of bounded size is read (a FIFO
// never blocks, a link to a device is refused), and a file that holds no
// picture is refused with the reason.

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace gfx {

// Larger than any picture the programs ship (the largest is about 3 MB).
inline constexpr std::uint64_t kPictureFileLimit = std::uint64_t{32} << 20;

// The picture of `file`, or nullopt with the reason in `why` ("no such file",
// "is a folder", "is not a regular file", "is larger than N bytes", "holds
// no picture", or the system's text of a read error).
std::optional<QImage> read_picture_file(const std::filesystem::path& file, std::string* why = nullptr,
                                        std::uint64_t max_size = kPictureFileLimit);

}  // namespace gfx
