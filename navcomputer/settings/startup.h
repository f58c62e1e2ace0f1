// The decisions of the start-up, apart from the windows they act on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

// The command-line text: the arguments after the program, joined by blanks.
std::string command_text(const std::vector<std::string>& args);

// Docking is wanted when the command text is exactly "/fs" (case-sensitive,
// the whole text) or the setting In_FltSim is 1.
bool docking_wanted(std::string_view command, std::int16_t in_flt_sim);

enum class StartupDock {
  Docked,            // both windows found: the CDU goes into the pop-up
  FloatAndRequest,   // docking wanted but a window is missing: own window, fmc_visible 5 queued
  Float,             // no docking wanted: own window
};
StartupDock startup_dock(bool wanted, bool sim_window_found, bool popup_found);

// The top-left corner that centres a w x h window on the rectangle
// (left, top, right, bottom), each rounded half to even.
struct Corner {
  int left, top;
  bool operator==(const Corner&) const = default;
};
Corner centred_on(int left, int top, int right, int bottom, int w, int h);

// The window caption: the trimmed ident name followed by " FMC".
std::string fmc_caption(std::string_view ident_name);

// fs_folder: the program folder and "\..\..", resolved.
std::string fs_folder_of(std::string_view program_folder);

// The window titles and classes the program looks for.
inline constexpr std::string_view kSimMainClass = "FS98MAIN";
inline constexpr std::string_view kPopupTitle = "Skyrail 737 FMC Pop";
inline constexpr std::string_view kNotActiveText = "Skyrail 737-400 Panel Not Active";

// Twips to pixels at 96 dots per inch (15 twips a pixel), and back; the
// twips of a pixel size saturate at the 32-bit range.
inline constexpr int kTwipsPerPixel = 15;
constexpr int twips_to_pixels(std::int32_t twips) { return twips / kTwipsPerPixel; }
constexpr std::int32_t pixels_to_twips(int pixels) {
  const std::int64_t t = std::int64_t{pixels} * kTwipsPerPixel;
  return t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(t);
}

}  // namespace nc
