// Keys at start: when the environment names a CDU key script
// (AV_CDU_KEYS), the program plays it on its own CDU as soon as its window
// events run, following the program's clock, and then goes on as usual.
// The flight runner starts the program this way through the gauge's click.
// The script's screens and verdict go to AV_CDU_KEYS_OUT (else the standard
// error); its last line is "keys done RC" (0 every expectation held, 1 one
// failed, 2 the script stopped on an unknown line or could not be read).
// The output's place was judged at the start (app.cpp); screens that do not
// reach it end the program with status 1.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "navcomputer/app/app.h"
#include "navcomputer/script/script_file.h"
#include "navcomputer/script/script_runner.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/output_place.h"
#include "platform/winsys/timers.h"

namespace {

// The program's failure to write its key output: said on the standard
// error, and the program ends.
[[noreturn]] void output_lost(const char* out_path, const std::string& why) {
  std::fprintf(stderr, "%s: cannot write AV_CDU_KEYS_OUT \"%s\": %s\n",
               rt::terminal_safe(QCoreApplication::applicationName().toStdString()).c_str(),
               rt::terminal_safe(out_path).c_str(), why.c_str());
  nc::shut_down(1);
}

// Opens the key output without waiting: what stands there now is checked
// to be a regular file (a FIFO put in its place since the start would hold
// the program), then that same file is opened for the stream.
void open_output(const char* out_path, std::ofstream& out) {
  const int fd = ::open(out_path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) output_lost(out_path, std::strerror(errno));
  std::string why;
  if (!ws::regular_file_size(fd, ws::kAnySize, &why)) {
    ::close(fd);
    output_lost(out_path, why);
  }
  out.open("/proc/self/fd/" + std::to_string(fd), std::ios::trunc);
  ::close(fd);
  if (!out.is_open()) output_lost(out_path, "cannot be opened");
}

void play_keys() {
  const char* path = std::getenv("AV_CDU_KEYS");
  const char* out_path = std::getenv("AV_CDU_KEYS_OUT");
  const bool to_file = out_path && *out_path;
  std::ofstream out_file;
  if (to_file) open_output(out_path, out_file);
  std::ostream& out = to_file ? static_cast<std::ostream&>(out_file) : std::cerr;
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
    // Where the screens go to a file, standard error names each failed line too.
    if (&out != &std::cerr) o.err = &std::cerr;
    o.source = path;
    o.real_clock = true;  // the program's own clock, whatever drives it
    rc = nc::script::ScriptRunner(o).run(script);
  }
  out << "keys done " << rc << "\n";
  const std::string lost = ws::output_failure(out);
  if (to_file && !lost.empty()) output_lost(out_path, lost);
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
