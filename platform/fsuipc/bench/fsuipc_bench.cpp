// Cost of one FSUIPC exchange on each link, with the server in this process:
// the pushback state read plus the 3840-byte traffic table, as one cycle of
// Gaugepack's users; and one pause write on the interprocess link.
#include "platform/fsuipc/inproc_client.h"
#include "platform/fsuipc/ipc_client.h"
#include "platform/fsuipc/server.h"
#include "platform/winsys/namespace.h"

#include <array>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

struct Host {
    Host() {
        ws::setNamespace(std::string("bench").append(std::to_string(getpid())));
        window = ws::CreateWindow({.className = "UIPCMAIN", .title = "FS"});
        server.attach(window);
    }
    ~Host() {
        ws::ShutdownWindows();
        std::filesystem::remove_all(ws::runtimeFolder());
    }
    fsuipc::Server server;
    ws::HWND window = 0;
};

void BM_InProcPushbackAndTraffic(benchmark::State& state) {
    Host host;
    std::vector<std::byte> buffer(32512);
    fsuipc::InProcClient c;
    std::uint32_t r = 0, push = 0;
    c.open(0, r, buffer.data(), 32512);
    std::array<std::byte, 0xF00> traffic{};
    for (auto _ : state) {
        c.read(fsuipc::kOffPushbackState, 4, &push, r);
        c.read(fsuipc::kOffTraffic, 0xF00, traffic.data(), r);
        c.process(r);
        benchmark::DoNotOptimize(traffic);
    }
}
BENCHMARK(BM_InProcPushbackAndTraffic);

void BM_IpcPauseWrite(benchmark::State& state) {
    Host host;
    fsuipc::IpcClient c;
    std::uint32_t r = 0;
    c.open(0, r);
    const std::uint16_t pause = 1;
    for (auto _ : state) {
        c.write(fsuipc::kOffPause, 2, &pause, r);
        c.process(r);
    }
}
BENCHMARK(BM_IpcPauseWrite);

} // namespace

BENCHMARK_MAIN();
