#include "navcomputer/pages/terminal/rte_hold_page.h"

#include <cmath>
#include <optional>
#include <string>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/input/pc_keyboard.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/terminal/hold_at.h"
#include "navcomputer/pages/terminal/hold_build.h"
#include "navcomputer/pages/terminal/hold_progress.h"
#include "navcomputer/route/active_holds.h"
#include "navcomputer/route/holds.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/number_text.h"
#include "sharedblocks/change.h"
#include "sharedblocks/performance.h"

namespace nc {

namespace {

constexpr const char* kInvalidEntry = "INVALID ENTRY";
const std::string kDegree = "\xB0";

struct Shown {
  std::int16_t index;
  HoldRecord& hold;
};

// The hold of the page shown; none outside 1500 to 1504.
std::optional<Shown> shown_hold() {
  const int i = g_frame.current_page - 1500;
  if (i < 0 || i >= static_cast<int>(kHoldRecords)) return std::nullopt;
  return Shown{static_cast<std::int16_t>(i), g_holds[static_cast<std::size_t>(i)]};
}

std::string upper_trimmed(std::string_view s) {
  std::string t(rt::trim(s));
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return t;
}

std::string fmt(double v, const char* pattern) { return rt::format(v, pattern); }

// The typed number; nothing when the scratchpad holds none.
std::optional<float> typed_number() {
  try {
    const float v = parse_single(g_frame.scratchpad);
    if (std::isfinite(v)) return v;
  } catch (...) {
  }
  return std::nullopt;
}

void refuse() { show_fmc_message(kInvalidEntry); }

// An accepted entry: the scratchpad is cleared and an executed hold becomes
// a modification again.
void accept(HoldRecord& h) {
  g_frame.scratchpad.clear();
  if (hold_removal_pending(h)) cancel_hold_removal();  // the edit is the modification now
  if (h.executed != 0) h.executed = kFalse;
}

// A hold is flown within the descent row of PERF LIMITS, as it is built.
bool within_descent_limits(float knots) {
  if (g_fmc.max_des_spd > 0 && knots > g_fmc.max_des_spd) return false;
  return !(g_fmc.min_des_spd > 0 && knots < g_fmc.min_des_spd);
}

double hold_tas(const HoldRecord& h) { return calc_tas_from_ias(h.tgt_spd, h.hold_alt); }

struct Lines {
  std::string title, left[7], right[7];
  bool exit_armed = false;
};

Lines hold_lines(std::int16_t index, HoldRecord& h) {
  Lines l;
  const bool active = h.executed != 0 && h.in_hold != 0;
  const bool removal = hold_removal_pending(h);
  if (h.executed == 0 || removal) {
    l.title = "MOD RTE HOLD";
  } else if (active) {
    l.title = "ACT RTE HOLD";
    calc_hold_progress(index);
  } else {
    l.title = "RTE HOLD";
  }
  const std::string fix = upper_trimmed(h.hold_fix.view());
  const std::string turn = upper_trimmed(h.turn_dir.view());
  h.hold_fix = fix;
  h.turn_dir = turn;
  l.left[1] = fix;
  l.left[2] = turn;
  l.left[3] = fmt(h.inbd_crs, "000") + kDegree;
  l.left[4] = fmt(h.leg_time / 60.0, "#.0") + " MIN";
  l.left[5] = fmt(h.leg_dist, "00.0") + " NM";
  l.left[6] = h.executed != 0 && !removal ? "< NEXT HOLD" : "< ERASE";
  l.right[1] = fmt(h.tgt_spd, "000") + " KT";
  l.right[2] = active ? fmt(h.fix_eta, "0000") + " Z" : "- - - - Z";
  l.right[3] = "- - - - Z";
  if (active && h.hold_avail != 0) {
    const std::int32_t hours = h.hold_avail / 100;
    l.right[4] = fmt(hours, "#0") + " +" + fmt(h.hold_avail - hours * 100, "00");
  } else {
    l.right[4] = "- - -";
  }
  l.right[5] = fmt(h.best_speed, "000") + " KT";
  if (h.exit_armed != 0) {
    l.right[6] = "EXIT ARMED";
    l.exit_armed = true;
  } else if (h.in_hold != 0) {
    l.right[6] = "EXIT HOLD >";
  } else if (removal) {
    l.right[6] = "DELETED";  // EXEC removes it
  }
  return l;
}

constexpr const char* kLeftLabels[7] = {"", "FIX", "TURN DIR", "INBD CRS", "LEG TIME", "LEG DIST", ""};
constexpr const char* kRightLabels[7] = {"", "TGT SPD", "FIX ETA", "EFC TIME", "HOLD AVAIL", "BEST SPEED", ""};

}  // namespace

void draw_rte_hold_page() {
  const auto shown = shown_hold();
  if (!shown) return;
  HoldRecord& h = shown->hold;
  const Lines l = hold_lines(shown->index, h);
  CduText& out = cdu_text();
  out.put_text(true, out.font_large, line_pos::title, l.title, kAlignCentre);
  out.put_text(true, out.font_small, line_pos::page_number, "1 / 1", kAlignCentre);
  for (int j = 1; j <= 6; ++j) {
    if (*kLeftLabels[j]) out.put_text(true, out.font_small, line_pos::label_left(j), kLeftLabels[j], kAlignLeft);
    if (*kRightLabels[j]) out.put_text(true, out.font_small, line_pos::label_right(j), kRightLabels[j], kAlignRight);
    out.put_text(true, out.font_large, line_pos::data_left(j), l.left[j], kAlignLeft);
    if (!l.right[j].empty())
      out.put_text(!(j == 6 && l.exit_armed), out.font_large, line_pos::data_right(j), l.right[j], kAlignRight);
  }
  out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  out.draw_divider(out.position(line_pos::label_left(6)).y);
  if ((h.executed == 0 || hold_removal_pending(h)) && (g_cdu.exec_pending & kHoldExecBit) == 0)
    g_cdu.exec_pending |= kHoldExecBit;
}

// The fix is the hold's own: an entry here is refused, not dropped.
void rte_hold_lsk_1l() {
  if (!rt::trim(g_frame.scratchpad).empty()) refuse();
}

void rte_hold_lsk_2l() {
  const auto shown = shown_hold();
  if (!shown) return;
  const std::string_view t = rt::trim(g_frame.scratchpad);
  if (t != "R" && t != "L") return refuse();
  shown->hold.turn_dir = t;
  accept(shown->hold);
}

void rte_hold_lsk_3l() {
  const auto shown = shown_hold();
  if (!shown) return;
  const auto v = typed_number();
  if (!v) return refuse();
  const float deg = std::trunc(*v);
  if (deg < 0 || deg > 359) return refuse();
  shown->hold.inbd_crs = deg == 0 ? 0.0f : deg;
  accept(shown->hold);
}

void rte_hold_lsk_4l() {
  const auto shown = shown_hold();
  if (!shown) return;
  const auto v = typed_number();
  if (!v) return refuse();
  const float seconds = std::trunc(*v * 60.0f);
  if (!(seconds >= 60 && seconds <= 600)) return refuse();
  HoldRecord& h = shown->hold;
  h.leg_time = static_cast<std::int16_t>(seconds);
  h.leg_dist = static_cast<float>(hold_tas(h) / 60.0 / 60.0 * h.leg_time);
  accept(h);
}

void rte_hold_lsk_5l() {
  const auto shown = shown_hold();
  if (!shown) return;
  const auto v = typed_number();
  if (!v || *v < 1 || *v > 99) return refuse();
  HoldRecord& h = shown->hold;
  h.leg_dist = *v;
  // The new distance stays even when its time cannot be stored.
  const double seconds = std::nearbyint(*v / (hold_tas(h) / 60.0 / 60.0));
  if (!(seconds >= -32768 && seconds <= 32767)) return refuse();
  h.leg_time = static_cast<std::int16_t>(seconds);
  accept(h);
}

void rte_hold_lsk_1r() {
  const auto shown = shown_hold();
  if (!shown) return;
  const auto v = typed_number();
  if (!v) return refuse();
  const float knots = std::trunc(*v);
  if (knots < 210 || knots > 335 || !within_descent_limits(knots)) return refuse();
  shown->hold.tgt_spd = knots;
  accept(shown->hold);
}

void rte_hold_lsk_6l() {
  const auto shown = shown_hold();
  if (!shown) return;
  const std::int16_t i = shown->index;
  if (hold_removal_pending(shown->hold)) {
    // ERASE of a removal: the hold stays as it is flown.
    cancel_hold_removal();
    g_cdu.exec_pending &= static_cast<std::uint8_t>(~kHoldExecBit);
    g_frame.scratchpad.clear();
    g_frame.current_page = 200;
    return;
  }
  if (shown->hold.executed == 0) {
    // ERASE of a new hold takes out that hold alone: one executed earlier
    // at the same fix is still flown.
    delete_unexecuted_hold(static_cast<std::size_t>(i));
    g_cdu.exec_pending &= static_cast<std::uint8_t>(~kHoldExecBit);
    g_frame.scratchpad.clear();
    g_frame.current_page = 200;
    return;
  }
  const std::int16_t count = g_hold_count;
  if (i == count - 1 && count < static_cast<std::int16_t>(kHoldRecords)) {
    g_frame.current_page = 200;
    g_flags.legs_hold_at_mode = kTrue;
    g_current_hold_index = 0;
  } else if (i >= count - 1) {
    g_current_hold_index = 0;
    g_frame.current_page = 1500;
  } else {
    g_current_hold_index = static_cast<std::int16_t>(i + 1);
    g_frame.current_page = static_cast<std::int16_t>(1500 + i + 1);
  }
}

void rte_hold_lsk_6r() {
  const auto shown = shown_hold();
  // Only the hold being flown can be left, as the prompt offers.
  if (!shown || shown->hold.in_hold == 0 || shown->hold.exit_armed != 0) return;
  g_performance_export.set(blocks::performance::holding, 2);
  g_change_export.set(blocks::change::perf_change, 2);
  add_change("PERF", "holding");
  add_change("CHNG", "perf_change");
}

void register_hold_pages() {
  register_page_routine("draw_rte_hold_page", draw_rte_hold_page);
  register_lsk_handler("rte_hold_lsk_1l", rte_hold_lsk_1l);
  register_lsk_handler("rte_hold_lsk_2l", rte_hold_lsk_2l);
  register_lsk_handler("rte_hold_lsk_3l", rte_hold_lsk_3l);
  register_lsk_handler("rte_hold_lsk_4l", rte_hold_lsk_4l);
  register_lsk_handler("rte_hold_lsk_5l", rte_hold_lsk_5l);
  register_lsk_handler("rte_hold_lsk_6l", rte_hold_lsk_6l);
  register_lsk_handler("rte_hold_lsk_1r", rte_hold_lsk_1r);
  register_lsk_handler("rte_hold_lsk_6r", rte_hold_lsk_6r);
  // HOLD AT on LEGS 6L, unless the LEGS page has its own 6L key.
  if (!lsk_handler_registered("legs_lsk_6l")) register_lsk_handler("legs_lsk_6l", legs_hold_at_key);
  key_services().legs_hold_at = legs_hold_at_key;
  register_hold_commands();
  key_services().build_hold = [](int index) {
    auto i = static_cast<std::int16_t>(index);
    // EXEC of a removal takes the hold out (and sends the holds that stay).
    // Either is executed on the active route too while a modification of
    // the route waits, and the gauge gets the holds of the route it flies.
    if (i < 0 || i >= static_cast<std::int16_t>(kHoldRecords)) return;
    const std::string fix(g_holds[static_cast<std::size_t>(i)].hold_fix.view());
    if (hold_removal_pending(g_holds[static_cast<std::size_t>(i)])) {
      delete_hold(fix);
      g_frame.current_page = 200;
    } else {
      build_hold(i);
    }
    if (g_fmc.route_status != 2) return;
    execute_hold_on_active_route(fix);
    send_holds();
  };
  // The PC keyboard's HOLD key opens the hold shown last.
  pc_keyboard_services().hold_index = [] { return g_current_hold_index; };
}

}  // namespace nc
