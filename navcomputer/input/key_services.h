// What the CDU keys call in parts that come later (route model, terminal
// procedures, holds, gate jump, help, chart view, menu, window resize,
// tutorial).  Each part fills its entries when it starts; an empty entry
// does nothing, or gives the stated default.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nc {

struct KeyServices {
  // --- Route model -------------------------------------------------------
  // Index of the working route's last point (default: the route export's).
  std::function<std::int32_t()> point_count;
  // Recomputes the working route after a change.
  std::function<void()> recompute_route;
  // Copies the working route whole into its departures copy.
  std::function<void()> copy_plan_to_departures;
  // "DEPT", "DEST" or anything else (the whole route).
  std::function<void(const std::string&)> clear_route;
  // The optimum-altitude penalty after a new cruise altitude.
  std::function<void()> calc_opt_alt_penalty;
  // Moves the aircraft to the gate (gate jump).
  std::function<void()> jump_to_gate;
  // After EXEC made the route active: the route pages keep the executed
  // route as the one ERASE returns to, and withdraw ERASE.
  std::function<void()> route_executed;
  // True while the route's check calls the cruise altitude in force UNABLE:
  // the route is then not executed.
  std::function<bool()> route_cruise_altitude_unable;
  // After EXEC or ERASE of the route: the procedure pages find their
  // lists' entries for the selections the route now holds, and the
  // departure runway goes to the gauge where it has another.
  std::function<void()> procedures_follow_route;
  // Before every CDU key (mouse or PC keyboard): while the route is not
  // modified, its holds as they stand are the active route's.
  std::function<void()> before_key;

  // --- Terminal procedures, holds, alternates ----------------------------
  std::function<void(const std::string& airport)> get_sids;
  std::function<void(const std::string& airport)> get_stars;
  std::function<void(const std::string& runway)> filter_sids_by_runway;
  // RTE RUNWAY: entry `index` of the origin's whole runway list becomes the
  // departure runway, and the SID follows it (false: the runway has no
  // record to make, nothing changed).
  std::function<bool(int index)> change_departure_runway;
  std::function<void(const std::string& runway)> filter_stars_by_runway;
  std::function<void()> load_sid_charts;
  std::function<void()> load_star_charts;
  // Hold records in use, 0 to 5 (default: the route export's count).
  std::function<std::int32_t()> hold_count;
  // RTE HOLD EXEC: marks hold record `index` executed, then builds it.
  std::function<void(int index)> set_hold_executed;
  std::function<void(int index)> build_hold;
  // LEGS 6L in its HOLD AT state (the hold pages install it).
  std::function<void()> legs_hold_at;
  // SELECT DESIRED WAYPOINT left by a key without a pick (the route pages
  // give the typed ident back).
  std::function<void()> selection_left;
  // Alternates entered on ALTERNATE DESTS (default 0).
  std::function<std::int32_t()> alternates_count;

  // --- Window extras -----------------------------------------------------
  // Opens the tutorial chooser over the CDU; false when there is no tutorial.
  std::function<bool()> open_tutorial_chooser;
  // Saves the settings (the program's configuration files).
  std::function<void()> write_config;
  // Reads FM_Performance again when all five blocks are linked.
  std::function<void()> refresh_performance;
  // The PC keyboard's keys ("pc KEY [shift]" in scripts); false for an
  // unknown key name.
  std::function<bool(const std::string& key, bool shift)> press_pc_key;
};

KeyServices& key_services();

// Calls of the table with their defaults.
std::int32_t route_point_count();
std::int32_t route_hold_count();

}  // namespace nc
