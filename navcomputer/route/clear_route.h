// Taking the route apart: the origin side after a new origin, the arrival
// side after a new destination, or the whole FMC back to its empty state;
// with the zeroing operations of the route records and the reset of the
// route-related FMC entries.
#pragma once

#include <functional>
#include <string_view>

namespace nc {

// What the clearing calls of parts that come later.  An empty entry does
// nothing (load_empty_fmc: see clear_route).
struct ClearRouteHooks {
  // Loads the empty-plan template; false when the template was refused
  // (the loader shows its own message).
  std::function<bool()> load_empty_fmc;
  // The VNAV part's profile points, zeroed whole.
  std::function<void()> clear_vnav_points;
  // The CLB page's top-of-climb-passed flag := false.
  std::function<void()> reset_toc_passed;
  // The RTE page's ERASE and ACTIVATE offers withdrawn and its activation
  // mark (activated_rows_end) set to 0.
  std::function<void()> reset_rte_offers;
};
ClearRouteHooks& clear_route_hooks();

// Mode compared trimmed and upper-cased: "DEPT" keeps only the origin,
// "DEST" removes the arrival side, anything else clears everything.  The
// full clear loads the empty template (without a loader: the plan, the
// FMC entries and flags at their start values), saves the result as the
// active copies and, while all five blocks are linked and the template was
// taken, writes the four blocks with current_point 7777 and arms the panel
// re-send.
void clear_route(std::string_view mode);

// Zeroing operations.
void clear_flight_plan();
void clear_route_rows();
void clear_legs_list();
void clear_fmc_state();
// The route texts of the RTE page (all 200 positions), its ACTIVATE offer
// and activation mark.
void clear_rte_texts();

// The route-related FMC entries and entry flags of the origin-side clear.
void reset_fmc_entries();
void clear_entry_flags();

// ERASE of a route change: the route's own FMC states (built, status,
// procedures and runways, the VNAV targets along it) come back from the
// active copies; an entry that an ORIGIN change cleared (POS INIT's
// airport and gate, V1/VR/V2, the flight number) comes back unless it was
// entered again since.  Every other entry (PERF INIT, PERF LIMITS, the
// temperatures, the ratings, the CLB/CRZ/DES pages) stays as the pilot
// left it.
void restore_route_from_active();

// Removes the arrival procedure, the arrival runway and their points.
void clear_arrival();
// Deletes every route point of type "STR".
void delete_star_points();

}  // namespace nc
