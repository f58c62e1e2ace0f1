#include "platform/winsys/program.h"

#include "platform/winsys/namespace.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/process_start.h"
#include "platform/winsys/shared_clock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ws {
namespace {

// Kept past the exit handlers: a run that ends through one (the display
// gone) still ends the programs it started.
std::vector<pid_t>& children() {
    static auto* c = new std::vector<pid_t>;
    return *c;
}

// The wait statuses of children that ReapPrograms took (the host reaps every
// frame), kept for whoever started the program and asks WaitProgram later.
// The latest few only: a pid given out again forgets its old status.
struct Reaped {
    pid_t pid;
    int status;
};
constexpr std::size_t kReapedKept = 64;
std::vector<Reaped>& reaped() {
    static auto* r = new std::vector<Reaped>;
    return *r;
}

int exitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

std::filesystem::path defaultRoot() { return sim_root(); }

// Whether a started child has ended, leaving it unreaped (its pid cannot be
// taken by another process meanwhile).
bool childEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// What an ended child leaves in the namespace's folder that no one else
// removes: its message endpoint and its clock socket.  Removed while the
// child is still a zombie, so the names cannot belong to a newer process.
void clearEndpoints(pid_t pid) {
    const std::filesystem::path folder = runtimeFolder();
    if (folder.empty()) return;
    for (const char* kind : {"ep.", "clk."}) unlink((folder / (kind + std::to_string(pid))).c_str());
}

// Reaps an ended child, clearing its entries first; its wait status.
std::optional<int> reap(pid_t pid) {
    if (!childEnded(pid)) return std::nullopt;
    clearEndpoints(pid);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return std::nullopt;
    return status;
}

// This process's environment for a program it starts, naming this process
// as the one whose end ends it.
std::vector<std::string> startedEnvironment() {
    std::vector<std::string> out;
    const std::string key = std::string(kStartedByVariable) + "=";
    for (char** e = environ; e && *e; ++e)
        if (!std::string_view(*e).starts_with(key)) out.emplace_back(*e);
    out.push_back(key + std::to_string(getpid()));
    return out;
}

} // namespace

std::optional<std::filesystem::path> ResolveUnderRoot(std::string_view windowsPath,
                                                      const std::filesystem::path& root) {
    std::string_view rest = windowsPath;
    // A drive ("C:") stands for the root.
    if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
    std::filesystem::path current = root;
    while (!rest.empty()) {
        const auto cut = rest.find_first_of("\\/");
        const std::string_view part = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Never above the root.
            if (current != root) current = current.parent_path();
            continue;
        }
        std::error_code ec;
        std::filesystem::path exact = current / std::string(part);
        if (std::filesystem::exists(exact, ec)) {
            current = exact;
            continue;
        }
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator(current, ec)) {
            if (equalNoCase(entry.path().filename().string(), part)) {
                current = entry.path();
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    return current;
}

std::vector<std::string> SplitCommandLine(std::string_view parameters) {
    std::vector<std::string> out;
    std::string arg;
    bool inQuotes = false, have = false;
    for (char c : parameters) {
        if (c == '"') {
            inQuotes = !inQuotes;
            have = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (have) out.push_back(arg);
            arg.clear();
            have = false;
        } else {
            arg.push_back(c);
            have = true;
        }
    }
    if (have) out.push_back(arg);
    return out;
}

ProgramStart ShellExecuteOpen(std::string_view file, std::string_view parameters,
                              const std::filesystem::path& rootIn) {
    ReapPrograms();
    const std::filesystem::path root = rootIn.empty() ? defaultRoot() : rootIn;
    auto path = ResolveUnderRoot(file, root);
    if (!path && file.size() > 4 && equalNoCase(file.substr(file.size() - 4), ".exe"))
        path = ResolveUnderRoot(file.substr(0, file.size() - 4), root);
    if (!path) {
        // Folder missing (3) or only the file (2).
        const auto cut = file.find_last_of("\\/");
        const bool folderOk = cut == std::string_view::npos || ResolveUnderRoot(file.substr(0, cut), root);
        return ProgramStart{folderOk ? 2 : 3, 0};
    }
    struct stat st {};
    if (stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path->c_str(), X_OK) != 0)
        return ProgramStart{5, 0};

    std::vector<std::string> args = SplitCommandLine(parameters);
    std::vector<char*> argv;
    std::string program = path->string();
    argv.push_back(program.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
    // Nothing of the parent's input, and its output stays the parent's own:
    // a reader of the parent's standard output (a command substitution)
    // ends with the parent, not with the last program it started.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // The started program gets the signals' usual ends back (SIGPIPE and
    // SIGXFSZ are ignored here, which a started program would inherit).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // The parent's death is the child's stop request (process_start.h).
    std::vector<std::string> environment = startedEnvironment();
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return ProgramStart{rc == ENOENT ? 2 : rc == EACCES ? 5 : 8, 0};
    children().push_back(pid);
    std::erase_if(reaped(), [pid](const Reaped& r) { return r.pid == pid; });
    // On the shared clock, time waits for the new program to follow it.
    detail::sharedClockExpect(pid);
    return ProgramStart{42, pid};
}

int EndPrograms(int graceMs) {
    ReapPrograms();
    std::vector<pid_t> running = children();
    for (pid_t pid : running) ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(graceMs, 0));
    while (!children().empty() && std::chrono::steady_clock::now() < deadline) {
        ReapPrograms();
        if (!children().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int killed = 0;
    for (pid_t pid : std::vector<pid_t>(children())) {
        ::kill(pid, SIGKILL);
        ++killed;
        // A killed child ends at once; the wait is bounded all the same.
        WaitProgram(pid, 2000);
    }
    return killed;
}

int ReapPrograms() {
    int n = 0;
    auto& c = children();
    for (auto it = c.begin(); it != c.end();) {
        if (const std::optional<int> status = reap(*it)) {
            auto& r = reaped();
            if (r.size() >= kReapedKept) r.erase(r.begin());
            r.push_back({*it, *status});
            it = c.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

std::optional<int> WaitProgram(pid_t pid, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto& r = reaped();
    for (auto it = r.begin(); it != r.end(); ++it)
        if (it->pid == pid) {
            const int status = it->status;
            r.erase(it);
            return exitCode(status);
        }
    for (;;) {
        if (const std::optional<int> status = reap(pid)) {
            std::erase(children(), pid);
            return exitCode(*status);
        }
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return std::nullopt;  // not our child
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace ws
