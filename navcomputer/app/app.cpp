#include "navcomputer/app/app.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "navcomputer/link/block_host.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/link/cycle_trace.h"
#include "navcomputer/desktop/docking.h"
#include "navcomputer/core/extras_standins.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/link/link.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/link/main_cycle.h"
#include "navcomputer/desktop/scroll_lock_x11.h"
#include "navcomputer/settings/startup.h"
#include "navcomputer/desktop/window_placement.h"
#include "navcomputer/navdata/nav_database.h"
#include "navcomputer/navdata/nav_globals.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/locale.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/instance.h"
#include "platform/winsys/process_start.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/output_place.h"
#include "platform/winsys/stop_signals.h"
#include "platform/winsys/native_focus_qt.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"
#include "platform/winsys/windows_qt.h"
#include "sharedblocks/codes.h"

namespace nc {

namespace {

namespace pn = blocks::panel;
namespace ch = blocks::change;

constexpr ws::UINT_PTR kCycleTimer = 1, kWatchTimer = 2;

// The CDU window as the screen shows it: a plain placeholder surface until
// the CDU drawing exists.
class FmcForm : public QWidget {
 public:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(13, 13, 13));
    p.setPen(QColor(13, 255, 13));
    p.drawText(rect(), Qt::AlignCenter, windowTitle());
  }
  // The window manager's close (its close button, Alt+F4) of the CDU,
  // docked or floating: the menu's EXIT FMC, which asks first, so that a
  // route and performance data are never lost by a stray key.
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (hooks().exit_fmc) {
      hooks().exit_fmc();
    } else {
      shut_down();
    }
  }
};

struct Program {
  explicit Program(BlockHost& h) : link{h} {}
  std::unique_ptr<QApplication> app;
  ConfigFiles files;
  std::filesystem::path program_folder;
  GaugeLink link;
  CycleTrace trace = CycleTrace::from_environment();
  std::unique_ptr<MainCycle> cycle;
  ws::InstanceLock instance;
  std::unique_ptr<FmcForm> form;
  ws::HWND cdu_window = 0;      // the CDU form: top level, captioned "<ident> FMC"
  ws::HWND picture_window = 0;  // the CDU picture, docked into the pop-up
  ws::HWND splash_picture = 0;  // the splash inside the pop-up at a docked start
  bool splash_was_in_popup = false;
  int sim_watch_count = 0, link_retry_count = 0;
  Corner hidden_popup{0, 0};      // where the pop-up was when it was hidden
  // Where the own window was when it was docked: the undock shows it there
  // again (nothing after a docked start).
  std::optional<QPoint> floating_place;
};

Program* g_program = nullptr;

void set_nice(int value) {
  // Raising the priority needs privileges a user rarely has; failing is harmless.
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), value);
}

constexpr const char* kSplashClass = "NavcomputerSplash";

ws::HWND find_sim_window() { return ws::FindWindow(kSimMainClass, std::nullopt); }
ws::HWND find_popup() { return ws::FindWindow(std::nullopt, kPopupTitle); }

bool file_exists_under(const std::string& folder, std::string_view name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(ws::resolve_path(folder + "\\" + std::string(name)), ec);
}

// Check_FS_Hndl: the 100 ms watch on Scroll Lock, the simulator window and,
// while undocked, the link.
void watch_tick() {
  Program& p = *g_program;
  if (ws::StopRequested()) shut_down();  // asked to end by a signal
  g_frame.scroll_lock_state = is_scroll_lock_on();
  if (g_frame.cdu_docked) {
    g_frame.sim_main_window = find_sim_window();
    if (g_frame.sim_main_window != 0) return;
    shut_down();
  }
  if (++p.sim_watch_count >= 50) {
    g_frame.sim_main_window = find_sim_window();
    g_fmc.link_status = g_frame.sim_main_window != 0 ? kTrue : kFalse;
    p.sim_watch_count = 0;
  }
  if (++p.link_retry_count >= 50) {
    p.link.link_to_gauge();
    p.link_retry_count = 0;
  }
}

