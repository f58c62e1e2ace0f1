/*
 * Builds a throwaway simulator tree for each test and removes it afterwards. The TempRoot
 * constructor copies each model's aircraft.cfg out of the laid-out root, so a test may change its
 * copies while the source stays as it was. The byte-level read and write helpers let tests compare
 * files exactly, and one QApplication is shared by the whole process.
 */
#include "tools/paxcargo/tests/fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/common/app.h"
#include "tools/paxcargo/model_table.h"

namespace paxcargo::test {

namespace {

fs::path laid_out_root() {
    // An unset or empty AV_SIMROOT falls back to the path compiled in.
    const char* env = std::getenv("AV_SIMROOT");
    return env && *env ? fs::path(env) : fs::path(AV_SIMROOT_DIR);
}

}  // namespace

QApplication& app() {
    // QApplication keeps references to argc and argv, so both must be static to outlive this call.
    static int argc = 1;
    static char name[] = "paxcargo_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        auto* a = new QApplication(argc, argv);
        tools::apply_tool_font();
        return a;
    }();
    return *instance;
}

TempRoot::TempRoot(bool with_zelta, const std::string& sim_name) {
    static std::atomic<int> counter{0};
    // Process id plus counter keeps roots apart, also in a forked child: process 4242 gets
    // paxcargo_4242_0, then paxcargo_4242_1.
    base = fs::temp_directory_path() /
           ("paxcargo_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    root = base / sim_name;
    program = base / "program";
    registry = base / "registry.ini";
    fs::create_directories(root / "Aircraft");
    fs::create_directories(program);
    if (with_zelta) fs::create_directories(root / "Aircraft" / "Zelta");
    write(root / "FS9.exe", "stand-in");
    for (const ModelSpec& m : models()) {
        const fs::path from = laid_out_root() / "Aircraft" / m.folder / "aircraft.cfg";
        // Does not stop the constructor; with the file missing, copy_file below then throws.
        EXPECT_TRUE(fs::exists(from)) << from << " (the layout is built by content_layout)";
        fs::create_directories(root / "Aircraft" / m.folder);
        fs::copy_file(from, root / "Aircraft" / m.folder / "aircraft.cfg");
    }
}

TempRoot::~TempRoot() {
    // With an error code remove_all reports failure without throwing, which in a destructor would
    // end the process.
    std::error_code ec;
    fs::remove_all(base, ec);
}

// The model must be in the table, as the lookup's pointer is used unchecked.
fs::path TempRoot::cfg(int model) const { return root / "Aircraft" / find_model(model)->folder / "aircraft.cfg"; }

std::string read(const fs::path& file) {
    // Binary mode keeps CRLF and UTF-16 bytes; a file that cannot be opened reads as empty text.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the caller goes on.
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace paxcargo::test
