// Reading RIFF/WAVE files for programs that load waves from disk into
// buffers, and for checking generated sound files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/sound/sound.h"

namespace snd {

// A parsed wave image: the format and a view of its sample data inside the image.
struct WaveView {
  WaveFormat format;
  std::span<const std::byte> data;
};

// Walks the chunks of a RIFF/WAVE image ("fmt " of at least 14 bytes, "data";
// other chunks skipped, odd chunk sizes padded).  The chunk walk stops at the
// end given by the RIFF size or the end of the image, whichever comes first;
// a data chunk that claims more than the image holds is cut to what is there.
std::optional<WaveView> parse_wave(std::span<const std::byte> image);

// A whole wave file read into memory.
struct WaveFile {
  WaveFormat format;
  std::vector<std::byte> data;
};
// Larger than any wave the programs ship or a sound card would play whole.
inline constexpr std::uint64_t kWaveFileSizeLimit = std::uint64_t{16} << 20;
// Only a regular file of at most kWaveFileSizeLimit bytes that parses as a
// wave; nullopt otherwise, with the reason in `why` when given (the texts of
// ws::read_file_image, or "is no wave file").
std::optional<WaveFile> read_wave_file(const std::filesystem::path& path, std::string* why = nullptr);

// A canonical 44-byte-header PCM wave image of `pcm` in `format`.
std::vector<std::byte> make_wave(const WaveFormat& format, std::span<const std::byte> pcm);

}  // namespace snd
