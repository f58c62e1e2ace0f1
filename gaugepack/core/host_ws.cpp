// The host services over the platform's Windows stand-ins.
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "gaugepack/core/host.h"
#include "platform/winsys/environment.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/value_report.h"
#include "platform/winsys/windows.h"

namespace gp {

namespace {

// The size check comes before any write, because callers rely on buf being unchanged when the
// value does not fit. std::string::copy adds no terminator, so it is written separately.
std::uint32_t copy_out(const std::string& value, char* buf, std::uint32_t size) {
  if (value.size() + 1 > size) return static_cast<std::uint32_t>(value.size() + 1);
  value.copy(buf, value.size());
  buf[value.size()] = '\0';
  return static_cast<std::uint32_t>(value.size());
}

class ProcessEnvironment final : public Environment {
 public:
  std::uint32_t get(const char* name, char* buf, std::uint32_t size) override {
    const auto value = ws::env_value(name);
    if (!value) return 0;
    return copy_out(*value, buf, size);
  }
  void set(const char* name, const char* value) override { ws::env_set(name, value); }
};

class WsProfiles final : public ProfileReader {
 public:
  int get_int(const char* section, const char* key, int def, const char* path) override {
    return ws::get_profile_int(path, section, key, def);
  }
  std::uint32_t get_string(const char* section, const char* key, const char* def, char* buf, std::uint32_t size,
                           const char* path) override {
    // A zero size has no room even for the terminator, and size - 1 below would wrap around.
    if (size == 0) return 0;
    const std::string value = ws::get_profile_string(path, section, key, def, size);
    // The length is limited here whatever the profile call returns: with size 5 at most 4
    // characters are copied, and the terminator goes into the fifth byte.
    const auto n = std::min<std::size_t>(value.size(), size - 1);
    value.copy(buf, n);
    buf[n] = '\0';
    return static_cast<std::uint32_t>(n);
  }
  std::vector<std::string> keys(const char* section, const char* path) override {
    return ws::profile_keys(path, section);
  }
  std::optional<std::string> value(const char* section, const char* key, const char* path) override {
    return ws::profile_value(path, section, key);
  }
  void report_bad_value(const char* path, const char* section, const char* key, const char* value,
                        const char* why) override {
    // The error code overload keeps a failing path lookup from throwing; the report then names the
    // path as the caller gave it.
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(ws::resolve_path(path), ec);
    ws::report_bad_value(ec ? std::string(path) : file.string(), section, key, value, why);
  }
  std::string current_directory() override {
    std::error_code ec;
    std::string dir = std::filesystem::current_path(ec).string();
    // On failure the folder is empty, so read_options_file is left with just the file name behind
    // its backslash.
    return ec ? std::string() : dir;
  }
};

// Timers on a window, as Windows keeps them.  Without the simulator's main
// window a timer still runs, as a thread timer: Windows gives such a timer an
// id of its own, so the id asked for is mapped to it, a second start
// replaces the first and a stop by the asked-for id finds it.
class WsWindowing final : public Windowing {
 public:
  WindowHandle find_window(const char* window_class) override { return ws::FindWindow(window_class, std::nullopt); }
  void set_timer(WindowHandle window, std::uintptr_t id, std::uint32_t period_ms, TimerProc proc) override {
    // proc is captured by value, since the callback runs long after set_timer has returned.
    auto callback = [proc](ws::HWND hwnd, ws::UINT msg, ws::UINT_PTR timer, std::uint32_t time) {
      proc(hwnd, msg, timer, time);
    };
    // With a real window the pair of window and id names the timer, so the id is used as it is and
    // needs no map entry.
    if (window != 0) {
      ws::SetTimer(static_cast<ws::HWND>(window), id, period_ms, callback);
      return;
    }
    // The old thread timer must go first: overwriting its map entry would leave it running with no
    // id to stop it by.
    kill_timer(0, id);
    // SetTimer returns 0 when it fails; nothing is then stored, and a later stop of this id does
    // nothing.
    if (const ws::UINT_PTR actual = ws::SetTimer(0, 0, period_ms, callback)) thread_timers_[id] = actual;
  }
  void kill_timer(WindowHandle window, std::uintptr_t id) override {
    if (window != 0) {
      ws::KillTimer(static_cast<ws::HWND>(window), id);
      return;
    }
    // An id that was never started, or is already stopped, is ignored. Erasing the entry keeps a
    // second stop from killing a timer that has since been given the same system id.
    if (auto it = thread_timers_.find(id); it != thread_timers_.end()) {
      ws::KillTimer(0, it->second);
      thread_timers_.erase(it);
    }
  }

 private:
  std::map<std::uintptr_t, ws::UINT_PTR> thread_timers_;
};

}  // namespace

// Built at the first call, so code that runs during static initialization also gets a finished
// object.
Environment& default_environment() {
  static ProcessEnvironment env;
  return env;
}
ProfileReader& default_profiles() {
  static WsProfiles profiles;
  return profiles;
}
Windowing& default_windowing() {
  static WsWindowing windowing;
  return windowing;
}

}  // namespace gp
