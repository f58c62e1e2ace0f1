#pragma once
// AircraftState: the module's one record of switch positions, system states,
// bus powers, warnings, autopilot modes, display settings and window states.
// Every gauge, timer step and guidance routine reads and writes it directly.
// The fields are listed once, in aircraft_state_fields.def; the record, the
// save and restore routines and the field catalogue are generated from there.

#include <cstddef>
#include <cstdint>
#include <span>

namespace gp {

namespace field_types {
using b = bool;
using i = std::int32_t;
using d = double;
}  // namespace field_types

struct AircraftState {
#define GP_SAVED(type, name, start, lo, hi) field_types::type name = start;
#define GP_LOCAL(type, name, start) field_types::type name = start;
#include "gaugepack/core/aircraft_state_fields.def"
#undef GP_SAVED
#undef GP_LOCAL
};

// The module's global state.  Static data, all at its start values when the
// module is loaded.
extern AircraftState state;

enum class FieldType : std::uint8_t { Bool, Int, Double };

// One persisted field: its environment-variable name, type, where it lives in
// the record, its start value and the range a restore accepts.
struct SavedField {
  const char* name;
  FieldType type;
  std::size_t offset;
  double start;
  double lo;
  double hi;

  bool& as_bool(AircraftState& s) const { return *reinterpret_cast<bool*>(reinterpret_cast<char*>(&s) + offset); }
  std::int32_t& as_int(AircraftState& s) const {
    return *reinterpret_cast<std::int32_t*>(reinterpret_cast<char*>(&s) + offset);
  }
  double& as_double(AircraftState& s) const { return *reinterpret_cast<double*>(reinterpret_cast<char*>(&s) + offset); }
  bool get_bool(const AircraftState& s) const { return as_bool(const_cast<AircraftState&>(s)); }
  std::int32_t get_int(const AircraftState& s) const { return as_int(const_cast<AircraftState&>(s)); }
  double get_double(const AircraftState& s) const { return as_double(const_cast<AircraftState&>(s)); }
};

// Every persisted field in save order (223 entries).
std::span<const SavedField> saved_fields();

// The persisted field of that exact name, or null.
const SavedField* find_saved_field(const char* name);

}  // namespace gp
