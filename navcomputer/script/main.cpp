// cdu_script SCRIPT [--out FILE] [--png-dir DIR] [--link|--unlinked]
// cdu_script --batch DIR SCRIPT... [--unlinked]
//
// Starts Navcomputer's own start-up (configuration, start values, locale,
// navigation database and key table, the CDU window offscreen) and then
// runs the script instead of the window events.  The gauge side is a
// built-in one (the five blocks in memory, on a virtual clock) unless
// --link (the blocks of a running simulator with the gauge, real clock) or
// --unlinked (no blocks) is given.  With --batch, every script plays on
// the one start, each in a copy of the started program (batch_play.h).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "navcomputer/app/app.h"
#include "navcomputer/script/batch_play.h"
#include "navcomputer/script/memory_host.h"
#include "navcomputer/script/script_file.h"
#include "navcomputer/script/script_runner.h"
#include "navcomputer/script/settings_copy.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/clock.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/output_place.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/process_start.h"
#include "platform/winsys/timers.h"

namespace {

constexpr const char* kUsage =
    "usage: %1$s SCRIPT [--out FILE] [--png-dir DIR] [--link|--unlinked] [--simroot DIR]\n"
    "       %1$s --batch DIR SCRIPT... [--unlinked] [--simroot DIR]\n"
    "Runs a CDU key script against Navcomputer's CDU and prints its screens.\n"
    "  --out FILE     write the output there instead of to the standard output\n"
    "  --png-dir DIR  folder of the pictures that \"png FILE\" writes\n"
    "  --batch DIR    play each SCRIPT on one start of the program, each from the state\n"
    "                 the start left: into DIR, NAME.txt (the screens), NAME.err (its\n"
    "                 standard error), NAME.exit (its exit code) and NAME/ (its pictures)\n"
    "  --link         use the shared blocks of a running simulator with the gauge (real clock)\n"
    "  --unlinked     run without any gauge side\n"
    "  --simroot DIR  the simulator root (as Navcomputer takes it)\n"
    "  --help         print this text\n";

}  // namespace

