// IDENT: the configured model, the navigation data and its validity, and
// the weight unit, which 5R toggles and saves at once.

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/pages/perf/preflight_pages.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/navdata/db_files.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/input/cdu_keys.h"
#include "platform/runtime/fixed_text.h"

namespace nc {

// Draws only from the settings, the navigation database and the scratchpad and keeps nothing
// between calls, so a unit changed by 5R appears with the next draw.
void draw_ident_page() {
  CduText& out = cdu_text();
  const NavDatabase& db = nav_database();
  const std::string period = nav_data_active_period(db.ids);
  const std::int16_t units = g_settings.Units;
  out.put_text(true, out.font_large, line_pos::title, "IDENT", kAlignCentre);
  out.put_text(true, out.font_small, line_pos::page_number, "1 / 1", kAlignCentre);
  out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_left(1), "MODEL", kAlignLeft);
  out.put_text(true, out.font_large, line_pos::data_left(1), g_settings.IdentName, kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_left(2), "NAV DATA", kAlignLeft);
  out.put_text(true, out.font_large, line_pos::data_left(2), nav_data_display_name(db.ids), kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_left(4), "OP PROGRAM", kAlignLeft);
  out.put_text(true, out.font_large, line_pos::data_left(4), "548925-08-01 (U10.3)", kAlignLeft);
  out.put_text(true, out.font_large, line_pos::data_left(6), "< INDEX", kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_right(1), "ENG RATING", kAlignRight);
  out.put_text(true, out.font_large, line_pos::data_right(1), "23.5K", kAlignRight);
  out.put_text(true, out.font_small, line_pos::label_right(2), "ACTIVE", kAlignRight);
  out.put_text(true, out.font_large, line_pos::data_right(2), period, kAlignRight);
  out.put_text(true, out.font_large, line_pos::data_right(3), period, kAlignRight);
  out.put_text(true, out.font_small, line_pos::label_right(5), "UNITS", kAlignRight);
  // A unit other than 0 or 1 leaves the field blank, which matches ident_lsk_5r: the key does
  // nothing for such a value.
  out.put_text(true, out.font_large, line_pos::data_right(5), units == 0 ? "LBS >" : units == 1 ? "KGS >" : "",
               kAlignRight);
  out.put_text(true, out.font_large, line_pos::data_right(6), "POS INIT >", kAlignRight);
  // The divider takes its height from the label line of row 6, so it stays above the bottom
  // prompts if the line positions change.
  out.draw_divider(out.position(line_pos::label_left(6)).y);
}

void ident_lsk_5r() {
  // The key toggles; it takes no entry, DELETE included.
  if (!rt::trim(g_frame.scratchpad).empty()) return show_fmc_message("INVALID ENTRY");
  // A reference, so that the toggle below writes straight into the settings that the other pages
  // read.
  std::int16_t& units = g_settings.Units;
  if (units != 0 && units != 1) return;
  // No stored weight needs converting here: PERF INIT keeps its weights in thousands of pounds and
  // applies the unit only when it reads an entry or shows a value.
  units = units == 0 ? 1 : 0;
  // Saving goes through an optional hook. With none installed the new unit still holds in memory,
  // but this key writes nothing to the configuration.
  if (key_services().write_config) key_services().write_config();
}

}  // namespace nc
