#include "platform/winsys/process_start.h"

#include "platform/winsys/namespace.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace ws {

void prepareProcess() {
    std::signal(SIGXFSZ, SIG_IGN);
    if (!sessionRuntimeFolder().empty()) return;
    // The folder our namespaces live in is this user's alone (0700): the
    // same place then serves Qt and, through the environment, every program
    // started from here.
    const std::filesystem::path base = runtimeBase();
    if (!base.empty()) setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
}

} // namespace ws