ws::LRESULT cdu_window_proc(ws::HWND hwnd, ws::UINT msg, ws::WPARAM wp, ws::LPARAM lp) {
  if (msg == ws::WM_CLOSE) shut_down();  // Form_Unload
  return ws::DefWindowProc(hwnd, msg, wp, lp);
}

// Form_Load of the CDU window.
void form_load(Program& p) {
  p.form = std::make_unique<FmcForm>();
  const int w = twips_to_pixels(g_settings.Width), h = twips_to_pixels(g_settings.Height);
  p.form->resize(w, h);
  if (h > 0) g_settings.window_scale = static_cast<float>(h / 768.0);
  const std::string caption = fmc_caption(g_settings.IdentName);
  p.form->setWindowTitle(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
  ws::WindowSpec spec;
  spec.className = "NavcomputerFMC";
  spec.title = caption;
  spec.style = 0;  // shown later, when it floats
  spec.rect = {0, 0, w, h};
  spec.proc = cdu_window_proc;
  p.cdu_window = ws::CreateWindow(spec);
  g_frame.cdu_form_window = p.cdu_window;
  ws::WindowSpec picture;
  picture.className = "NavcomputerCDU";
  picture.style = ws::WS_CHILD | ws::WS_VISIBLE;
  picture.rect = {0, 0, w, h};
  picture.parent = p.cdu_window;
  p.picture_window = ws::CreateWindow(picture);
  g_frame.cdu_picture_window = p.picture_window;
}

// The primary screen in pixels (1024 x 768 without one).
void screen_size(std::int32_t& w, std::int32_t& h) {
  w = 1024;
  h = 768;
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    w = s->geometry().width();
    h = s->geometry().height();
  }
}

int whole_pixels(std::int32_t twips) { return static_cast<int>(std::lround(twips / double(kTwipsPerPixel))); }

// The windows place_cdu_window works on: the CDU form (twips) and the
// gauge's pop-up (pixels).
void install_window_access(Program& p) {
  CduWindowAccess& a = cdu_window_access();
  a.screen_pixels = [](std::int32_t& w, std::int32_t& h) { screen_size(w, h); };
  a.read_own = [&p]() -> std::optional<WindowBox> {
    if (!p.form) return std::nullopt;
    const QRect g = p.form->geometry();
    return WindowBox{pixels_to_twips(g.x()), pixels_to_twips(g.y()), pixels_to_twips(g.width()),
                     pixels_to_twips(g.height())};
  };
  a.write_own = [&p](const WindowBox& b) {
    const QRect g(whole_pixels(b.left), whole_pixels(b.top), whole_pixels(b.width), whole_pixels(b.height));
    p.form->setGeometry(g);
    ws::SetWindowPos(p.cdu_window, 0, g.x(), g.y(), g.width(), g.height(), 0);
  };
  a.read_popup = []() -> std::optional<WindowBox> {
    ws::RECT r;
    const ws::HWND popup = find_popup();
    if (popup == 0 || !ws::GetWindowRect(popup, &r)) return std::nullopt;
    return WindowBox{r.left, r.top, r.right - r.left, r.bottom - r.top};
  };
  a.write_popup = [](const WindowBox& b) {
    if (const ws::HWND popup = find_popup()) ws::SetWindowPos(popup, 0, b.left, b.top, b.width, b.height, 0);
  };
}

// The form on the screen, its native window (made anew by a change of its
// window flags) known to the other programs.
void show_form(Program& p) {
  p.form->show();
  ws::LinkNativeWindow(p.cdu_window, *p.form);
}

// The own window shown with its frame, kept on the screen at the face's
// shape.
void show_floating(Program& p) {
  place_cdu_window();
  show_form(p);
  const QRect g = p.form->geometry();
  ws::SetWindowPos(p.cdu_window, 0, g.x(), g.y(), g.width(), g.height(), ws::SWP_SHOWWINDOW);
}

