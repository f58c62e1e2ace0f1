#include "navcomputer/route/fix_info_record.h"

namespace nc {

FixInfo g_fix_info;
std::string g_fix_copy_text;
std::int16_t g_fix_copy_row = 0;
std::function<void()> g_calc_fix_rad_dis;

void clear_fix_info() {
  g_fix_info = FixInfo{};
  g_fix_info.ident = std::string_view("\0\0\0\0\0", 5);
}

}  // namespace nc
