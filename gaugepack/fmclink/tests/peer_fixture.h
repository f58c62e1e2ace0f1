#pragma once
// The link with Navcomputer as a second process: a simulator folder of the
// test's own with the program's folder in it, the simulator's main window,
// model 42-300, the real program start, and the gauge connected.

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "gaugepack/fmclink/tests/link_fixture.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/program.h"
#include "platform/winsys/windows.h"

namespace gp::test {

class PeerLinkTest : public LinkTest {
 protected:
  std::filesystem::path root;
  ws::HWND sim_window = 0;

  // A fresh simulator root, named `prefix` and the process id; gives back
  // the program's folder in it, made and empty.
  std::filesystem::path make_sim_root(const std::string& prefix) {
    root = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
    const std::filesystem::path folder = root / "Skyrail Software" / "Waypoint Navigator";
    std::filesystem::create_directories(folder);
    return folder;
  }

  // The simulator at `root` with its main window; the gauge connected, and
  // its click starting the real program.
  void connect_in_sim(ClosingTimes closing, ws::RECT sim_rect = {}) {
    set_program_starter(nullptr);
    ws::set_sim_root(root);
    sim_window = ws::CreateWindow({.className = "FS98MAIN", .title = "Simulator", .rect = sim_rect});
    fmc_link.sim_main_window = sim_window;
    state.ATR_MSYS_MODEL = 42300;
    closing_times() = closing;
    connect();
  }

  void TearDown() override {
    LinkTest::TearDown();
    ws::DestroyWindow(sim_window);
    ws::set_sim_root({});
    std::filesystem::remove_all(root);
    ws::ReapPrograms();
  }

  // Runs the gauge's link cycle every 55 ms until the condition holds, for
  // `cycles` cycles at most.
  bool run_until(const std::function<bool()>& done, int cycles = 200) {
    for (int i = 0; i < cycles; ++i) {
      fmc_link_cycle();
      if (done()) return true;
      ws::WaitMessages(55);
    }
    return false;
  }
};

}  // namespace gp::test
