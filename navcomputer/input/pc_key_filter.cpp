// The program's subscription to the desktop keyboard hook: a key going down
// or up in any window of the simulator, of its pop-up or of our own windows
// comes here with the process it is going to and its shift state; the key
// itself is read from the keyboard state of that moment.
#include <QCoreApplication>

#include <array>
#include <optional>

#include "navcomputer/core/frame_globals.h"
#include "navcomputer/desktop/window_placement.h"
#include "navcomputer/input/pc_keyboard.h"
#include "navcomputer/settings/startup.h"
#include "platform/winsys/keyboard_qt.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/windows.h"

namespace nc {
namespace {

constexpr std::size_t kScrollLock = 70;

ws::HWND g_hook = 0;
bool g_scroll_lock_down = false;

// The processes of the pop-up host window, the CDU form, the CDU picture
// and the simulator's main window, found anew for every event.  The form is
// ours even before its window is registered.
std::array<std::uint32_t, 4> our_processes() {
  const auto process = [](ws::HWND w) { return w != 0 ? ws::GetWindowProcessId(w) : 0u; };
  const std::uint32_t form = g_frame.cdu_form_window != 0 ? process(g_frame.cdu_form_window)
                                                          : static_cast<std::uint32_t>(ws::currentPid());
  return {process(ws::FindWindow(std::nullopt, kPopupTitle)), form, process(g_frame.cdu_picture_window),
          process(ws::FindWindow("FS98MAIN", std::nullopt))};
}

}  // namespace

bool take_hook_key(const ws::KeyHookEvent& event) {
  if (!key_for_us(event.process, our_processes())) return false;
  auto& state = g_pc_keyboard.keyboard_state;
  state = ws::GetKeyboardState();
  // The Scroll Lock key switches the keyboard where the window system
  // keeps no indicator.
  const bool scroll_lock = state[kScrollLock] != 0;
  if (event.down && scroll_lock && !g_scroll_lock_down) scroll_lock_pressed();
  g_scroll_lock_down = scroll_lock;
  bool cancel = false;
  if (event.down) pc_key_down(event.shift, cancel);
  else pc_key_up(cancel);
  return cancel;
}

void install_pc_key_filter() {
  if (!QCoreApplication::instance()) return;
  ws::AttachKeyboardToQt();
  if (g_hook == 0) g_hook = ws::SetKeyboardHook(take_hook_key);
}

}  // namespace nc
