// A fixture for tests of the built module with its panel windows: the
// headless host on the 72-500's panel (host_setup.h), the windows drawn
// offscreen, started in a namespace of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

#include "gaugepack/gauges/tests/host_setup.h"
#include "platform/winsys/namespace.h"
#include "simhost/host.h"
#include "simhost/panel_view_window.h"

namespace gp_test {

class PanelsInHost : public ::testing::Test {
 protected:
  // `name` and the process id name the namespace.
  explicit PanelsInHost(std::string name) : name_(std::move(name)) {}
  void SetUp() override {
    ws::setNamespace(name_ + std::to_string(::getpid()));
    const auto options = headless_options();
    ASSERT_TRUE(options.has_value());
    options_ = *options;
    adjust(options_);
    panels_ = std::make_unique<simhost::PanelViewSession>(options_.module, options_.panel);
    panels_->prepare(options_);
    host_ = std::make_unique<simhost::Host>(options_);
    panels_->attach(*host_);
    ASSERT_TRUE(host_->start()) << host_->error();
  }
  // Changes to the options before the host starts (a panel's placements).
  virtual void adjust(simhost::HostOptions&) {}
  void TearDown() override {
    if (host_) host_->stop();
  }

  std::string name_;
  simhost::HostOptions options_;
  std::unique_ptr<simhost::PanelViewSession> panels_;
  std::unique_ptr<simhost::Host> host_;
};

}  // namespace gp_test
