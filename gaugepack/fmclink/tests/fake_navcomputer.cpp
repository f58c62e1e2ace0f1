// A stand-in for Navcomputer on its side of the link, for the tests of the
// gauge module.  It links the five blocks once their atoms exist, shows a
// window titled "ATR FMC" with a CDU child, docks the CDU into the gauge's
// pop-up, and works through a fixed script, waiting for the gauge's answer
// after each step:
//   1. docked (directly, or by asking with fmc_visible 5 and waiting for 6)
//   2. a two-point route written, fltplan_change 2, answered with 1
//   3. perf_change 99, answered with 1
//   4. undocked: fmc_visible 4, answered by the gauge with 0
//   5. docking asked for with 5, answered with 6, docked again (1)
//   6. with AV_FAKE_NC_CLEAR=1: current_point 7777, answered with the defaults
// Each finished step is written into FM_Change fmc_message.  Afterwards it
// answers 8 with 7 and 9 with 1.  It ends on fltplan_change 99999 or on
// WM_CLOSE, reporting fmc_visible 4 and panel_change 2 first.
// With AV_FAKE_NC_MODE=hang it ignores both and ends only when the gauge's
// atoms are gone.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/winsys/atoms.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"
#include "sharedblocks/catalog.h"
#include "sharedblocks/change.h"
#include "sharedblocks/codes.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"

namespace {

using blocks::BlockId;
namespace chg = blocks::change;
namespace fp = blocks::flight_plan;
namespace pnl = blocks::panel;
namespace vis = blocks::fmc_visible;

struct Peer {
  std::byte* views[blocks::kBlockCount] = {};
  bool linked = false;
  bool hang = false;
  bool clear_route = false;
  bool done = false;
  int step = 0;
  bool waiting = false;
  ws::HWND main = 0, cdu = 0;

  template <BlockId B>
  blocks::View<B> v() {
    return blocks::View<B>(std::span<std::byte>(views[static_cast<std::size_t>(B)], blocks::block_size(B)));
  }

  void link() {
    for (BlockId id : blocks::kLinkedBlocks)
      if (ws::GlobalFindAtom(blocks::spec(id).atom) == 0) return;
    for (BlockId id : blocks::kLinkedBlocks) {
      const auto& spec = blocks::spec(id);
      const ws::HANDLE h = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, spec.mapping_name);
      if (h == 0 || ws::MappingSize(h) < spec.size) return;
      views[static_cast<std::size_t>(id)] = static_cast<std::byte*>(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
      ws::CloseHandle(h);
      if (views[static_cast<std::size_t>(id)] == nullptr) return;
    }
    linked = true;
  }

  void set_visible(std::int32_t value) {
    v<BlockId::Panel>().set(pnl::fmc_visible, value);
    v<BlockId::Change>().set(chg::panel_change, blocks::change_code::kByNavcomputer);
  }

  static ws::HWND popup() { return ws::FindWindow("KR734FMC", "Skyrail 737 FMC Pop"); }

  bool dock() {
    const ws::HWND p = popup();
    if (p == 0 || ws::FindWindow("FS98MAIN", std::nullopt) == 0) return false;
    ws::SetParent(cdu, p);
    set_visible(vis::kShown);
    return true;
  }

  void finish_step() {
    ++step;
    waiting = false;
    v<BlockId::Change>().set(chg::fmc_message, step);
  }

  void write_route() {
    auto plan = v<BlockId::FlightPlan>();
    plan.set(fp::dept_id, "EDDF");
    plan.set(fp::dest_id, "EDDM");
    plan.set(fp::num_wpt, 2);
    const char* names[2] = {"ANEKI", "TOSTU"};
    for (std::size_t i = 0; i < 2; ++i) {
      const auto w = fp::wpt(i);
      plan.set(w.ident, names[i]);
      plan.set(w.lat, 50.0f + static_cast<float>(i));
      plan.set(w.lon, 8.5f + static_cast<float>(i));
      plan.set(w.frequency, i == 0 ? 11390 : 0);
    }
    v<BlockId::Panel>().set(pnl::lnav, 0);
    v<BlockId::Change>().set(chg::fltplan_change, blocks::change_code::kByNavcomputer);
  }