// The docked CDU on the screen: the form's view, without a frame, over the
// pop-up, following it when it moves or changes size.
void follow_popup(Program& p) {
  if (g_frame.cdu_docked && !g_cdu.cdu_hidden) place_cdu_window();
  ws::RECT r;
  const ws::HWND popup = ws::FindWindow(std::nullopt, kPopupTitle);
  if (popup == 0 || !ws::GetWindowRect(popup, &r)) return;
  const int w = std::max(1, r.right - r.left), h = std::max(1, r.bottom - r.top);
  p.form->setGeometry(r.left, r.top, w, h);
  ws::SetWindowPos(p.picture_window, 0, 0, 0, w, h, 0);
}

// The docked pop-up's size (the CDU's size scaled with the panel), or the
// CDU's own when the pop-up is not there.
std::pair<int, int> docked_size(ws::HWND popup, int w, int h) {
  ws::RECT r;
  if (popup == 0 || !ws::GetWindowRect(popup, &r) || r.right <= r.left || r.bottom <= r.top) return {w, h};
  return {r.right - r.left, r.bottom - r.top};
}

// The docked pop-up changed size (or was repainted): it keeps the face's
// shape, its place and the CDU's size are saved, and the CDU takes its size.
void popup_resized(Program& p) {
  const ws::HWND popup = find_popup();
  ws::RECT r;
  if (popup == 0 || !ws::GetWindowRect(popup, &r)) return;
  const int axis = hooks().take_resize_axis ? hooks().take_resize_axis() : 0;
  int w = r.right - r.left, h = r.bottom - r.top;
  if (axis == 1) w = static_cast<int>(std::nearbyint(h * 508.0 / 768.0));
  else h = static_cast<int>(std::nearbyint(w * 768.0 / 508.0));
  if (w != r.right - r.left || h != r.bottom - r.top) ws::SetWindowPos(popup, 0, r.left, r.top, w, h, 0);
  place_cdu_window();
  if (!ws::GetWindowRect(popup, &r)) return;
  w = r.right - r.left;
  h = r.bottom - r.top;
  save_position(p.files, r.left, r.top);
  g_settings.Width = pixels_to_twips(w);
  g_settings.Height = pixels_to_twips(h);
  g_settings.window_scale = static_cast<float>(h / 768.0);
  write_config(p.files, g_settings);
  g_frame.face_drawn = false;
  follow_popup(p);
}

void show_docked(Program& p, ws::HWND popup) {
  p.form->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
  // Above the simulator's window that owns the pop-up, as the pop-up is: a
  // click on the panel leaves the CDU in view.
  ws::KeepAboveWindow(*p.form, popup);
  follow_popup(p);
  show_form(p);
  follow_popup_window(popup, [popup](ws::HWND from, ws::UINT msg, ws::WPARAM, ws::LPARAM) {
    if (!g_frame.cdu_docked || g_cdu.cdu_hidden) return;
    // The main panel drawn at another size than the place was saved at
    // (told by the panel, or seen at the pop-up's next message): the CDU
    // keeps its place and size on it, in its scale; the pop-up's messages
    // of that move follow.
    if (place_docked_popup(popup, twips_to_pixels(g_settings.Width), twips_to_pixels(g_settings.Height)) ||
        from != popup)
      return;
    if (hooks().arm_focus_return) hooks().arm_focus_return();
    if (msg == ws::WM_MOVE) follow_popup(*g_program);
    else if (msg == ws::WM_SIZE || msg == ws::WM_PAINT) popup_resized(*g_program);
  });
  // The panel resized before the watch began.
  place_docked_popup(popup, twips_to_pixels(g_settings.Width), twips_to_pixels(g_settings.Height));
}

