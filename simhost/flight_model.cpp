#include "simhost/flight_model.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/panel/variables.h"
#include "simhost/angles.h"
#include "simhost/fuel_tanks.h"

namespace simhost {

namespace pv = panel::var;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kWatt = 745.7;                      // watts of one shaft horsepower
constexpr double kPound = 0.45359237;                // kilograms
constexpr double kLatUnit = kLatitudeUnit;
constexpr double kLonUnit = kLongitudeUnit;
constexpr double kFpmPerUnit = 0.7689468503937007;   // variable 65 x this = feet per minute
constexpr double kMachUnits = 20480.0;               // variable 64 = Mach x this
constexpr double kSecondTemperatureScale = 256.0;    // variable 350 x this = degrees Celsius

// Variables without a name in the token table.
constexpr std::uint32_t kTrueAirspeed = 62;     // knots
constexpr std::uint32_t kSecondTemperature = 350;
constexpr std::uint32_t kEngine1FuelFlow = 138;        // pounds an hour
constexpr std::uint32_t kEngine2FuelFlow = 173;

// Book figures of the class set the drag polars and engine powers; the
// polars were sized so that the steady states of the flight-model tests
// (cruise speed, climb rate, idle descent, service ceiling) come out near
// those figures.  Fuel flow is idle flow plus a specific consumption per
// shaft horsepower, sized on the book's normal cruise at FL170, ISA, 75 %
// torque at 82 % propeller speed: about 1,500 lb/h for the ATR 72-500
// (book 1,400-1,600) and 1,200 lb/h for the 42-500 (book 1,100-1,300),
// both engines.
constexpr std::array kFigures = std::to_array<AircraftFigures>({
    //  model    S     cd0     k      cl0   cla  clmax flapCL flapCD gearCD  power(W)       ks      eta   sfc   idle  empty    max      tank  Vr   climb Vmo
    {"42-300", 54.5, 0.0215, 0.036, 0.35, 5.5, 1.45, 0.90, 0.060, 0.020, 2000 * kWatt, 0.0165, 0.85, 0.40, 60, 22685, 37258, 411, 102, 130, 250},
    {"42-500", 54.5, 0.0215, 0.036, 0.35, 5.5, 1.45, 0.90, 0.060, 0.020, 2400 * kWatt, 0.0165, 0.85, 0.366, 60, 24802, 41005, 411, 105, 135, 250},
    {"72-200", 61.0, 0.0245, 0.0335, 0.35, 5.5, 1.50, 0.90, 0.060, 0.020, 2400 * kWatt, 0.0165, 0.85, 0.41, 60, 27558, 47400, 822, 108, 140, 250},
    {"72-212", 61.0, 0.0245, 0.0335, 0.35, 5.5, 1.50, 0.90, 0.060, 0.020, 2750 * kWatt, 0.0165, 0.85, 0.408, 60, 28219, 48502, 822, 110, 140, 250},
    {"72-500", 61.0, 0.0245, 0.0335, 0.35, 5.5, 1.50, 0.90, 0.060, 0.020, 2750 * kWatt, 0.0165, 0.85, 0.408, 60, 28219, 50265, 822, 110, 140, 250},
});

// Moves value toward target by a lag of `lag` seconds, at most `rate` a second.
double follow(double value, double target, double lag, double rate, double dt) {
    const double step = (target - value) * std::min(1.0, dt / lag);
    return value + std::clamp(step, -rate * dt, rate * dt);
}

}  // namespace

std::span<const AircraftFigures> aircraft_figures() { return kFigures; }

double shaft_power_lapse(double density_ratio) {
    return std::min(1.0, 1.4 * std::pow(std::max(density_ratio, 0.0), 1.5));
}

const AircraftFigures& figures_for(std::string_view model) {
    for (const AircraftFigures& f : kFigures)
        if (model.substr(0, f.model.size()) == f.model) return f;
    return kFigures[0];
}

WindBand WindField::at(double altitude_ft) const {
    for (auto it = bands_.rbegin(); it != bands_.rend(); ++it)
        if (altitude_ft >= it->low_ft && altitude_ft < it->high_ft) return *it;
    return {};
}

