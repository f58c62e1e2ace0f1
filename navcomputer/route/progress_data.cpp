/*
 * Packs and unpacks progress records through ProgressData::visit, whose field order fixes the
 * saved byte layout.
 */
#include "navcomputer/route/progress_data.h"

namespace nc {

ProgressData g_progress;

std::array<std::byte, kProgressDataFileSize> pack(const ProgressData& progress) {
  std::array<std::byte, kProgressDataFileSize> out{};
  packed::Writer w(out);
  w(progress);
  return out;
}

ProgressData unpack_progress_data(std::span<const std::byte, kProgressDataFileSize> bytes) {
  ProgressData p;
  packed::Reader r(bytes);
  r(p);
  return p;
}

// from_alt becomes 0 here, not the 99999 that means no passage recorded.
void clear_progress_data() { g_progress = {}; }

}  // namespace nc
