// Navcomputer's FSUIPC link against the stand-in simulator's server: in this
// process (a host without a gauge module) and with the simulator in a
// process of its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/link/fsuipc_link.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/status/status_updates.h"
#include "navcomputer/route/gate_jump.h"
#include "platform/fsuipc/ipc_client.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/services.h"
#include "platform/winsys/windows.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"
#include "simhost/host.h"

// POSIX leaves the declaration of environ to the program; posix_spawn below hands it to the child.
extern char** environ;

namespace nc {
namespace {

// Counts only the sound events among all recorded ones. The jump gives one beep for each write
// that succeeds, so the tests use this number as the count of good writes.
int beeps(const ws::RecordingServices& s) {
  int n = 0;
  for (const auto& e : s.events()) n += e.kind == ws::RecordingServices::Event::Kind::sound ? 1 : 0;
  return n;
}

// The position the simulator holds now, read back through the link.
struct Position {
  // All in degrees. The heading comes from a signed 32-bit number, so it runs from -180 to just
  // under 180.
  double lat = 0, lon = 0, heading = 0;
};
Position read_position() {
  std::int32_t r = 0;
  std::int64_t lat = 0, lon = 0;
  std::int32_t hdg = 0;
  // Starts from a fresh connection, whatever state the test left the link in.
  fsuipc_close();
  EXPECT_TRUE(fsuipc_open(0, r)) << r;
  EXPECT_TRUE(fsuipc_read(kOffLatitude, 8, &lat, r));
  EXPECT_TRUE(fsuipc_read(kOffLongitude, 8, &lon, r));
  EXPECT_TRUE(fsuipc_read(kOffHeading, 4, &hdg, r));
  // The reads above only queue requests; the variables are filled here, so the conversion has to
  // come after this call.
  EXPECT_TRUE(fsuipc_process(r)) << r;
  const double two32 = 65536.0 * 65536.0;
  // Only the upper 32 bits of latitude and longitude are used; the fraction below them is far
  // finer than the tests' tolerance. A full circle is 2^32 units, so a heading of 270 degrees is
  // stored as 3221225472, reads as -1073741824 when signed, and comes out as -90.
  return {static_cast<double>(lat >> 32) * 90.0 / 10001750.0, static_cast<double>(lon >> 32) * 360.0 / two32,
          hdg * 360.0 / two32};
}

class FsuipcLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A namespace of its own for each test: nothing of an earlier test's
    // simulator is found.
    static int run = 0;
    ws::setNamespace("ncfsuipc" + std::to_string(::getpid()) + "-" + std::to_string(++run));
    before = ws::install_services(&services);
    g_fmc = {};
    g_frame = {};
    g_cdu = {};
    g_settings = {};
    g_read = {};
    hooks() = {};
    // Must follow the reset of hooks() above, which would otherwise wipe the entries installed
    // here.
    install_fsuipc_hooks();
    g_fmc.gate_lat = 50.0334f;
    g_fmc.gate_lon = 8.5706f;
    g_fmc.gate_heading = 270.0f;
  }
  void TearDown() override {
    fsuipc_close();
    hooks() = {};
    // The recorder is a member of the fixture, so the earlier services are put back before it is
    // destroyed.
    ws::install_services(before);
    ws::ShutdownWindows();
    std::error_code ec;
    std::filesystem::remove_all(ws::runtimeFolder(), ec);
  }
  std::unique_ptr<simhost::Host> start_host() {
    simhost::HostOptions o;
    auto host = std::make_unique<simhost::Host>(std::move(o));
    EXPECT_TRUE(host->start()) << host->error();
    ws::install_services(&services);  // the host brings its own; the test records
    return host;
  }
  ws::RecordingServices services;
  ws::Services* before = nullptr;
};