void OutsideTemperature::publish(Variables& vars, double isa_c) {
    const auto written_by_others = [&vars](std::uint32_t token, std::uint64_t ours) {
        return ours != kNeverWritten && vars.writes(token) != ours;
    };
    if (written_by_others(pv::kOutsideTemperature, oat_writes_))
        deviation_ = vars.number(pv::kOutsideTemperature) - isa_c;
    else if (written_by_others(kSecondTemperature, second_writes_))
        deviation_ = vars.number(kSecondTemperature) * kSecondTemperatureScale - isa_c;
    const double oat = isa_c + deviation_;
    vars.set(pv::kOutsideTemperature, oat);
    vars.set(kSecondTemperature, oat / kSecondTemperatureScale);
    oat_writes_ = vars.writes(pv::kOutsideTemperature);
    second_writes_ = vars.writes(kSecondTemperature);
}

Air standard_air(double altitude_ft, double isa_offset_c) {
    Air a;
    const double h = std::min(altitude_ft * FlightModel::kFoot, 11000.0);
    const double above = std::max(0.0, altitude_ft * FlightModel::kFoot - 11000.0);
    const double t_std = 288.15 - 0.0065 * h;
    a.pressure_pa = 101325.0 * std::pow(t_std / 288.15, 5.255876) * std::exp(-above * FlightModel::kGravity / (287.053 * 216.65));
    a.temperature_k = t_std + isa_offset_c;
    a.density = a.pressure_pa / (287.053 * a.temperature_k);
    a.sound_speed = std::sqrt(1.4 * 287.053 * a.temperature_k);
    return a;
}

double cas_from_tas(double tas_ms, const Air& air) {
    const double mach = tas_ms / air.sound_speed;
    const double qc = air.pressure_pa * (std::pow(1.0 + 0.2 * mach * mach, 3.5) - 1.0);
    const double cas = 340.294 * std::sqrt(5.0 * (std::pow(qc / 101325.0 + 1.0, 2.0 / 7.0) - 1.0));
    return cas / FlightModel::kKnot;
}

double tas_from_cas(double cas_kt, const Air& air) {
    const double c = cas_kt * FlightModel::kKnot / 340.294;
    const double qc = 101325.0 * (std::pow(1.0 + 0.2 * c * c, 3.5) - 1.0);
    const double mach = std::sqrt(std::max(0.0, 5.0 * (std::pow(qc / air.pressure_pa + 1.0, 2.0 / 7.0) - 1.0)));
    return mach * air.sound_speed;
}

void FlightModel::set_aircraft(const AircraftFigures& figures, double zero_fuel_weight_lb) {
    figures_ = &figures;
    zero_fuel_lb_ = zero_fuel_weight_lb > 0 ? zero_fuel_weight_lb : figures.empty_weight_lb;
    // Without the capacities of an aircraft.cfg, the variant's own.
    if (vars_.number(kFuelLeftCapacity) == 0 && vars_.number(kFuelRightCapacity) == 0)
        set_tank_capacities(vars_, {0, figures.tank_capacity_gal, figures.tank_capacity_gal});
}

double FlightModel::ground_elevation_ft() const { return vars_.number(pv::kGroundElevation) / 256.0 / kFoot; }

double FlightModel::height_ft() const { return alt_ft_ - ground_elevation_ft(); }

double FlightModel::ias_kt() const { return cas_from_tas(air_speed_, standard_air(alt_ft_)); }

double FlightModel::vertical_speed_fpm() const { return on_ground_ ? 0.0 : tas_ * std::sin(gamma_) / kFoot * 60.0; }

double FlightModel::flight_path_deg() const { return gamma_ / kDeg; }

double FlightModel::heading_magnetic() const { return wrap360(heading_ - vars_.number(pv::kMagneticVariation)); }

double FlightModel::weight_lb() const {
    const double fuel = vars_.number(pv::kFuelLeftTank) + vars_.number(pv::kFuelRightTank) + vars_.number(kFuelCentreTank);
    return zero_fuel_lb_ + std::max(0.0, fuel) * vars_.number(pv::kFuelWeightPerUnit);
}

double FlightModel::lift_coefficient(double alpha_rad, double flaps) const {
    return figures_->cl0 + figures_->flap_cl * flaps + figures_->cl_alpha * alpha_rad;
}

double FlightModel::pitch_for_path(double path_deg, double bank_deg, double flaps) const {
    const Air air = standard_air(alt_ft_);
    const double v = std::max(tas_, 30.0);
    const double q = 0.5 * air.density * v * v;
    const double w = weight_lb() * kPound * kGravity;
    const double cl = w * std::cos(path_deg * kDeg) / (q * figures_->wing_area_m2 * std::cos(std::min(std::fabs(bank_deg), 60.0) * kDeg));
    const double alpha = (cl - figures_->cl0 - figures_->flap_cl * flaps) / figures_->cl_alpha;
    return path_deg + alpha / kDeg;
}

