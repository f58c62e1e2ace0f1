/*
 * Turns start-up facts into decisions: the text from command_text feeds docking_wanted, whose
 * answer goes to startup_dock with the two window search results, while the other functions build
 * a window position, a caption and a path.
 */
#include "navcomputer/settings/startup.h"

#include <cmath>

namespace nc {

std::string command_text(const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ' ';
    out += args[i];
  }
  return out;
}

bool docking_wanted(std::string_view command, std::int16_t in_flt_sim) { return command == "/fs" || in_flt_sim == 1; }

StartupDock startup_dock(bool wanted, bool sim_window_found, bool popup_found) {
  if (!wanted) return StartupDock::Float;
  return sim_window_found && popup_found ? StartupDock::Docked : StartupDock::FloatAndRequest;
}

Corner centred_on(int left, int top, int right, int bottom, int w, int h) {
  // Widening to double before subtracting keeps right - left from overflowing int; a 1025 wide
  // rectangle with w = 100 gives 512.5 - 50 = 462.5, which rounds to 462.
  const double x = left + (static_cast<double>(right) - left) / 2.0 - w / 2.0;
  const double y = top + (static_cast<double>(bottom) - top) / 2.0 - h / 2.0;
  return {static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y))};
}

std::string fmc_caption(std::string_view ident_name) {
  const auto b = ident_name.find_first_not_of(' ');
  std::string_view t;
  if (b != std::string_view::npos) t = ident_name.substr(b, ident_name.find_last_not_of(' ') - b + 1);
  return std::string(t) + " FMC";
}

std::string fs_folder_of(std::string_view program_folder) { return std::string(program_folder) + "\\..\\.."; }

}  // namespace nc
