/*
 * Holds the page's shared fix state and converts the record to file bytes and back.
 */
#include "navcomputer/route/fix_info_record.h"

namespace nc {

FixInfo g_fix_info;
std::string g_fix_copy_text;
std::int16_t g_fix_copy_row = 0;
std::function<void()> g_calc_fix_rad_dis;
std::int16_t g_fix_erase_prompt = 0;
float g_fix_entered_radial = 0;
float g_fix_entered_distance = 0;

std::array<std::byte, kFixInfoFileSize> pack(const FixInfo& fix) {
  std::array<std::byte, kFixInfoFileSize> out{};
  packed::Writer w(out);
  // 5 ident bytes, 38 floats and 5 shorts: 5 + 152 + 10 = 167.
  w(fix);
  return out;
}

FixInfo unpack_fix_info(std::span<const std::byte, kFixInfoFileSize> bytes) {
  FixInfo f;
  packed::Reader r(bytes);
  r(f);
  return f;
}

void clear_fix_info() {
  g_fix_info = FixInfo{};
  // Needs the explicit length: the literal alone would end at its first NUL, giving an empty view.
  g_fix_info.ident = std::string_view("\0\0\0\0\0", 5);
}

}  // namespace nc