// The undock's own window, shown with the frame of a floating start at the
// picture's size: at the place it had when it was docked (not placed
// again), or, after a docked start, centred on the primary screen and kept
// on it.
void show_own_after_undock(Program& p, int w, int h) {
  p.form->hide();
  p.form->setWindowFlags(Qt::Window);
  ws::KeepAboveWindow(*p.form, 0);
  if (p.floating_place) {
    p.form->setGeometry(p.floating_place->x(), p.floating_place->y(), std::max(1, w), std::max(1, h));
  } else {
    std::int32_t sw = 0, sh = 0;
    screen_size(sw, sh);
    const Corner c = centred_on(0, 0, sw, sh, w, h);
    p.form->setGeometry(c.left, c.top, std::max(1, w), std::max(1, h));
    place_cdu_window();
  }
  show_form(p);
  const QRect g = p.form->geometry();
  ws::SetWindowPos(p.cdu_window, 0, g.x(), g.y(), g.width(), g.height(), ws::SWP_SHOWWINDOW);
}

void undock(Program& p) {
  if (!g_frame.cdu_docked) return;
  undock_cdu({p.cdu_window, p.picture_window, [&p](int w, int h) { show_own_after_undock(p, w, h); },
              hooks().close_cdu_menu});
}

// The window work of the default size: the CDU at 7620 x 11520 twips, the
// own window kept on the screen, or the pop-up at its corner; the size and
// scale taken into the settings.
void default_size(Program& p) {
  g_frame.face_drawn = false;
  if (!g_frame.cdu_docked) {
    // The window as placed on the screen (the window system may report the
    // new geometry only later).
    const QRect g = p.form->geometry();
    WindowBox own{pixels_to_twips(g.x()), pixels_to_twips(g.y()), kDefaultWidthTwips, kDefaultHeightTwips};
    WindowBox picture{0, 0, own.width, own.height};
    std::int32_t sw = 0, sh = 0;
    screen_twips(sw, sh);
    place_own_window(own, picture, sw, sh);
    cdu_window_access().write_own(own);
    g_settings.Width = own.width;
    g_settings.Height = own.height;
    ws::SetWindowPos(p.picture_window, 0, 0, 0, whole_pixels(own.width), whole_pixels(own.height), 0);
  } else {
    g_frame.popup_window = find_popup();
    ws::SetWindowPos(p.picture_window, 0, 0, 0, kDefaultWidthPixels, kDefaultHeightPixels, 0);
    g_settings.Width = kDefaultWidthTwips;
    g_settings.Height = kDefaultHeightTwips;
    ws::RECT r;
    if (g_frame.popup_window != 0 && ws::GetWindowRect(g_frame.popup_window, &r)) {
      const WindowBox b = default_popup_box(r);
      ws::SetWindowPos(g_frame.popup_window, 0, b.left, b.top, b.width, b.height, 0);
      p.form->setGeometry(b.left, b.top, b.width, b.height);
    }
  }
  g_settings.window_scale = static_cast<float>(whole_pixels(g_settings.Height) / 768.0);
}

void compose_frame() {
  if (hooks().render_cdu) hooks().render_cdu();
}

// The docked CDU hidden (Tab, or the gauge's request): the pop-up shrinks to
// one pixel at the screen's corner and the simulator gets the keyboard.
void hide_docked(Program& p) {
  const int w = 1, h = 1;
  g_frame.sim_main_window = find_sim_window();
  g_frame.popup_window = find_popup();
  ws::RECT r;
  if (ws::GetWindowRect(g_frame.popup_window, &r)) p.hidden_popup = {r.left, r.top};
  ws::SetWindowPos(p.picture_window, 0, 0, 0, w, h, 0);
  g_cdu.cdu_hidden = true;
  send_fmc_visible(blocks::fmc_visible::kHidden);
  compose_frame();
  p.form->hide();
  ws::SetWindowPos(g_frame.popup_window, 0, 0, 0, w, h, 0);
  g_frame.sim_main_window = find_sim_window();
  if (g_frame.sim_main_window != 0) ws::SetFocus(g_frame.sim_main_window);
  compose_frame();
  set_priority_normal();
}

