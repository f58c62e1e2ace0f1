// Memory over an hour of serving: the built module in the simulator
// stand-in on the ATR 72-500 panel, run as `simhost` serves it (the aircraft
// model on, no scenario reading events back), for an hour of host time on
// the virtual clock.  Reports the resident memory after a 10-minute warm-up
// and its growth over the 50 minutes after, scaled to an hour: a leak shows
// as growth that goes on (a few hundred kB of settling is normal).  Argument
// 1 keeps every key and sound event as a scenario run does: the cost those
// records have over an hour.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/winsys/namespace.h"
#include "simhost/host.h"
#include "simhost/panel_config.h"

namespace {

namespace fs = std::filesystem;

fs::path simroot() {
  const char* root = std::getenv("AV_SIMROOT");
  return root != nullptr ? fs::path(root) : fs::path(GP_SIMROOT);
}

// Resident memory of this process in kB (VmRSS).
double resident_kb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  double kb = 0;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> kb;
      return kb;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

void BM_ServeAnHour(benchmark::State& state) {
  ws::setNamespace("gpmem" + std::to_string(::getpid()));
  simhost::HostOptions o;
  o.module = simroot() / "Gauges" / "Gaugepack.gau";
  auto panel = simhost::read_panel_config(
      (simroot() / "Aircraft" / "ATR 72-500 Aerovane Pro" / "panel" / "panel.cfg").string());
  if (!panel) {
    state.SkipWithError("no panel configuration: build the simroot first");
    return;
  }
  o.panel = *panel;
  o.aircraft_model = true;
  o.keep_records = state.range(0) != 0;
  constexpr std::int64_t kMinute = 60 * 1000;
  for (auto _ : state) {
    simhost::Host host(o);
    if (!host.start()) {
      state.SkipWithError(host.error().c_str());
      return;
    }
    host.advance(10 * kMinute);
    const double warm = resident_kb();
    host.advance(50 * kMinute);
    const double end = resident_kb();
    state.counters["rss_mb"] = end / 1024.0;
    state.counters["growth_kb_per_hour"] = (end - warm) * 60.0 / 50.0;
    host.stop();
  }
}
BENCHMARK(BM_ServeAnHour)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
