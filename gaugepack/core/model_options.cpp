#include "gaugepack/core/model_options.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <cstring>
#include <string>

#include "gaugepack/core/env_codec.h"
#include "gaugepack/core/host.h"
#include "gaugepack/core/profile_check.h"
#include "platform/runtime/station_loads.h"

namespace gp {

namespace {

bool equal_ignoring_case(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const auto ca = static_cast<unsigned char>(*a);
    const auto cb = static_cast<unsigned char>(*b);
    const auto la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
    const auto lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
    if (la != lb) return false;
  }
  return *a == *b;
}

constexpr const char* kOptionsFile = "\\ZELTA_ATR.CFG";
constexpr const char* kOptionsSection = "General";
constexpr const char* kWeightSection = "weight_and_balance";
constexpr double kOptionsPoundsToKg = 0.4536;

}  // namespace

const ModelInfo* find_model(std::int32_t id) {
  for (const ModelInfo& m : kModels) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

ModelId model_from_parameter(const char* parameter) {
  if (parameter != nullptr) {
    for (const ModelInfo& m : kModels) {
      if (equal_ignoring_case(parameter, m.parameter)) return m.id;
    }
  }
  return kModel42300;
}

void read_model_id(const char* parameter, AircraftState& s) { s.ATR_MSYS_MODEL = model_from_parameter(parameter); }

void read_options_file(AircraftState& s) {
  ProfileReader& ini = profiles();
  std::string path = ini.current_directory();
  if (path.size() > 4096) path.resize(4096);  // the folder is read into a buffer of 4097 characters
  path += kOptionsFile;
  const char* file = path.c_str();

  // The options editor writes 0 or 1 for each switch and 0 to 2 for the
  // accent.  A word is told and the key's default holds; any other number
  // is told and read by the key's rule (a switch is on only at 1), as is an
  // accent past 2 (no callout files answer it).
  constexpr ValueRange kSwitch{0, 1};
  const auto option = [&](const char* key, int def) {
    return checked_profile_int(ini, kOptionsSection, key, def, file, kSwitch, OutOfRange::read_as_converted);
  };
  int vsi = 0;
  if (const ModelInfo* m = find_model(s.ATR_MSYS_MODEL)) vsi = option(m->vsi_key, 0);
  s.opt_digital_vsi = vsi == 0;
  s.opt_cold_dark = option("ColdDark", 0) == 1;
  s.opt_gpws = option("GPWS", 1) == 1;
  s.opt_altitude_callouts = option("Altitude", 1) == 1;
  s.opt_callout_accent =
      checked_profile_int(ini, kOptionsSection, "Altitude Accent", 0, file, {0, 2}, OutOfRange::read_as_converted);
  s.opt_tcas = option("TCAS", 1) == 1;
  s.opt_cockpit_sounds = option("Cockpit", 1) == 1;
}

std::string aircraft_cfg_path(std::int32_t model) {
  const ModelInfo* m = find_model(model);
  return std::string("Aircraft\\") + (m != nullptr ? m->folder : "") + " Aerovane Pro\\Aircraft.cfg";
}

std::int32_t read_zero_fuel_weight(const AircraftState& s) {
  ProfileReader& ini = profiles();
  const std::string path = aircraft_cfg_path(s.ATR_MSYS_MODEL);
  const char* file = path.c_str();

  // Weights are taken from 1,000 (empty) and 0 (a station) to a million
  // pounds, as the FMC and the simulator take them.  An empty weight that is
  // none gives no zero-fuel weight at all, as for the simulator: no station
  // load alone is an aircraft's weight.
  // A file without one counts its stations alone.
  const std::optional<std::string> empty = ini.value(kWeightSection, "empty_weight", file);
  const std::optional<double> empty_lb = empty ? rt::first_field_number(*empty) : std::optional<double>(0.0);
  if (empty && (!empty_lb || *empty_lb < rt::kLeastEmptyWeightLb || *empty_lb > rt::kMostStationLoadLb)) {
    ini.report_bad_value(file, kWeightSection, "empty_weight", empty->c_str(), rt::kBadEmptyWeight);
    return 0;
  }
  // Every station the file lists, as the simulator and the FMC read them:
  // a line missing is named and the stations after it still count.
  const rt::StationSource stations{
      [&] { return ini.keys(kWeightSection, file); },
      [&](const std::string& key) { return ini.value(kWeightSection, key.c_str(), file); },
      [&](const std::string& key, const std::string& value, const std::string& why) {
        ini.report_bad_value(file, kWeightSection, key.c_str(), value.c_str(), why.c_str());
      }};
  const double sum = std::floor(*empty_lb) + std::floor(rt::station_loads_lb(stations));
  return static_cast<std::int32_t>(sum * kOptionsPoundsToKg);
}

}  // namespace gp
