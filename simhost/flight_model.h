#pragma once
// The simulator's flight model: a point mass that flies the ATR 42 and 72.
//
// Thrust comes from the shaft power of the two engines through the
// propellers; drag from a parabolic polar with flaps and gear; lift sets the
// angle of attack for the attitude the controls hold, so that the flight
// path follows the pitch attitude and the speed settles where thrust meets
// drag.  Turns follow the bank angle (rate = g tan(bank) / true airspeed).
// Wind blows by altitude band.  On the ground the aircraft rolls along its
// heading until the lift carries it.
//
// The model keeps its own state in double precision and publishes it in the
// simulator's variables every step (position, altitudes, speeds, heading,
// attitude, vertical speed, temperature, wind, fuel).  A variable that
// someone else changed since the last step (a scenario, the FSUIPC position
// and heading offsets) is taken over as the new state.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "simhost/variables.h"

namespace simhost {

// Degrees of the position variables 71 (latitude) and 72 (longitude, 0 to 360).
inline constexpr double kLatitudeUnit = 8.998430543236016e-06;
inline constexpr double kLongitudeUnit = 1.2789763768842566e-12;

// The figures of one variant: airframe, engines, weights.
struct AircraftFigures {
    std::string_view model;        // the panel's model string: "42-300", "72-500", ...
    double wing_area_m2 = 0;
    double cd0 = 0, k_induced = 0;  // drag polar: CD = cd0 + k CL^2 (+ flaps, gear)
    double cl0 = 0, cl_alpha = 0;   // clean lift line, CL at zero attitude and per radian
    double cl_max = 0;              // clean
    double flap_cl = 0, flap_cd = 0;  // added at full flaps
    double gear_cd = 0;
    double power_w = 0;             // one engine at full torque and propeller speed
    double static_thrust_per_w = 0; // thrust at rest per watt of shaft power
    double prop_efficiency = 0;
    double sfc_lb_per_shp_h = 0;    // fuel flow of one engine: idle flow + sfc x power
    double idle_flow_lb_h = 0;
    double empty_weight_lb = 0;     // when the aircraft folder gives none
    double max_weight_lb = 0;
    double tank_capacity_gal = 0;   // each wing tank
    double rotate_kt = 0;           // rotation speed of the take-off
    double climb_out_kt = 0;        // speed held after lift-off until the autopilot flies
    double vmo_kt = 0;
    double mmo = 0.55;
};

// The most shaft power the engines give, as a share of their rating, in air
// of a density ratio (to sea level): flat-rated up to about 7,500 ft, then
// falling faster than the density, so that at maximum climb power the
// climb dies out near the type's service ceiling of 25,000 ft.
double shaft_power_lapse(double density_ratio);

// Every variant, and the one a model string names ("72-500", "72-200F":
// the first whose string starts the text; the ATR 42-300 otherwise).
std::span<const AircraftFigures> aircraft_figures();
const AircraftFigures& figures_for(std::string_view model);

// Wind by altitude band: inside a band its wind blows, outside every band
// the air is calm.  A later band wins where bands overlap.
struct WindBand {
    double low_ft = 0, high_ft = 0;
    double from_deg = 0, speed_kt = 0;
};
class WindField {
public:
    void add(const WindBand& band) { bands_.push_back(band); }
    void clear() { bands_.clear(); }
    // Direction it blows from (degrees true) and speed (knots) at an altitude.
    WindBand at(double altitude_ft) const;
    const std::vector<WindBand>& bands() const { return bands_; }

private:
    std::vector<WindBand> bands_;
};

// The standard atmosphere (plus a temperature offset).
struct Air {
    double temperature_k = 288.15, pressure_pa = 101325.0, density = 1.225;
    double sound_speed = 340.294;
};
Air standard_air(double altitude_ft, double isa_offset_c = 0.0);
// The outside temperature the simulator gives the gauges (variables 341,
// degrees C, and 350, degrees C / 256): the standard atmosphere's at the
// altitude, unless someone set one, which is kept as a deviation from the
// standard atmosphere as the altitude changes.  A setting is known by its
// write, not by its value (one equal to the standard's is a setting too).
class OutsideTemperature {
public:
    // Takes over what someone else wrote since the last publish, then writes
    // both variables for the standard atmosphere's temperature isa_c.
    void publish(Variables& vars, double isa_c);

private:
    static constexpr std::uint64_t kNeverWritten = ~std::uint64_t{0};
    double deviation_ = 0;
    std::uint64_t oat_writes_ = kNeverWritten, second_writes_ = kNeverWritten;
};

// Calibrated airspeed (knots) for a true airspeed (m/s) at an altitude, and back.
double cas_from_tas(double tas_ms, const Air& air);
double tas_from_cas(double cas_kt, const Air& air);

// What moves the aircraft during one step.
struct FlightControls {
    double power_w[2] = {0, 0};   // shaft power of each engine
    // The least each engine burns while it runs on the ground, pounds an
    // hour (0: none): the gas generator's own flow at idle, whatever the
    // shaft gives.
    double least_flow_lb_h[2] = {0, 0};
    double pitch_deg = 0;          // attitude the controls hold, nose up
    double bank_deg = 0;           // right wing down positive
    double flaps = 0;              // 0 up .. 1 full
    bool gear_down = true;
    bool brakes = false;
};

class FlightModel {
public:
    explicit FlightModel(Variables& vars) : vars_(vars) {}

