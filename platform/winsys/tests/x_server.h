// An X server of a test's own (Xvfb) and the programs a test starts.
// Include it after the Qt headers: the X headers define names (Status,
// None, Bool) that Qt uses.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

extern char** environ;

namespace xtest {

using Clock = std::chrono::steady_clock;

inline bool wait_for(const std::function<bool()>& done, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A program started with extra environment variables (name=value; a bare
// name removes the variable).
class Process {
public:
    // `output`: standard output into that file; `quiet`: standard output and
    // error to nowhere (a program that may outlive a test that crashed must
    // not hold the test runner's output open); `errors`: standard error into
    // that file.
    Process(std::vector<std::string> argv, const std::vector<std::string>& env, const std::string& output = {},
            bool quiet = false, const std::string& errors = {}) {
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            bool replaced = false;
            for (const auto& x : env) replaced = replaced || v.substr(0, v.find('=')) == x.substr(0, x.find('='));
            if (!replaced) vars.push_back(v);
        }
        for (const auto& x : env)
            if (x.find('=') != std::string::npos) vars.push_back(x);
        std::vector<char*> args, envp;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (!output.empty())
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (quiet) {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        }
        if (!errors.empty())
            posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The exit status once the program ended within `ms` (-1 for a signal).
    std::optional<int> wait(int ms) {
        if (status_) return status_;
        wait_for([&] {
            int st = 0;
            if (::waitpid(pid_, &st, WNOHANG) != pid_) return false;
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            return true;
        }, ms);
        return status_;
    }
    void stop() {
        if (pid_ <= 0 || status_) return;
        ::kill(pid_, SIGTERM);
        if (!wait(3000)) {
            ::kill(pid_, SIGKILL);
            wait(3000);
        }
    }

private:
    pid_t pid_ = 0;
    std::optional<int> status_;
};

// True while a process (not a child of ours) runs: not gone, not a zombie.
inline bool process_runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

// An X server of the test's own on a free display number.
class XServer {
public:
    XServer() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // Xvfb gets the writing end only
        xvfb_ = std::make_unique<Process>(
            // It ends when its last client goes, the test's own connection
            // last of all, also when the test itself dies.
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1200x24",
                                     "-nolisten", "tcp", "-terminate"},
            std::vector<std::string>{}, std::string{}, true);
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return;
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
        // The windows a test looks at belong to other programs and may go
        // between a listing and a query (a splash closing): such a request
        // fails and the caller sees its status, where Xlib's default handler
        // would end the test and leave its programs running.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XServer() {
        if (display_) XCloseDisplay(display_);
    }
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }
    // The server ends under its other clients, as when a remote session
    // drops: the test's own connection is closed first.
    void end() {
        if (display_) XCloseDisplay(display_);
        display_ = nullptr;
        if (xvfb_) xvfb_->stop();
    }

private:
    std::unique_ptr<Process> xvfb_;
    std::string name_;
    Display* display_ = nullptr;
};

}  // namespace xtest
