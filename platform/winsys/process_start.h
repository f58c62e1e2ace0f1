#pragma once
// What every program of ours does first, before Qt or any file.
//
//  - A write past the file-size limit (ulimit -f) fails with EFBIG, which the
//    writers report, instead of SIGXFSZ ending the program without a word.
//  - Qt gets the program's own runtime folder (runtimeBase(), namespace.h)
//    when the session names none it can use: it would otherwise make
//    /tmp/runtime-<user> and warn of it at every start.
//  - A program another of ours started (ShellExecuteOpen, program.h) ends
//    with the run that started it: the end of the process named by
//    AV_STARTED_BY, its parent, is its stop request (SIGTERM), even when that
//    process was killed and could not tell it.

namespace ws {

inline constexpr const char* kStartedByVariable = "AV_STARTED_BY";

void prepareProcess();

} // namespace ws
