#pragma once
// A recording simulator and a fresh aircraft state for each gauge test.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/sim_link.h"
#include "platform/panel/panel.h"

namespace gp::test {

struct Key {
  std::uint32_t id;
  std::int32_t value;
  bool operator==(const Key&) const = default;
};

class RecordingSim final : public SimLink {
 public:
  std::map<int, double> vars;
  std::vector<Key> keys;
  std::vector<std::string> windows;  // "open 21", "close 22", "toggle 52"

  double lookup_var(int token) override {
    auto it = vars.find(token);
    return it == vars.end() ? 0.0 : it->second;
  }
  void trigger_key_event(std::uint32_t id, std::uint32_t value) override {
    keys.push_back({id, static_cast<std::int32_t>(value)});
  }
  bool calculator_precompile(const char*, const void**, std::uint32_t*) override { return false; }
  void calculator_execute(const void*, const char**) override {}
  void panel_window_toggle(std::uint32_t ident) override { windows.push_back("toggle " + std::to_string(ident)); }
  void panel_window_open(std::uint32_t ident) override { windows.push_back("open " + std::to_string(ident)); }
  void panel_window_close(std::uint32_t ident) override { windows.push_back("close " + std::to_string(ident)); }
};

class GaugeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  RecordingSim sim_;
};

// A string element with a buffer of its own, for the read-out callbacks.
struct Readout {
  explicit Readout(int length);
  panel::ElementHeader* element() { return &record.header; }
  std::string text() const { return std::string(buffer.data()); }
  panel::ElementString record{};
  std::vector<char> buffer;
};

// Mouse flags of the host's events.
inline constexpr std::uint32_t kLeft = panel::mouse::kLeftSingle;
inline constexpr std::uint32_t kRight = panel::mouse::kRightSingle;
inline constexpr std::uint32_t kRepeat = panel::mouse::kDownRepeat;
inline constexpr std::uint32_t kRelease = panel::mouse::kLeftRelease;

// Calls a hot spot's mouse function of a registered gauge: the child whose
// box (gauge pixels, areas nested) holds the point.
bool click_gauge(const char* gauge, int x, int y, std::uint32_t flags);

}  // namespace gp::test
