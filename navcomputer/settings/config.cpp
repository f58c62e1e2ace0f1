#include "navcomputer/settings/config.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <cstdio>
#include <utility>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/core/locale_settings.h"
#include "platform/runtime/terminal_text.h"
#include "platform/runtime/message_sink.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/station_loads.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/profile_text.h"
#include "platform/winsys/value_report.h"

namespace nc {

FmcSettings g_settings;

namespace {

// A value that ends the reading or writing procedure, as a run-time error does.
struct Stop {};

std::int16_t to16(std::int64_t v) {
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max()) throw Stop{};
  return static_cast<std::int16_t>(v);
}

std::string path_text(const std::filesystem::path& p) { return p.string(); }

std::string_view trim_blanks(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Reads from the executable's file, or from Navcomputer.cfg when the key is
// not there.
const std::filesystem::path& source_of(const ConfigFiles& f, std::string_view section, std::string_view key) {
  if (ws::profile_value(path_text(f.own), section, key)) return f.own;
  return f.fixed;
}

std::int32_t read_int(const ConfigFiles& f, std::string_view section, std::string_view key) {
  return read_ini_int(section, key, source_of(f, section, key));
}
// A key with a range of its own.  Missing, it takes `fallback` quietly, as
// does 0 where 0 means the default (`zero_is_default`).  A word where the
// number stands gives the fallback; a number outside lo..hi gives the
// fallback, the nearer end of the range (`clamp`) or itself (`keep`, for a
// switch any number sets).  Each is told with its file and line.
enum class Outside { fallback, clamp, keep };
std::int32_t read_in_range_of(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::int32_t lo, std::int32_t hi, std::int32_t fallback, bool zero_is_default = true,
                              Outside outside = Outside::fallback) {
  const std::optional<std::string> raw = ws::profile_value(path_text(file), section, key);
  if (!raw || raw->find_first_not_of(" \t") == std::string::npos) return fallback;
  // The check is the reader's own: the value's leading decimal number, as
  // the key is read.  A hexadecimal value ("0x7fffffff") reads as 0 there, so
  // it is no number here; one past 32 bits would wrap.
  const std::optional<double> number = rt::first_field_number(*raw);
  if (!number) {
    ws::report_bad_value(path_text(file), section, key, *raw,
                         "not a number, " + std::to_string(fallback) + " used");
    return fallback;
  }
  if (!(*number > -2147483649.0 && *number < 2147483648.0)) {
    const std::int32_t taken = outside == Outside::clamp ? (*number < 0 ? lo : hi) : fallback;
    ws::report_bad_value(path_text(file), section, key, *raw,
                         "out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + "), " +
                             std::to_string(taken) + " used");
    return taken;
  }
  const std::int32_t v = read_ini_int(section, key, file);
  if (v == 0 && zero_is_default) return fallback;
  if (v >= lo && v <= hi) return v;
  const std::int32_t taken = outside == Outside::clamp ? std::clamp(v, lo, hi) : outside == Outside::keep ? v : fallback;
  ws::report_bad_value(path_text(file), section, key, *raw,
                       "out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + "), " +
                           (outside == Outside::keep ? std::string("read as it stands") : std::to_string(taken) + " used"));
  return taken;
}
std::int32_t read_in_range(const ConfigFiles& f, std::string_view section, std::string_view key, std::int32_t lo,
                           std::int32_t hi, std::int32_t fallback, bool zero_is_default = true,
                           Outside outside = Outside::fallback) {
  return read_in_range_of(source_of(f, section, key), section, key, lo, hi, fallback, zero_is_default, outside);
}
std::string read_text(const ConfigFiles& f, std::string_view section, std::string_view key) {
  return read_ini_string(section, key, source_of(f, section, key));
}

bool write_int(const ConfigFiles& f, std::string_view section, std::string_view key, std::int64_t v) {
  return write_ini_string(section, key, std::to_string(v), f.fixed);
}

// The weight limits of the ATR 42-300 the settings ship with (thousands of
// pounds or kilograms), taken for a limit missing or refused.
constexpr float kDefaultWeightLimits[12] = {25.0F, 50.7F, 11.3F, 23.0F, 22.0F, 45.4F,
                                            10.0F, 20.6F, 0.0F,  11.0F, 0.0F,  5.0F};
