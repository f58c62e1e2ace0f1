// The candidate list through which every new route point arrives, the
// point sources that are not navigation tables, and the kind table that
// says what an insertion makes of each kind of candidate.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/nav_database.h"
#include "platform/runtime/fixed_text.h"

namespace nc {

struct NamedPoint {
  rt::FixedString<7> ident;
  float lat = 0, lon = 0;
};

// One SID or STAR leg point at a time.
struct ProcedurePoint {
  rt::FixedString<5> ident;
  float lat = 0, lon = 0;
  rt::FixedString<6> freq;
};

// A latitude/longitude waypoint entered on LEGS.
struct LatLonPoint {
  rt::FixedString<5> ident;
  float lat = 0, lon = 0;
  std::string entry;  // the writer's own text
};

inline constexpr std::size_t kCreatedWaypoints = 1000;
inline constexpr std::size_t kPilotWaypoints = 100;

extern CandidateList g_waypoint_candidates;
extern std::int16_t g_candidate_index;   // the chosen entry of the candidate list
extern std::int16_t g_insert_index;      // plan index to insert at or delete
extern std::int16_t g_return_page;       // page the insertion shows at its end
extern std::int16_t g_activate_pressed;  // Boolean: ACTIVATE pressed on RTE

extern std::array<NamedPoint, kCreatedWaypoints> g_created_waypoints;
extern std::int32_t g_created_waypoint_count;  // also the next free slot
extern std::array<NamedPoint, kPilotWaypoints> g_pilot_waypoints;
extern std::int16_t g_pilot_waypoint_count;
extern ProcedurePoint g_procedure_point;
extern LatLonPoint g_latlon_point;

// The created and pilot lists as the ident lookup takes them.
WaypointIdentList created_waypoint_list();
WaypointIdentList pilot_waypoint_list();

// Appends a created point (false when the 1000 slots are used up).
bool add_created_waypoint(std::string_view ident, float lat, float lon);

// Where a kind's point comes from.
enum class CandidateSource : std::uint8_t { Vor, Intersection, Ndb, Procedure, Pilot, LatLon, Created };

struct CandidateKindRule {
  std::int16_t kind;
  CandidateSource source;
  std::string_view type;  // wpt_type
  bool source_freq;       // frequency from the source, else "000.00"
  bool name_is_ident;     // wpt_name: the ident again (else the navaid name)
};

// Kinds 0 to 8.
const std::array<CandidateKindRule, 9>& candidate_kind_table();

// What an insertion writes from a candidate.
struct CandidatePoint {
  rt::FixedString<7> ident;
  rt::FixedString<36> name;
  float lat = 0, lon = 0;
  rt::FixedString<3> type;
  rt::FixedString<6> freq;  // as the source has it ("." not yet replaced)
};

// The point a candidate describes; nothing for a kind outside 0 to 8 or a
// record index outside its source.
std::optional<CandidatePoint> candidate_point(const NavDatabase& db, const WaypointCandidate& candidate);

}  // namespace nc
