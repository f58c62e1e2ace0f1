#include "simhost/aircraft_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "navcomputer/navdata/db_files.h"
#include "platform/panel/variables.h"
#include "platform/runtime/station_loads.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/value_report.h"
#include "platform/winsys/profile_text.h"
#include "simhost/fuel_tanks.h"

namespace simhost {

namespace pv = panel::var;

namespace {

constexpr std::uint32_t kEngine1N1Export = 626;  // the FMC link reads N1 here
constexpr std::uint32_t kEngine2N1Export = 645;
constexpr std::uint32_t kAutothrottleArm = 123;  // the thrust targets act while it is 1
constexpr std::uint32_t kFuelFlow1 = 138;          // pounds an hour, as the flight model burns it
constexpr std::uint32_t kFuelFlow2 = 173;
constexpr double kMaxSpeedUnits = 128.0;           // variable 63 per knot
constexpr double kZeroCelsiusK = 273.15;

double approach(double value, double target, double step) {
    if (value < target) return std::min(value + step, target);
    return std::max(value - step, target);
}

// The simulator's variation grid, whole degrees, kept in memory.
std::vector<std::int16_t>& grid() {
    static std::vector<std::int16_t> g;
    return g;
}

}  // namespace

void AircraftModel::engine(int n, double dt) {
    const std::uint32_t n1_var = n == 1 ? pv::kEngine1N1 : pv::kEngine2N1;
    const std::uint32_t n1b_var = n == 1 ? 625 : 644;
    const std::uint32_t n1_export = n == 1 ? kEngine1N1Export : kEngine2N1Export;
    const std::uint32_t starter = n == 1 ? pv::kStarter1 : pv::kStarter2;
    const std::uint32_t mixture = n == 1 ? pv::kMixture1 : pv::kMixture2;
    const std::uint32_t throttle = n == 1 ? pv::kThrottle1 : pv::kThrottle2;
    const std::uint32_t propeller = n == 1 ? pv::kPropeller1 : pv::kPropeller2;
    const std::uint32_t torque = n == 1 ? pv::kEngine1Torque : pv::kEngine2Torque;
    const std::uint32_t prop_speed = n == 1 ? pv::kPropeller1Speed : pv::kPropeller2Speed;

    double n1 = vars_.number(n1_var);
    const bool fuel = vars_.number(mixture) > 0.0;
    const bool cranking = vars_.number(starter) != 0.0;
    const bool running = fuel && n1 >= kLightOffN1;
    double target = 0.0;
    if (running)
        target = kIdleN1 + (kMaxN1 - kIdleN1) * std::clamp(vars_.number(throttle), 0.0, 1.0);
    else if (cranking)
        target = kStarterN1;
    n1 = approach(n1, target, kSpoolPerSecond * dt);
    if (cranking && n1 >= kStarterCutOut) vars_.set(starter, 0);
    vars_.set(n1_var, n1);
    vars_.set(n1b_var, n1);
    vars_.set(n1_export, n1);

    // Torque follows the power lever over flight idle (with the flight
    // model, no more than the shaft power the air allows at the propeller's
    // speed); the propeller turns with a running engine, faster with the
    // condition lever up, and stops feathered.  On the ground at idle the
    // blades sit on their low-pitch stop and the engine cannot drive them
    // past the least governed speed: whatever the condition lever (AUTO
    // or full), NP stays at 70 % until the power lever goes up.
    const double lever = vars_.number(propeller);
    const double power = running ? std::clamp(vars_.number(throttle), 0.0, 1.0) : 0.0;
    const double governing = on_ground() ? std::clamp(power / kFullGoverningLever, 0.0, 1.0) : 1.0;
    const double np_target =
        running && lever > -0.2 ? kGovernedNp + (1.0 - kGovernedNp) * std::clamp(lever, 0.0, 1.0) * governing : 0.0;
    const double np = approach(vars_.number(prop_speed), np_target, 0.3 * dt);
    vars_.set(prop_speed, np);
    // A propeller that does not turn takes no torque: the torque builds up
    // with NP from feather to the governed speed.
    const double turning = std::clamp(np / kGovernedNp, 0.0, 1.0);
    double torque_target = running ? (kIdleTorque + (1.0 - kIdleTorque) * power) * turning : 0.0;
    if (flight_on_) {
        const double most = shaft_power_lapse(standard_air(vars_.number(pv::kAltitude)).density / 1.225);
        torque_target = std::min(torque_target, most / std::max(np, 0.7));
    }
    vars_.set(torque, approach(vars_.number(torque), torque_target, 0.5 * dt));
    running_[n - 1] = running;
    n1_[n - 1] = n1;
    indications(n, running, n1, dt);
}

double AircraftModel::least_flow_kg_h(double n1, double torque, double outside_c) {
    return indication_targets(true, n1, std::min(torque, kIdleTorque), outside_c).fuel_kg_h;
}

EngineIndications AircraftModel::indication_targets(bool running, double n1, double torque, double outside_c) {
    EngineIndications t;
    const double spool = std::clamp(n1 / kIdleN1, 0.0, 1.0);  // 1 from idle up
    const double above_idle = std::clamp((n1 - kIdleN1) / (kMaxN1 - kIdleN1), 0.0, 1.0);
    const double power = std::clamp(torque, 0.0, 1.2);
    // A cranked engine without fire stays cold; the pump turns with the
    // shaft.  Between light-off and ground idle the gas path runs hot, the
    // start's peak, and cools as the engine reaches idle.
    const double accelerating = std::clamp((kIdleN1 - n1) / (kIdleN1 - kLightOffN1), 0.0, 1.0);
    t.itt_c = running ? kIdleItt + (kMaxItt - kIdleItt) * power + (kStartItt - kIdleItt) * accelerating : outside_c;
    t.oil_psi = running ? kIdleOilPsi + (kMaxOilPsi - kIdleOilPsi) * above_idle : kIdleOilPsi * spool * 0.6;
    t.oil_c = running ? kIdleOilC + (kMaxOilC - kIdleOilC) * power : outside_c;
    t.fuel_kg_h = running ? kIdleFuelKgH + (kMaxFuelKgH - kIdleFuelKgH) * power : 0.0;
    return t;
}

// Each indication follows its target as a first-order lag: the gas path
// within seconds, the oil's temperature over minutes.
void AircraftModel::indications(int n, bool running, double n1, double dt) {
    const bool one = n == 1;
    const std::uint32_t itt = one ? pv::kEngine1Itt : pv::kEngine2Itt;
    const std::uint32_t oil_p = one ? pv::kEngine1OilPressure : pv::kEngine2OilPressure;
    const std::uint32_t oil_t = one ? pv::kEngine1OilTemperature : pv::kEngine2OilTemperature;
    const std::uint32_t flow = one ? pv::kEngine1FuelFlow : pv::kEngine2FuelFlow;
    const double outside_c = vars_.number(pv::kOutsideTemperature);
    const double torque = vars_.number(one ? pv::kEngine1Torque : pv::kEngine2Torque);
    const EngineIndications t = indication_targets(running, n1, torque, outside_c);
    const auto lag = [dt](double value, double target, double seconds) {
        return value + (target - value) * (1.0 - std::exp(-dt / seconds));
    };
    // A variable still at 0 has never been set: the engine starts cold.
    const double itt_r = vars_.number(itt);
    const double itt_c = itt_r > 0 ? (itt_r - kRankineAtZeroC) / 1.8 : outside_c;
    vars_.set(itt, (lag(itt_c, t.itt_c, 2.5) * 1.8) + kRankineAtZeroC);
    vars_.set(oil_p, lag(vars_.number(oil_p) / kOilPsiUnit, t.oil_psi, 1.5) * kOilPsiUnit);
    const double oil_raw = vars_.number(oil_t);
    const double oil_c = oil_raw > 0 ? oil_raw / kOilCUnit : outside_c;
    vars_.set(oil_t, std::max(0.0, lag(oil_c, t.oil_c, 90.0)) * kOilCUnit);
    // The gauges show the fuel that burns: with the flight model its flow
    // (on the ground never less than the engine's own at idle,
    // least_flow_kg_h); without it the simulator's fuel-flow variables (the
    // FMC link reads them) are the engine's.
    const std::uint32_t burn = one ? kFuelFlow1 : kFuelFlow2;
    double flow_kg_h = t.fuel_kg_h;
    if (flight_on_ && running && on_ground())
        flow_kg_h = std::max(vars_.number(burn) * kKgPerLb, least_flow_kg_h(n1, torque, outside_c));
    else if (flight_on_ && running && vars_.number(burn) > 0)
        flow_kg_h = vars_.number(burn) * kKgPerLb;
    vars_.set(flow, lag(vars_.number(flow) * kKgPerLb, flow_kg_h, 1.0) / kKgPerLb);
    if (!flight_on_) vars_.set(burn, vars_.number(flow));
}

void AircraftModel::publish_air() {
    const double isa_c = standard_air(vars_.number(pv::kAltitude)).temperature_k - kZeroCelsiusK;
    flight_.outside_temperature().publish(vars_, isa_c);
    // A value someone else wrote since our last write is a setting, even
    // when it equals what we published: it is known by its write, not its value.
    const auto written_by_others = [this](std::uint32_t token, std::uint64_t ours) {
        return ours != kNeverWritten && vars_.writes(token) != ours;
    };
    if (written_by_others(pv::kMaxSpeed, air_.max_speed_writes)) air_.max_speed_set = true;
    if (!air_.max_speed_set) {
        vars_.set(pv::kMaxSpeed, flight_.figures().vmo_kt * kMaxSpeedUnits);
        air_.max_speed_writes = vars_.writes(pv::kMaxSpeed);
    }
}

void AircraftModel::set_engines_running() {
    const double outside_c = vars_.number(pv::kOutsideTemperature);
    for (int n = 1; n <= 2; ++n) {
        const bool one = n == 1;
        vars_.set(one ? pv::kMixture1 : pv::kMixture2, 1);
        vars_.set(one ? pv::kThrottle1 : pv::kThrottle2, 0);
        vars_.set(one ? pv::kPropeller1 : pv::kPropeller2, 0);
        vars_.set(one ? pv::kStarter1 : pv::kStarter2, 0);
        constexpr std::uint32_t kN1[2][3] = {{pv::kEngine1N1, 625, kEngine1N1Export}, {pv::kEngine2N1, 644, kEngine2N1Export}};
        for (const std::uint32_t v : kN1[one ? 0 : 1]) vars_.set(v, kIdleN1);
        vars_.set(one ? pv::kPropeller1Speed : pv::kPropeller2Speed, kGovernedNp);
        vars_.set(one ? pv::kEngine1Torque : pv::kEngine2Torque, kIdleTorque);
        const EngineIndications t = indication_targets(true, kIdleN1, kIdleTorque, outside_c);
        vars_.set(one ? pv::kEngine1Itt : pv::kEngine2Itt, t.itt_c * 1.8 + kRankineAtZeroC);
        vars_.set(one ? pv::kEngine1OilPressure : pv::kEngine2OilPressure, t.oil_psi * kOilPsiUnit);
        vars_.set(one ? pv::kEngine1OilTemperature : pv::kEngine2OilTemperature, t.oil_c * kOilCUnit);
        vars_.set(one ? pv::kEngine1FuelFlow : pv::kEngine2FuelFlow, t.fuel_kg_h / kKgPerLb);
        vars_.set(one ? kFuelFlow1 : kFuelFlow2, t.fuel_kg_h / kKgPerLb);
    }
}

void AircraftModel::set_aircraft(std::string_view model, double zero_fuel_weight_lb) {
    flight_.set_aircraft(figures_for(model), zero_fuel_weight_lb);
}

void AircraftModel::configure(const PanelConfig& panel) {
    std::string model;
    for (const auto& w : panel.windows)
        for (const auto& g : w.gauges)
            if (model.empty() && g.gauge == "MSYS" && g.has_parameters) model = g.parameters;
    if (model.empty()) model = "42-300";
    const std::string cfg = "Aircraft\\ATR " + model + " Aerovane Pro\\aircraft.cfg";
    // A file there that cannot be read, or gives no empty weight, is named.
    std::error_code ec;
    const bool present = std::filesystem::exists(std::filesystem::symlink_status(ws::resolve_path(cfg), ec));
    const std::string refusal = present ? ws::profile_refusal(cfg) : std::string();
    if (!refusal.empty())
        std::cerr << "simhost: " << rt::terminal_safe(cfg) << ": refused: " << rt::terminal_safe(refusal)
                  << "; the variant's weight and flap detents are kept\n";
    const bool readable = present && refusal.empty();
    if (readable && !ws::profile_value(cfg, "WEIGHT_AND_BALANCE", "empty_weight"))
        std::cerr << "simhost: " << rt::terminal_safe(cfg) << ": no empty_weight in [WEIGHT_AND_BALANCE]; the zero-fuel weight is 0\n";
    set_aircraft(model, read_zero_fuel_weight_lb(cfg));
    // The tanks hold what the file says they hold.
    if (readable)
        if (const auto tanks = read_tank_capacities(cfg)) set_tank_capacities(vars_, *tanks);
    // The lever keeps its four default detents unless the file gives at
    // least two ascending ones from 0; a readable file that does not is named.
    if (!vars_.flap_lever().set_detents(read_flap_detents(cfg)) && readable)
        std::cerr << "simhost: " << rt::terminal_safe(cfg)
                  << ": no ascending flaps-position detents from 0 in [flaps.0]; the flap lever keeps 0, 15, 30 and 45\n";
    if (load_variation_grid("SCENERY\\magdec.bgl")) flight_.set_variation_source(grid_variation);
}

void AircraftModel::set_flight(bool on) {
    flight_on_ = on;
    // The aircraft's thrust targets act with the flight model.
    if (on && vars_.number(kAutothrottleArm) == 0.0) vars_.set(kAutothrottleArm, 1);
}

void AircraftModel::step(double dt) {
    if (dt <= 0) return;
    engine(1, dt);
    engine(2, dt);
    const bool parked = vars_.number(pv::kParkingBrake) != 0.0;
    if (parked || std::max(vars_.number(pv::kThrottle1), vars_.number(pv::kThrottle2)) > kBrakeReleaseLever)
        holding_brakes_ = false;
    if (!flight_on_) {
        autopilot_.kinematic_step(dt);
        return;
    }
    FlightControls c = autopilot_.fly(flight_, dt);
    const double full = flight_.figures().power_w;
    c.power_w[0] = std::max(0.0, vars_.number(pv::kEngine1Torque) * vars_.number(pv::kPropeller1Speed)) * full;
    c.power_w[1] = std::max(0.0, vars_.number(pv::kEngine2Torque) * vars_.number(pv::kPropeller2Speed)) * full;
    const double outside_c = vars_.number(pv::kOutsideTemperature);
    for (int e = 0; e < 2; ++e) {
        const double torque = vars_.number(e == 0 ? pv::kEngine1Torque : pv::kEngine2Torque);
        c.least_flow_lb_h[e] = running_[e] && on_ground() ? least_flow_kg_h(n1_[e], torque, outside_c) / kKgPerLb : 0.0;
    }
    c.gear_down = vars_.number(pv::kGearHandle) != 0.0;
    c.brakes = parked || holding_brakes_;
    c.flaps = std::clamp(vars_.number(pv::kFlapsPosition) / FlapLever::kFullFlaps, 0.0, 1.0);
    flight_.step(dt, c);
}

double read_zero_fuel_weight_lb(const std::string& aircraft_cfg) {
    constexpr std::string_view kSection = "WEIGHT_AND_BALANCE";
    const auto empty = ws::profile_value(aircraft_cfg, kSection, "empty_weight");
    if (!empty) return 0;
    // The gauge reads the same file by the same rule and tells it alike.
    const auto empty_lb = ws::first_field_number(*empty);
    if (!empty_lb || *empty_lb < rt::kLeastEmptyWeightLb || *empty_lb > rt::kMostStationLoadLb) {
        ws::report_bad_value(aircraft_cfg, kSection, "empty_weight", *empty,
                             std::string(rt::kBadEmptyWeight) + "; the variant's weight is kept");
        return 0;
    }
    // Every station the file lists, as the simulator loads them: one line
    // missing is named and the stations after it still count.
    const rt::StationSource stations{
        [&] { return ws::profile_keys(aircraft_cfg, kSection); },
        [&](const std::string& key) { return ws::profile_value(aircraft_cfg, kSection, key); },
        [&](const std::string& key, const std::string& value, const std::string& why) {
            ws::report_bad_value(aircraft_cfg, kSection, key, value, why);
        }};
    return *empty_lb + rt::station_loads_lb(stations);
}

bool load_variation_grid(const std::string& path) {
    std::string why;
    const std::optional<std::string> bytes = ws::read_regular_file(ws::resolve_path(path), &why, nc::magvar_max_file_size);
    if (bytes) why = nc::magvar_grid_fault({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    if (!why.empty()) {
        // Without a grid there is no variation; a file there that is none is named.
        if (why != "no such file")
            std::cerr << "simhost: " << rt::terminal_safe(path) << ": refused: " << rt::terminal_safe(why)
                      << "; the magnetic variation is 0\n";
        return false;
    }
    auto& g = grid();
    g.assign(static_cast<std::size_t>(nc::magvar_rows) * nc::magvar_columns, 0);
    for (int lon = 0; lon < nc::magvar_columns; ++lon)
        for (int lat = -90; lat <= 90; ++lat) {
            const std::size_t at = nc::magvar_offset(lat, lon);
            const auto lo = static_cast<std::uint8_t>((*bytes)[at]), hi = static_cast<std::uint8_t>((*bytes)[at + 1]);
            g[static_cast<std::size_t>(lon * nc::magvar_rows + lat + 90)] = static_cast<std::int16_t>(lo | hi << 8);
        }
    return true;
}

double grid_variation(double lat, double lon) {
    const auto& g = grid();
    if (g.empty() || !std::isfinite(lat) || !std::isfinite(lon)) return 0;
    // Between the whole degrees the variation is interpolated.
    const double la = std::clamp(lat, -90.0, 90.0) + 90.0;
    double lo = std::fmod(lon, 360.0);
    if (lo < 0) lo += 360.0;
    const int r0 = std::min(static_cast<int>(la), nc::magvar_rows - 2);
    const int c0 = static_cast<int>(lo) % nc::magvar_columns;
    const int c1 = (c0 + 1) % nc::magvar_columns;
    const double fr = la - r0, fc = lo - std::floor(lo);
    auto at = [&](int c, int r) { return g[static_cast<std::size_t>(c * nc::magvar_rows + r)] * nc::magvar_unit; };
    const double v0 = at(c0, r0) + (at(c0, r0 + 1) - at(c0, r0)) * fr;
    const double v1 = at(c1, r0) + (at(c1, r0 + 1) - at(c1, r0)) * fr;
    return v0 + (v1 - v0) * fc;
}

}  // namespace simhost
