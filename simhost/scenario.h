#pragma once
// Headless scenarios: a small line language that drives a host.  One
// command a line; "#" starts a comment; words are separated by blanks; a
// text in double quotes is one word.
//
//   set VAR VALUE             variable by name or token; VALUE a number,
//                             0x.. for a raw word (BCD), or "text"
//   frames N                  runs N frames (the clock moves a frame each)
//   wait MS                   moves the clock (timers, repeats, frames)
//                             (N and MS, and hold's MS, 0 to 100000000)
//   click GAUGE X Y [left|right]   press and release at gauge pixels
//   press GAUGE X Y [left|right]   press and keep the button down
//   move X Y                  drag the held button to gauge pixels
//   release
//   hold GAUGE X Y MS [left|right] press, wait MS, release
//   clickwin IDENT X Y [left|right] click at window pixels
//   open|close|toggle IDENT   panel windows by ident
//   fail N on|off             simulator failure N
//   select N                  the select mode's digit group N (0: none)
//   type KEY ...              keys typed on the simulator's keyboard: the
//                             select mode's c n a t 1-4 + = - and esc
//                             (select_keys.h)
//   env NAME "VALUE"          sets a process environment variable
//   pause on|off              the simulator's pause
//   radios on|off             the radios publish what they receive on every
//                             frame (on by default while the simulator root
//                             holds its stations; off: the variables keep
//                             what is set)
//   model on|off|flight       the aircraft and autopilot model on every frame
//                             (flight: with the point-mass flight model)
//   wind LOW_FT HIGH_FT DIR_DEG SPEED_KT   wind from DIR (true) between the
//                             two altitudes (a later band wins; calm elsewhere)
//   place LAT LON HEADING [ELEVATION_FT]   the aircraft at rest on the ground
//                             there (degrees, true heading; the ground's
//                             elevation, 0 without one)
//   trace on|off              keeps the gauge services the host calls
//                             ("print services" shows and forgets them)
//   fsuipc OFFSET SIZE VALUE  writes an FSUIPC offset (SIZE 1, 2, 4 or 8)
//   traffic SLOT ID LAT LON ALT VS   one record of the FSUIPC traffic table
//                             (SLOT 0..95; ID 0 empties it; degrees, feet,
//                             the vertical speed as the table holds it)
//   clearkeys                 forgets the recorded key events
//   clearsounds               forgets the recorded sound starts
//   reload                    unloads and loads the module again
//   reinstall [NAME=VALUE ...]  the panels rebuilt, module kept: pre-kill,
//                             post-install, post-initialize; each NAME=VALUE
//                             goes into the environment just before the
//                             post-install, so the module restores it as
//                             saved state (any switch, before its panel
//                             exists)
//   reconnect [NAME=VALUE ...]  likewise with disconnect and connect between
//                             (the values go in after the connect)
//   block BLOCK FIELD VALUE   writes one field of a shared block from
//                             outside, as the peer program does (no change
//                             code is set; write it as a field if wanted)
//   night F                   darkening of the panel pictures, 0 day to 1 dark
//   print var VAR | keys | block BLOCK FIELD | tooltip GAUGE X Y |
//         elements GAUGE | window IDENT | env NAME | gauges | fsuipc OFFSET SIZE |
//         services | sounds | drawn GAUGE | reads
//                             (reads: every variable token the module has
//                             read so far, on one line)
//   expect var VAR OP VALUE [TOL]    OP one of == != < <= > >=
//   expect key NAME [VALUE]          an event was recorded (with that value)
//   expect nokey NAME
//   expect keycount NAME N
//   expect block BLOCK FIELD OP VALUE
//   expect window IDENT open|closed
//   expect tooltip GAUGE X Y "TEXT"
//   expect env NAME "TEXT"
//   expect fsuipc OFFSET SIZE OP VALUE
//   expect element GAUGE INDEX FIELD OP VALUE [TOL]   of the last frame's records
//                             (INDEX as "print elements" numbers them; FIELD
//                             shown, picture, index, angle, x, y, fx, fy,
//                             rotation, failure, highlight: first
//                             highlighted character or -1, highlighted:
//                             how many are)
//   expect text GAUGE INDEX "TEXT"              a string element's text
//   expect drawn GAUGE "TEXT"   the module drew that text on one of the
//                             gauge's surfaces in the last frame (the mode
//                             annunciator's "LOC ", " GS*")
//   expect sound NAME playing|looping|stopped   the newest buffer labelled NAME
//                             ("IDR_STALL", "ZELTA_dt_70.wav"); playing holds
//                             for a loop too
//   expect soundcount NAME N  starts of NAME since the last clearsounds
//   expect box "TEXT"         a message box with that text was shown
//
// Headless hosts record the module's sounds on the host clock and answer
// its message boxes at once (printed to stderr).
//
// BLOCK is a mapping name ("FM_Panel") or a block name ("Panel"); FIELD a
// field name with an optional [index], or a record's member
// ("wpt[3].lat", "hold_pt[0].corner_lon[2]").  A failed expectation is reported
// and the run goes on; a line that does not parse stops it before anything
// runs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace simhost {

class Host;

struct ScenarioCommand {
    int line = 0;
    std::vector<std::string> words;
};

struct ScenarioParse {
    std::vector<ScenarioCommand> commands;
    std::vector<std::string> errors;  // "line N: ..."
};

// Splits and checks every line (words, counts, numbers, keywords).
ScenarioParse parse_scenario(std::string_view text);

// A scenario file's text; nothing, with the reason in `why`, when it is
// missing, not a regular file (a FIFO would hold the host, a link to a
// device would never end) or larger than kScenarioFileLimit.
inline constexpr std::uint64_t kScenarioFileLimit = std::uint64_t{4} << 20;
std::optional<std::string> read_scenario_file(const std::filesystem::path& file, std::string* why);

struct ScenarioResult {
    bool ok = true;         // parsed, and every expectation held
    int expectations = 0;
    int failures = 0;
    std::vector<std::string> errors;  // parse errors and failed expectations
};

// Runs a scenario on a started host, printing what it is asked to on out.
ScenarioResult run_scenario(Host& host, std::string_view text, std::ostream& out);

// Starts a host on the module of a laid-out simulator root with one aircraft
// folder's panel ("Aircraft/<folder>/panel/panel.cfg"), runs the scenario
// file and stops the host.  A root, panel or scenario that cannot be read,
// or a host that does not start, gives a result that is not ok with the
// reason written to `out`.
ScenarioResult run_module_scenario(const std::filesystem::path& simroot, std::string_view aircraft_folder,
                                   const std::filesystem::path& scenario, std::ostream& out);

}  // namespace simhost
