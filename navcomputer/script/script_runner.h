// Runs a CDU key script against the running program: one command a line,
// "#" comments, names case-insensitive.  Key presses go through the CDU
// view's mouse events at the centre of the key; time passes on the
// program's clock with every timer that falls due.
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "sharedblocks/catalog.h"

namespace nc::script {

class MemoryBlockHost;

// Lines the runner does not know itself go to the commands the parts
// register (navcomputer/core/script_commands.h: the route's "route",
// "insert", "print" ...).

struct RunnerOptions {
  std::ostream* out = nullptr;       // the screens, the failures and the error among them
  std::ostream* err = nullptr;       // each failure and the error again, as "SOURCE:LINE: ..."
  std::string source;                // the script's name for those lines
  std::filesystem::path png_dir;     // where "png FILE" writes (default: the current folder)
  MemoryBlockHost* host = nullptr;   // the built-in gauge side, if any
  bool real_clock = false;           // --link: time passes in real time
};

// Exit codes: 0 all expectations held, 1 some failed, 2 an unknown command
// or name (the run stops there).
class ScriptRunner {
 public:
  explicit ScriptRunner(RunnerOptions options) : o_(std::move(options)) {}
  int run(std::istream& script);

 private:
  bool command(const std::vector<std::string>& words, const std::string& rest);
  bool key_command(const std::string& verb, const std::vector<std::string>& words);
  // refused KEY ENTRY... (refused_entry.cpp).
  bool refused_command(const std::vector<std::string>& words);
  bool refused_entry(const std::string& key, const std::string& entry);
  // undermessage KEY... (refused_entry.cpp).
  bool under_message_command(const std::vector<std::string>& words);
  bool under_message(const std::string& key, const std::string& message, const std::string& typed);
  // The block as it stands: the built-in one, or the linked view; without
  // one, the copy the program read last.
  std::span<const std::byte> gauge_block(blocks::BlockId id) const;
  void wait(long long ms);
  void settle();
  void fail(const std::string& what);
  void tell(const char* kind, const std::string& what);
  bool refuse(const std::string& what);
  void print_screen(const std::string& label);
  void check_overlaps();

  RunnerOptions o_;
  int line_no_ = 0;
  bool failed_ = false;
  std::string error_;
  std::set<std::string> overlaps_reported_;
};

}  // namespace nc::script
