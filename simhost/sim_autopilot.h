#pragma once
// The simulator's own autopilot, as the modules drive it with key events:
//
// - master (variable 103): without it the pilot flies (below);
// - heading hold (1007) turns to the heading bug (1005, magnetic) with the
//   bank proportional to the heading error, at most 25 degrees; NAV1,
//   approach and back-course holds (1008..1010) fly the beams of NAV1
//   (radio/beam_hold.h: intercept, capture, the glide slope of the
//   approach hold) at most 15 degrees, and the NAV1 course (45) without a
//   beam; no lateral hold keeps the wings level; below 1000 ft above the
//   ground every hold banks 15 degrees at most;
// - altitude hold (108) flies the vertical speed (1006) toward the
//   autopilot altitude (109; 99999 and -99999 open) and captures it, then
//   holds it; a vertical speed of 0 holds the present level until the
//   capture;
// - without altitude hold the autopilot holds the pitch attitude that the
//   elevator trim (783, set by key event 0x100AA) gives: the module flies
//   pitch through the trim;
// - the flight director (792 on, or the autopilot on) shows the commanded
//   pitch and bank in 793 and 794.
// While the autopilot or the pilot sets the attitude, the trim follows it,
// so a later attitude hold starts where the aircraft is.
//
// The pilot flies what no autopilot flies: the take-off (rotation at the
// rotation speed when the power is up, kept once begun; the climb-out speed
// held by pitch, gear up once climbing, flaps up at 1000 ft above the
// ground) and, in the air with the autopilot off, the speed of the moment
// with the wings level.
//
// Without a flight model the holds move the heading and altitude directly
// (kinematic_step): turns at 3 degrees a second, climbs and descents at the
// selected vertical speed.

#include "simhost/flight_model.h"
#include "simhost/radio/beam_hold.h"
#include "simhost/variables.h"

namespace simhost {

class SimAutopilot {
public:
    explicit SimAutopilot(Variables& vars) : vars_(vars), beams_(vars) {}
    // The radios whose NAV1 beams the radio holds fly (radio/beam_hold.h).
    void set_radios(const radio::Radios* radios) { beams_.set_radios(radios); }
    const radio::BeamHold& beams() const { return beams_; }

    // Attitude commands for the flight model over the next dt seconds;
    // writes the trim and the flight-director variables.
    FlightControls fly(const FlightModel& model, double dt);
    // The holds without a flight model.
    void kinematic_step(double dt);

    // Attitude per key unit of elevator trim, and the conversions.
    static constexpr double kTrimPitchPerKeyUnit = 0.0015;
    static constexpr double kTrimKeyUnits = 67052.0;  // variable 783 x this = key units
    static double pitch_from_trim(double trim_variable) { return trim_variable * kTrimKeyUnits * kTrimPitchPerKeyUnit; }
    static double trim_for_pitch(double pitch_deg) { return pitch_deg / kTrimPitchPerKeyUnit / kTrimKeyUnits; }

    static constexpr double kBankLimit = 25.0;       // heading hold
    static constexpr double kNavBankLimit = 15.0;    // NAV1, approach and back-course holds, established (kBankLimit turning onto the beam)
    static constexpr double kLowBankLimit = 15.0;    // every hold below kLowBankHeight
    static constexpr double kLowBankHeight = 1000.0; // feet above the ground
    static constexpr double kHeadingGain = 2.5;      // degrees of bank per degree of heading error
    // The capture of a selected altitude: the rate eased by this much per
    // foot still to go (from about 300 ft at 1500 ft/min, settled within a
    // few seconds of half a minute, as an autopilot's capture is flown at
    // about a twentieth of a g), and once captured held by the gentler gain.
    static constexpr double kCaptureGain = 5.0;      // feet a minute per foot to the altitude
    static constexpr double kHoldGain = 2.0;         // feet a minute per foot off the captured altitude
    static constexpr double kCapturedWithin = 20.0;  // feet
    static constexpr double kHoldRate = 1000.0;      // most vertical speed that holds a captured altitude
    static constexpr double kRotationPitch = 8.0;    // degrees
    static constexpr double kGearUpHeight = 50.0;    // feet above the ground, climbing
    static constexpr double kFlapsUpHeight = 1000.0;
    // The kinematic holds.
    static constexpr double kTurnRate = 3.0;         // degrees per second (standard rate)
    static constexpr double kDefaultClimb = 1500.0;  // feet per minute without a selected rate

private:
    double vertical_speed_command(const FlightModel& model);
    double pilot_pitch(const FlightModel& model, double dt);
    double heading_bank(const FlightModel& model);

    Variables& vars_;
    radio::BeamHold beams_;
    // Altitude hold.
    bool captured_ = false;
    double last_target_ = 0, last_rate_ = 0;
    double vs_integral_ = 0;
    // The pilot.
    bool was_engaged_ = false, was_on_ground_ = true;
    double pilot_speed_ = 0, pilot_pitch_ = 0;
    bool rotating_ = false;  // the take-off rotation has begun
};

}  // namespace simhost
