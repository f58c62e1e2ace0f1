// The two tutorial panels over the CDU face: the lesson chooser tut_form
// (lesson list, START, EXIT, "Do not show this screen again") and the
// end-of-lesson question tut_end_form (YES, NO).  Each is loaded on first
// use and stays loaded; showing and closing only move its BG picture.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QWidget;

namespace nc::extras {

class OverlayPanel;

// Where the panels open: the CDU view unless a test sets another widget
// (an empty function goes back to the CDU view).
void set_overlay_host(std::function<QWidget*()> host);
QWidget* overlay_host();

OverlayPanel& tut_form();
OverlayPanel& tut_end_form();
QComboBox* tut_combo();
QCheckBox* tut_check();
// START's tag is "1" once lessons were listed.
bool tut_start_enabled();

// The chooser's list: emptied, filled; with any lesson the first is
// selected, START cyan and enabled, EXIT white.
void fill_tutorial_list(const std::vector<std::string>& lessons);

// Centred over the CDU.
void show_tut_form();
void show_tut_end_form();

// Drops both panels (between tests, and at the end of the program).
void unload_tutorial_overlays();

}  // namespace nc::extras
