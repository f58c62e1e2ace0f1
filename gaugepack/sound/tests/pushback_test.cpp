// The FSUIPC link of the module, the pushback step and the PUSH gauge.
#include <gtest/gtest.h>

#include <cstring>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/fsuipc_link.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/msys.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/core/tests/fakes.h"
#include "platform/fsuipc/inproc_client.h"
#include "platform/fsuipc/server.h"
#include "platform/winsys/tests/xp_test_support.h"

namespace gp {
namespace {

constexpr std::uint32_t kToggle = 0x10356;

struct LinkTest : xptest::Isolated {
  void SetUp() override {
    Isolated::SetUp();
    // The server attaches to this window and the link is opened against the server, so the three
    // steps keep this order; closing runs the other way round.
    window = ws::CreateWindow({.className = "UIPCMAIN", .title = "FS"});
    ASSERT_TRUE(server.attach(window));
    fsuipc_link_open();
    ASSERT_TRUE(fsuipc_link().isOpen());
  }
  void TearDown() override {
    fsuipc_link_mark_closed();
    server.detach();
    Isolated::TearDown();
  }
  // A tick of the step with these values; the key events it sent.
  std::vector<test::KeyEvent> tick(double speed, std::int32_t fs_state, std::int32_t command, double running) {
    // Clears earlier key events, so the returned list holds this tick's alone.
    rig.sim.keys.clear();
    rig.sim.vars[832] = speed;
    rig.sim.vars[866] = running;
    server.set<std::int32_t>(0x31F0, fs_state);
    state.ATR_MSYS_PUSH_CMD = command;
    pushback_step();
    return rig.sim.keys;
  }
  test::Rig rig;
  fsuipc::Server server;
  ws::HWND window = 0;
};

TEST_F(LinkTest, ClosedLinkAnswers9AndLeavesTheDestination) {
  std::uint32_t result = 0;
  std::int32_t value = 0;
  // The read is only queued here; the value arrives when the link is processed, which is why it is
  // checked after that.
  ASSERT_TRUE(fsuipc_link_read(0x31F0, 4, &value, &result));
  ASSERT_TRUE(fsuipc_link_process(&result));
  EXPECT_EQ(value, 3);
  EXPECT_EQ(fsuipc_link().usable(), kFsuipcBufferSize);
  // The null destination is never written, because the link is closed before this request is
  // processed.
  EXPECT_TRUE(fsuipc_link_read(0xF080, 3840, nullptr, &result)) << "the traffic table fits";
  fsuipc_link_mark_closed();
  // A marker value: finding it unchanged at the end shows that a refused read leaves the
  // destination alone.
  value = 1234;
  EXPECT_FALSE(fsuipc_link_read(0x31F0, 4, &value, &result));
  EXPECT_EQ(result, 9u);
  EXPECT_FALSE(fsuipc_link_write(0x31F4, 4, &value, &result));
  EXPECT_EQ(result, 9u);
  EXPECT_FALSE(fsuipc_link_process(&result));
  EXPECT_EQ(result, 9u);
  EXPECT_EQ(value, 1234);
}

TEST_F(LinkTest, MsysConnectOpensTheLinkAndDisconnectForgetsIt) {
  // The set-up has already opened the link, so it is closed first; otherwise the check below would
  // pass without the connect service doing anything.
  fsuipc_link_mark_closed();
  msys_service(kServiceConnect, 0, "72-500");
  EXPECT_TRUE(fsuipc_link().isOpen());
  msys_service(kServiceDisconnect, 0, "72-500");
  std::uint32_t result = 0;
  std::int32_t value = 77;
  EXPECT_FALSE(fsuipc_link_read(0x31F0, 4, &value, &result));
  EXPECT_EQ(result, 9u);
  EXPECT_EQ(value, 77);
}

TEST_F(LinkTest, PushbackDecisionTable) {
  // Starting and stopping send the same toggle event, so what matters is whether one is sent.
  // Running at 1.0 it is sent for a speed above 2.0, state 3 or command 3. At 0.0 it is sent for
  // states 0 to 2 with another command, up to speed 2.0. A running value of 0.5 counts as neither
  // and sends nothing.
  const std::vector<test::KeyEvent> toggle{{kToggle, 0}}, none{};
  const struct {
    double speed;
    std::int32_t fs_state, command;
    double running;
    bool sends;
  } cases[] = {
      // Stop conditions: speed above 2.0, no pushback reported, or command stop.
      {2.1, 0, 0, 1.0, true},  {2.1, 0, 0, 0.0, false}, {2.0, 0, 0, 1.0, false}, {0.0, 3, 0, 1.0, true},
      {0.0, 3, 1, 0.0, false}, {0.0, 0, 3, 1.0, true},  {0.0, 1, 3, 0.0, false}, {0.0, 3, 3, 0.5, false},
      // Start: a state 0 to 2, a command other than stop, not running.
      {0.0, 0, 0, 0.0, true},  {2.0, 1, 1, 0.0, true},  {1.0, 2, 2, 0.0, true},  {0.0, 2, 0, 1.0, false},
      {0.0, 0, 2, 0.5, false}, {0.0, 4, 0, 0.0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tick(c.speed, c.fs_state, c.command, c.running), c.sends ? toggle : none)
        << c.speed << " " << c.fs_state << " " << c.command << " " << c.running;
}

TEST_F(LinkTest, AfterDisconnectOnlyARunningPushbackIsStopped) {
  fsuipc_link_mark_closed();
  EXPECT_TRUE(tick(0.0, 0, 0, 0.0).empty()) << "the link is closed: no pushback is started";
  // With the link open these same values send nothing, so the stop comes from the closed link
  // alone.
  EXPECT_EQ(tick(0.0, 0, 0, 1.0), (std::vector<test::KeyEvent>{{kToggle, 0}}));
}

// The child hot spot under a tooltip text.
const panel::MOUSERECT* hot_spot(const char* tooltip) {
  // Walks the list up to its end marker. The clickable area is the entry right after its tooltip,
  // and an unknown text gives null.
  const panel::MOUSERECT* r = gauge_header("PUSH")->mouse_rect;
  for (; r->rect_type != panel::kMouseEnd; ++r)
    if (r->rect_type == panel::kMouseTooltip && std::strcmp(r->mouse_function.text, tooltip) == 0) return r + 1;
  return nullptr;
}

TEST_F(LinkTest, PushGaugeCommandsGoToFsuipcAtOnceAndDoorsAndCloseAct) {
  // The fake simulator, with the windows it was asked to toggle.
  struct Toggles final : test::SilentSim {
    // Lookups and key events pass on to the fixture's fake, so its key record still fills; only
    // window toggles are kept here.
    explicit Toggles(test::FakeSim& s) : sim(s) {}
    double lookup_var(int token) override { return sim.lookup_var(token); }
    void trigger_key_event(std::uint32_t id, std::uint32_t value) override { sim.trigger_key_event(id, value); }
    void panel_window_toggle(std::uint32_t ident) override { toggled.push_back(ident); }
    test::FakeSim& sim;
    std::vector<std::uint32_t> toggled;
  } toggles(rig.sim);
  auto& sim = rig.sim;
  set_sim(&toggles);
  const struct {
    const char* tip;
    std::int32_t command;
  } commands[] = {{"Turn left", 1}, {"Straight pushback", 0}, {"Turn right", 2}, {"Stop pushback", 3}};
  for (const auto& c : commands) {
    const panel::MOUSERECT* spot = hot_spot(c.tip);
    ASSERT_NE(spot, nullptr) << c.tip;
    // No command has the value 99, so a match afterwards shows that this click wrote the offset,
    // even for command 0.
    server.set<std::int32_t>(0x31F4, 99);
    EXPECT_EQ(spot->mouse_function.function(nullptr, panel::mouse::kLeftSingle), 0);
    EXPECT_EQ(state.ATR_MSYS_PUSH_CMD, c.command);
    EXPECT_EQ(server.get<std::int32_t>(0x31F4), c.command) << c.tip;
  }
  hot_spot("Open door #1")->mouse_function.function(nullptr, panel::mouse::kLeftSingle);
  hot_spot("Open door #2")->mouse_function.function(nullptr, panel::mouse::kLeftSingle);
  // The key record has not been cleared since the start, so this also shows that the four pushback
  // commands sent no key events; the two door clicks together send three.
  EXPECT_EQ(sim.keys, (std::vector<test::KeyEvent>{{0x10357, 0}, {0x10355, 0}, {0x10002, 0}}));
  hot_spot("Close window")->mouse_function.function(nullptr, panel::mouse::kLeftSingle);
  EXPECT_EQ(toggles.toggled, std::vector<std::uint32_t>{26});
  for (std::uint32_t n : sound_requests) EXPECT_EQ(n, 0u) << "no hot spot clicks";
  // Puts the fixture's simulator back before toggles goes out of scope.
  set_sim(&rig.sim);
}

}  // namespace
}  // namespace gp
