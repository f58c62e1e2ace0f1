// Host services for builds without the platform's Windows stand-ins: the
// process environment through the C library; no profile files and no window
// timers (every read gives its default).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gaugepack/core/host.h"

namespace gp {

namespace {

class ProcessEnvironment final : public Environment {
 public:
  std::uint32_t get(const char* name, char* buf, std::uint32_t size) override {
    const char* value = std::getenv(name);
    if (value == nullptr) return 0;
    const std::size_t n = std::strlen(value);
    // The terminator counts: a value of 6 characters needs size 7, and with size 6 the call
    // returns 7 and copies nothing. An existing but empty variable returns 0 like a missing one,
    // but does write the terminator.
    if (n + 1 > size) return static_cast<std::uint32_t>(n + 1);
    std::memcpy(buf, value, n + 1);
    return static_cast<std::uint32_t>(n);
  }
  void set(const char* name, const char* value) override { ::setenv(name, value, 1); }
};

// keys() and value() stay at the base class versions, which find nothing, so read_zero_fuel_weight
// starts from an empty weight of 0.
class NoProfiles final : public ProfileReader {
 public:
  int get_int(const char*, const char*, int def, const char*) override { return def; }
  std::uint32_t get_string(const char*, const char*, const char* def, char* buf, std::uint32_t size,
                           const char*) override {
    // Without this, size - 1 would wrap to the largest unsigned value and the copy would have no
    // bound.
    if (size == 0) return 0;
    const std::size_t n = std::min<std::size_t>(std::strlen(def), size - 1);
    std::memcpy(buf, def, n);
    buf[n] = '\0';
    return static_cast<std::uint32_t>(n);
  }
  std::string current_directory() override { return "."; }
};

class NoWindowing final : public Windowing {
 public:
  // Timers are accepted and dropped, so with this host set_timer never leads to a call of
  // msys_timer_proc.
  WindowHandle find_window(const char*) override { return 0; }
  void set_timer(WindowHandle, std::uintptr_t, std::uint32_t, TimerProc) override {}
  void kill_timer(WindowHandle, std::uintptr_t) override {}
};

}  // namespace

Environment& default_environment() {
  static ProcessEnvironment env;
  return env;
}
ProfileReader& default_profiles() {
  static NoProfiles profiles;
  return profiles;
}
Windowing& default_windowing() {
  static NoWindowing windowing;
  return windowing;
}

}  // namespace gp
