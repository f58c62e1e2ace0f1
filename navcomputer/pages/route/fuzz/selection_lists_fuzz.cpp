// The gate-position decoder and the saved-plan header reader on arbitrary
// bytes; the first four bytes name the airport.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "navcomputer/pages/route/selection_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  const std::string airport(reinterpret_cast<const char*>(data), size < 4 ? size : 4);
  static std::array<nc::GatePositionRecord, nc::kGatePositionRecords> out;
  // -1 is a refused file; anything else counts records the bytes hold.
  const std::int16_t n = nc::decode_gate_positions(bytes, airport, out);
  if (n < -1 || static_cast<std::size_t>(n < 0 ? 0 : n) > nc::kGatePositionRecords ||
      static_cast<std::size_t>(n < 0 ? 0 : n) * nc::kGatePositionRecordSize > size)
    __builtin_trap();
  if (const auto header = nc::read_saved_plan_header(bytes)) {
    if (header->first.size() != 30 || header->description.size() != 30) __builtin_trap();
  }
  return 0;
}
