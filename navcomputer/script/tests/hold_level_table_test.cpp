// A hold's level after the cruise altitude changes under a waiting route
// modification.  The level is no entry of its own (RTE HOLD has no line for
// it): the route's check gives it the altitude of its fix, the fix's
// restriction or else the profile's.  A hold executed, a direct-to its fix
// waiting; then a higher cruise altitude executed on CLB or CRZ, or entered
// on PERF INIT; then the modification erased or executed.  A hold at a fix
// with a restriction (OSBIT, "at or below" FL120, on the way from Frankfurt
// 07C to Munich at FL160) stays at it; a hold at a fix the profile places
// (BOMBI, on the way from Frankfurt to Munich at FL100) follows the cruise
// altitude in force, on the route ERASE brings back as on the one EXEC
// makes active.  Each row is a key script; the key-script runner plays them
// all in one batch.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Level { restricted, predicted };
enum class Page { clb, crz, perf_init };
enum class End { erase, exec };

struct Row {
  Level level;
  Page page;
  End end;
};

std::string name(const Row& r) {
  return std::string(r.level == Level::restricted ? "restricted" : "predicted") + "_" +
         (r.page == Page::clb ? "clb" : r.page == Page::crz ? "crz" : "perf_init") + "_" +
         (r.end == End::erase ? "erase" : "exec");
}

// The route, the cruise altitude, the hold at the fix executed.
const char* const kRestricted = R"(cycles 2
INITREF
6L
2L
type EDDF
2L
RTE
type EDDF
1L
type EDDM
1R
type RW07C
3L
DEPARR
1L
3L
2L
DEPARR
2R
1R
type 15
3R
LEGS
EXEC
INITREF
6L
3L
type 15.0
3L
type 1.2
4L
type 160
1R
state scratchpad -17
4R
EXEC
cycles 2
LEGS
HOLD
type OSBIT
6L
EXEC
cycles 1
)";

const char* const kPredicted = R"(cycles 2
INITREF
6L
2L
type EDDF
2L
RTE
type EDDF
1L
type EDDM
1R
type BOMBI
4R
type INBED
5R
6R
EXEC
INITREF
6L
3L
type 18.5
3L
type 1.2
4L
type 100
1R
state scratchpad -19
4R
EXEC
LEGS
HOLD
type BOMBI
6L
EXEC
cycles 1
)";

struct Start {
  const char* keys;
  const char* fix;
  const char* row;     // the hold's LEGS row
  int line;            // its line on LEGS (the route as executed)
  int line_direct;     // its line once the direct-to its fix is executed
  const char* before;  // its speed and level at the start
  const char* after;   // after the cruise altitude changed
  const char* higher;  // the cruise altitude then, as typed
  const char* feet;
};

Start start(Level level) {
  if (level == Level::restricted)
    return {kRestricted, "OSBIT", "OSBIT        ", 11, 5, "320 / FL120", "320 / FL120", "180", "18000"};
  return {kPredicted, "BOMBI", "BOMBI        ", 5, 5, "250 / FL100", "250 / FL120", "120", "12000"};
}

std::string script(const Row& r) {
  const Start st = start(r.level);
  std::string s = st.keys;
  const auto hold_line = [&](int line) { return "expect line " + std::to_string(line) + " " + st.row; };
  s += "LEGS\n" + hold_line(st.line) + st.before + "\n";
  // The direct-to the hold's fix waits.
  s += std::string("type ") + st.fix + "\n1L\nexpect route_status 2\n";
  const std::string higher = st.higher;
  switch (r.page) {
    case Page::clb: s += "CLB\ntype " + higher + "\n1L\nEXEC\n"; break;
    case Page::crz: s += "CRZ\ntype " + higher + "\n1L\nEXEC\n"; break;
    case Page::perf_init: s += "INITREF\n6L\n3L\ntype " + higher + "\n1R\n"; break;
  }
  s += std::string("cycles 1\nexpect scratchpad\nexpect crz_alt ") + st.feet + "\nexpect route_status 2\n";
  s += r.end == End::erase ? "RTE\n6L\n" : "LEGS\nEXEC\n";
  s += "cycles 1\nexpect route_status 1\nexpect FM_Change route_status 1\nLEGS\n";
  s += hold_line(r.end == End::erase ? st.line : st.line_direct) + st.after + "\n";
  return s;
}

std::vector<Row> rows() {
  std::vector<Row> out;
  for (const Level l : {Level::restricted, Level::predicted})
    for (const Page p : {Page::clb, Page::crz, Page::perf_init})
      for (const End e : {End::erase, End::exec}) out.push_back({l, p, e});
  return out;
}

struct BatchFolder {
  BatchFolder() {
    std::string t = (fs::temp_directory_path() / "hold-level-XXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~BatchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

std::string whole_file(const fs::path& f) {
  std::ifstream in(f);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HoldLevel, RestrictedStaysAndPredictedFollowsTheCruiseAltitudeInForce) {
  BatchFolder folder;
  std::string scripts;
  for (const Row& r : rows()) {
    const fs::path file = folder.path / (name(r) + ".cdu");
    std::ofstream(file) << script(r);
    scripts += " \"" + file.string() + "\"";
  }
  const fs::path runtime = folder.path / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const std::string command = "cd \"" + folder.path.string() + "\" && XDG_RUNTIME_DIR=\"" + runtime.string() +
                              "\" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 timeout 300 \"" CDU_SCRIPT_RUNNER
                              "\" --batch batch" +
                              scripts + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0)
      << whole_file(folder.path / "out.txt") << whole_file(folder.path / "err.txt");
  for (const Row& r : rows()) {
    SCOPED_TRACE(name(r));
    const fs::path batch = folder.path / "batch";
    EXPECT_EQ(whole_file(batch / (name(r) + ".exit")), "0\n") << whole_file(batch / (name(r) + ".txt"));
  }
}

}  // namespace