// The largest weight limit taken: a million pounds.
constexpr double kMaxWeightLimit = 1000.0;

// An aircraft's empty weight and every station load are taken from 1,000
// and from 0 pounds up to a million.
constexpr double kLeastEmptyWeightLb = 1000.0, kMostWeightLb = 1.0e6;

constexpr std::string_view kWeightKeys[12] = {"Min_GW_lbs",   "Max_GW_lbs",   "Min_GW_kgs",   "Max_GW_kgs",
                                              "Min_ZFW_lbs",  "Max_ZFW_lbs",  "Min_ZFW_kgs",  "Max_ZFW_kgs",
                                              "Min_FUEL_lbs", "Max_FUEL_lbs", "Min_FUEL_kgs", "Max_FUEL_kgs"};

struct AutopilotPreset {
  std::int32_t climb, descent, rate1_diff, rate1_mult, rate2_diff, rate2_mult;
};
constexpr AutopilotPreset kPresets[3] = {
    {3000, -3000, 25, 40, 10, 25},   // HARD
    {2000, -2000, 50, 30, 20, 20},   // MODERATE
    {1500, -1500, 100, 25, 40, 17},  // SOFT
};

// The preset's six keys into one file in one whole write, so a kill leaves
// that file with the old preset or the new one.  Gaugepack reads the preset
// from FMC.cfg; this program keeps its own copy in its settings file.
bool write_preset(const std::filesystem::path& file, const AutopilotPreset& p) {
  const std::pair<std::string_view, std::int32_t> keys[] = {
      {"MaxApproachClimb", p.climb},        {"MaxApproachDescent", p.descent}, {"Rate1AltDiff", p.rate1_diff},
      {"Rate1Multiplier", p.rate1_mult},    {"Rate2AltDiff", p.rate2_diff},    {"Rate2Multiplier", p.rate2_mult},
  };
  if (ws::edit_profile(path_text(file), [&](ws::IniDocument& doc) {
        for (const auto& [key, value] : keys)
          if (!doc.set("FMC_AUTOPILOT", key, std::to_string(value))) return false;
        return true;
      }))
    return true;
  const std::string text = path_text(file) + ": the autopilot preset could not be saved: " + ws::last_write_reason();
  std::fprintf(stderr, "Navcomputer: %s\n", rt::terminal_safe(text).c_str());
  rt::show_message(text);
  return false;
}

}  // namespace

ConfigFiles ConfigFiles::for_executable(const std::filesystem::path& executable) {
  const std::filesystem::path folder = executable.parent_path();
  std::string stem = executable.filename().string();
  if (stem.size() > 4) {
    std::string ext = stem.substr(stem.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".exe") stem.resize(stem.size() - 4);
  }
  return {folder / (stem + ".cfg"), folder / "Navcomputer.cfg"};
}

std::int32_t read_ini_int(std::string_view section, std::string_view key, const std::filesystem::path& file) {
  return ws::get_profile_int(path_text(file), section, key, 0);
}

std::string read_ini_string(std::string_view section, std::string_view key, const std::filesystem::path& file) {
  std::string v = ws::get_profile_string(path_text(file), section, key, " ", 255);
  if (v.empty()) return {};
  for (char& c : v)
    if (c == '\0') c = ' ';
  return std::string(trim_blanks(v));
}

bool write_ini_string(std::string_view section, std::string_view key, std::string_view value,
                      const std::filesystem::path& file) {
  // A setting that cannot be saved is told, once for each file and reason
  // until a write to that file succeeds again.
  static std::set<std::string> told;
  if (ws::write_profile_string(path_text(file), section, key, value)) {
    std::erase_if(told, [&](const std::string& t) { return t.starts_with(path_text(file) + ": "); });
    return true;
  }
  const std::string text = path_text(file) + ": the settings could not be saved: " + ws::last_write_reason();
  if (told.insert(text).second) {
    std::fprintf(stderr, "Navcomputer: %s\n", rt::terminal_safe(text).c_str());
    rt::show_message(text);
  }
  return false;
}

