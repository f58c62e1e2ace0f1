// What a test of the built module starts from: the simulator folder it was
// installed into (AV_SIMROOT overrides the build's), whole text files, and
// the options of a headless host on the 72-500's panel.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "platform/winsys/namespace.h"
#include "simhost/host.h"
#include "simhost/panel_config.h"
#include "simhost/panel_view_window.h"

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

// A fixture's host with the module and its panel windows drawn offscreen,
// started in a namespace of its own (`name` and the process id).
class PanelsInHost : public ::testing::Test {
 protected:
  explicit PanelsInHost(std::string name) : name_(std::move(name)) {}
  void SetUp() override {
    ws::setNamespace(name_ + std::to_string(::getpid()));
    const auto options = headless_options();
    ASSERT_TRUE(options.has_value());
    options_ = *options;
    panels_ = std::make_unique<simhost::PanelViewSession>(options_.module, options_.panel);
    panels_->prepare(options_);
    host_ = std::make_unique<simhost::Host>(options_);
    panels_->attach(*host_);
    ASSERT_TRUE(host_->start()) << host_->error();
  }
  void TearDown() override {
    if (host_) host_->stop();
  }

  std::string name_;
  simhost::HostOptions options_;
  std::unique_ptr<simhost::PanelViewSession> panels_;
  std::unique_ptr<simhost::Host> host_;
};

}  // namespace gp_test
