// simhost: the simulator stand-in.
//
//   simhost --list-gauges MODULE
//       prints the module's gauge table: slot, name, width, element count,
//       hot-spot count, whether a gauge callback is present.
//   simhost [--module MODULE (--panel FILE | --aircraft FOLDER)] [--scenario FILE]
//           [--frame-ms N] [--trace] [--model] [--simroot DIR]
//       loads the module into the panel configuration (the aircraft folder's
//       "panel\panel.cfg") and runs the scenario headless on the virtual
//       clock, printing what it asks for; exit status 1 when an expectation
//       failed.  Without a scenario it serves on the real clock (FSUIPC, the
//       module's timers and frames) until its main window is closed.
//       Without --module the host offers only its windows, FSUIPC and the
//       variables, for programs that talk to the simulator alone.
//       --model runs the aircraft and autopilot model on every frame;
//       --flight-model the same with the point-mass flight model.
//       --screenshot DIR writes a PNG of every open panel window into DIR
//       after the scenario's frames (after one frame without a scenario) and
//       ends; --window shows the panel windows on the display (after the
//       scenario, if any) until the main window is closed, and fails (exit
//       status 1, the cause on standard error) when they cannot open;
//       --keys then prints every key that reaches a panel window.
//       --night F darkens the pictures that are not lit (0 day to 1 dark).
//       --shared-clock makes the host the master of the namespace's shared
//       clock: the programs it starts (Navcomputer) follow its time, and it
//       runs on that virtual clock with or without a scenario.
//       With the aircraft model (or --airport, --runway, --cold-and-dark)
//       a flight starts as the simulator's does (start_state.h): on the
//       threshold of a runway of a real airport, the radios on its
//       stations, powered with the engines at ground idle, or cold and dark
//       (--cold-and-dark, or ColdDark=1 in the simulator folder's
//       ZELTA_ATR.CFG, the cold and dark start the module carries out).

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/panel/panel.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/instance.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/output_place.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/program.h"
#include "platform/winsys/process_start.h"
#include "platform/winsys/stop_signals.h"
#include "platform/winsys/windows.h"
#include "simhost/application.h"
#include "simhost/elements.h"
#include "simhost/host.h"
#include "simhost/module_loader.h"
#include "simhost/panel_view_window.h"
#include "simhost/scenario.h"
#include "simhost/start_state.h"

