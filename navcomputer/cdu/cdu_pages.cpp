/*
 * Finds the drawing routine for a page in two steps: the page number gives a name from a table of
 * ranges, and the name gives the function registered under it. draw_current_page sets the text
 * colours, settles the page and runs that routine inside a trap. If no routine is registered under
 * the name, it shows the scratchpad line alone. The text record is a pointer set from outside and
 * not owned, with an empty record as fallback.
 */
#include "navcomputer/cdu/cdu_pages.h"

#include <map>
#include <string>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/panel.h"

namespace nc {

namespace {

// Both ends are included and the first matching range wins. An empty routine marks a page for
// which draw_current_page draws nothing, the same as for a number outside the table.
struct PageRange {
  std::int16_t first, last;
  std::string_view routine;
};

// In the order draw_current_page tests them.
constexpr PageRange kPages[] = {
    {0, 0, "draw_init_ref_page"},
    {5, 7, ""},
    {10, 10, "draw_ident_page"},
    {20, 20, "draw_pos_init_page"},
    {30, 30, "draw_pos_ref_page"},
    {40, 40, "draw_perf_init_page"},
    {50, 50, "draw_perf_limits_page"},
    {60, 60, "draw_takeoff_ref_page"},
    {80, 80, "draw_approach_ref_page"},
    {100, 199, "draw_route_page"},
    {200, 299, "draw_legs_page"},
    {300, 300, "draw_dep_arr_index_page"},
    {400, 499, "draw_departures_page"},
    {500, 599, "draw_arrivals_page"},
    {600, 600, "draw_progress_page"},
    {610, 610, ""},
    {700, 799, "draw_selection_page"},
    {800, 800, "draw_import_export_page"},
    {900, 999, "draw_climb_page"},
    {1000, 1099, "draw_cruise_page"},
    {1100, 1199, "draw_descent_page"},
    {1200, 1200, "draw_fix_info_page"},
    {1400, 1400, "draw_n1_limit_page"},
    {1500, 1599, "draw_rte_hold_page"},
    {1600, 1600, "draw_alternate_dests_page"},
    {1601, 1606, "draw_alternate_page"},
    {9999, 9999, "draw_fmc_settings_page"},
};

// Kept apart from kPages because the ranges differ: page 901 has a drawing routine but gets no
// title here.
struct HelpTitle {
  std::int16_t first, last;
  std::string_view title;
};

constexpr HelpTitle kHelpTitles[] = {
    {0, 0, "Initialization Reference Index"},
    {10, 10, "Indentification"},
    {20, 20, "Position Initialization"},
    {40, 40, "Performance Initialization"},
    {50, 50, "Performance Limits"},
    {60, 60, "Takeoff Reference"},
    {80, 80, "Approach Reference"},
    {100, 199, "Route"},
    {300, 300, "Departure/Arrival Index"},
    {400, 499, "Departures"},
    {500, 599, "Arrivals"},
    {600, 600, "Progress"},
    {700, 799, "Select Desired Waypoint"},
    {800, 800, "Import/Export Flight Plans"},
    {900, 900, "Climb"},
    {1000, 1000, "Cruise"},
    {1100, 1100, "Descent"},
    {1200, 1200, "Fix Information"},
    {1400, 1400, "N1 Limits"},
    {1500, 1599, "Route Hold"},
    {9999, 9999, "FMC Settings"},
};

std::map<std::string, PageRoutine, std::less<>>& routines() {
  static std::map<std::string, PageRoutine, std::less<>> r;
  return r;
}

CduText* g_text = nullptr;

// Either of the two power values is enough.
bool powered() {
  return g_read.panel.get(blocks::panel::fmc_power_a) != 0 || g_read.panel.get(blocks::panel::fmc_power_b) != 0;
}

}  // namespace

void register_page_routine(std::string_view name, PageRoutine routine) {
  if (routine) routines()[std::string(name)] = std::move(routine);
  else if (auto it = routines().find(name); it != routines().end()) routines().erase(it);
}

bool page_routine_registered(std::string_view name) { return routines().find(name) != routines().end(); }

std::string_view page_routine_name(std::int16_t page) {
  for (const PageRange& p : kPages)
    if (page >= p.first && page <= p.last) return p.routine;
  return {};
}

std::string_view help_title(std::int16_t page) {
  // The legs pages aren't in the table because their title depends on state: the hold mode is
  // asked first and wins over route data.
  if (page >= 200 && page <= 299) {
    if (g_flags.legs_hold_at_mode) return "(Route Legs) Hold At";
    if (g_fmc.legs_rte_data == 1) return "Route Data";
    return "Route Legs";
  }
  for (const HelpTitle& t : kHelpTitles)
    if (page >= t.first && page <= t.last) return t.title;
  return {};
}

CduText& cdu_text() {
  static CduText fallback;
  // Callers get a usable reference even before a text record is set. A record that was set must
  // outlive its use here.
  return g_text ? *g_text : fallback;
}

void set_cdu_text(CduText* text) { g_text = text; }

void draw_current_page(int picture_height) {
  CduText& text = cdu_text();
  // Without a target surface only the colours are skipped; the page routine still runs.
  if (gfx::Surface* s = text.target()) {
    if (powered()) {
      s->set_font_back_color(cdu_opaque_background(g_settings.cdu_intensity));
      s->set_fore_color(cdu_text_colour(g_settings.cdu_intensity));
    } else {
      // Without power, text and background get the same colour, so the page is still drawn but
      // can't be seen.
      s->set_font_back_color(kCduBackground);
      s->set_fore_color(kCduBackground);
    }
  }
  // A return inside the lambda leaves only the lambda. A false result means that the drawing was
  // broken off.
  const bool ran = rt::trap_and_leave([&] {
    std::int16_t page = g_frame.current_page;
    if (page == 80) {
      const auto& dest = cdu_services().route_destination_ident;
      std::string ident = dest ? dest() : std::string("    ");
      // A destination never written holds NULs: as blank as blanks.
      for (char& c : ident)
        if (c == '\0') c = ' ';
      // The approach page needs a destination. Without one the page number becomes 0 and nothing
      // is drawn now; the next call draws page 0. If no service supplies the ident, the four
      // blanks above lead here too.
      if (ident.substr(0, 4) == "    " || ident.empty()) {
        g_frame.current_page = 0;
        return;
      }
    }
    const std::string_view name = page_routine_name(page);
    if (name.empty()) return;
    auto it = routines().find(name);
    if (it != routines().end()) {
      // Copied so that a routine may replace or remove its own registration while it runs.
      const PageRoutine routine = it->second;
      routine();
    } else {
      // Every page shows the scratchpad line, also before its own routine
      // is there.
      text.put_text(true, text.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
    }
  });
  if (!ran) {
    // After a broken-off drawing the scale is worked out anew from the picture's height, and the
    // fonts follow it. A height of 768 gives 1.0 and 384 gives 0.5; the divisor is a double, since
    // whole-number division would give 0 for the latter.
    g_settings.window_scale = static_cast<float>(picture_height / 768.0);
    text.scale_fonts();
  }
}

}  // namespace nc