TEST_F(FsuipcLinkTest, StartUpOpensAndTheJumpMovesTheAircraftWithFiveBeeps) {
  auto host = start_host();
  hooks().fsuipc_open();
  EXPECT_TRUE(fsuipc_client().isOpen());
  g_frame.scratchpad = "EDDF";
  jump_to_gate();
  EXPECT_EQ(beeps(services), 5);
  EXPECT_TRUE(services.boxes().empty());
  EXPECT_EQ(g_frame.scratchpad, "EDDF");
  const Position p = read_position();
  EXPECT_NEAR(p.lat, 50.0334, 1e-4);
  EXPECT_NEAR(p.lon, 8.5706, 1e-4);
  EXPECT_NEAR(p.heading, -90.0, 1e-4);
  // Starts at a value other than the expected 0, so the check passes only if the read really
  // filled it.
  std::uint16_t slew = 9;
  host->fsuipc_read(kOffSlew, 2, &slew);
  EXPECT_EQ(slew, 0);
  hooks().fsuipc_close();
  EXPECT_FALSE(fsuipc_client().isOpen());
}

TEST_F(FsuipcLinkTest, EachFailedWriteHasItsBoxAndTheOthersStillGo) {
  auto host = start_host();
  // 200 / 360 of 2^32 is about 2386092942, above the signed 32-bit limit of 2147483647. One write
  // fails, leaving four beeps and one box, and the heading check shows that another write still
  // arrived.
  g_fmc.gate_lon = 200.0f;  // no 32-bit encoding: that write is refused
  jump_to_gate();
  EXPECT_EQ(beeps(services), 4);
  const auto boxes = services.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Failed");
  EXPECT_NEAR(read_position().heading, -90.0, 1e-4);
}

// No host is started, so the link cannot open. The error text takes the scratchpad, and the typed
// entry moves to saved_scratchpad instead of being lost.
TEST_F(FsuipcLinkTest, WithoutASimulatorTheJumpShowsUnableAndKeepsTheEntry) {
  g_frame.scratchpad = "EDDF";
  jump_to_gate();
  EXPECT_EQ(g_frame.scratchpad, "UNABLE GATE JUMP");
  EXPECT_EQ(g_cdu.saved_scratchpad, "EDDF");
  EXPECT_EQ(beeps(services), 0);
  EXPECT_TRUE(services.boxes().empty());
}

TEST_F(FsuipcLinkTest, TopOfDescentPausesTheSimulatorWhenSoSet) {
  auto host = start_host();
  g_read.panel.set(blocks::panel::descent_warning, 1);
  // Equal altitudes mean the MCP still shows the cruise level, which is the condition for the
  // warning.
  g_read.performance.set(blocks::performance::mcp_altitude, 25000);
  g_read.performance.set(blocks::performance::crz_altitude, 25000);
  update_check_for_tod_warning();
  EXPECT_FALSE(host->paused());
  // SetUp left this setting at its default, and the first call did not pause. The second call must
  // pause although the same conditions were already handled once.
  g_settings.Pause_At_TOD = 1;
  update_check_for_tod_warning();
  EXPECT_TRUE(host->paused());
  EXPECT_EQ(g_frame.scratchpad, kResetMcpAltitude);
}

// The simulator in its own process; the jump is made from here.
TEST_F(FsuipcLinkTest, JumpToASimulatorInAnotherProcess) {
  char* argv[] = {const_cast<char*>(SIMHOST_PROGRAM), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, SIMHOST_PROGRAM, nullptr, nullptr, argv, environ), 0);
  // A failed ASSERT returns from the test at once. The destructor still stops the child and waits
  // for it, so no process is left behind.
  struct EndChild {
    pid_t pid;
    ~EndChild() {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  } end_child{pid};
  // The child needs time to create its window, so its appearance is the sign that the server can
  // be reached. The deadline of 20 seconds keeps a failed start from hanging the test.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ws::FindWindow("UIPCMAIN", std::nullopt) && std::chrono::steady_clock::now() < until) ws::WaitMessages(20);
  ASSERT_TRUE(ws::FindWindow("UIPCMAIN", std::nullopt)) << "the simulator did not come up";
  jump_to_gate();
  EXPECT_EQ(beeps(services), 5);
  const Position p = read_position();
  EXPECT_NEAR(p.lat, 50.0334, 1e-4);
  EXPECT_NEAR(p.heading, -90.0, 1e-4);
}

}  // namespace
}  // namespace nc
