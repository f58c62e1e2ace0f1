// Gives Navcomputer its tutorials once the application object exists: the
// key press's lesson check and pending instruction, EXEC "TUTORIAL", the
// start-up chooser, and the sound engine's release at the end.

#include <QCoreApplication>

#include "navcomputer/extras/sound_channels.h"
#include "navcomputer/extras/tutorial.h"
#include "navcomputer/input/cdu_mouse.h"
#include "navcomputer/core/extras_standins.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/input/key_services.h"

namespace nc::extras {

void install_tutorial_script_command();

void install_tutorials() {
  install_tutorial_script_command();
  mouse_services().check_tutorial_key = check_tutorial_key;
  mouse_services().take_tutorial_message = take_tutorial_message;
  key_services().open_tutorial_chooser = show_tutorial_chooser;
  extras_slots().open_tutorial_chooser = show_tutorial_chooser;
  extras_slots().list_tutorials = list_tutorials;
  static bool chained = false;
  if (!chained) {
    chained = true;
    hooks().release_resources = [before = hooks().release_resources] {
      if (before) before();
      release_sound_engine();
    };
  }
}

}  // namespace nc::extras

namespace {
void install_tutorial_part() { nc::extras::install_tutorials(); }
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_tutorial_part)
