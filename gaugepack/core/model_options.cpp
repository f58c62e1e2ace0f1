#include "gaugepack/core/model_options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "gaugepack/core/env_codec.h"
#include "gaugepack/core/host.h"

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

  int vsi = 0;
  if (const ModelInfo* m = find_model(s.ATR_MSYS_MODEL)) vsi = ini.get_int(kOptionsSection, m->vsi_key, 0, file);
  s.opt_digital_vsi = vsi == 0;
  s.opt_cold_dark = ini.get_int(kOptionsSection, "ColdDark", 0, file) == 1;
  s.opt_gpws = ini.get_int(kOptionsSection, "GPWS", 1, file) == 1;
  s.opt_altitude_callouts = ini.get_int(kOptionsSection, "Altitude", 1, file) == 1;
  s.opt_callout_accent = ini.get_int(kOptionsSection, "Altitude Accent", 0, file);
  s.opt_tcas = ini.get_int(kOptionsSection, "TCAS", 1, file) == 1;
  s.opt_cockpit_sounds = ini.get_int(kOptionsSection, "Cockpit", 1, file) == 1;
}

std::string aircraft_cfg_path(std::int32_t model) {
  const ModelInfo* m = find_model(model);
  return std::string("Aircraft\\") + (m != nullptr ? m->folder : "") + " Aerovane Pro\\Aircraft.cfg";
}

std::int32_t read_zero_fuel_weight(const AircraftState& s) {
  ProfileReader& ini = profiles();
  const std::string path = aircraft_cfg_path(s.ATR_MSYS_MODEL);
  const char* file = path.c_str();

  auto sum = static_cast<std::uint32_t>(ini.get_int(kWeightSection, "empty_weight", 0, file));
  for (int n = 0;; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "station_load.%d", n);
    char value[50] = {};
    ini.get_string(kWeightSection, key, "", value, sizeof value, file);
    value[sizeof value - 1] = '\0';
    if (value[0] == '\0') break;
    if (char* comma = std::strchr(value, ',')) *comma = '\0';
    // A value quoted as a whole but followed by a comment keeps its quotes;
    // its first item is still the weight.
    const char* first = value;
    while (*first == ' ' || *first == '\t') ++first;
    if (*first == '"' || *first == '\'') ++first;
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(leading_int(first)));
  }
  return static_cast<std::int32_t>(static_cast<double>(sum) * kOptionsPoundsToKg);
}

}  // namespace gp
