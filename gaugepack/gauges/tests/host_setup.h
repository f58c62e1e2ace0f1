// What a test of the built module starts from: the simulator folder it was
// installed into (AV_SIMROOT overrides the build's), whole text files, and
// the options of a headless host on the 72-500's panel.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "simhost/host.h"
#include "simhost/panel_config.h"

namespace gp_test {

inline std::filesystem::path simroot() {
  const char* root = std::getenv("AV_SIMROOT");
  return root != nullptr && *root ? std::filesystem::path(root) : std::filesystem::path(GP_SIMROOT);
}

inline std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The module on the 72-500's panel, on the virtual clock, drawn offscreen;
// none when the panel file does not read.
inline std::optional<simhost::HostOptions> headless_options() {
  simhost::HostOptions o;
  o.module = simroot() / "Gauges" / "Gaugepack.gau";
  const auto panel = simhost::read_panel_config(
      (simroot() / "Aircraft" / "ATR 72-500 Aerovane Pro" / "panel" / "panel.cfg").string());
  if (!panel) return std::nullopt;
  o.panel = *panel;
  o.virtual_clock = true;
  o.headless = true;
  return o;
}

}  // namespace gp_test