void read_config(const ConfigFiles& f, FmcSettings& s, FmcState& state) {
  // A file that is not there is told once; its keys take their defaults.
  const bool own_there = ws::read_profile_text(path_text(f.own)).value_or("").find('[') != std::string::npos;
  const bool fixed_there = ws::read_profile_text(path_text(f.fixed)).value_or("").find('[') != std::string::npos;
  if (!own_there && !fixed_there)
    ws::report_bad_file(path_text(f.fixed), "missing or empty, the default settings hold");

  // The window's size in twips and its scale in thousandths, within what
  // this program writes (the small and the large window).
  s.Width = static_cast<std::int16_t>(read_in_range(f, "FMC_SIZE", "Width", 3810, 7620, 7620));
  s.Height = static_cast<std::int16_t>(read_in_range(f, "FMC_SIZE", "Height", 5760, 11520, 11520));
  const std::int32_t scale = read_in_range(f, "FMC_SIZE", "Scale", 500, 1000, 1000);
  s.window_scale = static_cast<float>(scale / 1000.0);
  const auto flag = [&](std::string_view section, std::string_view key) {
    return static_cast<std::int16_t>(read_in_range(f, section, key, 0, 1, 0, false, Outside::keep));
  };
  s.In_FltSim = flag("FMC_STARTUP", "In_FltSim");
  s.cdu_intensity = static_cast<std::int16_t>(read_in_range(f, "FMC_STARTUP", "CDU_Intensity", 13, 255, 255));
  const auto lighting = static_cast<std::int16_t>(read_in_range(f, "FMC_STARTUP", "Lighting_Mode", 0, 3, 0, false));
  s.startup_lighting_mode = s.current_lighting_mode = lighting;
  s.auto_day_applied = lighting == 0;
  s.auto_night_applied = lighting != 0;
  s.Pause_At_TOD = flag("FMC_STARTUP", "Pause_At_TOD");
  s.Prompt_on_Exit = flag("FMC_STARTUP", "Prompt_on_Exit");
  s.Hide_Tutorials = flag("FMC_STARTUP", "Hide_Tutorials");
  s.RequiredMouseMove = static_cast<std::int16_t>(read_in_range(f, "FMC_MAIN", "RequiredMouseMove", 1, 1000, 10));
  s.FocusTime = static_cast<std::int16_t>(read_in_range(f, "FMC_MAIN", "FocusTime", 2, 30, 2, false, Outside::clamp));
  s.Units = static_cast<std::int16_t>(read_in_range(f, "FMC_MAIN", "Units", 0, 1, 0, false));
  s.IdentName = read_text(f, "FMC_MAIN", "IdentName");
  s.ImageFolder = read_text(f, "FMC_MAIN", "ImageFolder");
  s.AircraftFolder = read_text(f, "FMC_MAIN", "AircraftFolder");
  // Feet; 0 or missing leaves the program's own figure.
  state.trans_alt = read_in_range(f, "FMC_MAIN", "TransitionAltitude", 500, 60000, 0);
  const std::int32_t climb = read_int(f, "FMC_AUTOPILOT", "MaxApproachClimb");
  s.alt_acq_mode = climb >= 3000 ? 0 : climb >= 2000 ? 1 : 2;
  // The gauge's copy of the preset is saved just before this program's: a
  // save cut between the two leaves them apart, which is named and mended
  // from this program's copy.
  const std::filesystem::path gauge_file = autopilot_config_file(f);
  const std::filesystem::path& own_preset = source_of(f, "FMC_AUTOPILOT", "MaxApproachClimb");
  const auto gauge_climb = ws::profile_value(path_text(gauge_file), "FMC_AUTOPILOT", "MaxApproachClimb");
  const std::int32_t preset_climb = kPresets[s.alt_acq_mode].climb;
  if (own_preset == f.fixed && climb == preset_climb && gauge_climb && ws::leading_int(*gauge_climb) != preset_climb) {
    ws::report_bad_value(path_text(gauge_file), "FMC_AUTOPILOT", "MaxApproachClimb", *gauge_climb,
                         "apart from the preset of " + path_text(f.fixed) + " (a save cut short), written again from it");
    write_preset(gauge_file, kPresets[s.alt_acq_mode]);
  }
  // Each weight limit on its own: a limit missing, not a number in the
  // locale's form, negative or past a million is told and takes the
  // shipped figure; the others are read as they stand.
  for (std::size_t i = 0; i < std::size(kWeightKeys); ++i) {
    const std::string text = read_text(f, "FMC_WEIGHTS", kWeightKeys[i]);
    const auto v = rt::try_text_to_double(text, g_decimal_separator);
    s.weight_limits[i] = kDefaultWeightLimits[i];
    if (v && std::isfinite(*v) && *v >= 0.0 && *v <= kMaxWeightLimit) {
      s.weight_limits[i] = static_cast<float>(*v);
    } else if (own_there || fixed_there) {
      const std::string why = text.empty()                 ? "missing"
                              : !v                         ? "not a number"
                                                           : "out of range (0 to 1000)";
      // A key in neither file is missing from the one read first.
      const std::filesystem::path& file =
          text.empty() && own_there ? f.own : source_of(f, "FMC_WEIGHTS", kWeightKeys[i]);
      ws::report_bad_value(path_text(file), "FMC_WEIGHTS", kWeightKeys[i],
                           text, why + ", " + rt::number_text(kDefaultWeightLimits[i], g_decimal_separator) + " used");
    }
  }
}