namespace {

// The host whose windows are on the screen.  Qt and Xlib end the process
// with exit() when the display goes away (the X server ends, a remote
// session drops): the run then ends as a stop request ends it, the module's
// gauges killed (their program closed) and the namespace left, instead of
// exit handlers tearing down what Qt's own teardown has gone past.
simhost::Host* g_window_host = nullptr;

// How long the programs the module started (Navcomputer) are given to end
// by their own road once the run ends, before they are killed.
constexpr int kProgramsEndMs = 3000;
void end_without_the_display() {
    if (simhost::Host* host = std::exchange(g_window_host, nullptr)) {
        std::cerr << "simhost: the display went away\n";
        host->stop();
        ws::EndPrograms(kProgramsEndMs);
        std::fflush(nullptr);
        ws::leaveNamespaces();  // _Exit runs no exit handlers
        std::_Exit(0);
    }
}

const char* const k_usage =
    "usage: simhost --list-gauges MODULE\n"
    "       simhost [--module MODULE (--panel FILE | --aircraft FOLDER)] [--scenario FILE]\n"
    "               [--frame-ms N] [--trace] [--model] [--flight-model] [--shared-clock] [--simroot DIR]\n"
    "               [--screenshot DIR] [--night F] [--window [--keys]]\n"
    "               [--airport ICAO] [--runway RWY] [--cold-and-dark]\n"
    "\n"
    "The simulator stand-in: loads a gauge module into a panel configuration and runs it.\n"
    "  --list-gauges MODULE  print the module's gauge table and end\n"
    "  --module MODULE       the gauge module to load\n"
    "  --panel FILE          the panel configuration (or --aircraft FOLDER: its panel\\panel.cfg)\n"
    "  --scenario FILE       run the scenario headless on the virtual clock\n"
    "  --frame-ms N          the frame period in milliseconds, 1 to 1000 (default 50)\n"
    "  --trace               print every gauge service\n"
    "  --model               run the aircraft and autopilot model on every frame\n"
    "  --flight-model        the same with the point-mass flight model (the panel's model)\n"
    "  --shared-clock        be the master of the namespace's shared clock (programs started follow it)\n"
    "  --simroot DIR         the simulator folder (else AV_SIMROOT, else the current folder)\n"
    "  --airport ICAO        start at this airport of the navigation database (default EDDH)\n"
    "  --runway RWY          on the threshold of this runway (default: EDDH's 23, elsewhere the\n"
    "                        longest runway with an ILS)\n"
    "  --cold-and-dark       start unpowered with the engines stopped (default: powered, engines\n"
    "                        at ground idle, held on the toe brakes; the options file's ColdDark=1\n"
    "                        starts so too)\n"
    "                        A flight starts so with --model or --flight-model, or with any of the three.\n"
    "  --screenshot DIR      write a PNG of every open panel window into DIR and end\n"
    "  --night F             darken the pictures that are not lit (0 day to 1 dark)\n"
    "  --window              show the panel windows until the main window is closed\n"
    "  --keys                with --window: print every key that reaches a panel window\n"
    "  --help                print this text\n"
    "\n"
    "Keys in the panel windows (the simulator's select mode of the radios):\n"
    "  C                     COM 1 whole MHz; again: COM 1 fraction, COM 2 whole, COM 2 fraction\n"
    "  N                     NAV 1 whole MHz; again: NAV 1 fraction, NAV 2 whole, NAV 2 fraction\n"
    "  A                     ADF hundreds; again: tens, units, tenths\n"
    "  T                     transponder, first digit; again: the next digit\n"
    "  1 2 3 4               after C or N: radio 1 or 2; after A or T: that group from the left\n"
    "  + (or =), -           step the chosen group up, down\n"
    "  Esc                   leave the select mode\n";

int usage(bool asked = false) { return rt::print_usage(k_usage, "simhost", asked); }

int count_hot_spots(const panel::GAUGEHDR* g) {
    int n = 0;
    if (!g->mouse_rect) return 0;
    for (int i = 0; i < 10000 && g->mouse_rect[i].rect_type != panel::kMouseEnd; ++i)
        if (g->mouse_rect[i].rect_type == panel::kMouseChild) ++n;
    return n;
}

int count_elements(const panel::GAUGEHDR* g) {
    int n = 0;
    if (!g->elements_list) return 0;
    for (int r = 0; r < 256 && g->elements_list[r]; ++r)
        simhost::ElementEvaluator::walk(g->elements_list[r], [&](panel::ElementHeader*, panel::ElementHeader*, int) {
            ++n;
            return true;
        });
    return n;
}

int list_gauges(const char* path) {
    simhost::GaugeModule module;
    if (!module.load(path, simhost::Host::panels())) {
        std::cerr << "simhost: " << rt::terminal_safe_lines(module.error()) << "\n";
        return 1;
    }
    std::printf("%-4s %-6s %6s %8s %9s %s\n", "slot", "name", "width", "elements", "hot spots", "callback");
    int slot = 0;
    for (const panel::GAUGEHDR* g : module.gauges())
        std::printf("%-4d %-6s %6u %8d %9d %s\n", slot++, g->gauge_name ? g->gauge_name : "", g->size_x_mm, count_elements(g),
                    count_hot_spots(g), g->gauge_callback ? "yes" : "-");
    return 0;
}

// The run's status once its output is written: what did not reach the
// reader (a full disk, a closed pipe) fails the run, with the reason.
int finished(int status) {
    std::string lost = ws::output_failure(std::cout);
    if (lost.empty()) lost = ws::output_failure(stdout);
    if (lost.empty()) return status;
    std::cerr << "simhost: cannot write the standard output: " << lost << "\n";
    return status == 0 ? 1 : status;
}

// A refused value: why on standard error, then the usage.
int refuse(const std::string& why) {
    std::cerr << "simhost: " << rt::terminal_safe(why) << "\n";
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    if (rt::wants_help(argc, argv)) return usage(true);
    // Every value is checked before any work, wherever its option stands:
    // present, a number within its range, a file or folder that is there.
    constexpr int kLongestFrameMs = 1000;  // a stop request is seen within a frame
    if (const std::string why = rt::refused_value(
            argc, argv,
            {rt::option_taking("--list-gauges", "a value", ws::names_file, "a gauge module file that is there"),
             rt::option_taking("--module", "a value", ws::names_file, "a gauge module file that is there"),
             rt::option_taking("--panel", "a value", ws::names_file, "a panel configuration file that is there"),
             {"--aircraft"},
             rt::option_taking("--scenario", "a value", ws::names_file, "a scenario file that is there"),
             rt::whole_option("--frame-ms", 1, kLongestFrameMs,
                              "a whole number of milliseconds from 1 to " + std::to_string(kLongestFrameMs)),
             rt::ValuedOption{"--screenshot", "a value", rt::judged_by(ws::output_folder_refusal)},
             rt::number_option("--night", 0.0, 1.0, "a number from 0 (day) to 1 (dark night)"),
             {"--airport"},
             {"--runway"},
             rt::option_taking("--simroot", "a value", ws::names_folder, "a folder that is there")});
        !why.empty())
        return refuse(why);
    ws::prepareProcess();
    // SIGTERM, Ctrl-C or a hang-up from here on ends the run by its own
    // road (the module stopped, the blocks and the namespace's folder left)
    // rather than where it stands.
    ws::InstallStopSignals();
    ws::init_sim_root(argc, argv);
    // The values judged against the database and the simulator root, each.
    const std::vector<std::string> airports = rt::option_values(argc, argv, "--airport");
    const std::vector<std::string> runways = rt::option_values(argc, argv, "--runway");
    const std::vector<std::string> aircraft_folders = rt::option_values(argc, argv, "--aircraft");
    auto gauge_list = ws::take_option(argc, argv, "--list-gauges");
    auto module = ws::take_option(argc, argv, "--module");
    auto panel_file = ws::take_option(argc, argv, "--panel");
    auto aircraft = ws::take_option(argc, argv, "--aircraft");
    auto scenario = ws::take_option(argc, argv, "--scenario");
    auto frame_ms = ws::take_option(argc, argv, "--frame-ms");
    auto screenshot = ws::take_option(argc, argv, "--screenshot");
    auto night = ws::take_option(argc, argv, "--night");
    auto airport = ws::take_option(argc, argv, "--airport");
    auto runway = ws::take_option(argc, argv, "--runway");
    const std::optional<long long> frame_period =
        frame_ms ? rt::whole_within(*frame_ms, 1, kLongestFrameMs) : std::nullopt;
    const std::optional<double> night_level = night ? rt::number_within(*night, 0.0, 1.0) : std::nullopt;
    if (gauge_list) return finished(list_gauges(gauge_list->c_str()));
    bool cold_and_dark = false;
    bool trace = false, keys = false, window = false, model = false, flight = false, shared_clock = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trace") == 0)
            trace = true;
        else if (std::strcmp(argv[i], "--model") == 0)
            model = true;
        else if (std::strcmp(argv[i], "--flight-model") == 0)
            model = flight = true;
        else if (std::strcmp(argv[i], "--window") == 0)
            window = true;
        else if (std::strcmp(argv[i], "--keys") == 0)
            keys = true;
        else if (std::strcmp(argv[i], "--shared-clock") == 0)
            shared_clock = true;
        else if (std::strcmp(argv[i], "--cold-and-dark") == 0)
            cold_and_dark = true;
        else
            return refuse((argv[i][0] == '-' ? "unknown option " : "unexpected word ") + std::string(argv[i]));
    }
    // Without a module and panel the host is the simulator's windows and
    // FSUIPC alone (for programs that talk to the simulator only).
    if (module.has_value() != (panel_file || aircraft))
        return refuse(module ? "--module needs --panel or --aircraft" : "--panel and --aircraft need --module");
    if (window && !module) {
        std::cerr << "simhost: cannot open the panel windows: --window needs --module and a panel\n";
        return 1;
    }

