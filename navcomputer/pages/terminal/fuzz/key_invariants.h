// The invariant harness of the key-sequence fuzz target: after every key the
// target takes a picture of the FMC (the working and active routes, the
// holds, the FMC's entries, the pages' records and the gauge's blocks as
// the drained change queue left them) and hands the pictures before and
// after the key to every invariant registered here.
//
// Adding a check: a .cpp file beside the target, named *_invariants.cpp (the
// build picks every such file up), with
//
//   namespace {
//   void my_check(const nc::fuzz::KeyStep& s) {
//     NC_FUZZ_CHECK(s.after.fmc.crz_alt >= 0, "the cruise altitude is not negative");
//   }
//   const bool registered = nc::fuzz::add_invariant("my check", my_check);
//   }
//
// A failed check names its invariant, its line and the key, prints the route
// before and after and the keys of the input so far, and aborts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "navcomputer/cdu/page_records.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "sharedblocks/layout.h"

namespace nc::fuzz {

// What a key was, as the invariants tell keys apart.
enum class KeyKind {
  entry,  // a text typed and a line key pressed
  line,   // a line key pressed on whatever the scratchpad holds
  page,   // a page or function key (RTE, LEGS, CLR, NEXT ...)
  time,   // no key: time passes and the aircraft flies on
  exec,   // EXEC
  erase,  // 6L where the page offers ERASE
};

// The FMC at one moment.
struct FmcPicture {
  FlightPlan plan, active;
  std::array<HoldRecord, kHoldRecords> holds{};
  std::int16_t hold_count = 0;
  FmcState fmc;
  EntryFlags flags;
  ClimbPageRecord climb;
  CruisePageRecord cruise;
  DescentPageRecord descent;
  std::int16_t page = 0;
  std::uint8_t exec_pending = 0;
  std::string scratchpad;
  // The gauge's blocks: what the change queue has written so far.
  blocks::Image<blocks::BlockId::FlightPlan> gauge_plan;
  blocks::Image<blocks::BlockId::Performance> gauge_perf;  // as the gauge took it
  blocks::Image<blocks::BlockId::Change> gauge_change;
  // True while the working route has a discontinuity before its destination.
  bool gap = false;
};
FmcPicture take_picture();

// The FM_Performance block as the gauge uses it: the gauge takes the block
// only when Navcomputer has marked it 2 in FM_Change (perf_change), and
// answers 1; a field written without that mark reaches it at the next
// marked write.  The target's cycle keeps it; pictures show it.
blocks::Image<blocks::BlockId::Performance>& gauge_performance();

// The route as last executed (ACT): its points, holds and procedures, kept
// by the harness whenever a key leaves the route active and unmodified.
struct ExecutedRoute {
  bool known = false;
  FlightPlan plan;
  std::array<HoldRecord, kHoldRecords> holds{};
  std::int16_t hold_count = 0;
  FmcState fmc;  // the procedure names and states among it
};

struct KeyStep {
  KeyKind kind = KeyKind::page;
  std::string key;    // the key's name ("EXEC", "3L", "RTE", "" for time)
  std::string entry;  // the text typed before it (KeyKind::entry)
  const FmcPicture& before;
  const FmcPicture& after;
  // The route as last executed before this key.
  const ExecutedRoute& executed;
  // The working route as the pending direct-to or intercept found it (known
  // while one is built and not executed), and whether it was then active
  // and unmodified (fmc.route_status 1).
  const ExecutedRoute& before_direct_to;
};

using Invariant = void (*)(const KeyStep&);

// Registers a check; the result is only there to allow a namespace-scope
// registration (`const bool registered = add_invariant(...)`).
bool add_invariant(std::string_view name, Invariant check);

// Runs every registered check on the step.
void check_invariants(const KeyStep& step);

// The keys of the current input, for the failure's report.
void begin_input();
void note_key(const std::string& what);

// Reports a failed check (the invariant running, the line, what failed)
// and aborts.
[[noreturn]] void invariant_failed(int line, const char* what);

// The route's own shape, as every invariant compares it: each point's
// ident, place, type and restriction (the altitude of a point without a
// restriction is the cruise altitude or none, and follows the profile).
struct RoutePoint {
  std::string ident;
  float lat = 0, lon = 0;
  char kind = 'N';
  std::int32_t alt1 = 0, alt2 = 0;
  bool operator==(const RoutePoint&) const = default;
};
std::vector<RoutePoint> route_shape(const FlightPlan& plan);
// The route as the gauge holds it (its block carries points 0 to 98).
std::vector<RoutePoint> gauge_route_shape(const blocks::Image<blocks::BlockId::FlightPlan>& block);

// A hold as it stands for the crew: its fix, the route point it belongs to
// (by ident), its level, turn and whether it was executed.
struct HoldShape {
  std::string fix, point;
  std::int32_t level = 0;
  std::string turn;
  bool executed = false;
  bool operator==(const HoldShape&) const = default;
};
std::vector<HoldShape> hold_shapes(const FlightPlan& plan, const std::array<HoldRecord, kHoldRecords>& holds,
                                   std::int16_t count);
// The holds as the gauge holds them: their fixes' places.
std::vector<std::pair<float, float>> gauge_hold_fixes(const blocks::Image<blocks::BlockId::FlightPlan>& block);

std::string describe(const std::vector<RoutePoint>& route);

}  // namespace nc::fuzz

#define NC_FUZZ_CHECK(ok, what)                               \
  do {                                                        \
    if (!(ok)) ::nc::fuzz::invariant_failed(__LINE__, what);  \
  } while (false)