// The hidden docked CDU back at the place it had, face drawn anew.
void show_hidden(Program& p) {
  const int w = twips_to_pixels(g_settings.Width), h = twips_to_pixels(g_settings.Height);
  g_frame.sim_main_window = find_sim_window();
  g_frame.popup_window = find_popup();
  g_frame.face_drawn = false;
  compose_frame();
  ws::SetWindowPos(p.picture_window, 0, 0, 0, w, h, 0);
  g_cdu.cdu_hidden = false;
  send_fmc_visible(blocks::fmc_visible::kShown);
  compose_frame();
  ws::SetWindowPos(g_frame.popup_window, 0, p.hidden_popup.left, p.hidden_popup.top, w, h, 0);
  if (hooks().arm_focus_return) hooks().arm_focus_return();
  if (g_frame.popup_window != 0) show_docked(p, g_frame.popup_window);
  compose_frame();
  set_priority_normal();
}

void toggle_docked_hidden() {
  if (!g_program || !g_frame.cdu_docked) return;
  if (g_cdu.cdu_hidden) show_hidden(*g_program);
  else hide_docked(*g_program);
}

// update_Panel_Commands: the gauge's pop-up commands in the freshly read
// fmc_visible.  The cycle's own frame follows.
void update_panel_commands(Program& p) {
  const int w = twips_to_pixels(g_settings.Width), h = twips_to_pixels(g_settings.Height);
  switch (panel_command(g_frame.cdu_docked, g_cdu.cdu_hidden, g_read.panel.get(pn::fmc_visible))) {
    case PanelCommand::None:
      return;
    case PanelCommand::Hide:
      hide_docked(p);
      return;
    case PanelCommand::Show:
      show_hidden(p);
      return;
    case PanelCommand::Dock: {
      for (BlockId id : {BlockId::FlightPlan, BlockId::Panel, BlockId::Performance, BlockId::Change, BlockId::FS2K})
        p.link.map_shared_block(BlockMode::Refresh, id);
      g_frame.sim_main_window = find_sim_window();
      if (g_frame.sim_main_window == 0) return;  // seen again next cycle
      g_frame.face_drawn = false;
      if (p.form->isVisible()) p.floating_place = p.form->geometry().topLeft();
      p.form->hide();
      ws::SetWindowPos(p.cdu_window, 0, 0, 0, 1, 1, ws::SWP_HIDEWINDOW);
      const ws::HWND popup = attach_to_sim_window(popup_placed() ? 1 : 0, p.files, p.picture_window, w, h);
      const auto [dw, dh] = docked_size(popup, w, h);
      ws::SetWindowPos(p.picture_window, 0, 0, 0, dw, dh, ws::SWP_SHOWWINDOW);
      g_cdu.cdu_hidden = false;
      g_frame.cdu_docked = true;
      send_fmc_visible(blocks::fmc_visible::kShown);
      if (popup != 0) show_docked(p, popup);
      if (popup != 0 && (dw != w || dh != h)) popup_resized(p);
      return;
    }
  }
}

// The docked start's splash: the pop-up at the splash's size, centred on
// the simulator window, with the splash picture as its child.  False when
// either window is missing.
bool splash_in_popup(Program& p) {
  g_frame.sim_main_window = find_sim_window();
  g_frame.popup_window = find_popup();
  ws::RECT r;
  if (!g_frame.sim_main_window || !g_frame.popup_window || !ws::GetWindowRect(g_frame.sim_main_window, &r))
    return false;
  int w = 0, h = 0;
  splash_size(w, h);
  const Corner c = centred_on(r.left, r.top, r.right, r.bottom, w, h);
  ws::SetWindowPos(g_frame.popup_window, 0, c.left, c.top, w, h, 0);
  ws::WindowSpec picture;
  picture.className = kSplashClass;
  picture.style = ws::WS_CHILD | ws::WS_VISIBLE;
  picture.rect = {0, 0, w, h};
  picture.parent = g_frame.popup_window;
  p.splash_picture = ws::CreateWindow(picture);
  p.splash_was_in_popup = true;
  show_splash_at(c.left, c.top, w, h);
  return true;
}

