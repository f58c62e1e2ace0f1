// Arbitrary block contents from the gauge and arbitrary queue entries:
// the export must stay inside the blocks whatever the names and values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/link_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nc;
  std::size_t at = 0;
  // The gauge's blocks: the first bytes of the input, repeated.
  for (blocks::BlockId id : blocks::kLinkedBlocks) {
    auto dst = g_read.bytes(id);
    for (std::size_t i = 0; i < dst.size() && size; ++i) dst[i] = std::byte(data[(at + i) % size]);
  }
  auto gauge = g_read;
  // Queue entries: "SECTION field" texts split at NUL bytes.
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find('\0', pos), text.size());
    const std::string item = text.substr(pos, end - pos);
    const std::size_t blank = item.find(' ');
    add_change(item.substr(0, blank), blank == std::string::npos ? "" : item.substr(blank + 1));
    pos = end + 1;
  }
  export_changes(g_changes, [&](blocks::BlockId id) {
    const auto src = gauge.bytes(id);
    std::copy(src.begin(), src.end(), g_read.bytes(id).begin());
  });
  return 0;
}
