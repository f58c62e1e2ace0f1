#pragma once
// What the core needs of the machine it runs on besides the simulator's panel
// services: the process environment, profile (INI) files and the current
// folder, and window timers.  The module uses the real implementations of
// host_default.cpp; tests hand in their own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gp {

class Environment {
 public:
  virtual ~Environment() = default;
  // Copies the variable's value into buf.  Returns its length when it fits
  // (buf then holds it zero-terminated), the size needed including the
  // terminator when it does not (buf is then left as it was), and 0 when the
  // variable does not exist.
  virtual std::uint32_t get(const char* name, char* buf, std::uint32_t size) = 0;
  virtual void set(const char* name, const char* value) = 0;
};

class ProfileReader {
 public:
  virtual ~ProfileReader() = default;
  // Integer profile read: the leading number of the value, or def.
  virtual int get_int(const char* section, const char* key, int def, const char* path) = 0;
  // Text profile read into buf (at most size - 1 characters and a terminator);
  // def when the key or file is missing.  Returns the number of characters.
  virtual std::uint32_t get_string(const char* section, const char* key, const char* def, char* buf,
                                   std::uint32_t size, const char* path) = 0;
  // The key names of a section as the file spells them, and the value of a
  // key (nothing when the file has no such key).  A host without files has
  // none.
  virtual std::vector<std::string> keys(const char* section, const char* path) { return {}; }
  virtual std::optional<std::string> value(const char* section, const char* key, const char* path) {
    return std::nullopt;
  }
  // The process's current folder as a Windows path (no trailing backslash).
  virtual std::string current_directory() = 0;
  // Tells that a value of a file was refused and why, with the file's line
  // where the host can find it.  Silent unless the host tells.
  virtual void report_bad_value(const char* path, const char* section, const char* key, const char* value,
                                const char* why) {}
};

using WindowHandle = std::uintptr_t;
using TimerProc = void (*)(WindowHandle window, std::uint32_t message, std::uintptr_t id, std::uint32_t time);

class Windowing {
 public:
  virtual ~Windowing() = default;
  // The top-level window of that class (any title), or 0.
  virtual WindowHandle find_window(const char* window_class) = 0;
  // Starts or replaces the timer (window, id).
  virtual void set_timer(WindowHandle window, std::uintptr_t id, std::uint32_t period_ms, TimerProc proc) = 0;
  virtual void kill_timer(WindowHandle window, std::uintptr_t id) = 0;
};

// The services in force; the module's defaults until a test replaces them.
Environment& environment();
ProfileReader& profiles();
Windowing& windowing();

void set_environment(Environment* env);   // null restores the default
void set_profiles(ProfileReader* reader);  // null restores the default
void set_windowing(Windowing* windowing);  // null restores the default

}  // namespace gp