// The splash goes, and its picture out of the pop-up.
void close_splash(Program& p) {
  if (p.splash_picture != 0) ws::DestroyWindow(p.splash_picture);
  p.splash_picture = 0;
  unload_splash();
}

void dock_at_startup(Program& p, bool wanted) {
  g_frame.sim_main_window = wanted ? find_sim_window() : 0;
  g_frame.popup_window = wanted ? find_popup() : 0;
  switch (startup_dock(wanted, g_frame.sim_main_window != 0, g_frame.popup_window != 0)) {
    case StartupDock::Docked: {
      close_splash(p);
      g_frame.face_drawn = false;
      // The form stays a hidden top-level window (the gauge finds it by its
      // caption at its end); the picture goes into the pop-up.
      p.form->hide();
      ws::SetWindowPos(p.cdu_window, 0, 0, 0, 1, 1, ws::SWP_HIDEWINDOW);
      const int w = twips_to_pixels(g_settings.Width), h = twips_to_pixels(g_settings.Height);
      const ws::HWND popup = attach_to_sim_window(0, p.files, p.picture_window, w, h);
      if (popup == 0) {
        // The pop-up went away meanwhile: float and ask for it again.
        send_fmc_visible(blocks::fmc_visible::kDockRequest);
        show_floating(p);
        break;
      }
      const auto [dw, dh] = docked_size(popup, w, h);
      ws::SetWindowPos(p.picture_window, 0, 0, 0, dw, dh, ws::SWP_SHOWWINDOW);
      g_frame.cdu_docked = true;
      show_docked(p, popup);
      if (dw != w || dh != h) popup_resized(p);
      break;
    }
    case StartupDock::FloatAndRequest:
      send_fmc_visible(blocks::fmc_visible::kDockRequest);
      close_splash(p);
      show_floating(p);
      break;
    case StartupDock::Float:
      close_splash(p);
      show_floating(p);
      break;
  }
}

}  // namespace

void set_priority_highest() { set_nice(-10); }
void set_priority_above_normal() { set_nice(-5); }
void set_priority_normal() { set_nice(0); }

void shut_down(int status) {
  if (g_program) {
    if (hooks().release_resources) hooks().release_resources();
    const bool linked = g_program->link.all_linked();
    g_program->link.report_end_and_unmap();
    g_program->trace.operations(linked ? "end linked" : "end unlinked");
    if (hooks().fsuipc_close) hooks().fsuipc_close();
    ws::ShutdownWindows();
    g_program->instance.release();
  }
  ws::leaveNamespaces();  // _Exit runs no exit handlers
  std::fflush(nullptr);
  std::_Exit(status);
}

const ConfigFiles* program_config_files() { return g_program ? &g_program->files : nullptr; }
GaugeLink* program_link() { return g_program ? &g_program->link : nullptr; }
MainCycle* program_cycle() { return g_program ? g_program->cycle.get() : nullptr; }

int Main(int argc, char** argv) {
  // The simulator's "/fs" and the setting In_FltSim dock the CDU; any other
  // word is left alone, as the simulator may add its own.
  static const char* const usage =
      "usage: %s [/fs] [--simroot DIR]\n"
      "The FMC program with its CDU window.\n"
      "  /fs            dock the CDU into the simulator's pop-up window\n"
      "  --simroot DIR  the simulator folder (else AV_SIMROOT, else the current folder)\n"
      "  --help         print this text\n";
  if (rt::wants_help(argc, argv)) return rt::print_usage(usage, argv[0], true);
  // Its own option has its value, a folder that is there, wherever it
  // stands: checked before any work.
  if (const std::string why = rt::refused_value(
          argc, argv, {rt::option_taking("--simroot", "a folder", ws::names_folder, "a folder that is there")});
      !why.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
    return rt::print_usage(usage, argv[0], false);
  }
  // Where a key script's screens and the cycle trace go is judged as any
  // output's place: a FIFO there would hold the program at its first line,
  // a device lose them.
  const char* keys = std::getenv("AV_CDU_KEYS");
  for (const char* output : {"AV_CDU_KEYS_OUT", "AV_NC_TRACE"}) {
    if (output == std::string_view("AV_CDU_KEYS_OUT") && (keys == nullptr || *keys == '\0')) continue;
    const char* place = std::getenv(output);
    if (const std::string why = place && *place ? ws::output_file_refusal(place) : std::string(); !why.empty()) {
      std::fprintf(stderr, "%s: %s \"%s\" %s\n", argv[0], output, rt::terminal_safe(place).c_str(), why.c_str());
      return 2;
    }
  }
  static int args = argc;
  ws::InstallStopSignals();
  const int rc = start_program(args, argv, {});
  if (rc >= 0) return rc;
  // Qt and Xlib end the process with exit() when the display goes away (the
  // X server ends, the connection drops, a client kills the window).  The
  // exit handlers would then destroy the program after Qt's own teardown and
  // never leave the blocks or the namespace: from here on, exit() takes the
  // one road out instead.  Registered after the program and Qt's objects
  // exist, it runs before their destructors.
  std::atexit([] { shut_down(); });
  g_program->app->exec();
  shut_down();
}

