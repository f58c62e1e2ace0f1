/*
 * Runs format_tooltip on arbitrary bytes with two fixed arguments.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/panel/tooltip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const panel::TooltipValue args[2] = {{123.456, "TEXT"}, {-1e300, nullptr}};
  // The input has no terminator, so size alone bounds the view.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)panel::format_tooltip(text, args);
  return 0;
}
