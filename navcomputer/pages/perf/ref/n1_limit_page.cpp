// N1 LIMIT: on the ground the takeoff and climb ratings, SEL / OAT and
// T/R ALT with the takeoff and climb N1 in force; in flight the N1 limits
// and a reduced climb.  A rating pick waits for EXEC (bit 8).

#include <cmath>
#include <string>

#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/perf/ref/ref_pages.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/numeric.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/performance.h"

namespace nc {

namespace pf = blocks::performance;
namespace ch = blocks::change;
namespace fs = blocks::fs2k;
using namespace ref_entry;

namespace {

constexpr std::uint8_t kN1Bit = 8;
constexpr const char* kToLabels[] = {"23.5K", "22K DERATE", "20K DERATE"};
constexpr const char* kToPrompts[] = {"< TO", "< TO-1", "< TO-2"};
constexpr const char* kClbPrompts[] = {"CLB >", "CLB-1 >", "CLB-2 >"};
constexpr const char* kToN1Labels[] = {"23.5K N1", "22K N1", "20K N1"};
constexpr const char* kClbN1Labels[] = {"CLB N1", "CLB-1 N1", "CLB-2 N1"};

bool rating_known(std::int16_t r) { return r >= 0 && r <= 2; }

// The rating that carries the mark, and the mark, by the executed flag.
const char* mark_for(std::int16_t rating, std::int16_t executed, std::int16_t active, std::int16_t selected,
                     const char* act, const char* sel) {
  if (executed == kTrue) return rating == active ? act : nullptr;
  if (executed == kFalse) return rating == selected ? sel : nullptr;
  return nullptr;
}

std::string n1_text(float value) { return n1_pair(value) + "%"; }

void draw_ground(CduText& t) {
  std::string sel_part = g_flags.sel_temp_entered != 0 ? rt::format(g_fmc.sel_temp, "00") : std::string("---");
  std::string oat_part = g_flags.oat_entered != 0 ? rt::format(g_fmc.oat, "00") + kDegree + "C "
                                                  : std::string(3, '\0') + kDegree + "C ";
  t.put_text(true, t.font_small, line_pos::label_left(1), "SEL / OAT", kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(1), sel_part + " / " + oat_part, kAlignLeft);
  for (std::int16_t r = 0; r < 3; ++r) {
    const int row = r + 2;
    t.put_text(true, t.font_small, line_pos::label_left(row), kToLabels[r], kAlignLeft);
    const char* to_mark = mark_for(r, g_flags.to_rating_confirmed, g_fmc.to_rating, g_fmc.to_rating_sel, " <ACT>", " <SEL>");
    t.put_text(true, t.font_large, line_pos::data_left(row), std::string(kToPrompts[r]) + (to_mark ? to_mark : ""),
               kAlignLeft);
    const char* clb_mark =
        mark_for(r, g_flags.clb_rating_confirmed, g_fmc.clb_rating, g_fmc.clb_rating_sel, "<ACT> ", "<SEL> ");
    t.put_text(true, t.font_large, line_pos::data_right(row), std::string(clb_mark ? clb_mark : "") + kClbPrompts[r],
               kAlignRight);
  }
  t.put_text(true, t.font_large, line_pos::data_left(6), "< PERF INIT", kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_right(6), "TAKEOFF >", kAlignRight);

  if (g_flags.oat_entered == kTrue) {
    takeoff_n1_step();
    t.put_text(true, t.font_small, line_pos::label_centre(1),
               rating_known(g_fmc.to_rating) ? kToN1Labels[g_fmc.to_rating] : "", kAlignCentre);
    t.put_text(true, t.font_large, line_pos::data_centre(1), g_fmc.to_n1_1 == 0 ? std::string() : 
               rt::bounded_format(g_fmc.to_n1_1, "00.0", 5) + " / " + rt::bounded_format(g_fmc.to_n1_2, "00.0", 5), kAlignCentre);
    if (rating_known(g_fmc.clb_rating)) {
      t.put_text(true, t.font_small, line_pos::label_centre(2), kClbN1Labels[g_fmc.clb_rating], kAlignCentre);
      const auto a = static_cast<float>(static_cast<double>(g_fmc.tr_alt) + g_read.fs2k.get(fs::sim_altitude));
      const float n1 = climb_n1(standard_temperature(a / 1000.0), a, g_fmc.clb_rating);
      t.put_text(true, t.font_large, line_pos::data_centre(2), n1 > 0 ? n1_pair(n1) : "", kAlignCentre);
    } else {
      t.put_text(true, t.font_small, line_pos::label_centre(2), "", kAlignCentre);
    }
  }
  t.draw_divider(t.position(line_pos::label_left(6)).y);
}

void draw_flight(CduText& t) {
  t.put_text(true, t.font_large, line_pos::data_left(1), "AUTO", kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(2), "GA", kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(3), "CON", kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(4), "CLB", kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(5), "CRZ", kAlignLeft);
  const auto reduced = [](std::int16_t rating, const char* prompt, bool mark_after) {
    const char* act = mark_after ? " <ACT>" : "<ACT> ";
    const char* sel = mark_after ? " <SEL>" : "<SEL> ";
    const char* m = nullptr;
    if (g_flags.clb_rating_confirmed == kTrue) m = g_fmc.clb_rating == rating ? act : nullptr;
    else m = g_fmc.clb_rating_sel == rating ? sel : nullptr;
    if (!m) return std::string(prompt);
    return mark_after ? std::string(prompt) + m : std::string(m) + prompt;
  };
  t.put_text(true, t.font_large, line_pos::data_left(6), reduced(1, "< CLB-1", true), kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_right(6), reduced(2, "CLB-2 >", false), kAlignRight);

  // The N1 values; without an OAT none is computed and the lines stay empty.
  float clb[3] = {0, 0, 0};
  float ga = 0, con = 0;
  const float altitude = g_read.fs2k.get(fs::sim_altitude);
  bool have_oat = false;
  if (g_flags.oat_entered == kTrue) {
    have_oat = true;
    const float theta = g_read.fs2k.get(fs::sim_temperature);
    for (std::int32_t r = 0; r < 3; ++r) clb[r] = climb_n1(theta, altitude, r);
    // The go-around limit is the one APPROACH REF shows and the gauge flies.
    ga = go_around_limit().value_or(0.0f);
  }
  if (g_flags.crz_alt_entered == kTrue)
    con = continuous_n1(standard_temperature(g_fmc.crz_alt / 1000.0), static_cast<float>(g_fmc.crz_alt));

  t.put_text(true, t.font_small, line_pos::label_right(1), "T/R ALT", kAlignRight);
  t.put_text(true, t.font_large, line_pos::data_right(1), rt::format(g_fmc.tr_alt, "0000") + " FT", kAlignRight);
  t.put_text(true, t.font_large, line_pos::data_right(2), have_oat && (ga > 0 || clb[0] > 0) ? n1_text(ga > clb[0] ? ga : clb[0]) : "",
             kAlignRight);
  t.put_text(true, t.font_large, line_pos::data_right(3), clb[0] > 0 ? n1_text(clb[0]) : "", kAlignRight);
  std::string active;
  if (rating_known(g_fmc.clb_rating) && clb[g_fmc.clb_rating] > 0) active = n1_text(clb[g_fmc.clb_rating]);
  t.put_text(true, t.font_large, line_pos::data_right(4), active, kAlignRight);
  t.put_text(true, t.font_large, line_pos::data_right(5), con > 0 ? n1_text(con) : "", kAlignRight);

  const char* title = "REDUCED CLB";
  t.put_text(true, t.font_small, line_pos::label_centre(6), title, kAlignCentre);
  const double w = t.text_width(t.font_small, title);
  const std::int16_t y = t.position(line_pos::label_left(6)).y;
  t.draw_divider_line(55, y, static_cast<std::int16_t>(rt::round_half_even(254 - w / 2)), y);
  t.draw_divider_line(static_cast<std::int16_t>(rt::round_half_even(254 + w / 2)), y, 450, y);
}

void pick_to(std::int16_t rating) {
  if (airborne()) return;
  g_fmc.to_rating_sel = rating;
  g_flags.to_rating_confirmed = kFalse;
}

void pick_clb(std::int16_t rating) {
  if (airborne()) return;
  g_fmc.clb_rating_sel = rating;
  g_flags.clb_rating_confirmed = kFalse;
}

// In flight: DELETE picks CLB, anything else the key's reduced climb.  Only
// the DELETE is used up; any other entry stays for where it belongs.
void pick_reduced(std::int16_t rating) {
  const bool deleted = rt::trim(g_frame.scratchpad) == "DELETE";
  g_fmc.clb_rating_sel = deleted ? 0 : rating;
  g_flags.clb_rating_confirmed = kFalse;
  if (deleted) g_frame.scratchpad.clear();
}

}  // namespace

bool airborne() {
  const float agl = g_read.fs2k.get(fs::sim_height_agl);
  return !std::isnan(agl) && agl > 50.0f;
}

void draw_n1_limit_page() {
  CduText& t = cdu_text();
  t.put_text(true, t.font_large, line_pos::title, "N1 LIMIT", kAlignCentre);
  t.put_text(true, t.font_small, line_pos::page_number, "1 / 1", kAlignCentre);
  t.put_text(true, t.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  if (airborne()) {
    draw_flight(t);
  } else {
    t.put_text(true, t.font_small, line_pos::label_right(1), "T/R ALT", kAlignRight);
    t.put_text(true, t.font_large, line_pos::data_right(1), rt::format(g_fmc.tr_alt, "0000") + " FT", kAlignRight);
    draw_ground(t);
  }
  if ((g_flags.to_rating_confirmed == kFalse || g_flags.clb_rating_confirmed == kFalse) &&
      (g_cdu.exec_pending & kN1Bit) == 0)
    g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending | kN1Bit);
}

// SEL / OAT, Celsius only: "/15" the OAT, "45" the SEL TEMP (needs an OAT).
void n1_limit_lsk_1l() {
  entry_trap([] {
    const std::string s = g_frame.scratchpad;
    const bool oat = !s.empty() && s[0] == '/';
    if (!oat && g_flags.oat_entered == kFalse) return show_fmc_message(kInvalidEntry);
    const auto v = number(oat ? std::string_view(s).substr(1) : std::string_view(s));
    if (!v) return show_fmc_message(kInvalidEntry);
    const double n = rt::fix(*v);
    if (!usable_airport_celsius(n)) return show_fmc_message(kInvalidEntry);
    const auto n16 = static_cast<std::int16_t>(n);
    // Stored and sent as TAKEOFF REF does: the gauge flies what the pages show.
    if (oat) store_oat(n16, to_fahrenheit(n16));
    else if (!store_sel_temp(n16, to_fahrenheit(n16))) return show_fmc_message(kInvalidEntry);
    g_frame.scratchpad.clear();
  });
}

void n1_limit_lsk_2l() { pick_to(0); }
void n1_limit_lsk_3l() { pick_to(1); }
void n1_limit_lsk_4l() { pick_to(2); }
void n1_limit_lsk_2r() { pick_clb(0); }
void n1_limit_lsk_3r() { pick_clb(1); }
void n1_limit_lsk_4r() { pick_clb(2); }

// On the ground the prompts show PERF INIT and TAKEOFF REF; the entry goes
// along, as with every page prompt.
void n1_limit_lsk_6l() {
  if (airborne()) return pick_reduced(1);
  g_frame.current_page = 40;
}

void n1_limit_lsk_6r() {
  if (airborne()) return pick_reduced(2);
  g_frame.current_page = 60;
}

// T/R ALT: 0 to 5000 ft, tested on the entry's whole part and stored
// rounded, so 5000.6 is taken as 5001 and 4999.5 as 5000; -0.9, whose whole
// part passes, is refused by its rounded value -1.
void n1_limit_lsk_1r() {
  entry_trap([] {
    const auto v = number(g_frame.scratchpad);
    if (!v) return show_fmc_message(kInvalidEntry);
    const double n = rt::fix(*v);
    if (n < 0 || n > 5000) return show_fmc_message(kInvalidEntry);
    // A negative height is refused.
    const std::int32_t alt = rt::clng(*v);
    if (alt < 0) return show_fmc_message(kInvalidEntry);
    g_fmc.tr_alt = alt;
    g_performance_export.set(pf::tr_alt, alt);
    g_change_export.set(ch::perf_change, 2);
    add_change("PERF", "tr_alt");
    add_change("CHNG", "perf_change");
    g_frame.scratchpad.clear();
  });
}

}  // namespace nc
