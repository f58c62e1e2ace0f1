#pragma once
// The simhost program on the laid-out simulator root with the built module
// and the ATR 72-500's panel, running a scenario headless: its output, its
// exit status, the variables it printed and the PNGs of its open windows.
// Needs SIMHOST_PROGRAM and SIMHOST_SIMROOT (AV_SIMROOT overrides it).

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace simhost::testing {

inline std::filesystem::path simroot() {
    const char* root = std::getenv("AV_SIMROOT");
    return root != nullptr ? std::filesystem::path(root) : std::filesystem::path(SIMHOST_SIMROOT);
}

struct HostRun {
    int status = -1;
    std::string output;
    std::filesystem::path dir;
    // Removes dir when the last copy of the run goes, unless the test failed
    // (its screenshots and scenario stay to be looked at).
    std::shared_ptr<void> remove_dir;
    std::map<std::string, double> vars;  // from "print var"
    QImage window(int ident) const {
        return QImage(QString::fromStdString((dir / ("window-" + std::to_string(ident) + ".png")).string()));
    }
    double var(const std::string& name) const {
        const auto f = vars.find(name);
        return f == vars.end() ? std::nan("") : f->second;
    }
};

// Runs `script` under a folder of its own (`name` and the process id),
// with the options after the module and aircraft ("--model", ...).
inline HostRun run_simhost(const std::string& script, const std::string& name, const std::vector<std::string>& options = {}) {
    namespace fs = std::filesystem;
    HostRun r;
    r.dir = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    if (!::testing::Test::HasFailure()) fs::remove_all(r.dir);
    fs::create_directories(r.dir);
    r.remove_dir = std::shared_ptr<void>(nullptr, [dir = r.dir](void*) {
        std::error_code ec;
        if (!::testing::Test::HasFailure()) fs::remove_all(dir, ec);
    });
    std::ofstream(r.dir / "run.scn") << script;
    std::string command = "AV_NAMESPACE=" + name + std::to_string(::getpid()) +
                          " QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null '" + std::string(SIMHOST_PROGRAM) +
                          "' --simroot '" + simroot().string() + "' --module '" +
                          (simroot() / "Gauges" / "Gaugepack.gau").string() + "' --aircraft '" +
                          (simroot() / "Aircraft" / "ATR 72-500 Aerovane Pro").string() + "'";
    for (const std::string& o : options) command += " '" + o + "'";
    command += " --scenario '" + (r.dir / "run.scn").string() + "' --screenshot '" + r.dir.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) {
        r.output += buf;
        char var[64];
        double v = 0;
        if (std::sscanf(buf, "%63s = %lf", var, &v) == 2) r.vars[var] = v;
    }
    r.status = ::pclose(pipe);
    return r;
}

}  // namespace simhost::testing
