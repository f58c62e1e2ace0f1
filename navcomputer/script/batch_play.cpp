#include "navcomputer/script/batch_play.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "navcomputer/script/script_file.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/profile_text.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/output_place.h"

namespace nc::script {
namespace {

namespace fs = std::filesystem;

using Snapshot = std::map<std::string, std::string>;  // file name -> bytes


// The settings' copies as they stand (regular files only, as the copies are).
bool take_snapshot(const fs::path& folder, Snapshot& snapshot, std::string& why) {
  if (folder.empty()) return true;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file(ec)) continue;
    std::string reason;
    std::optional<std::string> bytes = ws::read_regular_file(e.path(), &reason, ws::kProfileSizeLimit);
    if (!bytes) {
      why = "cannot read " + ws::file_failure(e.path(), reason);
      return false;
    }
    snapshot[e.path().filename().string()] = std::move(*bytes);
  }
  if (ec) why = "cannot list " + folder.string() + ": " + ec.message();
  return !ec;
}

// Puts the folder back as the snapshot has it: what a script added goes,
// what it changed or removed is written again.
bool restore_snapshot(const fs::path& folder, const Snapshot& snapshot, std::string& why) {
  if (folder.empty()) return true;
  std::error_code ec;
  std::vector<fs::path> extra;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (!snapshot.contains(e.path().filename().string())) extra.push_back(e.path());
  for (const fs::path& p : extra) fs::remove_all(p, ec);
  for (const auto& [name, bytes] : snapshot) {
    // Written afresh, never through whatever a script left in its place
    // (a link to somewhere else among them).
    fs::remove(folder / name, ec);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
      why = "cannot write " + (folder / name).string();
      return false;
    }
  }
  return true;
}

int threads_of_this_process() {
  std::error_code ec;
  int n = 0;
  for (auto it = fs::directory_iterator("/proc/self/task", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

bool redirect(int target, const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::dup2(fd, target) == target;
  ::close(fd);
  return ok;
}

// The copy's road: the script, then out as the lone runner goes out.
[[noreturn]] void play_in_copy(const fs::path& script_path, const fs::path& base,
                               const std::function<int(std::istream&, const fs::path&)>& play) {
  if (!redirect(STDOUT_FILENO, base.string() + ".txt") || !redirect(STDERR_FILENO, base.string() + ".err"))
    std::_Exit(2);
  std::string why;
  const std::optional<std::string> text = read_key_script(script_path, why);
  int rc = 2;
  if (!text) {
    std::cerr << "cdu_script: " << why << "\n";
  } else {
    std::istringstream script(*text);
    rc = play(script, base);
  }
  // Screens that did not reach the script's file fail its run.
  if (const std::string lost = ws::output_failure(std::cout); !lost.empty()) {
    std::cerr << "cdu_script: cannot write " << rt::terminal_safe(base.string()) << ".txt: " << lost << "\n";
    if (rc == 0) rc = 1;
  }
  std::cerr.flush();
  ws::leaveNamespaces();
  std::fflush(nullptr);
  std::_Exit(rc);
}

}  // namespace

std::string batch_refusal(const BatchOptions& options) {
  if (options.scripts.empty()) return "no script file";
  std::set<std::string> names;
  for (const fs::path& s : options.scripts) {
    if (!names.insert(s.stem().string()).second)
      return "two scripts named " + rt::terminal_safe(s.stem().string()) + " in one batch";
    if (std::string why; !read_key_script(s, why)) return why;
  }
  return {};
}

int play_batch(const BatchOptions& options,
               const std::function<int(std::istream& script, const fs::path& png_dir)>& play) {
  std::error_code ec;
  fs::create_directories(options.folder, ec);
  if (ec) {
    std::cerr << "cdu_script: cannot make " << rt::terminal_safe(options.folder.string()) << ": " << ec.message()
              << "\n";
    return 2;
  }
  // Only the calling thread lives on in a copy: one that another thread
  // held a lock in could stop dead.
  if (const int threads = threads_of_this_process(); threads != 1) {
    std::cerr << "cdu_script: cannot play a batch in a program of " << threads << " threads\n";
    return 2;
  }
  Snapshot settings;
  std::string why;
  if (!take_snapshot(options.settings_folder, settings, why)) {
    std::cerr << "cdu_script: " << rt::terminal_safe(why) << "\n";
    return 2;
  }
  for (const fs::path& script : options.scripts) {
    const std::string name = script.stem().string();
    const fs::path base = options.folder / name;
    for (const char* ext : {".txt", ".err", ".exit"}) fs::remove(base.string() + ext, ec);
    if (!restore_snapshot(options.settings_folder, settings, why)) {
      std::cerr << "cdu_script: " << rt::terminal_safe(why) << "\n";
      return 2;
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
      std::perror("cdu_script: fork");
      return 2;
    }
    if (child == 0) play_in_copy(script, base, play);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) {
        std::perror("cdu_script: waitpid");
        return 2;
      }
    }
    const int rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ofstream exit_file(base.string() + ".exit");
    exit_file << rc << "\n";
    if (const std::string lost = ws::output_failure(exit_file); !lost.empty()) {
      std::cerr << "cdu_script: cannot write " << rt::terminal_safe(base.string()) << ".exit: " << lost << "\n";
      return 2;
    }
    std::cout << rt::terminal_safe(name) << ": exit " << rc << std::endl;  // as it goes
  }
  std::cout.flush();
  return 0;
}

}  // namespace nc::script
