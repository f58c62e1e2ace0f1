// Cost of one turn of a follower on the shared clock: the master moves time
// by 10 ms, the follower (another process) runs its 10 ms timer, posts one
// message to the master and hands the turn back.
#include "platform/winsys/namespace.h"
#include "platform/winsys/program.h"
#include "platform/winsys/shared_clock.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void BM_FollowerTurn(benchmark::State& state) {
    static int run = 0;  // a namespace of its own each time
    ws::setNamespace(std::string("benchclk").append(std::to_string(getpid())).append("-").append(std::to_string(++run)));
    ws::useSharedClockMaster();
    ws::CreateWindow({.className = "ClockHost", .title = "clock host"});
    const ws::ProgramStart peer = ws::ShellExecuteOpen(".\\xp_clock_peer", "\"clock host\" a 10 0", XP_PEER_DIR);
    ws::AdvanceClock(10);  // it comes up
    if (peer.code <= 32) state.SkipWithError("no peer");
    for (auto _ : state) ws::AdvanceClock(10);
    state.counters["followers"] = ws::SharedClockFollowers();
    ws::PostMessage(ws::FindWindow(std::nullopt, "peer a"), ws::WM_CLOSE, 0, 0);
    ws::AdvanceClock(10);
    ws::WaitProgram(peer.pid, 5000);
    ws::ShutdownWindows();
    ws::useRealClock();
    std::filesystem::remove_all(ws::runtimeFolder());
}
BENCHMARK(BM_FollowerTurn)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