    // The variant and its zero-fuel weight (pounds).
    void set_aircraft(const AircraftFigures& figures, double zero_fuel_weight_lb);
    const AircraftFigures& figures() const { return *figures_; }
    WindField& wind() { return wind_; }
    // The magnetic variation (degrees east) by position; none: the variable
    // stays as it is.
    using VariationSource = double (*)(double lat, double lon);
    void set_variation_source(VariationSource source) { variation_ = source; }

    // Advances by dt seconds and publishes the state.
    void step(double dt, const FlightControls& controls);

    // The state, for the autopilot and the tests.
    double latitude() const { return lat_; }
    double longitude() const { return lon_; }
    double altitude_ft() const { return alt_ft_; }
    double height_ft() const;             // above the ground
    double tas_ms() const { return air_speed_; }
    double ias_kt() const;
    double vertical_speed_fpm() const;
    double flight_path_deg() const;
    double pitch_deg() const { return pitch_; }
    double bank_deg() const { return bank_; }
    double heading_true() const { return heading_; }
    double heading_magnetic() const;
    double track_true() const { return track_; }
    double ground_speed_kt() const { return ground_speed_ / kKnot; }
    bool on_ground() const { return on_ground_; }
    double weight_lb() const;
    double fuel_flow_lb_h() const { return fuel_flow_[0] + fuel_flow_[1]; }
    double thrust_n() const { return thrust_; }
    double drag_n() const { return drag_; }
    // The attitude that flies a flight path angle (degrees) at the present
    // speed, weight, bank and flaps.
    double pitch_for_path(double path_deg, double bank_deg, double flaps) const;
    // The airspeed (knots) at which the wing stalls in level flight at the
    // present weight with the flaps `flaps` (0 up .. 1 full): the book's
    // 1-g stall speed, from which the approach speeds are reckoned.
    double stall_ias_kt(double flaps) const;

    // Places the aircraft (tests and line-up): position, altitude, heading,
    // speed; on the ground when the altitude is at or below the ground's.
    void place(double lat, double lon, double altitude_ft, double heading_true, double ias_kt);

    static constexpr double kKnot = 0.514444;
    static constexpr double kFoot = 0.3048;
    static constexpr double kGravity = 9.80665;
    static constexpr double kEarthRadius = 6366707.0;  // metres: one minute of arc is one nautical mile
    static constexpr double kPitchRate = 3.0;          // degrees a second, the most the attitude moves
    static constexpr double kPitchLag = 0.8;           // seconds
    static constexpr double kRollRate = 5.0;           // degrees a second
    static constexpr double kPathLag = 1.5;            // seconds, the flight path after the attitude

    // The outside temperature it publishes (with a setting kept); the
    // aircraft model publishes it through this one while the flight model
    // does not fly.
    OutsideTemperature& outside_temperature() { return outside_; }

private:
    void take_over_changes();
    void publish();
    double ground_elevation_ft() const;
    double angle_of_attack(double cl) const;
    double lift_coefficient(double alpha_rad, double flaps) const;
    void burn_fuel(double dt, const FlightControls& c);

    Variables& vars_;
    const AircraftFigures* figures_ = &aircraft_figures()[0];
    double zero_fuel_lb_ = 0;
    WindField wind_;
    VariationSource variation_ = nullptr;

    bool placed_ = false;
    double lat_ = 0, lon_ = 0, alt_ft_ = 0, heading_ = 0, track_ = 0;
    double tas_ = 0, air_speed_ = 0, gamma_ = 0, pitch_ = 0, bank_ = 0, ground_speed_ = 0;
    bool on_ground_ = true;
    double fuel_flow_[2] = {0, 0};
    double thrust_ = 0, drag_ = 0;
    double cl_ = 0;
    bool stalled_ = false;
    // What was published last, to see what others changed since.
    struct Published {
        double lat = 0, lon = 0, alt = 0, heading_true = 0, heading_mag = 0, ias = 0, on_ground = 1;
        double pitch = 0, bank = 0;
    } last_;
    OutsideTemperature outside_;
};

}  // namespace simhost
