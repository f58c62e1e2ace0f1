// The status updates against the in-memory block host: block values go into
// the read copies, the procedures run, and the queued items come out.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navcomputer/link/link.h"
#include "navcomputer/link/main_cycle.h"
#include "navcomputer/link/tests/fake_host.h"
#include "platform/winsys/services.h"

namespace nc::test {

class StatusTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The queue as "SECT field" items, in order.
  std::vector<std::string> queued() const;
  bool has_queued(const std::string& item) const;
  // Forget what was queued.
  void clear_queue();
  // A hold record in use at a route point.
  void add_hold(const char* fix, std::int16_t plan_index);

  FakeHost host;
  GaugeLink link{host};
  MainCycle cycle{link, [] {}};
  ws::RecordingServices boxes;
  ws::Services* before = nullptr;
};

}  // namespace nc::test