    // One simulator to a namespace: a second one would share the first's
    // blocks, clock and windows.  A namespace that cannot be used at all (its
    // runtime folder refused) is no place to run either.
    ws::InstanceLock instance;
    if (ws::runtimeFolder().empty()) return 1;  // refused: the reason is told once, as it is
    if (!instance.acquire("simhost")) {
        if (instance.error().empty())
            std::cerr << "simhost: another simulator runs in namespace \"" << ws::currentNamespace()
                      << "\" (AV_NAMESPACE names another one to run beside it)\n";
        else
            std::cerr << "simhost: cannot start: " << rt::terminal_safe(instance.error()) << "\n";
        return 1;
    }

    // The process's one application object, before anything loads: the
    // module draws with it, the panel windows show on it.
    std::string app_error;
    if (!simhost::make_application(window, app_error)) {
        std::cerr << "simhost: cannot open the panel windows: " << rt::terminal_safe(app_error) << "\n";
        return 1;
    }

    // Files named on the command line are the caller's; the aircraft folder
    // lies under the simulator root, which becomes the working folder.
    const auto here = [](const std::string& p) { return std::filesystem::absolute(ws::resolve_path(p)).string(); };
    const std::string module_path = module ? here(*module) : std::string();
    if (panel_file) panel_file = here(*panel_file);
    if (scenario) scenario = here(*scenario);
    if (screenshot) screenshot = std::filesystem::absolute(*screenshot).string();
    if (!ws::enter_sim_root()) std::cerr << "simhost: cannot enter " << rt::terminal_safe(ws::sim_root().string()) << "\n";
    for (const std::string& folder : aircraft_folders)
        if (!ws::names_file(folder + "\\panel\\panel.cfg")) {
            std::cerr << "simhost: --aircraft takes an aircraft folder of the simulator root with its panel\\panel.cfg, not \""
                      << rt::terminal_safe(folder) << "\"\n";
            return 1;
        }
    std::string cfg_path = panel_file ? *panel_file : aircraft ? *aircraft + "\\panel\\panel.cfg" : std::string();
    std::string cfg_fault;
    auto cfg = module ? simhost::read_panel_config(cfg_path, &cfg_fault)
                      : std::optional<simhost::PanelConfig>(simhost::PanelConfig{});
    if (!cfg) {
        std::cerr << "simhost: cannot read " << rt::terminal_safe(cfg_path) << ": " << rt::terminal_safe(cfg_fault) << "\n";
        return 1;
    }
    for (const auto& w : cfg->warnings)
        std::cerr << "simhost: " << rt::terminal_safe(cfg_path) << ": " << rt::terminal_safe(w) << "\n";