double FlightModel::stall_ias_kt(double flaps) const {
    // Equivalent airspeed: the airspeed indicator's at these speeds.
    constexpr double kSeaLevelDensity = 1.225;
    const double cl_top = figures_->cl_max + figures_->flap_cl * std::clamp(flaps, 0.0, 1.0);
    const double w = weight_lb() * kPound * kGravity;
    return std::sqrt(2.0 * w / (kSeaLevelDensity * figures_->wing_area_m2 * cl_top)) / kKnot;
}

void FlightModel::place(double lat, double lon, double altitude_ft, double heading_true, double ias_kt) {
    lat_ = lat;
    lon_ = lon;
    heading_ = wrap360(heading_true);
    track_ = heading_;
    const double ground = ground_elevation_ft();
    on_ground_ = altitude_ft <= ground + 0.5;
    alt_ft_ = on_ground_ ? ground : altitude_ft;
    tas_ = tas_from_cas(std::max(0.0, ias_kt), standard_air(alt_ft_));
    air_speed_ = tas_;
    gamma_ = 0;
    pitch_ = 0;
    bank_ = 0;
    placed_ = true;
    publish();
}

void FlightModel::take_over_changes() {
    auto changed = [](double now, double last, double tolerance) { return std::fabs(now - last) > tolerance; };
    if (!placed_) {
        placed_ = true;
        lat_ = vars_.number(pv::kLatitude) * kLatUnit;
        lon_ = vars_.number(pv::kLongitude) * kLonUnit;
        if (lon_ > 180.0) lon_ -= 360.0;
        alt_ft_ = vars_.number(pv::kAltitude);
        heading_ = wrap360(vars_.number(pv::kHeadingTrue));
        track_ = heading_;
        on_ground_ = vars_.number(pv::kOnGround) != 0.0 || alt_ft_ <= ground_elevation_ft();
        if (on_ground_) alt_ft_ = std::max(alt_ft_, ground_elevation_ft());
        tas_ = tas_from_cas(std::max(0.0, vars_.number(pv::kAirspeed)), standard_air(alt_ft_));
        air_speed_ = tas_;
        return;
    }
    if (changed(vars_.number(pv::kLatitude), last_.lat, 1e-6) || changed(vars_.number(pv::kLongitude), last_.lon, 1e-6)) {
        lat_ = vars_.number(pv::kLatitude) * kLatUnit;
        lon_ = vars_.number(pv::kLongitude) * kLonUnit;
        if (lon_ > 180.0) lon_ -= 360.0;
    }
    if (changed(vars_.number(pv::kHeadingTrue), last_.heading_true, 1e-9))
        heading_ = wrap360(vars_.number(pv::kHeadingTrue));
    else if (changed(vars_.number(pv::kHeadingMagnetic), last_.heading_mag, 1e-9))
        heading_ = wrap360(vars_.number(pv::kHeadingMagnetic) + vars_.number(pv::kMagneticVariation));
    if (changed(vars_.number(pv::kOnGround), last_.on_ground, 0.5)) {
        on_ground_ = vars_.number(pv::kOnGround) != 0.0;
        gamma_ = 0;
        if (on_ground_) alt_ft_ = ground_elevation_ft();
    }
    if (changed(vars_.number(pv::kAltitude), last_.alt, 1e-6)) {
        alt_ft_ = vars_.number(pv::kAltitude);
        if (alt_ft_ <= ground_elevation_ft()) on_ground_ = true;
    }
    if (changed(vars_.number(pv::kAirspeed), last_.ias, 1e-6)) {
        tas_ = tas_from_cas(std::max(0.0, vars_.number(pv::kAirspeed)), standard_air(alt_ft_));
        air_speed_ = tas_;
    }
}

void FlightModel::burn_fuel(double dt, const FlightControls& c) {
    const std::uint32_t tanks[2] = {pv::kFuelLeftTank, pv::kFuelRightTank};
    const double per_unit = vars_.number(pv::kFuelWeightPerUnit);
    for (int e = 0; e < 2; ++e) {
        const double power = c.power_w[e];
        fuel_flow_[e] = power > 0 ? figures_->idle_flow_lb_h + figures_->sfc_lb_per_shp_h * power / kWatt : 0.0;
        fuel_flow_[e] = std::max(fuel_flow_[e], c.least_flow_lb_h[e]);
        if (per_unit <= 0) continue;
        const double left = vars_.number(tanks[e]);
        if (left <= 0) {
            fuel_flow_[e] = 0;
            continue;
        }
        vars_.set(tanks[e], std::max(0.0, left - fuel_flow_[e] * dt / 3600.0 / per_unit));
    }
}

