// A key script's file, whatever lies in its place: read whole by the one
// reader or refused at once with the reason, by the reader and by the
// runner (alone and in a batch), which then exits 2 without playing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "navcomputer/script/script_file.h"

namespace {

namespace fs = std::filesystem;

struct Place {
  const char* kind;
  std::function<void(const fs::path&)> plant;
  std::string reason;  // empty: read
};

const std::string kTooLarge = "is too large (" + std::to_string(nc::script::kKeyScriptLimit + 1) +
                              " bytes, at most " + std::to_string(nc::script::kKeyScriptLimit) + ")";

const Place kPlaces[] = {
    {"regular", [](const fs::path& f) { std::ofstream(f) << "# nothing\n"; }, ""},
    {"empty", [](const fs::path& f) { std::ofstream{f}; }, ""},
    {"folder", [](const fs::path& f) { fs::create_directories(f); }, "is a folder"},
    {"FIFO", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, "is not a regular file"},
    {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "is not a regular file"},
    {"link to /dev/null", [](const fs::path& f) { fs::create_symlink("/dev/null", f); }, "is not a regular file"},
    {"sparse, past the limit",
     [](const fs::path& f) {
       std::ofstream{f};
       fs::resize_file(f, nc::script::kKeyScriptLimit + 1);
     },
     kTooLarge},
    {"sparse, 3 GB",
     [](const fs::path& f) {
       std::ofstream{f};
       fs::resize_file(f, std::uintmax_t{3} << 30);
     },
     "is too large (" + std::to_string(std::uintmax_t{3} << 30) + " bytes, at most " +
         std::to_string(nc::script::kKeyScriptLimit) + ")"},
    {"missing", [](const fs::path&) {}, "no such file"},
};

struct Folder {
  Folder() {
    std::string t = (fs::temp_directory_path() / "script-file-XXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

std::string slurp(const fs::path& f) {
  std::ifstream in(f);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(KeyScriptFile, ReadWholeOrRefusedWithTheReason) {
  for (const Place& p : kPlaces) {
    SCOPED_TRACE(p.kind);
    Folder folder;
    const fs::path file = folder.path / "keys.cdu";
    p.plant(file);
    std::string why;
    const auto text = nc::script::read_key_script(file, why);
    EXPECT_EQ(text.has_value(), p.reason.empty()) << why;
    if (!p.reason.empty()) {
      EXPECT_EQ(why, "cannot read \"" + file.string() + "\": " + p.reason);
    }
  }
}

// The runner refuses the script before anything starts: exit 2 and the
// reason, at once (a FIFO or /dev/zero would hold it or grow it without
// end; the time limit of the command ends it with 124 where it waits).
TEST(KeyScriptFile, TheRunnerRefusesWhatIsNoScriptAloneAndInABatch) {
  for (const bool batch : {false, true})
    for (const Place& p : kPlaces) {
      if (p.reason.empty()) continue;  // played: the runner's own script tests
      SCOPED_TRACE(std::string(p.kind) + (batch ? ", in a batch" : ""));
      Folder folder;
      const fs::path file = folder.path / "keys.cdu";
      p.plant(file);
      const std::string command = "cd \"" + folder.path.string() + "\" && timeout 20 \"" CDU_SCRIPT_BINARY "\" " +
                                  (batch ? "--batch out " : "") + "\"" + file.string() + "\" >out.txt 2>err.txt";
      const int status = std::system(command.c_str());
      EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
      EXPECT_EQ(slurp(folder.path / "err.txt"), "cdu_script: cannot read \"" + file.string() + "\": " + p.reason + "\n");
      EXPECT_EQ(slurp(folder.path / "out.txt"), "");
    }
}

}  // namespace
