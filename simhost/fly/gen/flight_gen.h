#pragma once
// Flights drawn at random from the world, seeded so that any one can be
// drawn again, in the shapes crews fly: an ILS runway of the radio stations
// (its localiser along the runway or offset from it, its glide slope at
// whatever angle the station gives up to an ATR's steep approach; the
// approach fix on the runway's extension, where RWY EXT puts it) as the
// destination, and one of these routes to it:
//  - a STAR with its restrictions and its transition to the runway, where
//    the airport has one (its last fix a restriction a few miles before an
//    approach fix low and close after it), reached direct or over a VOR and
//    an airway, now and then with a hold at its first fix;
//  - a SID with its restrictions and transition from the origin, where the
//    airport has one, then a VOR (and an airway) to a last leg that meets
//    the final course, or on to a STAR;
//  - direct a VOR (and on along an airway from it), then a last leg that
//    meets the final course (the runway's) at 30 to 90 degrees from either
//    side 3 to 8 NM before an approach fix 5 to 12 NM out, from an airport
//    70 to 200 NM away, now and then with a hold at the VOR;
//  - a short hop of 35 to 70 NM at the highest level the FMC takes for it.
// At least every other flight flies a SID or a STAR.  A wind of up to 60 kt
// (30 to 60 kt where the route turns sharply onto the last leg), every
// model, and now and then a cruise level the route is too short for (the
// top of descent met in the climb).  What a draw leaves out or changes (a
// level the FMC calls UNABLE lowered, a tailwind past what the steep glide
// slope is flown in turned round, an ILS whose data disagree) is listed
// with its reason.  Each is written as the shipped approach flights are: a
// flight file and a CDU key script that types the route from scratch.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fly::gen {

struct Runway {
    std::string ident;              // "05R", as the FMC lists it
    double lat = 0, lon = 0;        // threshold
    double heading_true = 0;
    int length_ft = 0;
};

struct Airport {
    std::string icao;
    double lat = 0, lon = 0;
    int elevation_ft = 0;
    std::vector<Runway> runways;    // in the order the FMC's runway lists show them
};

// A runway end with an ILS (localiser and glide slope) the crew can fly.
struct IlsEnd {
    std::string airport, runway;
    double course_true = 0, glide_angle = 3;
};

// A flight the runner would refuse, or could not fly as drawn, is not
// drawn: what leaves one out, the text names the ILS and says why.
struct LeftOut {
    std::string what;               // "ILS EDRZ 3"
    std::string why;                // "the airport's elevation 3710 ft ..."
};

// A VOR whose ident names no other point of the FMC's database.
struct Beacon {
    std::string ident;
    double lat = 0, lon = 0;
};

// A SID's or STAR's point with its restriction as its file gives it: 'A'
// at or above alt1, 'B' at or below alt1, 'T' at alt1, 'M' between alt2
// and alt1, ' ' none.
struct ProcedureLeg {
    std::string ident;
    double lat = 0, lon = 0;
    char restriction = ' ';
    int alt1 = 0, alt2 = 0;
};
// One record of an airport's SID or STAR file: the procedure, its
// transition and the runway it serves ("ALL": every one).
struct Procedure {
    std::string name, transition, runway;
    std::vector<ProcedureLeg> legs;
};
struct Procedures {
    std::vector<Procedure> sids, stars;  // in the files' order, as the FMC lists them
};
// One trail of an airway as the FMC's database holds it, fix after fix.
struct Airway {
    std::string name;
    std::vector<Beacon> fixes;
};

struct World {
    std::vector<Airport> airports;
    std::vector<IlsEnd> ils;
    std::vector<Beacon> beacons;
    std::map<std::string, Procedures> procedures;  // by airport
    std::vector<Airway> airways;
    std::vector<LeftOut> left_out;  // the ILS runways of the stations left out of the draws
};

