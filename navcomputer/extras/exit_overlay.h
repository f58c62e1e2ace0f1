// The exit question over the CDU face: "YES" ends the program, "NO" takes
// the panel away.  Opened by the menu's "EXIT FMC" (while Prompt_on_Exit is
// 0), by the Escape key and by the window manager's close of the CDU
// window; not modal.
#pragma once

#include <functional>

#include <QColor>

class QWidget;

namespace nc {

namespace extras {
class OverlayPanel;
}

// Colours of the two answers at rest: YES yellow, NO cyan.
void reset_exit_form_colours();
// The panel centred on the CDU picture (the CDU view unless given), its
// colours reset; made on first use.  Another opening re-centres the one panel.
void show_exit_overlay(QWidget* cdu = nullptr);
// The panel, made on first use (ExitForm's Form_Load).
extras::OverlayPanel& exit_form();
void forget_exit_form();

// The program's end as YES and the menu's "EXIT FMC" without a question
// call it (the program's shut_down unless set; tests set their own).
std::function<void()>& extras_shut_down();

// The menu's "EXIT FMC": the question while Prompt_on_Exit is 0, else the
// end at once.  The window manager's close of the CDU window does the same.
void exit_fmc();

// Fills the keyboard's Escape and exit services.
void install_exit_overlay();

}  // namespace nc
