// Keys at start: when the environment names a CDU key script
// (AV_CDU_KEYS), the program plays it on its own CDU as soon as its window
// events run, following the program's clock, and then goes on as usual.
// The flight runner starts the program this way through the gauge's click.
// The script's screens and verdict go to AV_CDU_KEYS_OUT (else the standard
// error); its last line is "keys done RC" (0 every expectation held, 1 one
// failed, 2 the script stopped on an unknown line or could not be read).
#include <QCoreApplication>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "navcomputer/app/app.h"
#include "navcomputer/script/script_file.h"
#include "navcomputer/script/script_runner.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/timers.h"

namespace {

void play_keys() {
  const char* path = std::getenv("AV_CDU_KEYS");
  const char* out_path = std::getenv("AV_CDU_KEYS_OUT");
  std::ofstream out_file;
  if (out_path && *out_path) out_file.open(out_path, std::ios::trunc);
  std::ostream& out = out_file.is_open() ? static_cast<std::ostream&>(out_file) : std::cerr;
  // Read whole at once: a FIFO or a device in the script's place is refused
  // without a wait, and the program stays free to obey a stop.
  std::string why;
  const std::optional<std::string> text = nc::script::read_key_script(path, why);
  int rc = 2;
  if (!text) {
    out << "ERROR " << why << "\n";
  } else {
    std::istringstream script(*text);
    nc::script::RunnerOptions o;
    o.out = &out;
    o.real_clock = true;  // the program's own clock, whatever drives it
    rc = nc::script::ScriptRunner(o).run(script);
  }
  out << "keys done " << rc << "\n";
  out.flush();
}

// Waits for the end of the start-up (the main cycle runs), which may
// process events of its own before the databases are read.  The keys play
// from a timer of the program's clock: on a shared simulated clock that is
// a turn of this program at a fixed instant (the script's waits hand the
// turn back until time has moved on), so a run repeats exactly.
void arm_keys() {
  const char* path = std::getenv("AV_CDU_KEYS");
  if (!path || !*path) return;
  static ws::UINT_PTR timer = 0;
  timer = ws::SetTimer(0, 0, 20, [](ws::HWND, ws::UINT, ws::UINT_PTR, std::uint32_t) {
    if (!nc::program_cycle() || timer == 0) return;
    ws::KillTimer(0, timer);
    timer = 0;
    play_keys();
  });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(arm_keys)
