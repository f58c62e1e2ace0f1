#pragma once
// The model from the MSYS parameter string, the options file written by the
// options editor, and the zero-fuel weight from the model's aircraft
// configuration file.

#include <cstdint>
#include <optional>
#include <string_view>

#include "gaugepack/core/aircraft_state.h"

namespace gp {

enum ModelId : std::int32_t {
  kModel42300 = 42300,
  kModel42500 = 42500,
  kModel72200 = 72200,
  kModel72201 = 72201,  // 72-200 freighter
  kModel72202 = 72202,  // 72-200 with 72 seats
  kModel72212 = 72212,
  kModel72500 = 72500,
};

struct ModelInfo {
  ModelId id;
  const char* parameter;  // the MSYS parameter string
  const char* folder;     // the aircraft folder name ("ATR 42-300")
  const char* vsi_key;    // its key in the options file
};

// The seven models in the order the parameter string is compared.
inline constexpr ModelInfo kModels[] = {
    {kModel42300, "42-300", "ATR 42-300", "VSI.1"},    {kModel42500, "42-500", "ATR 42-500", "VSI.2"},
    {kModel72200, "72-200", "ATR 72-200", "VSI.3"},    {kModel72212, "72-212", "ATR 72-212", "VSI.6"},
    {kModel72500, "72-500", "ATR 72-500", "VSI.7"},    {kModel72201, "72-200F", "ATR 72-200F", "VSI.5"},
    {kModel72202, "72-200_72", "ATR 72-200_72", "VSI.4"},
};

// The model of that number, or null for a number outside the seven.
const ModelInfo* find_model(std::int32_t id);

// The ModelId a parameter string names: whole-string match ignoring letter
// case; none or no string gives 42300.
ModelId model_from_parameter(const char* parameter);

// ATR_MSYS_MODEL from the MSYS gauge's parameter string.
void read_model_id(const char* parameter, AircraftState& s = state);

// The seven option fields from "<current folder>\ZELTA_ATR.CFG", section
// "General"; the VSI key is the current model's.
void read_options_file(AircraftState& s = state);

// Windows path of the model's aircraft configuration file, relative to the
// simulator folder.
std::string aircraft_cfg_path(std::int32_t model);

// Empty weight plus the station loads up to the first missing one, in kg.
std::int32_t read_zero_fuel_weight(const AircraftState& s = state);

}  // namespace gp
