// Navcomputer as a real process beside a gauge stand-in in this process:
// the gauge's side creates the blocks and atoms, the windows and the codes
// the way the gauge module does, and watches what the program writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "navcomputer/script/script_file.h"
#include "platform/winsys/atoms.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/program.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/windows.h"
#include "sharedblocks/catalog.h"
#include "sharedblocks/change.h"
#include "sharedblocks/codes.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"

namespace {

using blocks::BlockId;
namespace fsys = std::filesystem;
namespace pn = blocks::panel;
namespace ch = blocks::change;

constexpr const char* kProgram = ".\\Skyrail Software\\Waypoint Navigator\\Navcomputer42-300.exe";

bool wait_for(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    ws::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

struct ProcessTest : ::testing::Test {
  void SetUp() override {
    const std::string tag = std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ws::setNamespace("ncf" + std::to_string(::getpid()) + std::to_string(++serial));
    root = fsys::temp_directory_path() / ("ncf_root_" + tag);
    fsys::remove_all(root);
    const fsys::path folder = root / "Skyrail Software" / "Waypoint Navigator";
    fsys::create_directories(folder);
    fsys::create_symlink(NAVCOMPUTER_BINARY, folder / "Navcomputer42-300");
    fsys::create_symlink(NAVCOMPUTER_BINARY, folder / "Navcomputer72-500");
    std::ofstream(folder / "Navcomputer42-300.cfg") << "[FMC_MAIN]\nIdentName=ATR\n";
  }
  void TearDown() override {
    for (pid_t pid : started)
      if (!ws::WaitProgram(pid, 0)) {
        ::kill(pid, SIGKILL);
        ws::WaitProgram(pid, 2000);
      }
    for (auto& b : mapped) {
      ws::UnmapViewOfFile(b.view);
      ws::CloseHandle(b.handle);
      while (ws::GlobalFindAtom(blocks::spec(b.id).atom)) ws::GlobalDeleteAtom(ws::GlobalFindAtom(blocks::spec(b.id).atom));
    }
    ws::ShutdownWindows();
    fsys::remove_all(root);
  }

  // The screen of the programs started next: w x h pixels (the offscreen
  // window system's own without this).
  void screen(int w, int h) {
    const fsys::path file = root / "screen.json";
    std::ofstream(file) << R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": )" << w << R"(, "height": )" << h
                        << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    platform = "offscreen:configfile=" + file.string();
  }
  std::string platform = "offscreen";

  pid_t start(std::string_view args, const char* program = kProgram) {
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    const ws::ProgramStart s = ws::ShellExecuteOpen(program, args, root);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_GT(s.code, 32);
    started.push_back(s.pid);
    return s.pid;
  }

  // The gauge's connect: the five blocks with their atoms and defaults.
  void create_blocks() {
    for (BlockId id : blocks::kLinkedBlocks) {
      const auto& s = blocks::spec(id);
      Block b{id, ws::CreateFileMapping(s.mapping_name, static_cast<std::uint32_t>(s.size)), nullptr};
      b.view = static_cast<std::byte*>(ws::MapViewOfFile(b.handle, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
      ASSERT_NE(b.view, nullptr);
      mapped.push_back(b);
    }
    auto c = change();
    for (auto f : {ch::fltplan_change, ch::panel_change, ch::perf_change, ch::current_point}) c.set(f, 1);
    panel().set(pn::lnav, -1);
    panel().set(pn::lts, 2);
    for (BlockId id : blocks::kLinkedBlocks) ws::GlobalAddAtom(blocks::spec(id).atom);
  }

  std::span<std::byte> bytes(BlockId id) {
    for (auto& b : mapped)
      if (b.id == id) return {b.view, blocks::block_size(id)};
    throw std::logic_error("block not created");
  }
  blocks::View<BlockId::Panel> panel() { return blocks::View<BlockId::Panel>(bytes(BlockId::Panel)); }
  blocks::View<BlockId::Change> change() { return blocks::View<BlockId::Change>(bytes(BlockId::Change)); }
  std::vector<std::byte> snapshot(BlockId id) {
    auto s = bytes(id);
    return {s.begin(), s.end()};
  }

  // The gauge's closing road: 99999 until the program has gone.
  // Returns the program's exit status, nullopt when it did not end.
  std::optional<int> announce_closing(pid_t pid) {
    std::optional<int> status;
    wait_for(
        [&] {
          change().set(ch::fltplan_change, blocks::change_code::kGaugeClosing);
          status = ws::WaitProgram(pid, 0);
          return status.has_value();
        },
        3000);
    return status;
  }

  struct Block {
    BlockId id;
    ws::HANDLE handle;
    std::byte* view;
  };
  static inline int serial = 0;
  fsys::path root;
  std::vector<pid_t> started;
  std::vector<Block> mapped;
};

TEST_F(ProcessTest, LinksAnswersTheGaugeAndEndsOnItsClosingCode) {
  create_blocks();
  const pid_t pid = start("/fs");
  // No simulator window: the program floats and asks for the pop-up, with
  // FM_Panel written before FM_Change.
  ASSERT_TRUE(wait_for(
      [&] {
        return panel().get(pn::fmc_visible) == blocks::fmc_visible::kDockRequest && change().get(ch::panel_change) == 2;
      },
      5000))
      << panel().get(pn::fmc_visible) << " " << change().get(ch::panel_change);
  EXPECT_NE(ws::FindWindow(std::nullopt, "ATR FMC"), 0u);

  // The gauge acknowledges; it changes the flight plan itself and marks 3.
  change().set(ch::panel_change, 1);
  change().set(ch::fltplan_change, blocks::change_code::kByGauge);
  ASSERT_TRUE(wait_for([&] { return change().get(ch::fltplan_change) == 2; }, 3000));
  ASSERT_TRUE(wait_for([&] { return change().get(ch::panel_change) == 2; }, 3000));

  panel().set(pn::n1_1, 77.5f);
  change().set(ch::crs, 123);
  auto panel_before = snapshot(BlockId::Panel);
  auto change_before = snapshot(BlockId::Change);
  EXPECT_EQ(announce_closing(pid), 0);
  EXPECT_EQ(panel().get(pn::fmc_visible), blocks::fmc_visible::kUndocked);
  EXPECT_EQ(change().get(ch::panel_change), 2);
  // Every other byte as the gauge left it.
  auto panel_after = snapshot(BlockId::Panel), change_after = snapshot(BlockId::Change);
  for (auto* img : {&panel_before, &panel_after}) blocks::View<BlockId::Panel>(*img).set(pn::fmc_visible, 0);
  for (auto* img : {&change_before, &change_after}) {
    blocks::View<BlockId::Change>(*img).set(ch::panel_change, 0);
    blocks::View<BlockId::Change>(*img).set(ch::fltplan_change, 0);
  }
  EXPECT_EQ(panel_after, panel_before);
  EXPECT_EQ(change_after, change_before);
}

TEST_F(ProcessTest, ASecondStartEndsAtOnceAndTheFirstClosesOnItsCaption) {
  const pid_t first = start("");
  ASSERT_TRUE(wait_for([] { return ws::FindWindow(std::nullopt, "ATR FMC") != 0; }, 5000));
  const pid_t second = start("");
  EXPECT_EQ(ws::WaitProgram(second, 3000), 0);
  EXPECT_FALSE(ws::WaitProgram(first, 0).has_value());

  // Another model's copy is a program of its own (no settings: caption " FMC").
  const pid_t other = start("", ".\\Skyrail Software\\Waypoint Navigator\\Navcomputer72-500.exe");
  ASSERT_TRUE(wait_for([] { return ws::FindWindow(std::nullopt, " FMC") != 0; }, 5000));
  EXPECT_FALSE(ws::WaitProgram(other, 0).has_value());
  ws::LRESULT ignored = 0;
  ws::SendMessageTimeout(ws::FindWindow(std::nullopt, " FMC"), ws::WM_CLOSE, 0, 0, ws::SMTO_NORMAL, 2000, &ignored);
  EXPECT_EQ(ws::WaitProgram(other, 3000), 0);

  // The gauge's close message at its disconnect.
  ws::LRESULT r = 0;
  ws::SendMessageTimeout(ws::FindWindow(std::nullopt, "ATR FMC"), ws::WM_CLOSE, 0, 0, ws::SMTO_NORMAL, 2000, &r);
  EXPECT_EQ(ws::WaitProgram(first, 3000), 0);
  EXPECT_TRUE(wait_for([] { return ws::FindWindow(std::nullopt, "ATR FMC") == 0; }, 2000));
}

// Every signal that would end a program where it stands ends it by its own
// road instead (status 0, its instance lock and blocks let go); SIGPIPE is
// no reason to end.
TEST_F(ProcessTest, EverySignalThatEndsItEndsItAsSigtermDoes) {
  const std::string lock = "/dev/shm" + ws::posixObjectName("lock", "navcomputer42-300");
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
                        SIGPWR, SIGRTMIN, SIGPIPE}) {
    SCOPED_TRACE(sig);
    const pid_t pid = start("");
    ASSERT_TRUE(wait_for([] { return ws::FindWindow(std::nullopt, "ATR FMC") != 0; }, 5000));
    EXPECT_TRUE(fsys::exists(lock));
    ::kill(pid, sig);
    if (sig == SIGPIPE) {
      EXPECT_FALSE(ws::WaitProgram(pid, 300).has_value()) << "still running";
      ::kill(pid, SIGTERM);
    }
    EXPECT_EQ(ws::WaitProgram(pid, 5000), 0);
    EXPECT_FALSE(fsys::exists(lock)) << "its instance lock is let go";
    ASSERT_TRUE(wait_for([] { return ws::FindWindow(std::nullopt, "ATR FMC") == 0; }, 2000));
  }
}

// A key script named by AV_CDU_KEYS is read whole by the one reader: a
// folder, a FIFO, a device or a file past the limit in its place is refused
// at once with its reason (keys done 2), and the program reads nothing
// without end, waits on nothing and still ends at a SIGTERM.
TEST_F(ProcessTest, AKeyScriptThatIsNoRegularFileIsRefusedAndTheProgramStillStops) {
  const struct {
    const char* kind;
    std::function<void(const fsys::path&)> plant;
    std::string reason;
  } cases[] = {
      {"folder", [](const fsys::path& f) { fsys::create_directories(f); }, "is a folder"},
      {"FIFO", [](const fsys::path& f) { ::mkfifo(f.c_str(), 0600); }, "is not a regular file"},
      {"link to /dev/zero", [](const fsys::path& f) { fsys::create_symlink("/dev/zero", f); }, "is not a regular file"},
      {"sparse, past the limit",
       [](const fsys::path& f) {
         std::ofstream{f};
         fsys::resize_file(f, nc::script::kKeyScriptLimit + 1);
       },
       "is too large (" + std::to_string(nc::script::kKeyScriptLimit + 1) + " bytes, at most " +
           std::to_string(nc::script::kKeyScriptLimit) + ")"},
      {"missing", [](const fsys::path&) {}, "no such file"},
  };
  const fsys::path out = root / "keys.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const fsys::path keys = root / "keys.cdu";
    fsys::remove_all(keys);
    fsys::remove(out);
    c.plant(keys);
    ::setenv("AV_CDU_KEYS", keys.c_str(), 1);
    ::setenv("AV_CDU_KEYS_OUT", out.c_str(), 1);
    const pid_t pid = start("");
    ::unsetenv("AV_CDU_KEYS");
    ::unsetenv("AV_CDU_KEYS_OUT");
    const auto said = [&] { return ws::read_file_bytes(out).value_or(""); };
    EXPECT_TRUE(wait_for([&] { return said().find("keys done") != std::string::npos; }, 8000)) << said();
    EXPECT_EQ(said(), "ERROR cannot read \"" + keys.string() + "\": " + c.reason + "\nkeys done 2\n");
    ::kill(pid, SIGTERM);
    EXPECT_EQ(ws::WaitProgram(pid, 5000), 0) << "it obeys the stop";
  }
}

// A lock that cannot be taken (the namespace's folder refused: open to
// others) is no running copy: the start fails with status 1, where a second
// start beside a running copy ends with 0.
TEST_F(ProcessTest, AnInstanceLockThatCannotBeTakenFailsTheStart) {
  const std::string mine = ws::currentNamespace(), refused = mine + "r";
  const fsys::path folder = ws::runtimeBase() / ("av-" + refused);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ::chmod(folder.c_str(), 0777);
  ::setenv("AV_NAMESPACE", refused.c_str(), 1);
  const pid_t pid = start("");
  ::setenv("AV_NAMESPACE", mine.c_str(), 1);
  EXPECT_EQ(ws::WaitProgram(pid, 5000), 1);
  ::rmdir(folder.c_str());
}

TEST_F(ProcessTest, StartedBeforeTheGaugeItLinksWhenTheAtomsAppear) {
  // The gauge's atoms come after the program's start-up, which looks for
  // them once, after making its window: the start-up's end is the first
  // line of its trace.
  const fsys::path trace = root / "trace.txt";
  ::setenv("AV_NC_TRACE", trace.c_str(), 1);
  const pid_t pid = start("");
  ::unsetenv("AV_NC_TRACE");
  ASSERT_TRUE(wait_for([&] { return fsys::exists(trace) && fsys::file_size(trace) > 0; }, 5000));
  ASSERT_NE(ws::FindWindow(std::nullopt, "ATR FMC"), 0u);
  create_blocks();
  // The resync sends the route status and the active leg once linked.
  ASSERT_TRUE(wait_for([&] { return change().get(ch::route_status) == -1; }, 8000));
  EXPECT_EQ(change().get(ch::current_point), 1);
  EXPECT_EQ(change().get(ch::panel_change), 2);
  EXPECT_EQ(announce_closing(pid), 0);
}

TEST_F(ProcessTest, DocksIntoThePopupAndEndsWhenTheSimulatorWindowCloses) {
  ws::WindowSpec sim;
  sim.className = "FS98MAIN";
  sim.title = "Simulator";
  sim.rect = {0, 0, 1024, 768};
  const ws::HWND sim_window = ws::CreateWindow(sim);
  ws::WindowSpec pop;
  pop.className = "KR734FMC";
  pop.title = "Skyrail 737 FMC Pop";
  pop.owner = sim_window;
  pop.rect = {0, 0, 1, 1};
  const ws::HWND popup = ws::CreateWindow(pop);
  create_blocks();
  const pid_t pid = start("/fs");
  // The CDU picture goes into the pop-up; the captioned form stays a hidden
  // top-level window.
  ASSERT_TRUE(wait_for([&] { return ws::FindWindowEx(popup, 0, "NavcomputerCDU", std::nullopt) != 0; }, 5000));
  const ws::HWND form = ws::FindWindow(std::nullopt, "ATR FMC");
  ASSERT_NE(form, 0u);
  EXPECT_FALSE(ws::IsWindowVisible(form));
  ASSERT_TRUE(wait_for([&] { return change().get(ch::panel_change) == 2; }, 3000));
  EXPECT_NE(panel().get(pn::fmc_visible), blocks::fmc_visible::kDockRequest);
  ws::RECT r;
  ASSERT_TRUE(ws::GetWindowRect(popup, &r));
  EXPECT_EQ(r, (ws::RECT{258, 0, 258 + 508, 768})) << "the CDU's size, centred on the simulator window";

  ws::DestroyWindow(popup);
  ws::DestroyWindow(sim_window);
  EXPECT_TRUE(ws::WaitProgram(pid, 2000).has_value());
  EXPECT_EQ(panel().get(pn::fmc_visible), blocks::fmc_visible::kUndocked);
}

}  // namespace

