// The CDU key-script runner, for now with the route commands only: reads a
// script (one command a line, "#" starts a comment, names without regard to
// letter case), runs it on the laid-out navigation database and writes what
// the commands print.
//   cdu_script SCRIPT [--out FILE] [--data DIR]
// Exit 0 when every command was carried out, 1 when one failed, 2 for an
// unknown command or a script that cannot be read.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "navcomputer/frame/fmc_state.h"
#include "navcomputer/frame/frame_globals.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/route_commands.h"
#include "navcomputer/route/route_export.h"
#include "navcomputer/script/script_state.h"

namespace {

std::filesystem::path default_program_folder() {
  const char* env = std::getenv("AV_SIMROOT");
  const std::filesystem::path root = env ? std::filesystem::path(env) : std::filesystem::path(NC_SIMROOT);
  return root / "Skyrail Software" / "Waypoint Navigator";
}

int usage() {
  std::cerr << "usage: cdu_script SCRIPT [--out FILE] [--data PROGRAM_FOLDER]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string script, out_path;
  std::filesystem::path program = default_program_folder();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc)
      out_path = argv[++i];
    else if (a == "--data" && i + 1 < argc)
      program = argv[++i];
    else if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else if (script.empty() && a.rfind("--", 0) != 0)
      script = a;
    else
      return usage();
  }
  if (script.empty()) return usage();
  std::ifstream in(script);
  if (!in) {
    std::cerr << "cdu_script: cannot read " << script << "\n";
    return 2;
  }
  std::ofstream file;
  if (!out_path.empty()) file.open(out_path, std::ios::trunc);
  std::ostream& out = out_path.empty() ? std::cout : file;

  nc::apply_start_values(nc::g_fmc);
  nc::apply_start_values(nc::g_flags);
  nc::g_frame.current_page = 100;
  nc::load_navigation_database(program);
  nc::install_route_hooks();

  int status = 0;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words_in(line);
    std::vector<std::string> words;
    for (std::string w; words_in >> w;) words.push_back(w);
    if (words.empty()) continue;
    nc::CommandResult r = nc::run_route_command(words, out);
    if (r == nc::CommandResult::Unknown) r = nc::script::run_state_command(words, out);
    if (r == nc::CommandResult::Unknown) {
      std::cerr << script << ":" << number << ": unknown command: " << line << "\n";
      return 2;
    }
    if (r == nc::CommandResult::Failed) {
      std::cerr << script << ":" << number << ": failed: " << line << "\n";
      status = 1;
    }
  }
  return status;
}