// The models flown, each in its aircraft folder.
struct Model {
    const char* folder;             // "ATR 72-500 Aerovane Pro"
    const char* name;               // "72-500"
    const char* zfw;                // PERF INIT's zero-fuel weight, thousands of pounds... as typed
    int hold_top_fl;                // the highest level it holds at (210 kt in level flight)
};
// A hold is flown at 210 kt at least (RTE HOLD takes 210 to 335 kt), which
// the older engines cannot make up high: in level flight at full cruise
// power the 42-300 makes about 211 kt at FL160, 203 kt at FL170 and
// 195-203 kt at FL200; the 72-200 220 kt at FL160, 202 kt at FL190 and
// 197-199 kt at FL200; the others about 210 kt or more at FL200.
inline constexpr Model kModels[] = {
    {"ATR 42-300 Aerovane Pro", "42-300", "15.0", 160}, {"ATR 42-500 Aerovane Pro", "42-500", "15.0", 200},
    {"ATR 72-200 Aerovane Pro", "72-200", "18.5", 160}, {"ATR 72-212 Aerovane Pro", "72-212", "18.5", 200},
    {"ATR 72-500 Aerovane Pro", "72-500", "18.5", 200},
};

// The figures of the draws.
inline constexpr double kOriginLeastNm = 70, kOriginMostNm = 200;
inline constexpr double kFixLeastNm = 5, kFixMostNm = 12;        // the approach fix from the threshold
inline constexpr double kJoinLeastDeg = 30, kJoinMostDeg = 90;   // the last leg onto the final course
inline constexpr double kJoinLegLeastNm = 3, kJoinLegMostNm = 8; // the last leg's length
inline constexpr double kWindMostKt = 60;
// Its course from the runway's, at most: the world's offset localisers
// (Lydd 21 at 9.5 degrees) are all drawn; one farther off leads nowhere
// near the runway and is listed.
inline constexpr double kLocalizerOffsetMostDeg = 10;
// An ILS whose threshold lies farther than this from the airport's
// elevation is left out: the FMC's approach fix altitudes and descent are
// built on the airport's elevation, the glide path on the threshold's.
inline constexpr double kElevationAgreesFt = 300;
// A route that turns this sharply (degrees) at the last leg's start, onto
// a short leg to the approach fix, is drawn in a wind of kSharpWindLeastKt
// to kWindMostKt: the turn the wind makes hardest to fly over the ground.
inline constexpr double kSharpTurnDeg = 120, kSharpWindLeastKt = 30;
// A landing no crew would take: a tailwind down the glide slope steepens
// the descent through the air (at the approach's kApproachTasKt) past what
// the landing configuration is shown to hold its speed on
// (kSteepestAirPathDeg: the shipped steep approach flies 27.6 kt of
// tailwind down 5.5 degrees, 6.87 through the air).  A wind drawn so blows
// from the other side, as strong, and the flight lists the change.
inline constexpr double kApproachTasKt = 110, kSteepestAirPathDeg = 6.9;
inline constexpr int kLowestFl = 90, kHighestFl = 250;
inline constexpr double kTodInClimbShare = 0.2;                  // of the flights, about
inline constexpr double kHoldShare = 0.25;                       // of the flights, about: a hold at the VOR
inline constexpr double kStarHoldShare = 0.35;                   // of the STAR flights, about: a hold at its first fix
// A short hop: its origin this near, its level the highest the FMC takes
// for it (the top of climb just before the top of descent).
inline constexpr double kHopLeastNm = 35, kHopMostNm = 70;
inline constexpr int kHopLowestFl = 50;
// The leg from a STAR's last fix to the approach fix: this long, its
// descent from the fix's restriction no steeper than this, and the turn
// onto the final course at the approach fix at most this.
inline constexpr double kStarLegLeastNm = 4, kStarLegMostNm = 12, kStarLegFtPerNm = 400, kStarTurnMostDeg = 100;
// A turn at a procedure's or airway's ends, at most.
inline constexpr double kRouteTurnMostDeg = 120;

// A SID or STAR picked, with where the FMC lists it on DEPARTURES or
// ARRIVALS once the runway is picked (from 0): the procedure's row and its
// transition's.
struct PickedProcedure {
    Procedure procedure;
    int row = 0, transition_row = 0;
};
// An entry of the RTE page after the departure: direct a fix (airway
// empty), or along an airway to its exit fix; `points` the LEGS page's
// points it adds (an airway's fixes on the way and its exit).
struct RouteStep {
    std::string airway;
    Beacon to;
    std::vector<Beacon> points;
};
// A point of the route as the FMC holds it once typed: its restriction
// ('N' none, 'T' at alt1, as procedure legs), and the procedure it belongs
// to ("SID", "STR" or empty).
struct RoutePoint {
    std::string ident;
    double lat = 0, lon = 0;
    char kind = 'N';
    int alt1 = 0, alt2 = 0;
    const char* type = "";
};

