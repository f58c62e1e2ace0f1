#pragma once
// The simulator autopilot's radio holds, as the NAV1 (1008), approach
// (1009) and back-course (1010) holds fly them on the beams of NAV1:
//
// - Lateral: the course line of the beam (VOR: the selected course;
//   localiser: its front course, the reciprocal on the back course) with an
//   intercept angle growing with the distance off it, a radian per three
//   quarters of the radius it turns at (at least 60 degrees a nautical
//   mile) up to 30, the drift of that track in the wind taken out.  Armed while the heading hold still
//   flies: the hold captures where the turn onto the course must begin for
//   the roll-out to land on it (or the needle comes inside a third of its
//   travel): that turn's lead grows with the closure, the turn flown
//   through the air at the lead's bank, the wind across the course carrying
//   the aircraft on while it lasts, and the way closed while the bank
//   rolls in; it takes the heading hold off.
//   Engaged alone it flies the intercept at once.  Closing faster than a
//   turn at 15 degrees could roll out from (taken over mid-way through
//   LNAV's turn, close in, or captured at its lead), it turns at the bank
//   the roll-out needs, up to the heading hold's 25 degrees, till
//   established; else, and once established, at up to 15 degrees.
// - The captures are where the primary display's mode annunciator calls
//   them, which reads the needles alone (in_capture_band): a needle within
//   40 units of the centre, in whole units (40.9 reads 40), is LOC or GS;
//   from there to 118 the capture under way (LOC*, GS*); beyond, armed.
// - The localiser counts as captured once the lateral hold flies it with
//   the needle in that band, and no longer once its needle goes past 120
//   units, where the display calls it armed again (the course still
//   flown); and as established once its needle is within
//   half a dot, the track within 15 degrees of the course and the wings
//   within 10 degrees of level.
// - Glide slope (approach hold on a localiser with a glide slope): captured
//   once the localiser is established (its needle still so), when its
//   needle comes into the band; before that the altitude hold flies on,
//   through the path or under it (the crew arms the approach where the
//   localiser is established first: fly/approach_arming.h).  Once captured
//   the altitude hold goes off and the descent follows the path at the
//   ground speed's rate, corrected by the height off the path.
// Without a usable beam the holds answer nothing and the autopilot flies
// as before (the heading hold, or the NAV1 course).

#include <cmath>
#include <optional>

#include "simhost/radio/receivers.h"
#include "simhost/variables.h"

namespace simhost::radio {

class BeamHold {
public:
    explicit BeamHold(Variables& vars) : vars_(vars) {}
    void set_radios(const Radios* radios) { radios_ = radios; }

    // The magnetic heading the lateral hold flies now; nothing while no
    // radio hold is on, before the capture or without a beam.
    // The true airspeed (0: unknown, the ground speed taken for it) and the
    // bank give the turn's radius in the wind and the wings' part of
    // established.
    std::optional<double> heading(double heading_true, double track_true, double ground_speed_kt, double tas_kt = 0,
                                  double bank_deg = 0);
    // The vertical speed (ft/min) of the captured glide slope; nothing before.
    std::optional<double> glide_vertical_speed(double ground_speed_kt);

    bool lateral_captured() const { return lateral_captured_; }
    bool localizer_captured() const { return localizer_captured_; }
    bool glide_captured() const { return glide_captured_; }
    // Established on the localiser now (the glide slope's condition), and
    // the most bank the turn onto the course is flown at: before
    // established, closing faster than a turn at 15 degrees could roll out
    // from, what the roll-out needs, up to kWideTurnBank.
    bool localizer_established() const { return established_now_; }
    double turn_bank() const { return turn_bank_; }

    static constexpr double kInterceptPerNm = 60.0;     // degrees of intercept per nm off the course, at least
    static constexpr double kConvergeRadii = 0.75;      // and a radian per this many turn radii
    static constexpr double kMaxIntercept = 30.0;
    static constexpr double kTurnBank = 15.0;           // the bank the intercept's gain is reckoned for
    static constexpr double kGlideGain = 4.0;           // feet a minute per foot off the path
    static constexpr double kLocalizerCapture = 127.0 / 3.0;  // the turn onto the course begins by here
    // The capture's turn: the bank its lead is reckoned for (the heading
    // hold's lag flown out within the rest of the heading hold's 25
    // degrees), and the seconds the bank takes to roll in, half of them
    // lost to the turn.
    static constexpr double kLeadBank = 20.0;
    static constexpr double kWideTurnBank = 25.0;  // the heading hold's
    static constexpr double kRollInS = 2.5;
    // Established on the localiser: the needle within half a dot (45 units
    // a dot), the track within this of the course, the wings within this of level.
    static constexpr double kEstablishedNeedle = 22.5, kEstablishedTrackDeg = 15, kEstablishedBankDeg = 10;
    // The display's capture band: whole needle units from the centre.
    static constexpr double kCaptureBand = 40.0;
    static bool in_capture_band(double needle) { return std::fabs(std::trunc(needle)) <= kCaptureBand; }
    // The localiser's capture under way (LOC*) reaches this far, in whole
    // units; beyond, the display calls it armed.
    static constexpr double kDisplayReach = 120.0;
    static bool in_display_reach(double needle) { return std::fabs(std::trunc(needle)) <= kDisplayReach; }
    // Degrees of intercept per nm off the course at a ground speed (up to
    // kMaxIntercept).
    static double intercept_per_nm(double ground_speed_kt);
    // The way toward the course (nm, from the side `off` is on) a turn onto
    // it at `bank_deg` closes before it rolls out on it; and whether the
    // turn at the capture's lead bank must begin now.
    static double roll_out_nm(double bank_deg, double off, double course, double heading_true, double track_true, double ground_speed_kt,
                              double tas_kt);
    static double capture_lead_nm(double off, double course, double heading_true, double track_true, double ground_speed_kt,
                                  double tas_kt) {
        return roll_out_nm(kLeadBank, off, course, heading_true, track_true, ground_speed_kt, tas_kt) + kLeadMarginNm;
    }
    static constexpr double kLeadMarginNm = 0.05;
    // The bank a turn onto the course needs to roll out on it from here:
    // the established bank where that roll-out fits the way left to the
    // course, else the least bank up to the wider turn's that does.
    static double roll_out_bank(double off, double course, double heading_true, double track_true, double ground_speed_kt,
                                double tas_kt);

private:
    const NavReading* beam(bool need_localizer) const;
    // Whether the turn onto the course should begin: `off` nm from it,
    // tracking `track_true` against `course`.
    static double heading_for_track(double track_wanted, double heading_true, double track_true, double ground_speed_kt,
                                    double tas_kt);
    static bool at_turn_point(const NavReading& r, double off, double course, double heading_true, double track_true,
                              double ground_speed_kt, double tas_kt);
    void release();
    Variables& vars_;
    const Radios* radios_ = nullptr;
    bool lateral_captured_ = false, localizer_captured_ = false, glide_captured_ = false;
    bool established_now_ = false, settled_ = false;
    double turn_bank_ = kTurnBank;
};

}  // namespace simhost::radio