    std::string script;
    if (scenario) {
        std::string why;
        const std::optional<std::string> text = simhost::read_scenario_file(ws::resolve_path(*scenario), &why);
        if (!text) {
            std::cerr << "simhost: cannot read " << rt::terminal_safe(*scenario) << ": " << rt::terminal_safe(why) << "\n";
            return 1;
        }
        script = *text;
        const auto parsed = simhost::parse_scenario(script);
        for (const auto& e : parsed.errors)
            std::cerr << "simhost: " << rt::terminal_safe(*scenario) << ": " << rt::terminal_safe(e) << "\n";
        if (!parsed.errors.empty()) return 1;
    }

    simhost::HostOptions options;
    options.module = module_path;
    options.panel = std::move(*cfg);
    options.virtual_clock = scenario.has_value() || shared_clock;
    options.shared_clock = shared_clock;
    options.headless = !window;  // --window: the sound card and real boxes
    options.trace_services = trace;
    options.keep_records = scenario.has_value();  // only a scenario reads the events back
    options.aircraft_model = model;
    options.flight_model = flight;
    if (frame_period) options.frame_ms = static_cast<int>(*frame_period);
    simhost::PanelViewSession panels(module_path, options.panel);
    if (screenshot || window) panels.prepare(options);  // stand-in pictures size the elements too
    simhost::Host host(std::move(options));
    if (model || airport || runway || cold_and_dark) {
        // Cold and dark is chosen on the command line or with the options
        // file's cold and dark start, which the module carries out at connect.
        cold_and_dark = cold_and_dark || simhost::cold_and_dark_option();
        // The flight starts before the module connects: it reads the
        // simulator's state then.
        simhost::StartChoice choice;
        if (airport) choice.airport = *airport, choice.runway.clear();
        if (runway) choice.runway = *runway;
        choice.cold_and_dark = cold_and_dark;
        std::string why;
        // Each airport and runway given is one the database knows (the
        // runways at the airport flown from, the last one given).
        for (std::size_t i = 0; i < airports.size(); ++i)
            if (!simhost::find_start(*host.airports(), {airports[i], "", cold_and_dark}, why)) {
                std::cerr << "simhost: --airport " << rt::terminal_safe(airports[i]) << ": " << rt::terminal_safe(why) << "\n";
                return 1;
            }
        for (std::size_t i = 0; i < runways.size(); ++i)
            if (!simhost::find_start(*host.airports(), {choice.airport, runways[i], cold_and_dark}, why)) {
                std::cerr << "simhost: --runway " << rt::terminal_safe(runways[i]) << ": " << rt::terminal_safe(why) << "\n";
                return 1;
            }
        const auto place = simhost::find_start(*host.airports(), choice, why);
        if (!place) {
            std::cerr << "simhost: cannot start the flight: " << rt::terminal_safe(why) << "\n";
            return 1;
        }
        simhost::apply_start(host.aircraft_model(), host.variables(), *place,
                             simhost::tune_for(*place, host.radios().stations()),
                             simhost::grid_variation(place->lat, place->lon), cold_and_dark);
        std::cerr << "simhost: the flight starts at " << rt::terminal_safe(place->airport) << " runway "
                  << rt::terminal_safe(place->runway)
                  << (cold_and_dark ? ", cold and dark, parking brake set\n" : ", powered, engines at ground idle, held on the brakes\n");
    }
    panels.attach(host);
    if (!host.start()) {
        std::cerr << "simhost: " << rt::terminal_safe_lines(host.error());
        return 1;
    }
    if (!host.error().empty()) std::cerr << "simhost: " << rt::terminal_safe_lines(host.error());
    if (night_level) host.set_night(*night_level);

