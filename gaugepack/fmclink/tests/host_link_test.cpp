// The built module in the simulator stand-in with the fake Navcomputer as a
// second process: connect, a click on the FMC gauge, the program started and
// docked, its route answered, its request for the pop-up answered with 6,
// and the disconnect that closes it and removes every block and atom.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "gaugepack/fmclink/tests/host_panel.h"
#include "platform/winsys/atoms.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/program.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/windows.h"
#include "sharedblocks/catalog.h"
#include "sharedblocks/change.h"
#include "simhost/host.h"
#include "simhost/scenario.h"

namespace {

namespace fs = std::filesystem;

using gp::test::expect_scenario;
using gp::test::kFmcHostPanel;

class HostLinkTest : public ::testing::Test {
 protected:
  fs::path root;

  void SetUp() override {
    ws::setNamespace("fmlhost" + std::to_string(::getpid()));
    root = fs::temp_directory_path() / ("fml-host-" + std::to_string(::getpid()));
    const fs::path folder = root / "Skyrail Software" / "Waypoint Navigator";
    fs::create_directories(folder);
    fs::copy_file(FAKE_NAVCOMPUTER, folder / "Navcomputer42-300", fs::copy_options::overwrite_existing);
    ws::set_sim_root(root);
  }
  void TearDown() override {
    ws::set_sim_root({});
    fs::remove_all(root);
    ws::ReapPrograms();
  }

  // The gauge's FM_Change as Navcomputer sees it, by name.
  static std::int32_t change_word(const blocks::I32<blocks::BlockId::Change> field) {
    const ws::HANDLE h = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, "FM_Change");
    if (h == 0) return -1;
    auto* p = static_cast<std::byte*>(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    std::int32_t v = -1;
    if (p != nullptr) {
      v = blocks::ConstView<blocks::BlockId::Change>(std::span<const std::byte>(p, 472)).get(field);
      ws::UnmapViewOfFile(p);
    }
    ws::CloseHandle(h);
    return v;
  }

  // Runs the host in 55 ms steps, giving the peer real time, until done.
  static bool run_until(simhost::Host& host, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      host.advance(55);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return false;
  }
};

TEST_F(HostLinkTest, ClickStartsNavcomputerAndDisconnectClosesIt) {
  simhost::HostOptions o;
  o.module = GAUGEPACK_MODULE;
  o.panel = simhost::parse_panel_config(kFmcHostPanel);
  simhost::Host host(std::move(o));
  ASSERT_TRUE(host.start()) << host.error();

  for (const auto& spec : blocks::kBlocks) EXPECT_NE(ws::GlobalFindAtom(spec.atom), 0) << spec.atom;
  expect_scenario(host, R"(
    frames 2
    expect block FM_Change fltplan_change == 1
    expect block FM_Flight_Plan cur_hold == 99
    expect block FM_Panel fmc_visible == 0
    click FMC 60 15
    expect block FM_Panel fmc_visible == 2
    expect block FM_Change panel_change == 3
  )");

  // The peer docks, its route is answered, it undocks, asks with 5 and
  // is given 6, and docks again.
  ASSERT_TRUE(run_until(host, [] { return change_word(blocks::change::fmc_message) >= 5; }))
      << "peer step " << change_word(blocks::change::fmc_message);
  expect_scenario(host, R"(
    expect block FM_Panel fmc_visible == 1
    expect block FM_Flight_Plan num_wpt == 2
    expect block FM_Flight_Plan dest_id == "EDDM"
    expect block FM_Panel lnav == 0
  )");
  EXPECT_NE(ws::FindWindow("KR734FMC", "Skyrail 737 FMC Pop"), 0u);

  ASSERT_NE(ws::FindWindow(std::nullopt, "ATR FMC"), 0u);
  host.stop();
  EXPECT_EQ(ws::FindWindow(std::nullopt, "ATR FMC"), 0u);
  EXPECT_EQ(ws::FindWindow("KR734FMC", std::nullopt), 0u);
  for (const auto& spec : blocks::kBlocks) {
    EXPECT_EQ(ws::GlobalFindAtom(spec.atom), 0) << spec.atom;
    EXPECT_EQ(ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, spec.mapping_name), 0u) << spec.mapping_name;
  }
}

}  // namespace
