// Restores the aircraft state from an environment whose every variable holds
// the fuzz text, and reads the text as numbers and as a station load: no
// crash, and every restored value inside its field's range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/env_codec.h"
#include "gaugepack/core/host.h"
#include "gaugepack/core/persistence.h"

namespace {

class TextEnvironment final : public gp::Environment {
 public:
  std::string text;
  std::uint32_t get(const char* name, char* buf, std::uint32_t size) override {
    const std::string& v = std::strcmp(name, gp::kStateMarker) == 0 ? marker_ : text;
    if (v.size() + 1 > size) return static_cast<std::uint32_t>(v.size() + 1);
    std::memcpy(buf, v.c_str(), v.size() + 1);
    return static_cast<std::uint32_t>(v.size());
  }
  void set(const char*, const char*) override {}

 private:
  std::string marker_ = "1";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TextEnvironment env;
  env.text.assign(reinterpret_cast<const char*>(data), size);
  env.text = env.text.substr(0, env.text.find('\0'));
  gp::set_environment(&env);
  gp::AircraftState s;
  gp::state_restore(s);
  for (const gp::SavedField& f : gp::saved_fields()) {
    double v = 0;
    switch (f.type) {
      case gp::FieldType::Bool: v = f.get_bool(s); break;
      case gp::FieldType::Int: v = f.get_int(s); break;
      case gp::FieldType::Double: v = f.get_double(s); break;
    }
    if (!(v >= f.lo && v <= f.hi)) std::abort();
  }
  gp::set_environment(nullptr);
  (void)gp::leading_int(env.text.c_str());
  (void)gp::leading_double(env.text.c_str());
  return 0;
}
