#include "gaugepack/core/aircraft_state.h"

#include <array>
#include <cstring>
#include <type_traits>

namespace gp {

AircraftState state;

namespace {

constexpr FieldType type_of_b = FieldType::Bool;
constexpr FieldType type_of_i = FieldType::Int;
constexpr FieldType type_of_d = FieldType::Double;

// offsetof on a standard-layout record of scalars.
const std::array kSaved = {
#define GP_SAVED(type, name, start, lo, hi) \
  SavedField{#name, type_of_##type, offsetof(AircraftState, name), double(start), double(lo), double(hi)},
#define GP_LOCAL(type, name, start)
#include "gaugepack/core/aircraft_state_fields.def"
#undef GP_SAVED
#undef GP_LOCAL
};

static_assert(std::is_standard_layout_v<AircraftState>, "fields are addressed by offset");
static_assert(kSaved.size() == 223, "the persisted field list has 223 entries");

}  // namespace

std::span<const SavedField> saved_fields() { return kSaved; }

const SavedField* find_saved_field(const char* name) {
  for (const SavedField& f : kSaved) {
    if (std::strcmp(f.name, name) == 0) return &f;
  }
  return nullptr;
}

}  // namespace gp
