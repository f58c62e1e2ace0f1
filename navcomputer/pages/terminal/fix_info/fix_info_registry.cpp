// Hands the FIX INFO page's routines, keys and cycle update to the frame.

#include <ostream>
#include <string>
#include <vector>

#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/core/script_commands.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/flight_plan.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/pages/terminal/fix_info/fix_info_page.h"

namespace nc {

namespace {

// fixblock [expect TEXT]: the FIX INFO area of FM_Flight_Plan as last
// written to the gauge side: ident (NULs as dots), rows, the three distances, then
// the three radials.  With "expect" the text must match.
ScriptCommandResult fix_block_command(const std::vector<std::string>& words, std::ostream& out) {
  if (words.empty() || !rt::iequals(words[0], "fixblock")) return ScriptCommandResult::unknown;
  namespace fp = blocks::flight_plan;
  const auto& b = g_write.flight_plan;
  std::string text;
  for (std::size_t i = 0; i < 8; ++i) {
    const char c = static_cast<char>(b.bytes[fp::fix_info.ident.offset + i]);
    text += c == '\0' ? '.' : c;
  }
  const auto number = [](float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  };
  text += " rows " + std::to_string(b.get(fp::fix_info.rows)) + " distance";
  for (std::size_t r = 0; r < fp::kFixRows; ++r) text += " " + number(b.get(fp::fix_info.distance[r]));
  text += " radial";
  for (std::size_t r = 0; r < fp::kFixRows; ++r) text += " " + number(b.get(fp::fix_info.radial[r]));
  if (words.size() > 2 && rt::iequals(words[1], "expect")) {
    std::string want;
    for (std::size_t i = 2; i < words.size(); ++i) want += (i > 2 ? " " : "") + words[i];
    if (want != text) {
      out << "fixblock is \"" << text << "\", expected \"" << want << "\"\n";
      return ScriptCommandResult::failed;
    }
    return ScriptCommandResult::done;
  }
  out << "fixblock " << text << "\n";
  return ScriptCommandResult::done;
}

}  // namespace

void register_fix_info_page() {
  register_page_routine("draw_fix_info_page", draw_fix_info_page);
  register_lsk_handler("fix_info_lsk_1l", fix_info_lsk_1l);
  register_lsk_handler("fix_info_lsk_2l", fix_info_lsk_2l);
  register_lsk_handler("fix_info_lsk_3l", fix_info_lsk_3l);
  register_lsk_handler("fix_info_lsk_4l", fix_info_lsk_4l);
  register_lsk_handler("fix_info_lsk_5l", fix_info_lsk_5l);
  register_lsk_handler("fix_info_lsk_6l", fix_info_lsk_6l);
  register_update("update_fix_intersections", update_fix_intersections);
  g_calc_fix_rad_dis = calc_fix_rad_dis;
  static const bool chained = [] {
    register_script_command(fix_block_command);
    // Wrapped, not replaced: other parts add their start values too.
    auto before = hooks().init_part_globals;
    hooks().init_part_globals = [before] {
      if (before) before();
      g_fix_info.ident = std::string_view{};  // five blanks: no fix
    };
    return true;
  }();
  (void)chained;
}

}  // namespace nc
