#pragma once
// A flight file: what one closed-loop flight flies.  One statement a line,
// "#" starts a comment, words are separated by blanks, a text in double
// quotes is one word:
//
//   aircraft "ATR 72-500 Aerovane Pro"   the aircraft folder under Aircraft
//   model 72-500                   the variant (MSYS parameter); default from the folder
//   keys short.cdu                 the CDU key script, beside the flight file
//   start LAT LON HDG ELEV         the take-off position: runway threshold,
//                                  true runway heading, elevation in feet
//   fuel PERCENT                   fuel in every tank, percent of its capacity
//   wind LOW_FT HIGH_FT DIR SPEED  wind in a height band (any number of lines)
//   autopilot FEET                 height above the runway at which the
//                                  autopilot, LNAV and VNAV engage (default 400)
//   end distance LAT LON NM        ends within NM of a point (the destination runway)
//   end height FEET                ends when descending through FEET
//   end time SECONDS               ends after SECONDS of simulated time
//   limit SECONDS                  simulated time after which the flight fails (default 3 h)
//   stall SECONDS                  no progress for this long fails the flight (default 300)
//   expect sequenced ALL|N         the checks of the summary (any of them):
//   expect xtk NM                    largest cross-track error on straight legs, from the
//                                    leg's capture to where the turn onto the next begins
//   expect cruise FEET               cruise level held within FEET
//   expect tod NM                    descent begun within NM of the predicted top of descent
//   expect constraints FEET KT       altitude constraints and the descent's speed
//                                    restriction met within, each where its point
//                                    was passed (a floor of the descent: never
//                                    undercut before there)
//   expect floors FEET               in the descent, no altitude constraint (at, at or
//                                    above, a window's floor) undercut by more than FEET
//                                    before its point is passed (the approach fix too)
//   expect vmo on|off                the speed kept at or below VMO and MMO, and
//                                    no overspeed warning (on unless turned off)
//   expect vfe KT                    with the flaps out, the speed kept at least KT
//                                    below the VFE of the setting in force
//   expect hold FEET KT              a hold on the route flown as built: entered, its
//                                    racetrack as wide as the turn needs, its level
//                                    kept within FEET and its speed within KT from the
//                                    entry to the exit, and left at the fix
//   hold laps N                    in a hold the crew flies N laps of the racetrack
//                                  after the entry, then asks for the exit (EXIT HOLD);
//                                  1 when the file says nothing
//   approach ILS AIRPORT RUNWAY    the route ends with that runway's ILS, flown
//                                  by the crew to the decision height, where the
//                                  flight ends (simhost/fly/approach.h)
//
// At least one end condition (or an approach) is needed; the first one
// reached ends the flight.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fly {

struct WindBand {
    double low_ft = 0, high_ft = 0, dir_deg = 0, speed_kt = 0;
};

struct EndCondition {
    enum class Kind { Distance, Height, Time } kind = Kind::Time;
    double lat = 0, lon = 0;  // Distance
    double value = 0;         // NM, feet or seconds
};

// A flap setting's limit speed: the VFE of every position above the
// setting before it, up to this one.
struct FlapLimit {
    double flaps_deg = 0, vfe_kt = 0;
};
// The limit speed of a flap position (0: flaps up or no limit known); a
// position between settings has the limit of the next one.
double vfe_for(const std::vector<FlapLimit>& limits, double flaps_deg);

struct Checks {
    bool all_sequenced = false;
    std::optional<int> sequenced;           // at least this many
    std::optional<double> xtk_nm;
    std::optional<double> cruise_ft;
    std::optional<double> tod_nm;
    std::optional<double> constraint_ft, constraint_kt;
    std::optional<double> floor_ft;         // constraints' floors kept before their points
    bool speed_limits = true;               // VMO, MMO and the overspeed warning
    std::optional<double> vfe_margin_kt;    // the speed kept this far below the flaps' VFE
    std::optional<double> hold_ft, hold_kt; // a hold's level and speed kept within
    double vmo_kt = 250, mmo = 0.55;        // the aircraft's (the runner sets them)
    std::vector<FlapLimit> vfe;             // and the flaps' limit speeds
};

// The instrument approach at the end of the route.
struct Approach {
    std::string kind;     // "ILS"
    std::string airport;  // "EDDM"
    std::string runway;   // "08L"
};

struct Flight {
    std::string aircraft = "ATR 72-500 Aerovane Pro";
    std::string model;  // empty: the folder's
    std::string keys;   // the key script, as written
    double start_lat = 0, start_lon = 0, start_heading = 0, start_elevation = 0;
    bool has_start = false;
    double fuel_percent = 50;
    std::vector<WindBand> winds;
    double autopilot_height = 400;
    std::vector<EndCondition> ends;
    double limit_s = 3 * 3600;
    double stall_s = 300;
    Checks checks;
    std::optional<Approach> approach;
    int hold_laps = 1;  // laps of a hold the crew flies before EXIT HOLD
};

struct FlightParse {
    Flight flight;
    std::vector<std::string> errors;  // "line N: ..."
    bool ok() const { return errors.empty(); }
};

FlightParse parse_flight(std::string_view text);

// The largest flight file read (a flight is a few hundred bytes).
inline constexpr std::uint64_t kFlightFileLimit = std::uint64_t{1} << 20;

}  // namespace fly