namespace {

TEST_F(ProcessTest, SimulatorWindowWithoutPopupFloatsAndAsksForIt) {
  ws::WindowSpec sim;
  sim.className = "FS98MAIN";
  sim.title = "Simulator";
  sim.rect = {0, 0, 1024, 768};
  const ws::HWND sim_window = ws::CreateWindow(sim);
  ASSERT_NE(sim_window, 0u);
  create_blocks();
  screen(1600, 1200);  // the pop-up's sizes below stay on it
  const pid_t pid = start("/fs");
  ASSERT_TRUE(wait_for([&] { return panel().get(pn::fmc_visible) == blocks::fmc_visible::kDockRequest; }, 5000));
  const ws::HWND cdu = ws::FindWindow(std::nullopt, "ATR FMC");
  ASSERT_NE(cdu, 0u);
  EXPECT_EQ(ws::GetParent(cdu), 0u) << "the CDU floats as its own window";
  EXPECT_TRUE(ws::IsWindowVisible(cdu));

  // The gauge creates its pop-up and says 6: the CDU docks into it, shown.
  const ws::HWND popup = ws::CreateWindow(
      {.className = "KR734FMC", .title = "Skyrail 737 FMC Pop", .rect = {0, 0, 1, 1}, .owner = sim_window});
  auto command = [&](std::int32_t fmc_visible) {
    panel().set(pn::fmc_visible, fmc_visible);
    change().set(ch::panel_change, blocks::change_code::kByGauge);
  };
  command(blocks::fmc_visible::kPopupCreated);
  ASSERT_TRUE(wait_for([&] { return panel().get(pn::fmc_visible) == blocks::fmc_visible::kShown; }, 3000));
  EXPECT_NE(ws::FindWindowEx(popup, 0, "NavcomputerCDU", std::nullopt), 0u);
  EXPECT_FALSE(ws::IsWindowVisible(cdu));
  ws::RECT shown;
  ASSERT_TRUE(ws::GetWindowRect(popup, &shown));
  EXPECT_EQ(shown, (ws::RECT{258, 0, 258 + 508, 768}));

  // The pilot makes the docked pop-up 400 wide: it keeps the face's shape,
  // and the size and place are saved (in twips, 16-bit in the file).
  ws::SetWindowPos(popup, 0, 300, 40, 400, 300, 0);
  const ws::RECT resized{300, 40, 700, 40 + 605};  // 400 x 768 / 508 = 604.7
  ASSERT_TRUE(wait_for([&] { return ws::GetWindowRect(popup, &shown) && shown == resized; }, 3000));
  const std::string cfg = (root / "Skyrail Software" / "Waypoint Navigator" / "Navcomputer.cfg").string();
  ASSERT_TRUE(wait_for([&] { return ws::get_profile_int(cfg, "FMC_SIZE", "Height", 0) == 605 * 15; }, 3000));
  EXPECT_EQ(ws::get_profile_int(cfg, "FMC_SIZE", "Width", 0), 400 * 15);
  EXPECT_EQ(ws::get_profile_int(cfg, "FMC_POSITION", "FSLeft", 0), 300) << "from the simulator window's corner";
  // Larger than the largest CDU: stored as the largest.
  ws::SetWindowPos(popup, 0, 300, 40, 600, 300, 0);
  ASSERT_TRUE(wait_for([&] { return ws::GetWindowRect(popup, &shown) && shown.bottom - shown.top == 907; }, 3000));
  ASSERT_TRUE(wait_for([&] { return ws::get_profile_int(cfg, "FMC_SIZE", "Height", 0) == 11520; }, 3000));
  EXPECT_EQ(ws::get_profile_int(cfg, "FMC_SIZE", "Width", 0), 7620);

  // Hidden (8 -> 7): the pop-up shrinks to 1 x 1 at the screen's corner;
  // shown again (9 -> 1) where it was, at the CDU's stored size.
  command(blocks::fmc_visible::kHide);
  ASSERT_TRUE(wait_for([&] { return panel().get(pn::fmc_visible) == blocks::fmc_visible::kHidden; }, 3000));
  ws::RECT r;
  ASSERT_TRUE(ws::GetWindowRect(popup, &r));
  EXPECT_EQ(r, (ws::RECT{0, 0, 1, 1}));
  command(blocks::fmc_visible::kShow);
  ASSERT_TRUE(wait_for([&] { return panel().get(pn::fmc_visible) == blocks::fmc_visible::kShown; }, 3000));
  ASSERT_TRUE(ws::GetWindowRect(popup, &r));
  EXPECT_EQ(r, (ws::RECT{300, 40, 300 + 508, 40 + 768})) << "where it was, at the stored size";
  EXPECT_EQ(announce_closing(pid), 0);
}

}  // namespace
