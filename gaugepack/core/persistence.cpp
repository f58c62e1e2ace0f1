#include "gaugepack/core/persistence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "gaugepack/core/env_codec.h"
#include "gaugepack/core/host.h"

namespace gp {

void state_save(const AircraftState& s) {
  for (const SavedField& f : saved_fields()) {
    switch (f.type) {
      case FieldType::Bool: env_set_bool(f.name, f.get_bool(s)); break;
      case FieldType::Int: env_set_int(f.name, f.get_int(s)); break;
      case FieldType::Double: env_set_double(f.name, f.get_double(s)); break;
    }
  }
  env_set_bool(kStateMarker, true);
}

void state_restore(AircraftState& s) {
  if (!env_get_bool(kStateMarker)) {
    state_save(s);
    return;
  }
  for (const SavedField& f : saved_fields()) {
    switch (f.type) {
      case FieldType::Bool: f.as_bool(s) = env_get_bool(f.name); break;
      case FieldType::Int: {
        const auto v = static_cast<double>(env_get_int(f.name));
        f.as_int(s) = static_cast<std::int32_t>(std::clamp(v, f.lo, f.hi));
        break;
      }
      case FieldType::Double: {
        const double v = env_get_double(f.name);
        f.as_double(s) = std::isfinite(v) ? std::clamp(v, f.lo, f.hi) : f.start;
        break;
      }
    }
  }
}

namespace {

std::string knob_name(const char* prefix, const char* item) { return std::string(prefix) + "." + item; }

std::int32_t read_knob(const std::string& name) {
  char buf[10] = {};
  environment().get(name.c_str(), buf, sizeof buf);
  buf[sizeof buf - 1] = '\0';
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(leading_int(buf), std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void rmi_knobs_save(const char* prefix, const RmiKnobs& knobs) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(knobs.left));
  environment().set(knob_name(prefix, "LEFT_KNOB").c_str(), text);
  std::snprintf(text, sizeof text, "%d", static_cast<int>(knobs.right));
  environment().set(knob_name(prefix, "RIGHT_KNOB").c_str(), text);
  environment().set(knob_name(prefix, "INIT").c_str(), "X");
}

void rmi_knobs_restore(const char* prefix, RmiKnobs& knobs) {
  char marker[4] = {};
  environment().get(knob_name(prefix, "INIT").c_str(), marker, sizeof marker);
  marker[sizeof marker - 1] = '\0';
  if (marker[0] == '\0') {
    rmi_knobs_save(prefix, knobs);
    return;
  }
  knobs.left = read_knob(knob_name(prefix, "LEFT_KNOB"));
  knobs.right = read_knob(knob_name(prefix, "RIGHT_KNOB"));
}

}  // namespace gp
