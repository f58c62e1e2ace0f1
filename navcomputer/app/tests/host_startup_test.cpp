// The real programs together on the real clock: the simulator stand-in runs
// the built gauge module, whose FMC click starts the real Navcomputer; or
// Navcomputer is started first, from the command line.  What Navcomputer
// did in each cycle comes from its trace (AV_NC_TRACE), what it wrote from
// the blocks themselves.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "navcomputer/app/tests/program_root.h"
#include "gaugepack/fmclink/tests/host_panel.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/program.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/windows.h"
#include "sharedblocks/catalog.h"
#include "sharedblocks/change.h"
#include "sharedblocks/codes.h"
#include "sharedblocks/panel.h"
#include "simhost/host.h"
#include "simhost/scenario.h"

namespace {

namespace fsys = std::filesystem;
using blocks::BlockId;
namespace ch = blocks::change;
namespace pn = blocks::panel;
using Clock = std::chrono::steady_clock;

using gp::test::expect_scenario;
using gp::test::kFmcHostPanel;

constexpr const char* kCaption = "ATR FMC";

// One block of the gauge's, mapped by name as a second user sees it.
class BlockView {
 public:
  explicit BlockView(BlockId id) : id_(id) {
    handle_ = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, blocks::spec(id).mapping_name);
    if (handle_ != 0) view_ = static_cast<std::byte*>(ws::MapViewOfFile(handle_, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
  }
  ~BlockView() {
    if (view_ != nullptr) ws::UnmapViewOfFile(view_);
    if (handle_ != 0) ws::CloseHandle(handle_);
  }
  BlockView(const BlockView&) = delete;
  BlockView& operator=(const BlockView&) = delete;

  bool ok() const { return view_ != nullptr; }
  std::span<std::byte> bytes() { return {view_, blocks::spec(id_).size}; }
  std::vector<std::byte> snapshot() {
    auto b = bytes();
    return {b.begin(), b.end()};
  }

 private:
  BlockId id_;
  ws::HANDLE handle_ = 0;
  std::byte* view_ = nullptr;
};

struct Trace {
  std::vector<std::string> lines;
  std::vector<std::string> cycles() const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.rfind("cycle ", 0) == 0) out.push_back(l);
    return out;
  }
  bool has(std::string_view prefix) const {
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

bool reads(const std::string& line, std::string_view block) {
  const auto r = line.find(" read"), w = line.find(" write");
  return line.substr(r, w - r).find(" " + std::string(block)) != std::string::npos;
}

class HostStartupTest : public ::testing::Test {
 protected:
  fsys::path root, trace_file;
  std::vector<pid_t> started;

  void SetUp() override {
    const std::string tag = std::to_string(::getpid()) + "_" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ws::setNamespace("nchost" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    root = fsys::temp_directory_path() / ("nc_host_" + tag);
    trace_file = nc::test::lay_out_program_root(LAID_OUT_ROOT, root);
  }
  void TearDown() override {
    for (pid_t pid : started)
      if (!ws::WaitProgram(pid, 0)) {
        ::kill(pid, SIGKILL);
        ws::WaitProgram(pid, 2000);
      }
    ws::ReapPrograms();
    ::unsetenv("AV_NC_TRACE");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);  // a test may have given the programs a screen
    ws::set_sim_root({});
    ws::ShutdownWindows();
    fsys::remove_all(root);
  }

  void copy_database() {
    const fsys::path from = fsys::path(LAID_OUT_ROOT) / "Skyrail Software" / "Waypoint Navigator" / "Data";
    fsys::copy(from, root / "Skyrail Software" / "Waypoint Navigator" / "Data", fsys::copy_options::recursive);
  }

  static simhost::HostOptions host_options() {
    simhost::HostOptions o;
    o.module = GAUGEPACK_MODULE;
    o.panel = simhost::parse_panel_config(kFmcHostPanel);
    o.virtual_clock = false;
    return o;
  }

  Trace trace() const {
    Trace t;
    std::ifstream in(trace_file);
    for (std::string l; std::getline(in, l);) t.lines.push_back(l);
    return t;
  }

  // Runs the host in small real-time steps until done; bounded.  Without a
  // host it only waits: this process's loop is not pumped either, since the
  // gauge's link cycle is a timer of the host's and would answer the codes
  // Navcomputer writes meanwhile.
  static bool run_until(simhost::Host* host, const std::function<bool()>& done, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      if (done()) return true;
      if (host) host->advance(2);
      else std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  bool wait_cycles(simhost::Host* host, std::size_t count, int ms) {
    return run_until(host, [&] { return trace().cycles().size() >= count; }, ms);
  }

  static std::string command_line(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char& c : s)
      if (c == '\0') c = ' ';
    return s;
  }

  static inline int serial = 0;
};

TEST_F(HostStartupTest, ClickStartsItDockedAndTheCodesRunBothWaysUntilTheGaugeCloses) {
  copy_database();
  // The simulator's magnetic-variation grid, copied at the first start.
  fsys::create_directories(root / "SCENERY");
  const std::string grid(136 + 2 * 181 * 360, '\x07');
  std::ofstream(root / "SCENERY" / "magdec.bgl", std::ios::binary) << grid;
  simhost::Host host(host_options());
  ASSERT_TRUE(host.start()) << host.error();
  expect_scenario(host, R"(
    frames 2
    click FMC 60 15
    expect block FM_Panel fmc_visible == 2
  )");
  BlockView panel(BlockId::Panel), change(BlockId::Change);
  ASSERT_TRUE(panel.ok() && change.ok());
  auto chg = [&] { return blocks::View<BlockId::Change>(change.bytes()); };
  auto pnl = [&] { return blocks::View<BlockId::Panel>(panel.bytes()); };

  // Started with "/fs", it docks into the gauge's pop-up.
  const ws::HWND popup = ws::FindWindow("KR734FMC", "Skyrail 737 FMC Pop");
  ASSERT_NE(popup, 0u);
  ASSERT_TRUE(run_until(&host, [&] { return !ws::ChildWindows(popup).empty() && trace().has("start"); }, 10000));
  const pid_t pid = static_cast<pid_t>(ws::GetWindowProcessId(ws::FindWindow(std::nullopt, kCaption)));
  ASSERT_GT(pid, 0);
  EXPECT_NE(command_line(pid).find("Navcomputer42-300 /fs"), std::string::npos) << command_line(pid);
  const std::string start = trace().lines.at(0);
  EXPECT_NE(start.find("command \"/fs\" docked 1"), std::string::npos) << start;
  // The splash showed inside the pop-up while the start-up ran.
  EXPECT_NE(start.find("splash_in_popup 1"), std::string::npos) << start;
  EXPECT_EQ(start.find(" airports 0 "), std::string::npos) << "the database was read: " << start;
  EXPECT_EQ(fsys::file_size(root / "Skyrail Software" / "Waypoint Navigator" / "Data" / "magdec.fmc"), grid.size());
  // Docked and shown, told with the first drained queue.
  EXPECT_TRUE(run_until(&host, [&] { return pnl().get(pn::fmc_visible) == blocks::fmc_visible::kShown; }, 3000));

  // Every cycle sends panel_change 2; the gauge's next cycle answers 1: once
  // a 2 is seen, the host runs until the word changes.
  bool answered = false;
  run_until(
      &host,
      [&] {
        if (chg().get(ch::panel_change) != blocks::change_code::kByNavcomputer) return false;
        run_until(&host, [&] { return chg().get(ch::panel_change) != blocks::change_code::kByNavcomputer; }, 1000);
        answered = chg().get(ch::panel_change) == blocks::change_code::kAcknowledged;
        return answered;
      },
      5000);
  EXPECT_TRUE(answered);

  // The gauge changed the flight plan itself (3), just after a cycle: the
  // next cycle reads it and answers 2.  The gauge stays still meanwhile, so
  // nothing else answers, not in the cycle after either.
  ASSERT_TRUE(wait_cycles(nullptr, trace().cycles().size() + 1, 2000));
  chg().set(ch::fltplan_change, blocks::change_code::kByGauge);
  const std::size_t before = trace().cycles().size();
  ASSERT_TRUE(run_until(nullptr, [&] { return chg().get(ch::fltplan_change) != blocks::change_code::kByGauge; }, 2000));
  EXPECT_EQ(chg().get(ch::fltplan_change), blocks::change_code::kByNavcomputer);
  ASSERT_TRUE(wait_cycles(nullptr, before + 2, 3000));
  EXPECT_EQ(chg().get(ch::fltplan_change), blocks::change_code::kByNavcomputer);
  const std::string answer = trace().cycles().at(before);
  EXPECT_TRUE(reads(answer, "FltPlan")) << answer;
  EXPECT_EQ(answer.find(" resync"), std::string::npos) << answer;

  // The three large blocks are read in the first linked cycle and then in
  // every 21st one.
  ASSERT_TRUE(wait_cycles(&host, 23, 16000));
  const auto cycles = trace().cycles();
  for (std::size_t i = 0; i < 23; ++i) {
    EXPECT_NE(cycles[i].find(" linked"), std::string::npos) << cycles[i];
    EXPECT_TRUE(reads(cycles[i], "Change") && reads(cycles[i], "FS2K") && reads(cycles[i], "Panel")) << cycles[i];
    EXPECT_EQ(reads(cycles[i], "Performance"), i == 0 || i == 21) << cycles[i];
  }

  // 99999, just after a cycle: the program ends in its next cycle, reporting
  // fmc_visible 4 and panel_change 2 over what the gauge left.
  const std::size_t now = trace().cycles().size();
  ASSERT_TRUE(wait_cycles(nullptr, now + 1, 2000));
  chg().set(ch::fltplan_change, blocks::change_code::kGaugeClosing);
  pnl().set(pn::n1_1, 81.25f);
  chg().set(ch::crs, 123);
  auto panel_before = panel.snapshot(), change_before = change.snapshot();
  const auto ended = ws::WaitProgram(pid, 1500);
  ASSERT_TRUE(ended.has_value()) << "ends within one cycle";
  EXPECT_EQ(*ended, 0);
  EXPECT_EQ(trace().cycles().size(), now + 1) << "no further cycle";
  EXPECT_TRUE(trace().has("end linked"));
  EXPECT_EQ(pnl().get(pn::fmc_visible), blocks::fmc_visible::kUndocked);
  EXPECT_EQ(chg().get(ch::panel_change), blocks::change_code::kByNavcomputer);
  auto panel_after = panel.snapshot(), change_after = change.snapshot();
  for (auto* img : {&panel_before, &panel_after})
    blocks::View<BlockId::Panel>(std::span(img->data(), img->size())).set(pn::fmc_visible, 0);
  for (auto* img : {&change_before, &change_after})
    blocks::View<BlockId::Change>(std::span(img->data(), img->size())).set(ch::panel_change, 0);
  EXPECT_EQ(panel_after, panel_before);
  EXPECT_EQ(change_after, change_before);

  host.stop();
  EXPECT_EQ(ws::FindWindow(std::nullopt, kCaption), 0u);
}

TEST_F(HostStartupTest, StartedFirstItLinksWhenTheAtomsAppearAndEndsFromItsWindow) {
  // No database here: its tables stay empty and the program runs all the same.
  const ws::ProgramStart s =
      ws::ShellExecuteOpen(".\\Skyrail Software\\Waypoint Navigator\\Navcomputer42-300.exe", "", root);
  ASSERT_GT(s.code, 32);
  started.push_back(s.pid);
  ASSERT_TRUE(wait_cycles(nullptr, 2, 10000));
  for (const auto& c : trace().cycles()) EXPECT_NE(c.find(" unlinked"), std::string::npos) << c;
  const std::string start = trace().lines.at(0);
  EXPECT_NE(start.find("command \"\" docked 0 airports 0"), std::string::npos) << start;
  EXPECT_EQ(start.find("database_errors 0"), std::string::npos) << start;

  simhost::Host host(host_options());
  ASSERT_TRUE(host.start()) << host.error();
  BlockView panel(BlockId::Panel);
  ASSERT_TRUE(panel.ok());
  // Linked within a cycle of the atoms' appearance, resynchronised once.
  const std::size_t unlinked = trace().cycles().size();
  ASSERT_TRUE(wait_cycles(&host, unlinked + 6, 6000));
  const auto cycles = trace().cycles();
  std::size_t first_linked = cycles.size();
  for (std::size_t i = 0; i < cycles.size(); ++i)
    if (cycles[i].find(" linked") != std::string::npos) {
      first_linked = i;
      break;
    }
  ASSERT_LE(first_linked, unlinked + 1);
  int resyncs = 0;
  for (std::size_t i = first_linked; i < cycles.size(); ++i) {
    EXPECT_NE(cycles[i].find(" linked"), std::string::npos) << cycles[i];
    resyncs += cycles[i].find(" resync") != std::string::npos;
  }
  EXPECT_EQ(resyncs, 1);
  EXPECT_NE(cycles[first_linked].find(" resync"), std::string::npos) << cycles[first_linked];
  EXPECT_TRUE(reads(cycles[first_linked], "FltPlan") && reads(cycles[first_linked], "Performance"));

  // The user closes the CDU window: a clean end that reports it undocked.
  ws::PostMessage(ws::FindWindow(std::nullopt, kCaption), ws::WM_CLOSE, 0, 0);
  const auto ended = ws::WaitProgram(s.pid, 3000);
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(*ended, 0);
  EXPECT_TRUE(trace().has("end linked"));
  EXPECT_EQ(blocks::View<BlockId::Panel>(panel.bytes()).get(pn::fmc_visible), blocks::fmc_visible::kUndocked);
  host.stop();
}

TEST_F(HostStartupTest, StartedDockedWithoutThePopupItAsksDocksAndFollowsTheClicks) {
  simhost::Host host(host_options());
  ASSERT_TRUE(host.start()) << host.error();
  expect_scenario(host, "frames 2");
  BlockView panel(BlockId::Panel);
  ASSERT_TRUE(panel.ok());
  auto visible = [&] { return blocks::View<BlockId::Panel>(panel.bytes()).get(pn::fmc_visible); };
  const ws::ProgramStart s =
      ws::ShellExecuteOpen(".\\Skyrail Software\\Waypoint Navigator\\Navcomputer42-300.exe", "/fs", root);
  ASSERT_GT(s.code, 32);
  started.push_back(s.pid);

  // No pop-up yet: it asks (5), the gauge creates one (6), it docks (1).
  ASSERT_TRUE(run_until(&host, [&] { return visible() == blocks::fmc_visible::kShown; }, 10000)) << visible();
  const ws::HWND popup = ws::FindWindow("KR734FMC", "Skyrail 737 FMC Pop");
  ASSERT_NE(popup, 0u);
  EXPECT_FALSE(ws::ChildWindows(popup).empty());
  EXPECT_NE(trace().lines.at(0).find("command \"/fs\" docked 0"), std::string::npos) << trace().lines.at(0);
  EXPECT_NE(trace().lines.at(0).find("splash_in_popup 0"), std::string::npos) << trace().lines.at(0);

  // The pilot's clicks on the FMC gauge hide (8 -> 7) and show (9 -> 1) it.
  expect_scenario(host, "click FMC 60 15");
  ASSERT_TRUE(run_until(&host, [&] { return visible() == blocks::fmc_visible::kHidden; }, 3000)) << visible();
  expect_scenario(host, "click FMC 60 15");
  ASSERT_TRUE(run_until(&host, [&] { return visible() == blocks::fmc_visible::kShown; }, 3000)) << visible();

  // The gauge's closing road ends it.
  host.stop();
  const auto ended = ws::WaitProgram(s.pid, 3000);
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(*ended, 0);
  EXPECT_TRUE(trace().has("end linked"));
}

// A click of the mouse on the CDU picture, posted as the window system
// would send it; `right` for the right button.
void post_click(ws::HWND picture, int x, int y, bool right = false) {
  const ws::LPARAM at = ws::MAKELPARAM(x, y);
  ws::PostMessage(picture, right ? ws::WM_RBUTTONDOWN : ws::WM_LBUTTONDOWN, 0, at);
  ws::PostMessage(picture, right ? ws::WM_RBUTTONUP : ws::WM_LBUTTONUP, 0, at);
}

// The middle of menu item `index` (0 "Close Menu" to 8 "EXIT FMC") of the
// menu opened at (x, y), at 96 dpi: Left 195 and Width 2865 twips, tops 203
// + 368 a row, Height 285.
int item_x(int x) { return x + (195 + 2865 / 2) / 15; }
int item_y(int y, int index) {
  const int tops[] = {203, 571, 939, 1307, 1675, 2043, 2411, 2779, 3150};
  return y + (tops[index] + 285 / 2) / 15;
}

TEST_F(HostStartupTest, MenuDocksUndocksAndEndsThroughTheExitQuestion) {
  simhost::Host host(host_options());
  ASSERT_TRUE(host.start()) << host.error();
  expect_scenario(host, "frames 2");
  BlockView panel(BlockId::Panel);
  ASSERT_TRUE(panel.ok());
  auto visible = [&] { return blocks::View<BlockId::Panel>(panel.bytes()).get(pn::fmc_visible); };
  // A CDU of 381 x 576 pixels on a screen of 1024 x 768.
  const std::string cfg = (root / "Skyrail Software" / "Waypoint Navigator" / "Navcomputer.cfg").string();
  ws::write_profile_string(cfg, "FMC_SIZE", "Width", "5715");
  ws::write_profile_string(cfg, "FMC_SIZE", "Height", "8640");
  ws::write_profile_string(cfg, "FMC_SIZE", "Scale", "750");
  // The place saved with no panel size (as a file from before the docked
  // CDU followed the panel's scale): it docks at its own size on this
  // host's panel, whatever that panel's size.
  ws::write_profile_string(cfg, "FMC_POSITION", "FSWidth", "0");
  ws::write_profile_string(cfg, "FMC_POSITION", "FSHeight", "0");
  auto saved = [&](const char* key) { return ws::get_profile_int(cfg, "FMC_SIZE", key, 0); };
  const fsys::path screen = root / "screen.json";
  std::ofstream(screen) << R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                        << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
  const ws::ProgramStart s =
      ws::ShellExecuteOpen(".\\Skyrail Software\\Waypoint Navigator\\Navcomputer42-300.exe", "", root);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ASSERT_GT(s.code, 32);
  started.push_back(s.pid);
  ASSERT_TRUE(wait_cycles(&host, 2, 10000));
  ASSERT_NE(trace().lines.at(0).find("docked 0"), std::string::npos) << trace().lines.at(0);
  const ws::HWND form = ws::FindWindow(std::nullopt, kCaption);
  ASSERT_NE(form, 0u);
  const auto children = ws::ChildWindows(form);
  ASSERT_EQ(children.size(), 1u);
  const ws::HWND picture = children.front();
  auto rect = [](ws::HWND w) {
    ws::RECT r{};
    ws::GetWindowRect(w, &r);
    return r;
  };
  auto size = [&](ws::HWND w) {
    const ws::RECT r = rect(w);
    return std::pair{r.right - r.left, r.bottom - r.top};
  };
  EXPECT_EQ(size(form), (std::pair{381, 576}));

  // Resize FMC to Default Size, floating: 508 x 768, saved with Scale 1000.
  // The form and the picture are sized one after the other, the keys
  // written one by one: what is looked at is the end of each.
  post_click(picture, 20, 20, true);
  post_click(picture, item_x(20), item_y(20, 1));
  ASSERT_TRUE(run_until(&host, [&] { return size(form) == std::pair{508, 768} && size(picture) == size(form); }, 3000))
      << size(form).second << " " << size(picture).second;
  EXPECT_EQ(size(picture), (std::pair{508, 768}));
  ASSERT_TRUE(run_until(&host, [&] { return saved("Height") == 11520 && saved("Scale") == 1000; }, 3000))
      << saved("Height") << " " << saved("Scale");
  EXPECT_EQ(saved("Width"), 7620);

  // Dock FMC to FltSim: 5 goes out, the gauge makes the pop-up and answers
  // 6, the CDU docks into it and reports 1.
  post_click(picture, 20, 20, true);
  post_click(picture, item_x(20), item_y(20, 2));
  ASSERT_TRUE(run_until(&host, [&] { return visible() == blocks::fmc_visible::kShown; }, 8000)) << visible();
  const ws::HWND popup = ws::FindWindow("KR734FMC", "Skyrail 737 FMC Pop");
  ASSERT_NE(popup, 0u);
  EXPECT_EQ(ws::GetParent(picture), popup);

  // The pop-up made smaller, then the docked default size: its corner kept.
  ASSERT_TRUE(run_until(&host, [&] { return size(popup) == std::pair{508, 768}; }, 3000));
  ws::SetWindowPos(popup, 0, 100, 0, 381, 576, 0);
  ASSERT_TRUE(run_until(&host, [&] { return saved("Height") == 8640; }, 3000));
  post_click(picture, 20, 20, true);
  post_click(picture, item_x(20), item_y(20, 1));
  ASSERT_TRUE(run_until(&host, [&] { return size(popup) == std::pair{508, 768}; }, 3000)) << size(popup).first;
  EXPECT_EQ(rect(popup).left, 100);
  EXPECT_EQ(rect(popup).top, 0);
  EXPECT_TRUE(run_until(&host, [&] { return saved("Height") == 11520; }, 3000));

  // Undock FMC from FltSim: the picture is home at once and 4 goes out; the
  // gauge destroys the pop-up and writes 0.
  post_click(picture, 20, 20, true);
  post_click(picture, item_x(20), item_y(20, 3));
  ASSERT_TRUE(run_until(&host, [&] { return ws::GetParent(picture) == form; }, 3000));
  ASSERT_TRUE(run_until(&host, [&] { return visible() == 0 && ws::FindWindow(std::nullopt, "Skyrail 737 FMC Pop") == 0; },
                        8000))
      << visible();
  EXPECT_TRUE(ws::IsWindowVisible(form));

  // EXIT FMC asks first (Prompt_on_Exit 0); YES ends it, reporting 4.  The
  // gauge stands still meanwhile, so the 4 stays in the block.
  ASSERT_TRUE(wait_cycles(&host, trace().cycles().size() + 1, 2000));
  post_click(picture, 20, 20, true);
  post_click(picture, item_x(20), item_y(20, 8));
  // The question's panel, 320 x 200 pixels, centred on the 508 x 768 picture;
  // YES at 912, 2280 twips inside it, 1170 x 435.
  const int panel_x = 254 - 160, panel_y = 384 - 100;
  post_click(picture, panel_x + (912 + 1170 / 2) / 15, panel_y + (2280 + 435 / 2) / 15);
  const auto ended = ws::WaitProgram(s.pid, 3000);
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(*ended, 0);
  EXPECT_TRUE(trace().has("end linked"));
  EXPECT_EQ(visible(), blocks::fmc_visible::kUndocked);
  host.stop();
}

TEST_F(HostStartupTest, FirstUndockAfterADockedStartCentresTheWindowOnTheScreen) {
  // Docked at the shipped size: the place saved with no panel size.
  const std::string cfg = (root / "Skyrail Software" / "Waypoint Navigator" / "Navcomputer.cfg").string();
  ws::write_profile_string(cfg, "FMC_POSITION", "FSWidth", "0");
  ws::write_profile_string(cfg, "FMC_POSITION", "FSHeight", "0");
  const fsys::path screen = root / "screen.json";
  std::ofstream(screen) << R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                        << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
  simhost::Host host(host_options());
  ASSERT_TRUE(host.start()) << host.error();
  expect_scenario(host, R"(
    frames 2
    click FMC 60 15
    expect block FM_Panel fmc_visible == 2
  )");
  BlockView panel(BlockId::Panel);
  ASSERT_TRUE(panel.ok());
  auto visible = [&] { return blocks::View<BlockId::Panel>(panel.bytes()).get(pn::fmc_visible); };
  ASSERT_TRUE(run_until(&host, [&] { return visible() == blocks::fmc_visible::kShown; }, 10000)) << visible();
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const ws::HWND form = ws::FindWindow(std::nullopt, kCaption);
  ASSERT_NE(form, 0u);
  const pid_t pid = static_cast<pid_t>(ws::GetWindowProcessId(form));
  started.push_back(pid);
  const ws::HWND popup = ws::FindWindow("KR734FMC", "Skyrail 737 FMC Pop");
  ASSERT_NE(popup, 0u);
  const auto children = ws::ChildWindows(popup);
  ASSERT_EQ(children.size(), 1u);
  const ws::HWND picture = children.front();

  post_click(picture, 20, 20, true);
  post_click(picture, item_x(20), item_y(20, 3));
  ASSERT_TRUE(run_until(&host, [&] { return ws::GetParent(picture) == form && ws::IsWindowVisible(form); }, 3000));
  ws::RECT r{};
  // The shipped size, 381 x 576 (three quarters of the face's design size),
  // centred on 1024 x 768: 321.5 rounds to the even 322.
  ASSERT_TRUE(run_until(&host, [&] { return ws::GetWindowRect(form, &r) && r.left == 322; }, 3000)) << r.left;
  EXPECT_EQ(r, (ws::RECT{322, 96, 322 + 381, 96 + 576})) << "381 x 576 centred on 1024 x 768";

  host.stop();
  const auto ended = ws::WaitProgram(pid, 3000);
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(*ended, 0);
}

}  // namespace
