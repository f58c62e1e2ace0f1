#pragma once
// Requests to end for a program that ends by its own road: once installed,
// every signal that would otherwise end the program where it stands
// (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
// SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU and the real-time signals)
// only raises a flag that the program's loop looks at, so that the program
// leaves through the same clean-up as when its window closes.  SIGPIPE is
// ignored: a write to a closed pipe or socket fails with EPIPE, which the
// writer handles.  A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
// SIGSYS, SIGABRT) the program raised itself still ends it where it stands;
// the same signal sent by another process is a request to end like the
// others.

#include <csignal>
#include <vector>

namespace ws {

// Installs the handlers (again after a fork is harmless).
void InstallStopSignals();
// True once one of those signals arrived.
bool StopRequested();
// The signal that asked to end (0: none yet).
int StopSignal();
// The flag itself, for a loop that takes a flag to watch (nonzero: end).
const volatile std::sig_atomic_t* StopFlag();
// The signals InstallStopSignals turns into a request to end.
std::vector<int> StopSignalSet();

} // namespace ws