  // One step of the script; each waits for the gauge's answer.
  void script() {
    auto change = v<BlockId::Change>();
    const std::int32_t visible = v<BlockId::Panel>().get(pnl::fmc_visible);
    switch (step) {
      case 0:
        if (!waiting) {
          if (dock()) return finish_step();
          set_visible(vis::kDockRequest);
          waiting = true;
        } else if (visible == vis::kPopupCreated && dock()) {
          finish_step();
        }
        return;
      case 1:
        if (!waiting) {
          write_route();
          waiting = true;
        } else if (change.get(chg::fltplan_change) == blocks::change_code::kAcknowledged) {
          finish_step();
        }
        return;
      case 2:
        if (!waiting) {
          change.set(chg::perf_change, blocks::change_code::kReloadAutopilot);
          waiting = true;
        } else if (change.get(chg::perf_change) == blocks::change_code::kAcknowledged) {
          finish_step();
        }
        return;
      case 3:
        if (!waiting) {
          ws::SetParent(cdu, 0);
          set_visible(vis::kUndocked);
          waiting = true;
        } else if (visible == vis::kNone && popup() == 0) {
          finish_step();
        }
        return;
      case 4:
        if (!waiting) {
          set_visible(vis::kDockRequest);
          waiting = true;
        } else if (visible == vis::kPopupCreated && dock()) {
          finish_step();
        }
        return;
      case 5:
        if (!clear_route) return;
        if (!waiting) {
          change.set(chg::current_point, blocks::change_code::kWriteDefaults);
          waiting = true;
        } else if (change.get(chg::current_point) == 1) {
          finish_step();
        }
        return;
      default:
        return;
    }
  }

  void cycle() {
    if (!linked) {
      link();
      return;
    }
    if (hang) {
      if (ws::GlobalFindAtom(blocks::spec(BlockId::Change).atom) == 0) done = true;
      return;
    }
    if (v<BlockId::Change>().get(chg::fltplan_change) == blocks::change_code::kGaugeClosing) return shut_down();
    if (step >= 5) {
      const std::int32_t visible = v<BlockId::Panel>().get(pnl::fmc_visible);
      if (visible == vis::kHide) set_visible(vis::kHidden);
      if (visible == vis::kShow) set_visible(vis::kShown);
    }
    script();
  }

  void shut_down() {
    if (done) return;
    if (linked) {
      set_visible(vis::kUndocked);
      for (std::byte*& view : views) {
        if (view != nullptr) ws::UnmapViewOfFile(view);
        view = nullptr;
      }
    }
    linked = false;
    done = true;
    if (main != 0) ws::DestroyWindow(main);
    main = 0;
  }
};

bool env_is(const char* name, std::string_view value) {
  const char* v = std::getenv(name);
  return v != nullptr && value == v;
}

}  // namespace

int main(int argc, char** argv) {
  Peer peer;
  peer.hang = env_is("AV_FAKE_NC_MODE", "hang");
  peer.clear_route = env_is("AV_FAKE_NC_CLEAR", "1");
  bool docked_start = false;
  for (int i = 1; i < argc; ++i) docked_start |= std::string_view(argv[i]) == "/fs";
  if (!docked_start) peer.step = 5;  // undocked: no script

  peer.main = ws::CreateWindow({.className = "ThunderRT6FormDC", .title = "ATR FMC",
                                .proc = [&peer](ws::HWND h, ws::UINT m, ws::WPARAM w, ws::LPARAM l) -> ws::LRESULT {
                                  if (m != ws::WM_CLOSE) return ws::DefWindowProc(h, m, w, l);
                                  if (!peer.hang) peer.shut_down();
                                  return 0;
                                }});
  peer.cdu = ws::CreateWindow({.className = "CDU", .title = "CDU", .rect = {0, 0, 380, 640}, .parent = peer.main});
  if (peer.main == 0 || peer.cdu == 0) return 2;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto next = std::chrono::steady_clock::now();
  while (!peer.done && std::chrono::steady_clock::now() < deadline) {
    ws::WaitMessages(10);
    if (std::chrono::steady_clock::now() >= next) {
      peer.cycle();
      next += std::chrono::milliseconds(50);
    }
  }
  ws::ShutdownWindows();
  return peer.done ? 0 : 3;
}
