// The program itself over the shipped samples, started from its folder as a
// user would, driven by a step file.
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/winsys/namespace.h"
#include "tools/tripsheet/stream_utils.h"
#include "tools/tripsheet/tests/fixture.h"

namespace tripsheet {
namespace {

namespace fs = std::filesystem;

fs::path laid_out_folder() {
    const char* env = std::getenv("AV_SIMROOT");
    return fs::path(env && *env ? env : AV_SIMROOT_DIR) / "Aerovane Professional";
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Result {
    int code;
    std::string out;
};

Result run_script(const test::TempFolder& t, const std::string& script) {
    std::ofstream(t.path / "steps.txt", std::ios::binary) << script;
    const std::string command = "cd \"" + t.path.string() + "\" && QT_QPA_PLATFORM=offscreen ./Tripsheet --drive steps.txt > out.txt 2>/dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(t.path / "out.txt")};
}

TEST(Program, SamplesFromItsFolderSearchDisplayAndPrint) {
    test::TempFolder t;
    for (const char* name : {"TRIPSHEET.APT", "EDLW-EDDH.flg", "EDLW-EDDM.flg"})
        ASSERT_TRUE(fs::exists(laid_out_folder() / name)) << name;
    for (const auto& entry : fs::directory_iterator(laid_out_folder()))
        if (entry.path().extension() == ".flg" || entry.path().extension() == ".APT")
            fs::copy_file(entry.path(), t.path / entry.path().filename());
    fs::copy_file(TRIPSHEET_BINARY, t.path / "Tripsheet");

    const Result r = run_script(t,
                         "expect cbxDeparture \"Dortmund-Wickede [EDLW]\"\n"
                         "expect cbxArrival \"<Alle/all>\"\n"
                         "select cbxArrival \"Hamburg [EDDH]\"\n"
                         "select cbxAircraft \"ATR 72-500\"\n"
                         "click bbSearch\n"
                         "dblrow lvFlights 0\n"
                         "expect lDeparture \"Dortmund-Wickede [EDLW]\"\n"
                         "expect lArrival \"Hamburg [EDDH]\"\n"
                         "expect lAircraft \"ATR 72-500\"\n"
                         "expect lFlightLevel \"FL180 = 18000ft\"\n"
                         "expect lReserveFuel \"2203\"\n"
                         "choose print.pdf\n"
                         "click bbPrint\n"
                         "click bbClose\n"
                         "select cbxDeparture \"<Alle/all>\"\n"
                         "select cbxArrival \"<Alle/all>\"\n"
                         "select cbxAircraft \"ATR 72-212\"\n"
                         "click bbSearch\n"
                         "dblrow lvFlights 0\n"
                         "expect lAircraft \"ATR 72-210 Freighter\"\n"
                         "click bbClose\n"
                         "select cbxAircraft \"CRJ-200\"\n"
                         "click bbSearch\n"
                         "dblrow lvFlights 0\n"
                         "expect eSTAR \"n/a\"\n"
                         "expect eSID \"\"\n"
                         "click bbClose\n"
                         "close\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::exists(t.path / "print.pdf"));

    const Result failed = run_script(t, "expect cbxDeparture \"Hamburg [EDDH]\"\nclose\n");
    EXPECT_EQ(failed.code, 1);
}

// Started as a person starts it, without a runtime folder of the session's:
// a damaged flight log is named on standard error with its control bytes
// written out (a file cannot drive the terminal), and Qt is given the
// program's own runtime folder (no /tmp/runtime-<user>, no warning).
TEST(Program, ADamagedLogIsNamedWithItsControlBytesWrittenOutAndQtHasAFolder) {
    test::TempFolder t;
    fs::copy_file(laid_out_folder() / "TRIPSHEET.APT", t.path / "TRIPSHEET.APT");
    fs::copy_file(TRIPSHEET_BINARY, t.path / "Tripsheet");
    std::ofstream(t.path / "BAD.flg", std::ios::binary) << "\x1b]0;owned\x07\x1b[2J" << std::string(64, '\x1b');
    fs::create_directories(t.path / "home");
    std::ofstream(t.path / "steps.txt", std::ios::binary) << "close\n";
    const std::string command = "cd \"" + t.path.string() +
                                "\" && env -u XDG_RUNTIME_DIR HOME=\"" + (t.path / "home").string() +
                                "\" QT_QPA_PLATFORM=offscreen ./Tripsheet --drive steps.txt > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read(t.path / "out.txt");
    const std::string err = read(t.path / "err.txt");
    EXPECT_NE(err.find("BAD.flg: magic \"\\x1B]0;owne"), std::string::npos) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << "no raw escape reaches the terminal";
    EXPECT_EQ(err.find('\x07'), std::string::npos);
    EXPECT_EQ(err.find("QStandardPaths"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_directory(t.path / "home" / ".local" / "run")) << err;
}

// Started from another folder (no TRIPSHEET.APT there), the lists stay
// empty and the box names the file, the folder looked in and the program's
// own folder where it lies; a folder without flight logs is named too.  From
// its own folder nothing is said.
TEST(Program, StartedWithoutItsDataItNamesWhatIsMissingAndWhere) {
    test::TempFolder t;
    const fs::path own = t.path / "own", elsewhere = t.path / "elsewhere", empty = t.path / "empty";
    for (const fs::path& f : {own, elsewhere, empty}) fs::create_directories(f);
    for (const auto& entry : fs::directory_iterator(laid_out_folder()))
        if (entry.path().extension() == ".flg" || entry.path().extension() == ".APT")
            fs::copy_file(entry.path(), own / entry.path().filename());
    fs::copy_file(TRIPSHEET_BINARY, own / "Tripsheet");
    fs::copy_file(TRIPSHEET_BINARY, empty / "Tripsheet");
    std::ofstream(t.path / "steps.txt", std::ios::binary) << "expect cbxArrival \"<Alle/all>\"\nclose\n";
    const auto run_from = [&](const fs::path& folder, const fs::path& exe) {
        const std::string command = "cd \"" + folder.string() + "\" && QT_QPA_PLATFORM=offscreen \"" + exe.string() +
                                    "\" --drive \"" + (t.path / "steps.txt").string() + "\" > \"" +
                                    (t.path / "out.txt").string() + "\" 2>/dev/null";
        const int status = std::system(command.c_str());
        return Result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(t.path / "out.txt")};
    };
    const struct {
        fs::path folder, exe;
        std::vector<std::string> said;  // each in the box; none: no box
    } cases[] = {
        {own, own / "Tripsheet", {}},
        {elsewhere, own / "Tripsheet",
         {"box error: Die Flughafendatei TRIPSHEET.APT fehlt im aktuellen Ordner \"" + elsewhere.string() + "\"",
          "The airport file TRIPSHEET.APT is not in the current folder \"" + elsewhere.string() +
              "\": the airport lists stay empty. Start Tripsheet from its own folder \"" + own.string() + "\"."}},
        {empty, empty / "Tripsheet",
         {"is not in the current folder \"" + empty.string() + "\": the airport lists stay empty.\n",
          "No flight-log file (*.flg) in the program folder \"" + empty.string() + "\"."}},
    };
    for (const auto& c : cases) {
        const Result r = run_from(c.folder, c.exe);
        EXPECT_EQ(r.code, 0) << c.folder << r.out;
        if (c.said.empty()) {
            EXPECT_EQ(r.out, "") << c.folder;
        }
        for (const std::string& text : c.said) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    }
}

// Its own folder named in bytes that are no UTF-8 (Latin-1 "\xE4", a lone
// continuation byte): found as the system names it, its logs and airport
// file read, nothing told missing.
TEST(Program, ItsOwnFolderNamedInBytesThatAreNoUtf8IsFound) {
    for (const char* name : {"J\xE4ger", "a\x80" "b", "x\xFF"}) {
        SCOPED_TRACE(name);
        test::TempFolder t;
        const fs::path own = t.path / name;
        fs::create_directories(own);
        for (const auto& entry : fs::directory_iterator(laid_out_folder()))
            if (entry.path().extension() == ".flg" || entry.path().extension() == ".APT")
                fs::copy_file(entry.path(), own / entry.path().filename());
        fs::copy_file(TRIPSHEET_BINARY, own / "Tripsheet");
        std::ofstream(t.path / "steps.txt", std::ios::binary)
            << "expect cbxDeparture \"Dortmund-Wickede [EDLW]\"\nexpect cbxArrival \"<Alle/all>\"\nclose\n";
        const std::string command = "cd \"" + own.string() + "\" && QT_QPA_PLATFORM=offscreen ./Tripsheet --drive \"" +
                                    (t.path / "steps.txt").string() + "\" > \"" + (t.path / "out.txt").string() +
                                    "\" 2>/dev/null";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        EXPECT_EQ(read(t.path / "out.txt"), "") << "no box: its logs and airports are found";
    }
}

// Whatever lies in TRIPSHEET.APT's place is read by the one reader or
// refused with its reason, at once: never told missing, never waited on.
TEST(Program, WhatLiesInTheAirportFilesPlaceIsRefusedWithItsReason) {
    const struct {
        const char* kind;
        std::function<void(const fs::path&)> plant;
        std::string said;  // in the box
    } cases[] = {
        {"folder", [](const fs::path& f) { fs::create_directories(f); }, "cannot be read: it is a folder."},
        {"FIFO", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, "cannot be read: it is not a regular file."},
        {"device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         "cannot be read: it is not a regular file."},
        {"sparse, past the limit", [](const fs::path& f) { std::ofstream{f}; fs::resize_file(f, kMaxFileBytes + 1); },
         "cannot be read: it is too large (" + std::to_string(kMaxFileBytes + 1) + " bytes, at most " +
             std::to_string(kMaxFileBytes) + ")."},
        {"empty", [](const fs::path& f) { std::ofstream{f}; }, "is no airport file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        test::TempFolder t;
        fs::copy_file(TRIPSHEET_BINARY, t.path / "Tripsheet");
        c.plant(t.path / "TRIPSHEET.APT");
        const Result r = run_script(t, "expect cbxArrival \"<Alle/all>\"\nclose\n");
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find("The file \"TRIPSHEET.APT\" " + c.said), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("is not in the current folder"), std::string::npos) << r.out;
    }
}

// A runtime folder that is refused (a home that is not this user's, its
// ~/.local a file): the program stops with status 1 and the reason, and
// nothing is made in the temporary folder (Qt's /tmp/runtime-<user>).
TEST(Program, ARefusedRuntimeFolderStopsItWithTheReasonAndNothingInTmp) {
    test::TempFolder t;
    fs::copy_file(TRIPSHEET_BINARY, t.path / "Tripsheet");
    fs::create_directories(t.path / "home");
    fs::create_directories(t.path / "tmp");
    std::ofstream(t.path / "home" / ".local") << "not a folder";
    std::ofstream(t.path / "steps.txt", std::ios::binary) << "close\n";
    const std::string command = "cd \"" + t.path.string() + "\" && env -u XDG_RUNTIME_DIR HOME=\"" +
                                (t.path / "home").string() + "\" TMPDIR=\"" + (t.path / "tmp").string() +
                                "\" QT_QPA_PLATFORM=offscreen ./Tripsheet --drive steps.txt > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string err = read(t.path / "err.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << err;
    // The reason, told once; nothing said again of it.
    EXPECT_NE(err.find("refusing " + (t.path / "home" / ".local").string()), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(fs::is_empty(t.path / "tmp")) << err;
}

// A signal that would end it where it stands ends it by its own road: status
// 0 and its namespace left, nothing kept until the next start.
TEST(Program, EverySignalThatWouldEndItEndsItByItsOwnRoad) {
    test::TempFolder t;
    fs::copy_file(TRIPSHEET_BINARY, t.path / "Tripsheet");
    int n = 0;
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM}) {
        SCOPED_TRACE(sig);
        const std::string ns = "tss" + std::to_string(::getpid()) + "-" + std::to_string(n++);
        const fs::path folder = ws::runtimeBase() / ("av-" + ns);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1), ::dup2(null, 2);
            ::setenv("AV_NAMESPACE", ns.c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            if (::chdir(t.path.c_str()) == 0) ::execl("./Tripsheet", "Tripsheet", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        bool up = false;
        for (int i = 0; i < 500 && !up; ++i) {
            up = fs::exists(folder / "members");
            if (!up) ::usleep(10000);
        }
        ASSERT_TRUE(up);
        ::usleep(300000);  // into its event loop
        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_FALSE(fs::exists(folder)) << "its namespace is left";
    }
}

}  // namespace
}  // namespace tripsheet
