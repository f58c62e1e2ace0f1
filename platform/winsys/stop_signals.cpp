#include "platform/winsys/stop_signals.h"

#include <csignal>
#include <unistd.h>

namespace ws {
namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void onStopSignal(int sig) { g_stop = sig; }

// A fault signal: a request to end when another process sent it; the
// program's own fault (or abort) ends it as it would have without us.
extern "C" void onFaultSignal(int sig, siginfo_t* info, void*) {
    const bool sent = info && (info->si_code == SI_USER || info->si_code == SI_QUEUE) && info->si_pid != getpid();
    if (sent) {
        g_stop = sig;
        return;
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

} // namespace

std::vector<int> StopSignalSet() {
    std::vector<int> set = {SIGTERM, SIGINT,  SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                            SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) set.push_back(sig);
    for (int sig : kFaults) set.push_back(sig);
    return set;
}

void InstallStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    struct sigaction fault {};
    fault.sa_sigaction = onFaultSignal;
    sigemptyset(&fault.sa_mask);
    fault.sa_flags = SA_RESTART | SA_SIGINFO;
    for (int sig : StopSignalSet()) {
        bool isFault = false;
        for (int f : kFaults) isFault = isFault || f == sig;
        // A fault handler someone else installed (a sanitizer, a crash
        // reporter) stays.
        struct sigaction old {};
        if (isFault && sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_DFL) continue;
        sigaction(sig, isFault ? &fault : &sa, nullptr);
    }
    signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() { return g_stop != 0; }

int StopSignal() { return g_stop; }

const volatile std::sig_atomic_t* StopFlag() { return &g_stop; }

} // namespace ws
