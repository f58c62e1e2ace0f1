// fly: one closed-loop flight in the simulator stand-in.
//
//   fly FLIGHT [--simroot DIR] [--out DIR] [--verbose]
//
// Flies the flight file FLIGHT (see flight_file.h) and leaves its log,
// picture and summary in DIR (default: the current folder).  Exit status 0
// when the flight ended at its end condition with every check held, 1 when
// it failed, 2 when it could not start.

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

#include "platform/runtime/command_line.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/output_place.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/process_start.h"
#include "simhost/fly/runner.h"

namespace {

const char* const k_usage =
    "usage: fly FLIGHT [--simroot DIR] [--out DIR] [--verbose]\n"
    "Flies a flight file in the simulator stand-in with Gaugepack and Navcomputer.\n"
    "  --simroot DIR  the laid-out simulator root (else AV_SIMROOT)\n"
    "  --out DIR      where the log, picture and summary go (default: the current folder)\n"
    "  --verbose      progress lines while flying\n"
    "  --help         print this text\n";

}  // namespace

int main(int argc, char** argv) {
    if (rt::wants_help(argc, argv)) return rt::print_usage(k_usage, "fly", true);
    // Every value checked wherever its option stands, before any work.
    if (const std::string why = rt::refused_value(
            argc, argv,
            {rt::option_taking("--simroot", "a folder", ws::names_folder, "a folder that is there"),
             rt::ValuedOption{"--out", "a folder", rt::judged_by(ws::output_folder_refusal)}});
        !why.empty()) {
        std::cerr << "fly: " << rt::terminal_safe(why) << "\n";
        return rt::print_usage(k_usage, "fly", false);
    }
    fly::RunOptions o;
    if (const char* r = std::getenv("AV_SIMROOT")) o.simroot = r;
    o.out_dir = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.starts_with("--simroot=")) o.simroot = a.substr(10);
        else if (a.starts_with("--out=")) o.out_dir = a.substr(6);
        else if (a == "--simroot" && i + 1 < argc) o.simroot = argv[++i];
        else if (a == "--out" && i + 1 < argc) o.out_dir = argv[++i];
        else if (a == "--verbose") o.verbose = true;
        else if (!a.empty() && a[0] != '-' && o.flight_file.empty()) o.flight_file = a;
        else {
            std::cerr << "fly: " << (a.starts_with("-") ? "unknown option " : "unexpected word ") << rt::terminal_safe(a) << "\n";
            return rt::print_usage(k_usage, "fly", false);
        }
    }
    if (o.flight_file.empty() || o.simroot.empty()) {
        std::cerr << (o.flight_file.empty() ? "fly: no flight file\n" : "fly: no simulator root: --simroot DIR or AV_SIMROOT\n");
        return rt::print_usage(k_usage, "fly", false);
    }
    o.simroot = std::filesystem::absolute(o.simroot);
    o.flight_file = std::filesystem::absolute(o.flight_file);
    o.out_dir = std::filesystem::absolute(o.out_dir);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A namespace of its own, so that no other simulator of this user answers.
    const std::string ns = "fly-" + std::to_string(::getpid());
    setenv("AV_NAMESPACE", ns.c_str(), 0);
    ws::prepareProcess();
    QGuiApplication app(argc, argv);
    int rc = fly::run_flight(o, std::cout);
    // A summary that did not reach its reader is a run that failed.
    if (const std::string lost = ws::output_failure(std::cout); !lost.empty()) {
        std::cerr << "fly: cannot write the standard output: " << lost << "\n";
        if (rc == 0) rc = 1;
    }
    std::_Exit(rc);
}