// One flight drawn.
struct Drawn {
    std::uint64_t seed = 0;
    int index = 0;
    std::string name;               // "gen_<seed>_<index>"
    Model model{};
    Airport origin;
    Runway origin_runway;
    Airport destination;
    IlsEnd ils;
    int runway_row = 0;             // the destination runway's place in the FMC's list, from 0
    std::optional<PickedProcedure> sid, star;
    std::vector<RouteStep> steps;   // RTE's entries after the departure (the SID)
    bool short_hop = false;
    Beacon via;                     // the point before the last leg's start (the VOR, or an airway's exit)
    double fix_nm = 0;              // RWY EXT
    bool has_join = true;           // a last leg from a point typed on LEGS (not after a STAR)
    double join_deg = 0;            // the turn at the approach fix onto the final course
    int join_side = 1;              // 1: the last leg comes from the right of the final course, -1 the left
    double join_leg_nm = 0;
    double join_lat = 0, join_lon = 0;  // the point the last leg starts at, as typed (a tenth of a minute)
    double route_nm = 0;            // origin, VOR, that point, the fix, the threshold
    int cruise_fl = 0;
    bool tod_in_climb = false;      // a cruise level the route is too short for
    double wind_from = 0, wind_kt = 0;
    double sharp_deg = 0;           // the turn at the last leg's start (degrees, either way)
    int fuel_percent = 0;
    // A hold at the VOR, built on LEGS: its turns, inbound course (degrees,
    // about the route's course into the VOR turned by up to 180), a minute's
    // legs at 210 kt, the laps flown before EXIT HOLD; only at a cruise
    // level where the model makes 210 kt.
    bool hold = false;
    Beacon hold_fix;                // the VOR, or the STAR's first fix
    char hold_turns = 'R';
    int hold_inbound = 0;
    int hold_laps = 1;
    // What the draw changed from what it drew, each with its reason (a
    // cruise level lowered, a wind turned round).
    std::vector<std::string> changes;
};

// The route as the key script types it, from the origin's runway to the
// threshold: the SID's points, the RTE entries', the STAR's, the last
// leg's start, the approach fix and the threshold.
std::vector<RoutePoint> route_points(const Drawn& d);
// Whether a flight flies a SID or a STAR with restrictions.
bool flies_restricted_procedure(const Drawn& d);

// The flight `index` of the draws of `seed`; none when the world has no
// ILS runway with an airport in reach.  A draw the runner would refuse
// (refused_by_runner) is drawn again, and what left it out is added to
// `left_out` where one is given.
std::optional<Drawn> draw(const World& world, std::uint64_t seed, int index, std::vector<LeftOut>* left_out = nullptr);
// Why the flight runner would refuse the flight file drawn (its parser's
// first error); empty when it takes it.
std::string refused_by_runner(const Drawn& d);
// The wind's part along the landing (positive: a tailwind), and the descent's
// angle through the air on the glide slope with it.
double landing_tailwind_kt(const Drawn& d);
double air_path_deg(const Drawn& d);
// The localiser's course less the runway's, degrees (-180 to 180).
double localiser_offset_deg(const Drawn& d);

// The key script's check after each entry: the scratchpad is empty, the
// FMC took what was typed.
inline constexpr const char* kEntryTaken = "expect scratchpad";

// The flight file and the CDU key script (NAME.cdu beside it).
std::string flight_text(const Drawn& d);
std::string cdu_text(const Drawn& d);

// A latitude and longitude as the CDU takes them: "N1920.0W09909.0".
std::string latlon_text(double lat, double lon);
// A position `nm` from a point along a true bearing (a sphere).
void move_by(double lat, double lon, double bearing_deg, double nm, double& out_lat, double& out_lon);

}  // namespace fly::gen
