// The radios' frame: both navigation receivers, the ADF and the marker
// receiver over the world's stations, on an approach with everything tuned
// and received.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/panel/variables.h"
#include "simhost/flight_model.h"
#include "simhost/radio/receivers.h"

namespace {

namespace pv = panel::var;
using namespace simhost;

void BM_RadioFrame(benchmark::State& state) {
    const auto table = radio::StationTable::load(std::string(SIMHOST_SIMROOT) + "/SCENERY/radios.bin");
    if (!table) {
        state.SkipWithError("no SCENERY/radios.bin under the simulator root");
        return;
    }
    Variables vars;
    radio::Radios radios(vars);
    radios.set_stations(table);
    // Final approach to Munich 08L: ILS 109.50, the MUN VOR 112.30 on NAV2,
    // the NDB MNW 338.0 on the ADF.
    vars.set(pv::kLatitude, 48.3520 / kLatitudeUnit);
    vars.set(pv::kLongitude, 11.6900 / kLongitudeUnit);
    vars.set(pv::kAltitudeMetres, 3000 / 3.28084);
    vars.set(pv::kHeadingTrue, 82);
    vars.set_word(pv::kNav1Frequency, 0x0950);
    vars.set_word(pv::kNav2Frequency, 0x1230);
    vars.set_word(pv::kAdfFrequency, 0x0338);
    double lon = 11.69;
    for (auto _ : state) {
        lon += 1e-6;  // the aircraft moves between frames
        vars.set(pv::kLongitude, lon / kLongitudeUnit);
        radios.step();
        benchmark::DoNotOptimize(vars.number(pv::kNav1Deviation));
    }
    state.counters["stations"] = static_cast<double>(table->stations().size());
    state.counters["nav1_signal"] = vars.number(pv::kNav1Signal);
    state.counters["nav2_signal"] = vars.number(pv::kNav2Signal);
}
BENCHMARK(BM_RadioFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
