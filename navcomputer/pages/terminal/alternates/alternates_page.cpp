// Drawing of ALTERNATE DESTS / NEAREST ARPTS and the sub-pages, and the
// registration of the pages and keys.

#include <QCoreApplication>
#include <cmath>
#include <string>

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/pages/terminal/alternates/alternates.h"
#include "platform/runtime/fixed_text.h"

namespace nc {

namespace {

// Draws the list page and the sub-pages from the alternates' or the nearest table, chosen by
// g_fmc.nearest_mode, without changing either table. Both page routines begin with draw_common for
// the title, page number, switch prompt and scratchpad, then add their own labels and data through
// cdu_text. When the Qt application starts, the hook at the end registers the page routines, the
// key handlers and a reader for the alternate count.
constexpr int kViaX = 157, kEtaX = 351;

// Changes x on a copy of a standard position, so the extra VIA and ETA columns stay level with the
// centre column of the same line.
LinePosition at_x(int index, int x) {
  LinePosition p = cdu_text().position(index);
  p.x = static_cast<std::int16_t>(x);
  return p;
}

void put(const gfx::DdFont& font, int slot, const std::string& text, std::int16_t align) {
  cdu_text().put_text(true, font, slot, text, align);
}

std::string ident_of(const AlternateEntry& e) {
  std::string s(rt::trim(rt::trim_nul_blank(e.icao.view())));
  // toupper is undefined for negative values other than EOF, hence the step through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void draw_common(const std::string& page_number) {
  using namespace line_pos;
  const bool nearest = g_fmc.nearest_mode == 1;
  put(cdu_text().font_large, title, nearest ? "NEAREST ARPTS" : "ALTERNATE DESTS", kAlignCentre);
  // The parameter hides the position of the same name, so the position needs its qualifier.
  put(cdu_text().font_small, line_pos::page_number, page_number, kAlignCentre);
  put(cdu_text().font_large, data_right(6), nearest ? "PREVIOUS >" : "NEAREST ARPTS >", kAlignRight);
  put(cdu_text().font_scratchpad, scratchpad, g_frame.scratchpad, kAlignLeft);
}

std::string page_total() {
  // One list page plus one page per alternate: three alternates give 4. A nearest search counts as
  // the list plus five airports.
  return g_fmc.nearest_mode == 1 ? "6" : std::to_string(alternate_count + 1);
}

}  // namespace

void draw_alternate_dests_page() {
  using namespace line_pos;
  CduText& out = cdu_text();
  draw_common("1 / " + page_total());
  put(out.font_small, label_left(1), "ALTN", kAlignLeft);
  out.put_text(true, out.font_small, at_x(label_centre(1), kViaX), "VIA", kAlignCentre);
  put(out.font_small, label_centre(1), "DTG", kAlignCentre);
  out.put_text(true, out.font_small, at_x(label_centre(1), kEtaX), "ETA", kAlignCentre);
  put(out.font_small, label_right(1), "FUEL", kAlignRight);
  const bool nearest = g_fmc.nearest_mode == 1;
  const int shown = nearest ? 5 : alternate_count;
  const auto& list = nearest ? nearest_list : alternate_list;
  // The second bound keeps the index inside the five-row tables even if the count were larger.
  for (int r = 0; r < shown && r < 5; ++r) {
    const AlternateEntry& e = list[static_cast<std::size_t>(r)];
    const int line = r + 1;
    put(out.font_large, data_left(line), ident_of(e), kAlignLeft);
    out.put_text(true, out.font_large, at_x(data_centre(line), kViaX), std::string(rt::trim(e.via.view())),
                 kAlignCentre);
    put(out.font_small, data_centre(line), format_alternate_distance(e.distance), kAlignCentre);
    out.put_text(true, out.font_large, at_x(data_centre(line), kEtaX), format_alternate_eta(e.eta), kAlignCentre);
  }
  if (!nearest && alternate_count < 5) put(out.font_large, data_left(alternate_count + 1), "- - - -", kAlignLeft);
}

void draw_alternate_page() {
  using namespace line_pos;
  CduText& out = cdu_text();
  const int p = g_frame.current_page;
  // Page 1600 is number 1, so sub-page 1602 with three alternates reads 3 / 4.
  draw_common(std::to_string(p - 1599) + " / " + page_total());
  put(out.font_small, label_left(1), "ALTN", kAlignLeft);
  put(out.font_small, label_left(2), "DTG", kAlignLeft);
  put(out.font_small, label_left(3), "ETA", kAlignLeft);
  put(out.font_small, label_left(4), "FUEL", kAlignLeft);
  put(out.font_small, label_centre(1), "VIA", kAlignCentre);
  put(out.font_small, label_right(1), "TRIP ALT", kAlignRight);
  put(out.font_small, label_right(2), "ACTUAL WIND", kAlignRight);
  put(out.font_large, data_centre(1), "DIRECT", kAlignCentre);
  // Sub-pages 1601 to 1605 map to rows 0 to 4. During a nearest search, or for a page outside that
  // range, the fixed texts appear without row data.
  const int i = p - 1601;
  if (g_fmc.nearest_mode == 0 && i >= 0 && i < 5) {
    const AlternateEntry& e = alternate_list[static_cast<std::size_t>(i)];
    put(out.font_large, data_left(1), ident_of(e), kAlignLeft);
    put(out.font_large, data_left(2), format_alternate_distance(e.distance), kAlignLeft);
    put(out.font_large, data_left(3), format_alternate_eta(e.eta), kAlignLeft);
  }
  // No missed approach is kept for an alternate: the page offers none.
  put(out.font_large, data_left(6), "< INDEX", kAlignLeft);
}

void register_alternate_pages() {
  register_page_routine("draw_alternate_dests_page", draw_alternate_dests_page);
  register_page_routine("draw_alternate_page", draw_alternate_page);
  register_lsk_handler("alternate_dests_lsk_1l", alternate_dests_lsk_1l);
  register_lsk_handler("alternate_dests_lsk_2l", alternate_dests_lsk_2l);
  register_lsk_handler("alternate_dests_lsk_3l", alternate_dests_lsk_3l);
  register_lsk_handler("alternate_dests_lsk_4l", alternate_dests_lsk_4l);
  register_lsk_handler("alternate_dests_lsk_5l", alternate_dests_lsk_5l);
  register_lsk_handler("find_nearest_airports", find_nearest_airports);
  // Reads the global at each call, so the receiver sees later additions and deletions rather than
  // the count at registration.
  key_services().alternates_count = [] { return static_cast<std::int32_t>(alternate_count); };
}

}  // namespace nc

namespace {
void install_alternate_pages() { nc::register_alternate_pages(); }
}  // namespace

// Qt calls the function while the QCoreApplication object is constructed, so no explicit call is
// needed, but nothing is registered before then.
Q_COREAPP_STARTUP_FUNCTION(install_alternate_pages)
