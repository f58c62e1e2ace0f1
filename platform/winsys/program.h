#pragma once
// Program start, the stand-in for ShellExecute "open" of a program.
//
// The file is a Windows-style path: relative paths (".\Skyrail
// Software\Waypoint Navigator\Navcomputer42-300.exe") are taken under the
// simulator root, absolute ones ("C:\...") under the root as drive; every
// component is matched case-insensitively.  When the named file is missing
// and the name ends in ".exe", the same name without ".exe" is tried (our
// programs carry no extension).  The program is started directly (no shell),
// with the parameters split like a Windows command line (blanks separate,
// double quotes group) and the simulator root as working directory; the
// environment, AV_NAMESPACE included, is inherited.  Started children are
// reaped by the next call of ShellExecuteOpen or ReapPrograms (the host calls
// it every frame), which also removes what an ended child leaves in the
// namespace's folder (its message endpoint and clock socket: a killed
// program cannot remove them itself).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace ws {

struct ProgramStart {
    // The ShellExecute result: > 32 on success; 2 file not found, 3 path not
    // found, 5 access denied (not an executable file), 8 out of resources.
    std::intptr_t code = 0;
    pid_t pid = 0;  // the started process on success
};

// root: the folder that plays the simulator's; empty = ws::sim_root()
// (paths.h).
ProgramStart ShellExecuteOpen(std::string_view file, std::string_view parameters,
                              const std::filesystem::path& root = {});

// The resolved host path of a Windows-style path under root, nullopt when a
// component is missing.
std::optional<std::filesystem::path> ResolveUnderRoot(std::string_view windowsPath,
                                                      const std::filesystem::path& root);

// Splits a command line the Windows way.
std::vector<std::string> SplitCommandLine(std::string_view parameters);

// Ends every child started here that still runs, as the run that started it
// ends: each is asked to end (SIGTERM, which our programs take as a request
// to leave by their own road), given up to graceMs (real time) together,
// then killed; every one is reaped.  Returns how many had to be killed.  A
// started program also ends when the process that started it ends without
// this (killed): it is started with the parent's death as its stop request.
// Its standard input is /dev/null and its standard output the parent's
// standard error, so that no reader of the parent's output waits on it.
int EndPrograms(int graceMs);

// Reaps finished children started here; returns how many.
int ReapPrograms();
// Waits up to timeoutMs (real time) for a started child to end; its exit
// status (128 + the signal for one that a signal ended), or nullopt when
// still running.  A child that ReapPrograms already took answers at once.
std::optional<int> WaitProgram(pid_t pid, int timeoutMs);

} // namespace ws