int start_program(int& argc, char** argv, const StartOptions& options) {
  ws::prepareProcess();
  ws::init_sim_root(argc, argv);
  const std::filesystem::path exe = std::filesystem::absolute(argv[0]);
  std::vector<std::string> args(argv + 1, argv + argc);

  static WinsysBlockHost winsys_host;
  static std::optional<Program> program;
  program.emplace(options.host ? *options.host : static_cast<BlockHost&>(winsys_host));
  Program& p = *program;
  // A namespace that is refused (its reason told once, as it is) is no
  // place to run in: nothing else is said of it.
  if (ws::runtimeFolder().empty()) return 1;
  // 1. One instance of each program; a second start ends at once, saying
  // why (it did not run: status 1).  A lock that cannot be taken at all is
  // no other instance: the start fails aloud too.
  if (options.single_instance && !p.instance.acquire(exe.filename().string())) {
    const std::string name = rt::terminal_safe(exe.filename().string());
    if (p.instance.error().empty())
      std::fprintf(stderr, "%s: another %s runs in namespace \"%s\" (AV_NAMESPACE names another one to run beside it)\n",
                   name.c_str(), name.c_str(), rt::terminal_safe(ws::currentNamespace()).c_str());
    else
      std::fprintf(stderr, "%s: cannot start: %s\n", name.c_str(), rt::terminal_safe(p.instance.error()).c_str());
    return 1;
  }
  g_program = &p;
  p.trace.attach(p.link);
  p.app = std::make_unique<QApplication>(argc, argv);
  ws::AttachMessagesToQt(p.app.get());
  // The FS lamp is lit while any block is unlinked.
  cdu_services().all_blocks_linked = [&p] { return p.link.all_linked(); };
  cdu_services().map_shared_block = [&p](std::string_view block, int mode) {
    if (mode == 2 || mode == 3) p.link.map_shared_block(static_cast<BlockMode>(mode), block);
  };
  cdu_services().set_fmc_moved_current_point = [&p] {
    if (p.cycle) p.cycle->fmc_moved_current_point = true;
  };
  cdu_services().arm_panel_resend = [&p](std::int16_t fmc_visible, std::int16_t lts) {
    if (!p.cycle) return;
    p.cycle->panel_resend_fmc_visible = fmc_visible;
    p.cycle->panel_resend_lts = lts;
    p.cycle->panel_resend_pending = true;
  };

  // 2.-3. Priority, splash, configuration.
  set_priority_highest();
  load_splash();
  p.program_folder = exe.parent_path();
  p.files = ConfigFiles::for_executable(options.settings_folder.empty() ? exe
                                                                       : options.settings_folder / exe.filename());
  read_config(p.files, g_settings, g_fmc);
  is_small_fonts();

  // 4. Docking wanted?  With both windows there, the splash shows inside
  // the pop-up, which takes the splash's size centred on the simulator
  // window; else in its own window.
  const bool wanted = docking_wanted(command_text(args), g_settings.In_FltSim);
  if (!wanted || !splash_in_popup(p)) show_splash();

  // 5. The CDU window.
  form_load(p);
  install_window_access(p);
  if (hooks().subscribe_keyboard) hooks().subscribe_keyboard();
  scroll_lock_source() = read_x11_scroll_lock;

  // 6. Lit before any link exists; link to the gauge.
  g_read.panel.set(pn::fmc_power_a, 1);
  g_read.panel.set(pn::fmc_power_b, 1);
  p.link.link_to_gauge();

  // 7. The simulator folder.
  g_frame.fs_folder = fs_folder_of(p.program_folder.string());
  g_frame.fs2002_present = file_exists_under(g_frame.fs_folder, "FS2002.exe") &&
                                   file_exists_under(g_frame.fs_folder, "FS2002.cfg") &&
                                   file_exists_under(g_frame.fs_folder, "stars.dat")
                               ? 1
                               : 0;

  // 8. The magnetic-variation copy, locale and start values.  The database
  // readers come at their own step; a missing file leaves its table empty.
  check_magvar_file(p.program_folder / "Data", (p.program_folder / ".." / "..").lexically_normal());
  read_locale_settings();
  rt::set_separators({g_decimal_separator == '\0' ? '.' : g_decimal_separator, g_money_decimal_separator});
  init_globals();

  // 9.-10. Simulator window and FSUIPC.
  g_frame.sim_main_window = find_sim_window();
  if (hooks().fsuipc_open) hooks().fsuipc_open();

  // 11. Link status.
  if (p.link.all_linked()) {
    g_fmc.link_status = kTrue;
    p.link.read_sim_block();
  } else {
    g_fmc.link_status = kFalse;
    g_fmc.status_text = kNotActiveText;
  }

  // 12.-13. Databases, key table, menu.
  if (hooks().load_databases) hooks().load_databases();

  // 14. Dock or float.
  dock_at_startup(p, wanted);

  // 15.-17.
  g_frame.scroll_lock_state = is_scroll_lock_on();
  // The lesson chooser over the CDU, when there are lessons.
  if (g_settings.Hide_Tutorials == 0 && extras_slots().open_tutorial_chooser) extras_slots().open_tutorial_chooser();
  set_priority_normal();

  p.trace.operations("start command \"" + command_text(args) + "\" docked " + std::to_string(g_frame.cdu_docked) +
                     " airports " + std::to_string(nav_database().airports.size()) + " database_errors " +
                     std::to_string(nav_database().errors.size()) + " splash_in_popup " +
                     std::to_string(p.splash_was_in_popup ? 1 : 0));

  hooks().update_panel_commands = [] { update_panel_commands(*g_program); };
  hooks().toggle_docked_hidden = [] { toggle_docked_hidden(); };
  hooks().undock_cdu = [] { undock(*g_program); };
  hooks().default_cdu_size = [] { default_size(*g_program); };
  p.cycle = std::make_unique<MainCycle>(p.link, [] { shut_down(); });
  ws::SetTimer(p.cdu_window, kCycleTimer, 500, [](ws::HWND, ws::UINT, ws::UINT_PTR, std::uint32_t) {
    Program& prog = *g_program;
    const std::size_t resyncs = prog.link.resync_count();
    prog.cycle->tick();
    prog.trace.end_of_cycle(prog.link.all_linked(), prog.link.resync_count() != resyncs);
    // A trace that does not reach its file is the program's failure.
    if (const std::string& lost = prog.trace.failure(); !lost.empty()) {
      std::fprintf(stderr, "%s: cannot write %s\n", rt::terminal_safe(prog.app->applicationName().toStdString()).c_str(),
                   rt::terminal_safe(lost).c_str());
      shut_down(1);
    }
  });
  ws::SetTimer(p.cdu_window, kWatchTimer, 100, [](ws::HWND, ws::UINT, ws::UINT_PTR, std::uint32_t) { watch_tick(); });
  return -1;
}

}  // namespace nc