void FlightModel::step(double dt, const FlightControls& controls) {
    if (!(dt > 0)) return;
    // Commands that are not numbers (a trim variable set to nonsense) hold
    // the attitude level and the power off rather than spoil the state.
    FlightControls c = controls;
    auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    c.pitch_deg = finite(c.pitch_deg);
    c.bank_deg = finite(c.bank_deg);
    c.flaps = finite(c.flaps);
    c.power_w[0] = std::max(0.0, finite(c.power_w[0]));
    c.power_w[1] = std::max(0.0, finite(c.power_w[1]));
    take_over_changes();
    const AircraftFigures& f = *figures_;
    const Air air = standard_air(alt_ft_);
    const double mass = weight_lb() * kPound;
    const double weight = mass * kGravity;
    const double flaps = std::clamp(c.flaps, 0.0, 1.0);
    const double extra_cd = f.flap_cd * flaps + (c.gear_down ? f.gear_cd : 0.0);
    const WindBand wind = wind_.at(alt_ft_);
    const double wind_ms = wind.speed_kt * kKnot;
    const double wind_n = -wind_ms * std::cos(wind.from_deg * kDeg);  // where the air moves
    const double wind_e = -wind_ms * std::sin(wind.from_deg * kDeg);
    const double head_n = std::cos(heading_ * kDeg), head_e = std::sin(heading_ * kDeg);
    const double v0 = f.prop_efficiency / f.static_thrust_per_w;

    double ground_n = 0, ground_e = 0;
    if (on_ground_) {
        // The wheels roll along the heading; the air meets the aircraft at
        // the roll speed plus the headwind.
        const double headwind = -(wind_n * head_n + wind_e * head_e);
        const double roll = tas_;
        const double v_air = std::max(0.0, roll + headwind);
        pitch_ = follow(pitch_, std::clamp(c.pitch_deg, 0.0, 12.0), kPitchLag, kPitchRate, dt);
        bank_ = 0;
        const double q = 0.5 * air.density * v_air * v_air;
        cl_ = lift_coefficient(pitch_ * kDeg, flaps);
        const double lift = q * f.wing_area_m2 * cl_;
        drag_ = q * f.wing_area_m2 * (f.cd0 + extra_cd + f.k_induced * cl_ * cl_);
        thrust_ = (c.power_w[0] + c.power_w[1]) * f.prop_efficiency / std::sqrt(v_air * v_air + v0 * v0);
        const double friction = (c.brakes ? 0.4 : 0.02) * std::max(0.0, weight - lift);
        double next = roll + (thrust_ - drag_ - friction) / mass * dt;
        if (next < 0 || (c.brakes && roll < 1.0 && thrust_ < friction)) next = 0;
        tas_ = next;
        air_speed_ = std::max(0.0, tas_ + headwind);
        ground_n = tas_ * head_n;
        ground_e = tas_ * head_e;
        alt_ft_ = ground_elevation_ft();
        gamma_ = 0;
        stalled_ = false;
        if (lift > weight && v_air > 0) {
            on_ground_ = false;
            tas_ = air_speed_;
        }
    } else {
        pitch_ = follow(pitch_, std::clamp(c.pitch_deg, -15.0, 25.0), kPitchLag, kPitchRate, dt);
        bank_ = follow(bank_, std::clamp(c.bank_deg, -45.0, 45.0), 0.5, kRollRate, dt);
        const double v = std::max(tas_, 1.0);
        const double q = 0.5 * air.density * v * v;
        const double cl_needed = weight * std::cos(gamma_) / (q * f.wing_area_m2 * std::cos(bank_ * kDeg));
        const double cl_top = f.cl_max + f.flap_cl * flaps;
        double path_target = 0;
        if (cl_needed <= cl_top) {
            cl_ = cl_needed;
            path_target = pitch_ * kDeg - (cl_ - f.cl0 - f.flap_cl * flaps) / f.cl_alpha;
            stalled_ = false;
        } else {
            // Past the stall the wing gives no more: the path sinks.
            cl_ = cl_top;
            path_target = pitch_ * kDeg - (cl_top - f.cl0 - f.flap_cl * flaps) / f.cl_alpha - (cl_needed / cl_top - 1.0);
            stalled_ = true;
        }
        gamma_ += (std::clamp(path_target, -0.5, 0.5) - gamma_) * std::min(1.0, dt / kPathLag);
        drag_ = q * f.wing_area_m2 * (f.cd0 + extra_cd + f.k_induced * cl_ * cl_);
        thrust_ = (c.power_w[0] + c.power_w[1]) * f.prop_efficiency / std::sqrt(v * v + v0 * v0);
        tas_ = std::max(1.0, tas_ + ((thrust_ - drag_) / mass - kGravity * std::sin(gamma_)) * dt);
        air_speed_ = tas_;
        heading_ = wrap360(heading_ + kGravity * std::tan(bank_ * kDeg) / v * dt / kDeg);
        alt_ft_ += v * std::sin(gamma_) * dt / kFoot;
        const double horizontal = v * std::cos(gamma_);
        ground_n = horizontal * std::cos(heading_ * kDeg) + wind_n;
        ground_e = horizontal * std::sin(heading_ * kDeg) + wind_e;
        if (alt_ft_ <= ground_elevation_ft()) {
            // The wheels take the speed over the ground along the heading,
            // not the airspeed: a tailwind adds to the roll, a headwind
            // takes from it.
            const double along = ground_n * std::cos(heading_ * kDeg) + ground_e * std::sin(heading_ * kDeg);
            tas_ = std::max(0.0, along);
            on_ground_ = true;
            alt_ft_ = ground_elevation_ft();
            gamma_ = 0;
            bank_ = 0;
        }
    }
    ground_speed_ = std::hypot(ground_n, ground_e);
    if (ground_speed_ > 0.01) track_ = wrap360(std::atan2(ground_e, ground_n) / kDeg);
    lat_ += ground_n * dt / kEarthRadius / kDeg;
    lat_ = std::clamp(lat_, -89.9, 89.9);
    lon_ = wrap180(lon_ + ground_e * dt / (kEarthRadius * std::cos(lat_ * kDeg)) / kDeg);
    burn_fuel(dt, c);
    publish();
}

