// Any bytes as a help text: the reader must end, stay within the text and
// give valid runs.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "navcomputer/extras/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto doc = nc::read_rtf(std::string_view(reinterpret_cast<const char*>(data), size));
  std::size_t total = 0;
  for (const auto& p : doc.paragraphs)
    for (const auto& r : p.runs) total += r.text.size();
  // Every input byte gives at most one character of at most four bytes.
  if (total > 4 * size + 4) __builtin_trap();
  return 0;
}