int main(int argc, char** argv) {
  // Every value checked wherever its option stands, before any work.
  if (const std::string why = rt::refused_value(
          argc, argv,
          {rt::option_taking("--simroot", "a value", ws::names_folder, "a folder that is there"),
           // A regular file or a new one: a FIFO would hold the run, a
           // device such as /dev/full would lose it.
           rt::ValuedOption{"--out", "a value", rt::judged_by(ws::output_file_refusal)}, {"--png-dir"}, {"--batch"}});
      !why.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
    return rt::print_usage(kUsage, argv[0], false);
  }
  ws::prepareProcess();
  // A namespace that is refused (the reason is told as it is) is no place
  // to run in.
  if (ws::runtimeFolder().empty()) return 1;
  ws::init_sim_root(argc, argv);  // --simroot DIR, as Navcomputer takes it
  std::string out_path, png_dir, batch_dir;
  std::vector<std::filesystem::path> scripts;
  enum class Side { BuiltIn, Link, Unlinked } side = Side::BuiltIn;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help") return rt::print_usage(kUsage, argv[0], true);
    if (a.starts_with("--out=")) out_path = a.substr(6);
    else if (a.starts_with("--png-dir=")) png_dir = a.substr(10);
    else if (a.starts_with("--batch=")) batch_dir = a.substr(8);
    else if (a == "--out" && i + 1 < argc) out_path = argv[++i];
    else if (a == "--png-dir" && i + 1 < argc) png_dir = argv[++i];
    else if (a == "--batch" && i + 1 < argc) batch_dir = argv[++i];
    else if (a == "--link") side = Side::Link;
    else if (a == "--unlinked") side = Side::Unlinked;
    else if (!a.empty() && a[0] != '-') scripts.emplace_back(a);
    else {
      std::fprintf(stderr, "%s: %s%s\n", argv[0], a.starts_with("-") ? "unknown option " : "unexpected word ",
                   rt::terminal_safe(a).c_str());
      return rt::print_usage(kUsage, argv[0], false);
    }
  }
  const bool batch = !batch_dir.empty();
  if (!batch && scripts.size() > 1) {  // one script alone
    std::fprintf(stderr, "%s: unexpected word %s\n", argv[0], rt::terminal_safe(scripts[1].string()).c_str());
    return rt::print_usage(kUsage, argv[0], false);
  }
  if (batch && (!out_path.empty() || !png_dir.empty() || side == Side::Link)) {
    std::fprintf(stderr, "%s: --batch writes each script's own files and plays on the built-in or no gauge side: "
                 "not with --out, --png-dir or --link\n", argv[0]);
    return rt::print_usage(kUsage, argv[0], false);
  }
  if (scripts.empty()) {
    std::fprintf(stderr, "%s: no script file\n", argv[0]);
    return rt::print_usage(kUsage, argv[0], false);
  }
  nc::script::BatchOptions batch_options;
  batch_options.scripts = scripts;
  batch_options.folder = batch_dir;
  if (const std::string why = batch ? nc::script::batch_refusal(batch_options) : std::string(); !why.empty()) {
    std::cerr << "cdu_script: " << why << "\n";
    return 2;
  }
  // The script is read whole before anything starts: a folder, a FIFO or a
  // device in its place is refused here.
  const std::string script_path = scripts.front().string();
  std::istringstream script;
  if (!batch) {
    std::string why;
    const std::optional<std::string> text = nc::script::read_key_script(scripts.front(), why);
    if (!text) {
      std::cerr << "cdu_script: " << why << "\n";
      return 2;
    }
    script.str(*text);
  }
  std::ofstream out_file;
  if (!out_path.empty()) {
    out_file.open(out_path);
    if (!out_file) {
      std::cerr << "cdu_script: cannot write " << rt::terminal_safe(out_path) << "\n";
      return 2;
    }
  }
  // The CDU window is drawn offscreen unless a display is asked for.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  std::unique_ptr<nc::script::MemoryBlockHost> host;
  nc::StartOptions options;
  options.single_instance = false;
  // The script plays with copies of the settings: the simulator root's
  // Navcomputer.cfg and FMC.cfg stay as they were, whatever it changes.
  nc::script::SettingsCopy settings(std::filesystem::absolute(argv[0]));
  if (settings.folder().empty()) {
    std::cerr << "cdu_script: " << rt::terminal_safe(settings.error()) << "\n";
    return 2;
  }
  options.settings_folder = settings.folder();
  if (side != Side::Link) {
    ws::useVirtualClock();
    host = std::make_unique<nc::script::MemoryBlockHost>(side == Side::BuiltIn);
    options.host = host.get();
  }
  static int args = 1;
  char* program_argv[] = {argv[0], nullptr};
  const int rc = nc::start_program(args, program_argv, options);
  if (rc >= 0) return rc;
  if (side == Side::BuiltIn) {
    // The gauge exports the simulator clock.
    nc::script::MemoryBlockHost* h = host.get();
    ws::SetTimer(0, 0, 100, [h](ws::HWND, ws::UINT, ws::UINT_PTR, std::uint32_t) { h->update_clock(); });
  }
  nc::script::RunnerOptions ro;
  ro.out = out_path.empty() ? &std::cout : &out_file;
  ro.err = &std::cerr;
  ro.source = script_path;
  ro.png_dir = png_dir;
  ro.host = side == Side::BuiltIn ? host.get() : nullptr;
  ro.real_clock = side == Side::Link;
  int result = 0;
  if (batch) {
    batch_options.settings_folder = settings.folder();
    result = nc::script::play_batch(batch_options, [&ro, &scripts](std::istream& one, const std::filesystem::path& pictures) {
      ro.out = &std::cout;
      ro.png_dir = pictures;
      // The pictures' folder bears the script's name, one to a batch.
      for (const std::filesystem::path& s : scripts)
        if (s.stem() == pictures.filename()) ro.source = s.string();
      return nc::script::ScriptRunner(ro).run(one);
    });
  } else {
    result = nc::script::ScriptRunner(ro).run(script);
  }
  // Screens that did not reach their reader are a run that failed.
  std::string lost_where = out_path.empty() ? "the standard output" : rt::terminal_safe(out_path);
  std::string lost = ws::output_failure(*ro.out);
  if (lost.empty() && ro.out != &std::cout) lost = ws::output_failure(std::cout), lost_where = "the standard output";
  if (lost.empty()) lost = ws::output_failure(stdout), lost_where = "the standard output";
  if (!lost.empty()) {
    std::fprintf(stderr, "cdu_script: cannot write %s: %s\n", lost_where.c_str(), lost.c_str());
    if (result == 0) result = 1;
  }
  // As the program's own road out: the namespace it took part in is left
  // first, since _Exit runs no exit handlers.
  settings.remove();
  ws::leaveNamespaces();
  std::fflush(nullptr);
  std::_Exit(result);
}
