// cdu_script SCRIPT [--out FILE] [--png-dir DIR] [--link|--unlinked]
//
// Starts Navcomputer's own start-up (configuration, start values, locale,
// navigation database and key table, the CDU window offscreen) and then
// runs the script instead of the window events.  The gauge side is a
// built-in one (the five blocks in memory, on a virtual clock) unless
// --link (the blocks of a running simulator with the gauge, real clock) or
// --unlinked (no blocks) is given.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "navcomputer/app/app.h"
#include "navcomputer/script/memory_host.h"
#include "navcomputer/script/script_runner.h"
#include "navcomputer/script/settings_copy.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/clock.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/process_start.h"
#include "platform/winsys/timers.h"

namespace {

constexpr const char* kUsage =
    "usage: %s SCRIPT [--out FILE] [--png-dir DIR] [--link|--unlinked] [--simroot DIR]\n"
    "Runs a CDU key script against Navcomputer's CDU and prints its screens.\n"
    "  --out FILE     write the output there instead of to the standard output\n"
    "  --png-dir DIR  folder of the pictures that \"png FILE\" writes\n"
    "  --link         use the shared blocks of a running simulator with the gauge (real clock)\n"
    "  --unlinked     run without any gauge side\n"
    "  --simroot DIR  the simulator root (as Navcomputer takes it)\n"
    "  --help         print this text\n";

}  // namespace

int main(int argc, char** argv) {
  // Every value checked wherever its option stands, before any work.
  if (const std::string why = rt::refused_value(
          argc, argv,
          {rt::option_taking("--simroot", "a value", ws::names_folder, "a folder that is there"), {"--out"}, {"--png-dir"}});
      !why.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
    return rt::print_usage(kUsage, argv[0], false);
  }
  ws::prepareProcess();
  ws::init_sim_root(argc, argv);  // --simroot DIR, as Navcomputer takes it
  std::string script_path, out_path, png_dir;
  enum class Side { BuiltIn, Link, Unlinked } side = Side::BuiltIn;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help") return rt::print_usage(kUsage, argv[0], true);
    if (a.starts_with("--out=")) out_path = a.substr(6);
    else if (a.starts_with("--png-dir=")) png_dir = a.substr(10);
    else if (a == "--out" && i + 1 < argc) out_path = argv[++i];
    else if (a == "--png-dir" && i + 1 < argc) png_dir = argv[++i];
    else if (a == "--link") side = Side::Link;
    else if (a == "--unlinked") side = Side::Unlinked;
    else if (!a.empty() && a[0] != '-' && script_path.empty()) script_path = a;
    else {
      std::fprintf(stderr, "%s: %s%s\n", argv[0], a.starts_with("-") ? "unknown option " : "unexpected word ",
                   rt::terminal_safe(a).c_str());
      return rt::print_usage(kUsage, argv[0], false);
    }
  }
  if (script_path.empty()) {
    std::fprintf(stderr, "%s: no script file\n", argv[0]);
    return rt::print_usage(kUsage, argv[0], false);
  }
  std::ifstream script(script_path);
  if (!script) {
    std::cerr << "cdu_script: cannot read " << rt::terminal_safe(script_path) << "\n";
    return 2;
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
  ro.png_dir = png_dir;
  ro.host = side == Side::BuiltIn ? host.get() : nullptr;
  ro.real_clock = side == Side::Link;
  const int result = nc::script::ScriptRunner(ro).run(script);
  ro.out->flush();
  std::cout.flush();
  // As the program's own road out: the namespace it took part in is left
  // first, since _Exit runs no exit handlers.
  settings.remove();
  ws::leaveNamespaces();
  std::fflush(nullptr);
  std::_Exit(result);
}
