// The configuration file and the aircraft weights.
//
// Settings are read from the file named after the executable with ".cfg"
// (Navcomputer42-300.cfg for that model's copy) and written to the fixed
// "Navcomputer.cfg" beside it.  A key the executable's file lacks is read
// from Navcomputer.cfg, so that a model's copy sees what it saved.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "navcomputer/core/fmc_state.h"

namespace nc {

struct FmcSettings {
  // Twips.  The file keeps them as 16-bit values (read with an overflow
  // check, clamped to 7620 x 11520 at most before they are written); in
  // memory they are wide, so that a window on any screen size fits.
  std::int32_t Width = 0, Height = 0;
  float window_scale = 0;
  std::int16_t In_FltSim = 0, cdu_intensity = 0;
  std::int16_t startup_lighting_mode = 0, current_lighting_mode = 0;
  bool auto_day_applied = false, auto_night_applied = false;
  // A lighting mode set by hand (EXEC command, FMC SETTINGS): the automatic
  // lighting leaves the mode alone.
  bool lighting_override = false;
  std::int16_t Pause_At_TOD = 0, Prompt_on_Exit = 0, Hide_Tutorials = 0;
  std::int16_t RequiredMouseMove = 0, FocusTime = 0, Units = 0;
  std::string IdentName, ImageFolder, AircraftFolder;
  std::int16_t alt_acq_mode = 0;  // 0 HARD, 1 MODERATE, 2 SOFT
  // Min/Max GW, ZFW and FUEL in lbs and kgs, in the order of the keys.
  std::array<float, 12> weight_limits{};
  std::int16_t StartPos = 0, FSLeft = 0, FSTop = 0;
  // The main panel window's size when FSLeft, FSTop and the docked CDU's
  // size were saved (0: not known; the CDU then docks unscaled): on a panel
  // drawn at another size the docked CDU's place and size follow its scale.
  std::int16_t FSWidth = 0, FSHeight = 0;
};

extern FmcSettings g_settings;

// The two file names, both in the program folder.
struct ConfigFiles {
  std::filesystem::path own;    // <program folder>/<executable name>.cfg
  std::filesystem::path fixed;  // <program folder>/Navcomputer.cfg

  // For an executable path such as ".../Navcomputer42-300" or "...\X.exe".
  static ConfigFiles for_executable(const std::filesystem::path& executable);
};

// The three profile wrappers.  read_ini_int: the leading integer, 0 when
// missing; read_ini_string: trimmed, NULs as blanks, cut at 254 characters,
// empty when missing.
std::int32_t read_ini_int(std::string_view section, std::string_view key, const std::filesystem::path& file);
std::string read_ini_string(std::string_view section, std::string_view key, const std::filesystem::path& file);
// False, told once on standard error and in a message, when the file could
// not be written.
bool write_ini_string(std::string_view section, std::string_view key, std::string_view value,
                      const std::filesystem::path& file);

// Reads every section but FMC_POSITION.  A bad value (a 16-bit key out of
// range, a word, a weight that is not a number or out of range) is named
// with its file and line and takes its default; the other keys are read.
// A preset the gauge's FMC.cfg holds apart from this program's (a save cut
// between the two files) is named and written again from this program's.
// Sets `trans_alt` of the state.
void read_config(const ConfigFiles& files, FmcSettings& s, FmcState& state);
// Clamps the window size, then writes FMC_SIZE, FMC_STARTUP, the FMC_MAIN
// keys RequiredMouseMove and Units, and FMC_POSITION to the fixed file.
void write_config(const ConfigFiles& files, FmcSettings& s);
void read_position(const ConfigFiles& files, FmcSettings& s);
// Writes StartPos and the pop-up's offsets from the main panel window's
// top-left corner, with the panel window's size when one is given (above
// 0); nothing when an offset does not fit 16 bits.
void write_position(const ConfigFiles& files, FmcSettings& s, std::int32_t left, std::int32_t top,
                    std::int32_t panel_width = 0, std::int32_t panel_height = 0);
// The FMC_AUTOPILOT preset of alt_acq_mode, into the gauge's "FMC.cfg"
// beside the fixed file (its other keys kept), then into the fixed file,
// each file in one whole write.  A failed write is told with its reason.
void write_autopilot_defaults(const ConfigFiles& files, const FmcSettings& s);
std::filesystem::path autopilot_config_file(const ConfigFiles& files);

// The aircraft's weights from <fs folder>/Aircraft/<AircraftFolder>/Aircraft.cfg:
// sets zfw, gross_weight and their flags and queues PERF gw.  False (and
// nothing stored) when the sums leave the 32-bit range or a value is bad.
bool read_aircraft_weights(const std::filesystem::path& fs_folder, const FmcSettings& s, FmcState& state,
                           EntryFlags& flags, float fuel_weight);

}  // namespace nc