    int status = 0;
    if (scenario) {
        const auto result = simhost::run_scenario(host, script, std::cout);
        status = result.ok ? 0 : 1;
        if (result.expectations > 0)
            std::cout << (result.failures ? "FAILED " : "passed ") << (result.expectations - result.failures) << " of "
                      << result.expectations << " expectations\n";
    }
    if (screenshot && !panels.screenshots(*screenshot, std::cout)) status = 1;
    if (window) {
        std::string error;
        if (keys) panels.set_key_log(&std::cout);
        g_window_host = &host;
        std::atexit(end_without_the_display);
        const int shown = panels.run_windows(ws::StopFlag(), &error);
        g_window_host = nullptr;
        if (shown != 0) {
            std::cerr << "simhost: cannot open the panel windows: " << rt::terminal_safe(error) << "\n";
            status = 1;
        }
    } else if (!scenario && !screenshot) {
        // Serve until the main window goes away (WM_CLOSE destroys it).
        // An interrupt or terminate request ends the run the same orderly way.
        while (ws::IsWindow(host.main_window()) && !ws::StopRequested()) host.advance(50);
    }
    if (trace)
        for (const auto& c : host.services()) std::cerr << "service " << c.gauge << " " << c.service << "\n";
    host.stop();
    // Nothing the run started outlives it: the module's close asked its
    // programs to end; whatever still runs is asked again, then killed.
    ws::EndPrograms(kProgramsEndMs);
    if (const int sig = ws::StopSignal(); sig != 0 && !window && (scenario || screenshot)) {
        // A run cut short ends as the signal ends a program, once the
        // namespace is left.
        std::cerr << "simhost: stopped by signal " << sig << "\n";
        std::fflush(nullptr);
        instance.release();
        ws::leaveNamespaces();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return finished(status);
}