void write_config(const ConfigFiles& f, FmcSettings& s) {
  float scale = s.window_scale;
  if (s.Height < 5760 || s.Width < 3810) {
    s.Width = 3810;
    s.Height = 5760;
    scale = 0.5f;
  } else if (s.Height > 11520 || s.Width > 7620) {
    s.Width = 7620;
    s.Height = 11520;
    scale = 1.0f;
  }
  write_int(f, "FMC_SIZE", "Width", s.Width);
  write_int(f, "FMC_SIZE", "Height", s.Height);
  write_ini_string("FMC_SIZE", "Scale", rt::number_text(static_cast<float>(scale * 1000.0f), g_decimal_separator),
                   f.fixed);
  write_int(f, "FMC_STARTUP", "In_FltSim", s.In_FltSim);
  write_int(f, "FMC_STARTUP", "CDU_Intensity", s.cdu_intensity);
  write_int(f, "FMC_STARTUP", "Lighting_Mode", s.startup_lighting_mode);
  write_int(f, "FMC_STARTUP", "Pause_At_TOD", s.Pause_At_TOD);
  write_int(f, "FMC_STARTUP", "Prompt_on_Exit", s.Prompt_on_Exit);
  write_int(f, "FMC_STARTUP", "Hide_Tutorials", s.Hide_Tutorials);
  write_int(f, "FMC_MAIN", "RequiredMouseMove", s.RequiredMouseMove);
  write_int(f, "FMC_MAIN", "Units", s.Units);
  write_int(f, "FMC_POSITION", "StartPos", s.StartPos);
  write_int(f, "FMC_POSITION", "FSLeft", s.FSLeft);
  write_int(f, "FMC_POSITION", "FSTop", s.FSTop);
  if (s.FSWidth > 0 && s.FSHeight > 0) {
    write_int(f, "FMC_POSITION", "FSWidth", s.FSWidth);
    write_int(f, "FMC_POSITION", "FSHeight", s.FSHeight);
  }
}

void read_position(const ConfigFiles& f, FmcSettings& s) {
  // The corner the window starts in (1 to 4, 5 where it was left, 0 none)
  // and where it was left, in 16 bits; a value outside is told and 0 used.
  constexpr std::int32_t kLeast = std::numeric_limits<std::int16_t>::min(), kMost = std::numeric_limits<std::int16_t>::max();
  s.StartPos = static_cast<std::int16_t>(read_in_range_of(f.fixed, "FMC_POSITION", "StartPos", 0, 5, 0, false));
  s.FSLeft = static_cast<std::int16_t>(read_in_range_of(f.fixed, "FMC_POSITION", "FSLeft", kLeast, kMost, 0, false));
  s.FSTop = static_cast<std::int16_t>(read_in_range_of(f.fixed, "FMC_POSITION", "FSTop", kLeast, kMost, 0, false));
  s.FSWidth = static_cast<std::int16_t>(read_in_range_of(f.fixed, "FMC_POSITION", "FSWidth", 0, kMost, 0, false));
  s.FSHeight = static_cast<std::int16_t>(read_in_range_of(f.fixed, "FMC_POSITION", "FSHeight", 0, kMost, 0, false));
}

