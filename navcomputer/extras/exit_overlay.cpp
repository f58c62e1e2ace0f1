#include "navcomputer/extras/exit_overlay.h"

#include <memory>

#include "navcomputer/extras/overlay.h"
#include "navcomputer/app/app.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/input/pc_keyboard.h"
#include "navcomputer/settings/config.h"

namespace nc {

namespace {

using extras::kOverlayBlack;
using extras::kOverlayCyan;
using extras::kOverlayWhite;
using extras::kOverlayYellow;
using extras::OverlayPanel;

const QString kQuestion = "Are you sure you want to EXIT the Flight Management Computer?";

std::unique_ptr<OverlayPanel> g_exit_form;

void on_move(const std::string& control) {
  OverlayPanel& p = *g_exit_form;
  if (control == "lbl_yes" || control == "lbl_no") {
    p.show_hand_cursor();
    p.set_colour(control, kOverlayYellow);
  } else {
    p.show_default_cursor();
    p.set_colour("lbl_yes", kOverlayCyan);
    p.set_colour("lbl_no", kOverlayCyan);
  }
}

void on_click(const std::string& control) {
  if (control != "lbl_yes" && control != "lbl_no") return;
  g_exit_form->close();
  if (control == "lbl_yes" && extras_shut_down()) extras_shut_down()();
}

}  // namespace

std::function<void()>& extras_shut_down() {
  static std::function<void()> f = [] { shut_down(); };
  return f;
}

extras::OverlayPanel& exit_form() {
  if (!g_exit_form) {
    // The black copy of the question lies beneath the white one.
    g_exit_form = std::make_unique<OverlayPanel>(
        "ExitForm", std::vector<extras::OverlayLabel>{
                        {"Label1", kQuestion, 180, 1065, 4485, 990, kOverlayBlack, 14.25, true},
                        {"Label2", kQuestion, 158, 1035, 4485, 990, kOverlayWhite, 14.25, true},
                        {"lbl_yes", "YES", 912, 2280, 1170, 435, kOverlayCyan, 18, true},
                        {"lbl_no", "NO", 2719, 2280, 1170, 435, kOverlayCyan, 18, true},
                    });
    g_exit_form->on_move = on_move;
    g_exit_form->on_click = on_click;
    reset_exit_form_colours();
  }
  return *g_exit_form;
}

void forget_exit_form() { g_exit_form.reset(); }

void reset_exit_form_colours() {
  OverlayPanel& p = exit_form();
  p.set_colour("lbl_yes", kOverlayYellow);
  p.set_colour("lbl_no", kOverlayCyan);
}

void show_exit_overlay(QWidget* cdu) {
  reset_exit_form_colours();
  exit_form().show_over(cdu);
}

void exit_fmc() {
  if (g_settings.Prompt_on_Exit == 0) {
    PcKeyboardServices& k = pc_keyboard_services();
    if (k.reset_exit_form_colours) k.reset_exit_form_colours();
    if (k.show_exit_overlay) k.show_exit_overlay();
  } else if (extras_shut_down()) {
    extras_shut_down()();
  }
}

void install_exit_overlay() {
  PcKeyboardServices& k = pc_keyboard_services();
  k.reset_exit_form_colours = [] { reset_exit_form_colours(); };
  k.show_exit_overlay = [] { show_exit_overlay(); };
  hooks().exit_fmc = [] { exit_fmc(); };
}

}  // namespace nc
