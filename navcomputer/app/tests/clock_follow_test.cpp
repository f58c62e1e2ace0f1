// The real Navcomputer on the simulator stand-in's shared clock: started by
// the FMC gauge's click, its 500 ms cycle and its 100 ms watch run on the
// stand-in's time, an hour of it in a short while, the same way every time.
// What it did in each cycle comes from its trace (AV_NC_TRACE).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "navcomputer/app/tests/program_root.h"
#include "gaugepack/fmclink/tests/host_panel.h"
#include "platform/winsys/clock.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/program.h"
#include "platform/winsys/shared_clock.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/windows.h"
#include "sharedblocks/catalog.h"
#include "simhost/host.h"
#include "simhost/scenario.h"

extern char** environ;

namespace {

namespace fsys = std::filesystem;

constexpr const char* kCaption = "ATR FMC";

class ClockFollowTest : public ::testing::Test {
 protected:
  fsys::path root, trace_file;
  pid_t started = 0;

  void SetUp() override { fresh_root(); }
  void TearDown() override {
    if (started > 0 && !ws::WaitProgram(started, 0)) {
      ::kill(started, SIGKILL);
      ws::WaitProgram(started, 2000);
    }
    ws::ReapPrograms();
    ::unsetenv("AV_NC_TRACE");
    ::unsetenv(ws::kSharedClockVariable);
    ws::set_sim_root({});
    ws::ShutdownWindows();
    ws::useRealClock();
    fsys::remove_all(root);
  }

  // A namespace and a simulator folder of its own, with the laid-out program.
  void fresh_root() {
    if (!root.empty()) fsys::remove_all(root);
    ++serial;
    const std::string tag = std::to_string(::getpid()) + "_" + std::to_string(serial);
    ws::setNamespace("ncclock" + tag);
    root = fsys::temp_directory_path() / ("nc_clock_" + tag);
    trace_file = nc::test::lay_out_program_root(LAID_OUT_ROOT, root);
  }

  static simhost::HostOptions host_options() {
    simhost::HostOptions o;
    o.module = GAUGEPACK_MODULE;
    o.panel = simhost::parse_panel_config(gp::test::kFmcHostPanel);
    o.shared_clock = true;
    return o;
  }

  std::vector<std::string> trace_lines() const {
    std::vector<std::string> lines;
    std::ifstream in(trace_file);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::size_t cycles() const {
    std::size_t n = 0;
    for (const auto& l : trace_lines())
      if (l.rfind("cycle ", 0) == 0) ++n;
    return n;
  }

  // The gauge's click starts Navcomputer (the host's time waits for it to
  // come up); the host's time then runs on by `ms` in one-second steps.
  // Navcomputer's pid.
  pid_t click_and_run(simhost::Host& host, std::int64_t ms) {
    gp::test::expect_scenario(host, "frames 2\nclick FMC 60 15\n");
    for (std::int64_t t = 0; t < ms; t += 1000) host.advance(1000);
    return static_cast<pid_t>(ws::GetWindowProcessId(ws::FindWindow(std::nullopt, kCaption)));
  }

  static inline int serial = 0;
};

TEST_F(ClockFollowTest, ItsCycleAndWatchRunOnTheSimulatorsTimeThroughAnHour) {
  simhost::Host host(host_options());
  ASSERT_TRUE(host.start()) << host.error();
  // Its start-up (with the FSUIPC link's pauses) over, an hour of the
  // host's time: one cycle every 500 ms of it, not one more or less.
  started = click_and_run(host, 10 * 1000);
  ASSERT_GT(started, 0);
  EXPECT_EQ(ws::SharedClockFollowers(), 1);
  const std::size_t before = cycles();
  const auto begun = std::chrono::steady_clock::now();
  for (int s = 0; s < 3600; ++s) host.advance(1000);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  std::cout << "an hour of shared time in " << wall << " s\n";
  EXPECT_EQ(cycles() - before, 7200u);

  // Just after a cycle, the simulator's window goes: the watch sees it
  // within 100 ms of the host's time, before the next cycle, and not before
  // that time has passed, however long we wait.
  const std::size_t hour = cycles();
  for (int i = 0; i < 60 && cycles() == hour; ++i) host.advance(10);
  const std::size_t last = cycles();
  EXPECT_EQ(last, hour + 1);
  ws::DestroyWindow(host.main_window());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(ws::WaitProgram(started, 0).has_value());
  host.advance(100);
  EXPECT_EQ(ws::WaitProgram(started, 5000), std::optional<int>(0));
  EXPECT_EQ(cycles(), last) << "no cycle after the window went";
  const auto lines = trace_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("end linked", 0), 0u) << lines.back();
  EXPECT_EQ(ws::SharedClockFollowers(), 0);
  host.stop();
}

// Every shared block's bytes, as a second user maps them by name.
std::vector<std::byte> all_blocks() {
  std::vector<std::byte> out;
  for (blocks::BlockId id : {blocks::BlockId::FlightPlan, blocks::BlockId::Panel, blocks::BlockId::Performance,
                             blocks::BlockId::Change, blocks::BlockId::FS2K}) {
    const ws::HANDLE h = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, blocks::spec(id).mapping_name);
    auto* p = h ? static_cast<std::byte*>(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
    if (p) {
      out.insert(out.end(), p, p + blocks::spec(id).size);
      ws::UnmapViewOfFile(p);
    }
    if (h) ws::CloseHandle(h);
  }
  return out;
}

TEST_F(ClockFollowTest, TheSameRunTwiceLeavesTheSameTraceAndBlocks) {
  std::vector<std::byte> blocks_seen;
  auto run = [&] {
    simhost::Host host(host_options());
    EXPECT_TRUE(host.start()) << host.error();
    started = click_and_run(host, 120 * 1000);
    blocks_seen = all_blocks();
    // The gauge's closing road: 99999, and Navcomputer ends in its cycle.
    host.stop();
    EXPECT_EQ(ws::WaitProgram(started, 5000), std::optional<int>(0));
    started = 0;
    return trace_lines();
  };
  const auto first = run();
  const auto first_blocks = blocks_seen;
  ws::ShutdownWindows();
  ws::useRealClock();
  fresh_root();
  const auto second = run();
  EXPECT_GT(first.size(), 240u);
  EXPECT_EQ(first, second);
  EXPECT_GT(first_blocks.size(), 6000u);
  EXPECT_TRUE(first_blocks == blocks_seen);
}

TEST_F(ClockFollowTest, SimhostOnTheCommandLineLeadsTheNavcomputerItStarts) {
  // simhost --shared-clock with a scenario, as a program of its own: the
  // scenario's half minute is Navcomputer's too, however fast it passes.
  const fsys::path panel = root / "panel.cfg", scenario = root / "scenario.txt";
  std::ofstream(panel) << gp::test::kFmcHostPanel;
  std::ofstream(scenario) << "frames 2\nclick FMC 60 15\nwait 30000\nexpect block FM_Panel fmc_visible == 1\n";
  std::vector<std::string> args = {SIMHOST_BINARY, "--shared-clock", "--module", GAUGEPACK_MODULE,
                                   "--panel",      panel.string(),   "--scenario", scenario.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, SIMHOST_BINARY, nullptr, nullptr, argv.data(), environ), 0);
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "simhost status " << status;
  // 30 s of its cycles (less the start-up's pauses), then the closing road.
  EXPECT_GE(cycles(), 58u);
  EXPECT_LE(cycles(), 62u);
  const auto lines = trace_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("end linked", 0), 0u) << lines.back();
}

}  // namespace