void FlightModel::publish() {
    const Air air = standard_air(alt_ft_);
    const double ias = cas_from_tas(air_speed_, air);
    const double mach = air_speed_ / air.sound_speed;
    if (variation_) vars_.set(pv::kMagneticVariation, wrap360(variation_(lat_, lon_)));
    const double magvar = vars_.number(pv::kMagneticVariation);
    const WindBand wind = wind_.at(alt_ft_);
    const double oat = air.temperature_k - 273.15;
    vars_.set(pv::kLatitude, lat_ / kLatUnit);
    vars_.set(pv::kLongitude, lon_ / kLonUnit);
    vars_.set(pv::kAltitude, alt_ft_);
    vars_.set(pv::kOnGround, on_ground_ ? 1 : 0);
    vars_.set(pv::kAirspeed, ias);
    vars_.set(kTrueAirspeed, air_speed_ / kKnot);
    vars_.set(pv::kMach, mach * kMachUnits);
    vars_.set(pv::kVerticalSpeed, vertical_speed_fpm() / kFpmPerUnit);
    vars_.set(pv::kPitch, -pitch_);
    vars_.set(pv::kBank, -bank_);
    vars_.set(pv::kHeadingTrue, heading_);
    vars_.set(pv::kHeadingMagnetic, wrap360(heading_ - magvar));
    outside_.publish(vars_, oat);
    vars_.set(pv::kWindSpeed, wind.speed_kt * kKnot);
    vars_.set(pv::kWindDirection, wind.from_deg);
    vars_.set(pv::kGroundSpeed, ground_speed_);
    vars_.set(pv::kStallWarning, stalled_ ? 1 : 0);
    vars_.set(pv::kOverspeedWarning, ias > figures_->vmo_kt ? 1 : 0);
    vars_.set(pv::kMaxSpeed, figures_->vmo_kt * 128.0);
    vars_.set(kEngine1FuelFlow, fuel_flow_[0]);
    vars_.set(kEngine2FuelFlow, fuel_flow_[1]);
    last_.lat = vars_.number(pv::kLatitude);
    last_.lon = vars_.number(pv::kLongitude);
    last_.alt = vars_.number(pv::kAltitude);
    last_.heading_true = vars_.number(pv::kHeadingTrue);
    last_.heading_mag = vars_.number(pv::kHeadingMagnetic);
    last_.ias = vars_.number(pv::kAirspeed);
    last_.on_ground = vars_.number(pv::kOnGround);
}

}  // namespace simhost
