// A scenario file on the module of a laid-out simulator root.

#include <fstream>
#include <sstream>

#include "simhost/host.h"
#include "simhost/panel_config.h"
#include "simhost/scenario.h"

namespace simhost {

// Runs one scenario against a host that loads the gauge module found under a simulator root. The
// aircraft's panel configuration and the scenario text are both read before the host is built, so
// an unreadable file ends the run without starting the module. Each early exit writes its reason
// to `out` and returns a result whose ok is false.
ScenarioResult run_module_scenario(const std::filesystem::path& simroot, std::string_view aircraft_folder,
                                   const std::filesystem::path& scenario, std::ostream& out) {
    ScenarioResult failed;
    failed.ok = false;
    const std::filesystem::path cfg = simroot / "Aircraft" / std::string(aircraft_folder) / "panel" / "panel.cfg";
    std::string why;
    auto panel = read_panel_config(cfg.string(), &why);
    if (!panel) {
        out << "cannot read " << cfg.string() << ": " << why << "\n";
        return failed;
    }
    const std::optional<std::string> text = read_scenario_file(scenario, &why);
    if (!text) {
        out << "cannot read " << scenario.string() << ": " << why << "\n";
        return failed;
    }

    HostOptions options;
    options.module = simroot / "Gauges" / "Gaugepack.gau";
    options.panel = std::move(*panel);
    Host host(std::move(options));
    if (!host.start()) {
        out << "the host does not start: " << host.error() << "\n";
        return failed;
    }
    // Held in a local so the host can be stopped before the result is returned.
    ScenarioResult result = run_scenario(host, *text, out);
    host.stop();
    return result;
}

}  // namespace simhost
