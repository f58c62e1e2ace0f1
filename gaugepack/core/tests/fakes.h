#pragma once
// Stand-ins for the simulator and the host, installed for one test.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/host.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/tests/silent_sim.h"

namespace gp::test {

struct KeyEvent {
  std::uint32_t id;
  std::int32_t value;
  bool operator==(const KeyEvent&) const = default;
};

class FakeSim final : public SilentSim {
 public:
  std::map<int, double> vars;
  std::vector<KeyEvent> keys;
  std::vector<int> reads;
  std::string calculator_text = "D-ABCD";
  bool calculator_compiles = true;

  double lookup_var(int token) override {
    reads.push_back(token);
    auto it = vars.find(token);
    return it == vars.end() ? 0.0 : it->second;
  }
  void trigger_key_event(std::uint32_t id, std::uint32_t value) override {
    keys.push_back({id, static_cast<std::int32_t>(value)});
  }
  bool calculator_precompile(const char*, const void** code, std::uint32_t* size) override;
  void calculator_execute(const void* code, const char** text) override;
};

class FakeEnvironment final : public Environment {
 public:
  std::map<std::string, std::string> vars;
  std::vector<std::string> set_order;
  std::uint32_t get(const char* name, char* buf, std::uint32_t size) override;
  void set(const char* name, const char* value) override {
    vars[name] = value;
    set_order.emplace_back(name);
  }
};

// Profile files as (path, section, key) -> value; names compare exactly.
class FakeProfiles final : public ProfileReader {
 public:
  std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> files;
  std::string folder = "C:\\Sim";
  int get_int(const char* section, const char* key, int def, const char* path) override;
  std::uint32_t get_string(const char* section, const char* key, const char* def, char* buf, std::uint32_t size,
                           const char* path) override;
  std::vector<std::string> keys(const char* section, const char* path) override;
  std::optional<std::string> value(const char* section, const char* key, const char* path) override;
  std::string current_directory() override { return folder; }
  // What was told of refused values: "<key>=<value>: <why>".
  std::vector<std::string> told;
  void report_bad_value(const char*, const char*, const char* key, const char* value, const char* why) override {
    told.push_back(std::string(key) + "=" + value + ": " + why);
  }
};

class FakeWindowing final : public Windowing {
 public:
  struct Call {
    std::string what;
    WindowHandle window;
    std::uintptr_t id;
    std::uint32_t period;
  };
  WindowHandle main_window = 0x77;
  std::vector<Call> calls;
  TimerProc proc = nullptr;
  WindowHandle find_window(const char* window_class) override {
    calls.push_back({std::string("find ") + window_class, 0, 0, 0});
    return main_window;
  }
  void set_timer(WindowHandle window, std::uintptr_t id, std::uint32_t period, TimerProc p) override {
    calls.push_back({"set", window, id, period});
    proc = p;
  }
  void kill_timer(WindowHandle window, std::uintptr_t id) override { calls.push_back({"kill", window, id, 0}); }
};

// Installs the fakes and a fresh global state for the lifetime of a test.
struct Rig {
  FakeSim sim;
  FakeEnvironment env;
  FakeProfiles ini;
  FakeWindowing windows;
  Rig();
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;
};

}  // namespace gp::test
