#include "platform/winsys/process_start.h"

#include "platform/winsys/namespace.h"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <sys/prctl.h>
#include <unistd.h>

namespace ws {
namespace {

// Ties this process's end to its parent's when a program of ours started it.
void endWithTheStarter() {
    const char* starter = std::getenv(kStartedByVariable);
    if (!starter) return;
    const std::string_view text = starter;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
    // Read once: a program this one starts is tied to this one, not to ours.
    unsetenv(kStartedByVariable);
    if (ec != std::errc() || end != text.data() + text.size() || pid <= 1 || getppid() != pid) return;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The starter may have ended before the tie was made.
    if (getppid() != pid) std::raise(SIGTERM);
}

}  // namespace

void prepareProcess() {
    std::signal(SIGXFSZ, SIG_IGN);
    endWithTheStarter();
    if (!sessionRuntimeFolder().empty()) return;
    // The folder our namespaces live in is this user's alone (0700): the
    // same place then serves Qt and, through the environment, every program
    // started from here.
    const std::filesystem::path base = runtimeBase();
    if (!base.empty()) setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
}

} // namespace ws
