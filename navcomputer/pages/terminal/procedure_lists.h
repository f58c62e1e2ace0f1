// The procedure lists of the DEPARTURES and ARRIVALS pages, their readers
// over the SID and STAR files and the filters that narrow procedures and
// runways to one another. Readers trap their failures ("Error Number n in
// Sub <name>") and leave their list empty; filters let failures through to
// the page handler's trap.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "navcomputer/navdata/records.h"
#include "navcomputer/pages/terminal/procedure_file.h"
#include "platform/runtime/fixed_text.h"

namespace nc {

inline constexpr std::size_t kProcedureListCap = 1000;

struct ProcedureEntry {
  rt::FixedString<6> name;
};

struct ProcedureTransition {
  rt::FixedString<5> transition;
  rt::FixedString<5> runway;  // runway ident or "ALL", blank-padded
};

struct ProcedureLeg {
  rt::FixedString<5> ident;
  float lat = 0, lon = 0;
  char restriction = ' ';
  std::int32_t alt1 = 0, alt2 = 0;
};

struct ProcedureLists {
  std::vector<ProcedureEntry> sid_list, star_list;
  std::vector<ProcedureTransition> sid_transitions, star_transitions;
  std::vector<ProcedureLeg> sid_legs, star_legs;
};

extern ProcedureLists g_procedures;

// One selection group of the FMC state (departure or arrival) by reference.
struct ProcedureSelection {
  std::int16_t& procedure_state;
  std::int16_t& transition_state;
  std::int16_t& procedure_index;
  std::int16_t& transition_index;
  rt::FixedString<28>& procedure_name;
  rt::FixedString<5>& transition_name;
  std::int16_t& runway_state;
  std::int16_t& runway_index;
  rt::FixedString<5>& runway_ident;
};

ProcedureSelection departure_selection();
ProcedureSelection arrival_selection();
ProcedureSelection selection(ProcedureKind kind);
std::vector<ProcedureEntry>& procedure_list(ProcedureKind kind);
std::vector<ProcedureTransition>& transition_list(ProcedureKind kind);
std::vector<RunwayRecord>& runway_list(ProcedureKind kind);

// The file of a kind for the route's origin (SID) or destination (STAR).
std::optional<std::vector<std::uint8_t>> route_procedure_file(ProcedureKind kind);

// Readers (trapped).
void get_sids(std::string_view icao);
void get_stars(std::string_view icao);
void get_transition_sid(std::string_view sid);
void get_transition(std::string_view star);

// Filters (untrapped).
void filter_sids_by_runway(std::string_view runway);
void filter_stars_by_runway(std::string_view runway);
void filter_departure_runways_by_sid(std::string_view sid);
void filter_arrival_runways_by_star(std::string_view star);
void filter_departure_runways(std::string_view runway);  // or "ALL"
void filter_arrival_runways(std::string_view runway);

// Reloads the whole runway list of the kind's airport.
void reload_runways(ProcedureKind kind);
// Points the selection's runway_index at its runway_ident in the list as it
// now stands (unchanged when the runway is not listed); the index found.
std::optional<std::int16_t> refind_selected_runway(ProcedureKind kind);

}  // namespace nc