void write_position(const ConfigFiles& f, FmcSettings& s, std::int32_t left, std::int32_t top, std::int32_t panel_width,
                    std::int32_t panel_height) {
  try {
    const std::int16_t l = to16(left), t = to16(top);
    const bool sized = panel_width > 0 && panel_height > 0;
    const std::int16_t w = sized ? to16(panel_width) : 0, h = sized ? to16(panel_height) : 0;
    write_int(f, "FMC_POSITION", "StartPos", s.StartPos);
    s.FSLeft = l;
    s.FSTop = t;
    write_int(f, "FMC_POSITION", "FSLeft", l);
    write_int(f, "FMC_POSITION", "FSTop", t);
    if (sized) {
      s.FSWidth = w;
      s.FSHeight = h;
      write_int(f, "FMC_POSITION", "FSWidth", w);
      write_int(f, "FMC_POSITION", "FSHeight", h);
    }
  } catch (const Stop&) {
  }
}

void write_autopilot_defaults(const ConfigFiles& f, const FmcSettings& s) {
  if (s.alt_acq_mode < 0 || s.alt_acq_mode > 2) return;
  write_preset(autopilot_config_file(f), kPresets[s.alt_acq_mode]);
  write_preset(f.fixed, kPresets[s.alt_acq_mode]);
}

std::filesystem::path autopilot_config_file(const ConfigFiles& f) { return f.fixed.parent_path() / "FMC.cfg"; }

bool read_aircraft_weights(const std::filesystem::path& fs_folder, const FmcSettings& s, FmcState& state,
                           EntryFlags& flags, float fuel_weight) {
  // The setting names one folder under Aircraft; nothing else is opened.
  const std::string folder(trim_blanks(s.AircraftFolder));
  if (!ws::is_safe_name(folder)) return false;
  const std::filesystem::path cfg = fs_folder / "Aircraft" / folder / "Aircraft.cfg";
  // Each weight is the value's leading integer; a value that is no number,
  // or a weight out of its range, is named and leaves the entries as they
  // were.
  auto checked = [&cfg](std::string_view key, double low, double high) {
    const std::string text = ws::profile_value(path_text(cfg), "WEIGHT_AND_BALANCE", key).value_or("");
    const auto v = ws::first_field_number(text);
    if (v && *v >= low && *v <= high) return read_ini_int("WEIGHT_AND_BALANCE", key, cfg);
    ws::report_bad_value(path_text(cfg), "WEIGHT_AND_BALANCE", key, text,
                         text.empty() ? "missing, the weights are not taken"
                         : !v         ? "not a number, the weights are not taken"
                                      : "out of range, the weights are not taken");
    throw Stop{};
  };
  try {
    const std::int32_t empty = checked("empty_weight", kLeastEmptyWeightLb, kMostWeightLb);
    const std::int16_t stations = to16(read_ini_int("WEIGHT_AND_BALANCE", "max_number_of_stations", cfg));
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < stations; ++i) {
      const std::string key = "station_load." + std::to_string(i);
      // A station the file does not list carries nothing.
      if (ws::profile_value(path_text(cfg), "WEIGHT_AND_BALANCE", key)) sum += checked(key, 0.0, kMostWeightLb);
      if (sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max()) throw Stop{};
    }
    const std::int64_t total = sum + empty;
    if (total < std::numeric_limits<std::int32_t>::min() || total > std::numeric_limits<std::int32_t>::max()) throw Stop{};
    state.zfw = static_cast<float>(static_cast<double>(total) / 1000.0);
    flags.zfw_entered = kTrue;
    state.gross_weight = fuel_weight + state.zfw;
    flags.gw_entered = kTrue;
    const double lb = std::nearbyint(static_cast<double>(state.gross_weight) * 1000.0);
    if (!std::isfinite(lb) || std::fabs(lb) > 2.0e9) throw Stop{};
    g_performance_export.set(blocks::performance::gw, static_cast<std::int32_t>(lb));
    add_change("PERF", "gw");
    return true;
  } catch (const Stop&) {
    return false;
  }
}

}  // namespace nc
