/*
 * Turns a candidate, a kind plus a record index, into the point that an insertion writes into the
 * plan. candidate_point takes the kind's row from kKinds, which names the source and says how
 * type, name and frequency are filled, then reads that source and copies the result out. Procedure
 * and lat/lon kinds have one shared global each instead of a table, so that global must hold the
 * wanted point before the call.
 */
#include "navcomputer/route/candidates.h"

#include <algorithm>
#include <vector>

namespace nc {

CandidateList g_waypoint_candidates;
std::int16_t g_candidate_index = 0;
std::int16_t g_insert_index = 0;
std::int16_t g_return_page = 0;
std::int16_t g_activate_pressed = 0;

std::array<NamedPoint, kCreatedWaypoints> g_created_waypoints{};
std::int32_t g_created_waypoint_count = 0;
std::array<NamedPoint, kPilotWaypoints> g_pilot_waypoints{};
std::int16_t g_pilot_waypoint_count = 0;
ProcedurePoint g_procedure_point;
LatLonPoint g_latlon_point;

namespace {

using S = CandidateSource;

// A row's position must equal its kind, because candidate_point indexes the table by kind. Kinds 3
// and 5 read the same procedure point, but only 3 keeps its frequency; 5 gets "000.00".
const std::array<CandidateKindRule, 9> kKinds = {{
    {0, S::Vor, "VOR", true, false},
    {1, S::Intersection, "ISC", false, true},
    {2, S::Ndb, "NDB", true, false},
    {3, S::Procedure, "STR", true, true},
    {4, S::Pilot, "ISC", false, true},
    {5, S::Procedure, "SID", false, true},
    {6, S::LatLon, "LLN", false, true},
    {7, S::Created, "ISC", false, true},
    {8, S::Pilot, "ISC", false, true},
}};

// The count is clamped to the array, so 1200 on 1000 slots gives 1000 and a negative count gives
// 0. Idents are read through a reference, so the array must outlive the list.
template <std::size_t N>
WaypointIdentList ident_list(const std::array<NamedPoint, N>& points, std::int64_t count) {
  const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, N));
  return {n, [&points](std::size_t i) { return points[i].ident.view(); }};
}

template <class T>
const T* at(const std::vector<T>& table, std::int32_t i) {
  return i >= 0 && static_cast<std::size_t>(i) < table.size() ? &table[static_cast<std::size_t>(i)] : nullptr;
}

// The bound is the array's capacity, not the number of slots in use.
template <std::size_t N>
const NamedPoint* at(const std::array<NamedPoint, N>& table, std::int32_t i) {
  return i >= 0 && static_cast<std::size_t>(i) < N ? &table[static_cast<std::size_t>(i)] : nullptr;
}

}  // namespace

WaypointIdentList created_waypoint_list() { return ident_list(g_created_waypoints, g_created_waypoint_count); }
WaypointIdentList pilot_waypoint_list() { return ident_list(g_pilot_waypoints, g_pilot_waypoint_count); }

// With 999 points the new one goes into slot 999 and the count becomes 1000; the next call returns
// false and changes nothing. Idents are not checked for duplicates.
bool add_created_waypoint(std::string_view ident, float lat, float lon) {
  if (g_created_waypoint_count < 0 || g_created_waypoint_count >= static_cast<std::int32_t>(kCreatedWaypoints))
    return false;
  NamedPoint& p = g_created_waypoints[static_cast<std::size_t>(g_created_waypoint_count++)];
  p.ident = ident;
  p.lat = lat;
  p.lon = lon;
  return true;
}

const std::array<CandidateKindRule, 9>& candidate_kind_table() { return kKinds; }

std::optional<CandidatePoint> candidate_point(const NavDatabase& db, const WaypointCandidate& c) {
  if (c.candidate_kind < 0 || c.candidate_kind > 8) return std::nullopt;
  const CandidateKindRule& rule = kKinds[static_cast<std::size_t>(c.candidate_kind)];
  CandidatePoint out;
  // The name stays empty for sources without one; their rules all set name_is_ident, so the ident
  // takes its place below.
  std::string_view ident, name;
  std::string_view freq = "000.00";
  switch (rule.source) {
    case S::Vor:
    case S::Ndb: {
      const NavaidRecord* n = at(rule.source == S::Vor ? db.vors : db.ndbs, c.candidate_record);
      if (!n) return std::nullopt;
      ident = n->ident.view();
      name = n->name.view();
      freq = n->freq.view();
      out.lat = n->lat, out.lon = n->lon;
      break;
    }
    case S::Intersection: {
      const IntersectionRecord* x = at(db.intersections, c.candidate_record);
      if (!x) return std::nullopt;
      ident = x->ident.view();
      out.lat = x->lat, out.lon = x->lon;
      break;
    }
    // The record index plays no part here or for LatLon, so these two sources cannot fail.
    case S::Procedure:
      ident = g_procedure_point.ident.view();
      freq = g_procedure_point.freq.view();
      out.lat = g_procedure_point.lat, out.lon = g_procedure_point.lon;
      break;
    case S::LatLon:
      ident = g_latlon_point.ident.view();
      out.lat = g_latlon_point.lat, out.lon = g_latlon_point.lon;
      break;
    case S::Pilot:
    case S::Created: {
      const NamedPoint* p = rule.source == S::Pilot ? at(g_pilot_waypoints, c.candidate_record)
                                                    : at(g_created_waypoints, c.candidate_record);
      if (!p) return std::nullopt;
      ident = p->ident.view();
      out.lat = p->lat, out.lon = p->lon;
      break;
    }
  }
  out.ident = ident;
  out.name = rule.name_is_ident ? ident : name;
  out.type = rule.type;
  out.freq = rule.source_freq ? freq : std::string_view("000.00");
  return out;
}

}  // namespace nc
