// The PROGRESS page: the progress record's figures from the aircraft's
// position, clock and fuel and the route's predictions, and their texts.

#include <cmath>
#include <string>

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/perf/clock_time.h"
#include "navcomputer/pages/perf/progress/progress.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/route/progress_data.h"
#include "navcomputer/route/runway_legs.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/numeric.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"

namespace nc {

namespace fs = blocks::fs2k;
namespace ch = blocks::change;

namespace {

bool in_route(int i) { return i >= 0 && i <= kLastPlanIndex; }

constexpr std::int32_t kNoPassage = 99999;  // from_alt before any point is passed
constexpr float kNoEta = -1.0f;            // an ETA too far ahead to tell
std::size_t index_at(int i) { return static_cast<std::size_t>(i); }

// hours x 100 + minutes of the clock `minutes` from now (the fraction
// kept); kNoEta when that time cannot be told.
float eta_after(double minutes) {
  const auto& f = g_read.fs2k;
  const double t = minutes + f.get(fs::sim_minute);
  if (!std::isfinite(t)) return kNoEta;
  if (t >= 60) {
    const double whole = std::floor(t / 60);
    const auto h = hour_of_day(whole + f.get(fs::sim_hour));
    if (!h) return kNoEta;
    return static_cast<float>(*h * 100 + (t - 60 * whole));
  }
  return static_cast<float>(f.get(fs::sim_hour) * 100.0 + t);
}

std::string progress_fmt(double v, std::string_view pattern) { return rt::format(v, pattern, '.'); }
// A figure bounded to its field (`width` characters, the pattern's own when
// 0); the field's dashes where it is none.
std::string figure(double v, std::string_view pattern, std::size_t width = 0) {
  return rt::bounded_format(v, pattern, width, '.');
}

std::string ident_text(std::string_view ident) {
  const std::string t(rt::trim(ident));
  if (t == "*INTC") return "(INTC)";
  if (t.empty()) return "-----";
  return rt::to_upper(t);
}

std::string fuel_text(float thousands_lbs) {
  if (g_settings.Units == 0) return figure(thousands_lbs, "00.0");
  if (g_settings.Units == 1) return figure(lbs_to_kg(thousands_lbs), "00.0");
  return {};
}

std::string predicted_fuel(float v) { return v <= 0 ? "--.-" : fuel_text(v); }
std::string dtg_text(float d) { return d > 9.9f ? figure(d, "000", 4) : figure(d, "0.0"); }
// As every page shows an ETA (RTE DATA, DES, PROGRESS alike).
std::string eta_text(float eta) { return eta_clock_text(eta); }

std::string bearing_label(float bearing, std::string_view ident) {
  if (rt::trim(ident).empty()) return {};
  return figure(bearing, "000") + "\xB0";
}

std::string wind_text() {
  const auto& f = g_read.fs2k;
  double dir = f.get(fs::sim_wind_direction), speed = f.get(fs::sim_wind_speed);
  if (g_frame.fs2002_present == 1) {
    dir -= read_magvar(nav_database(), f.get(fs::sim_latitude), f.get(fs::sim_longitude));
    if (dir < 0) dir = 0;
    speed = rt::round_half_even(speed / 2);
  } else if (g_frame.fs2002_present != 0) {
    return {};
  }
  return figure(dir, "000") + "\xB0/ " + figure(speed, "000");
}

template <std::size_t N>
void blank_nuls(rt::FixedString<N>& text) {
  for (std::size_t i = 0; i < N; ++i)
    if (text.data()[i] == '\0') text.data()[i] = ' ';
}

}  // namespace

float eta_shift(float eta, float minutes) {
  if (!(eta >= 0) || !std::isfinite(eta) || !std::isfinite(minutes)) return kNoEta;
  const double h = std::trunc(eta / 100.0);
  double m = 60 * h + (eta - 100 * h) + minutes;
  if (m >= 1440) m -= 1440;
  if (m >= 60) {
    const double w = std::trunc(m / 60);
    return static_cast<float>(100 * w + (m - 60 * w));
  }
  return static_cast<float>(m);
}

void calc_progress() {
  ProgressData& p = g_progress;
  // The route the gauge flies, not a modification that waits for EXEC.
  const FlightPlan& plan = flown_route();
  const auto& f = g_read.fs2k;
  // Its active point too: a DIRECT TO waiting for EXEC has moved only the
  // modified route's.
  const int a = g_fmc.route_status == 2 ? plan.plan_current_point : plan_current_point();
  const int n = plan.point_count;
  const float gs_read = f.get(fs::sim_ground_speed);
  const double gs = gs_read > 0 ? gs_read : 300.0;
  const float heading = f.get(fs::sim_heading_true);

  if (in_route(a)) p.to_ident = plan.wpt_ident[index_at(a)];
  if (in_route(a + 1)) p.next_ident = plan.wpt_ident[index_at(a + 1)];
  p.dest_ident = plan.destination.icao;
  // Until a point is passed, FROM is the point before the active one (the
  // origin at first), also where the page was first drawn before the route
  // had an active point.
  const bool never_passed = p.from_fuel == 0 && p.from_alt == 0 && p.from_ata == 0;
  if (never_passed || p.from_alt == kNoPassage) {
    if (in_route(a - 1)) p.from_ident = plan.wpt_ident[index_at(a - 1)];
    p.from_alt = kNoPassage;
    p.from_ata = 99999.0f;
    p.from_fuel = 99999.0f;
  }
  if (!in_route(a)) return;  // nothing below can be computed for this point
  p.to_lat = plan.wpt_lat[index_at(a)];
  p.to_lon = plan.wpt_lon[index_at(a)];
  p.to_dtg = calc_dist_course(f.get(fs::sim_latitude), f.get(fs::sim_longitude), p.to_lat, p.to_lon);
  float course = last_true_course;
  p.to_bearing = calc_angle_diff(course, heading);
  p.to_eta = eta_after(p.to_dtg / gs * 60.0);
  p.to_fuel = static_cast<float>(f.get(fs::sim_fuel_weight) - p.to_dtg / gs * f.get(fs::sim_fuel_flow));

  if (a == n) {
    p.next_dtg = p.dest_dtg = p.to_dtg;
    p.next_fuel = p.dest_fuel = p.to_fuel;
    p.next_eta = p.dest_eta = p.to_eta;
    p.next_bearing = p.to_bearing;
    return;
  }
  if (a <= n - 1 && in_route(a + 1)) {
    p.next_dtg = p.to_dtg + plan.leg_distance[index_at(a + 1)];
    float leg = plan.leg_course[index_at(a + 1)];
    p.next_bearing = calc_angle_diff(leg, heading);
    p.next_fuel = p.to_fuel - plan.leg_fuel[index_at(a + 1)] / 1000.0f;
    p.next_eta = eta_shift(p.to_eta, plan.cum_time[index_at(a + 1)] - plan.cum_time[index_at(a)]);
  }
  // The destination's figures end at the runway, not after the missed
  // approach; once past the runway (a go-around), at the last point.
  int e = landing_point(plan);
  if (e < a) e = n;
  if (e == a) {
    p.dest_dtg = p.to_dtg;
    p.dest_fuel = p.to_fuel;
    p.dest_eta = p.to_eta;
    return;
  }
  if (e == a + 1) {
    p.dest_dtg = p.next_dtg;
    p.dest_fuel = p.next_fuel;
    p.dest_eta = p.next_eta;
    return;
  }
  const float to_end = e == n ? plan.total_distance : plan.cum_distance[index_at(e)];
  p.dest_dtg = to_end - plan.cum_distance[index_at(a)] + p.to_dtg;
  if (in_route(e)) {
    p.dest_eta = eta_shift(p.to_eta, plan.cum_time[index_at(e)] - plan.cum_time[index_at(a)]);
    double burned = 0;
    for (int j = e; j >= a + 1; --j) burned += plan.leg_fuel[index_at(j)];
    p.dest_fuel = static_cast<float>(p.to_fuel - burned / 1000.0);
  }
}

void draw_progress_page() {
  CduText& t = cdu_text();
  ProgressData& p = g_progress;
  const std::string title = g_fmc.flight_no >= 1 ? std::to_string(g_fmc.flight_no) + " PROGRESS" : " PROGRESS";
  calc_progress();
  blank_nuls(p.from_ident);
  blank_nuls(p.to_ident);
  blank_nuls(p.next_ident);
  blank_nuls(p.dest_ident);

  constexpr std::int16_t kColumnA = 195, kColumnB = 305;
  auto column = [&t](int slot, std::int16_t x, std::string_view text, bool small) {
    LinePosition pos = t.position(slot);
    pos.x = x;
    t.put_text(true, small ? t.font_small : t.font_large, pos, text, kAlignCentre);
  };

  t.put_text(true, t.font_large, line_pos::title, title, kAlignCentre);
  t.put_text(true, t.font_small, line_pos::page_number, "1 / 1", kAlignCentre);
  t.put_text(true, t.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);

  // FROM
  const bool no_from = p.from_alt == kNoPassage || g_read.change.get(ch::current_point) < 2;
  t.put_text(true, t.font_small, line_pos::label_left(1), "FROM", kAlignLeft);
  column(line_pos::label_centre(1), kColumnA, "ALT", true);
  column(line_pos::label_centre(1), kColumnB, "ATA", true);
  t.put_text(true, t.font_small, line_pos::label_right(1), "FUEL", kAlignRight);
  t.put_text(true, t.font_large, line_pos::data_left(1), ident_text(p.from_ident.view()), kAlignLeft);
  std::string alt = "-----";
  if (!no_from) alt = p.from_alt < g_fmc.trans_alt ? progress_fmt(p.from_alt, "00000") : "FL" + progress_fmt(p.from_alt / 100.0, "000");
  column(line_pos::data_centre(1), kColumnA, alt, false);
  column(line_pos::data_centre(1), kColumnB, no_from ? "---- Z" : eta_text(p.from_ata), false);
  t.put_text(true, t.font_large, line_pos::data_right(1), no_from ? "--.-" : fuel_text(p.from_fuel), kAlignRight);

  // TO, next and destination rows.
  struct Row {
    std::string_view ident;
    float dtg, eta, fuel;
  };
  const Row rows[] = {{p.to_ident.view(), p.to_dtg, p.to_eta, p.to_fuel},
                      {p.next_ident.view(), p.next_dtg, p.next_eta, p.next_fuel},
                      {p.dest_ident.view(), p.dest_dtg, p.dest_eta, p.dest_fuel}};
  for (int r = 0; r < 3; ++r) {
    const Row& row = rows[r];
    const int line = r + 2;
    const bool known = !rt::trim(row.ident).empty();
    column(line_pos::data_centre(line), kColumnA, known ? dtg_text(row.dtg) : "---", false);
    column(line_pos::data_centre(line), kColumnB, known ? eta_text(row.eta) : "---- Z", false);
    t.put_text(true, t.font_large, line_pos::data_right(line), predicted_fuel(row.fuel), kAlignRight);
  }
  t.put_text(true, t.font_small, line_pos::label_left(2), bearing_label(p.to_bearing, p.to_ident.view()), kAlignLeft);
  column(line_pos::label_centre(2), kColumnA, "DTG", true);
  column(line_pos::label_centre(2), kColumnB, "ETA", true);
  t.put_text(true, t.font_small, line_pos::label_right(2), "FUEL", kAlignRight);
  t.put_text(false, t.font_large, line_pos::data_left(2), ident_text(p.to_ident.view()), kAlignLeft);
  t.put_text(true, t.font_small, line_pos::label_left(3), bearing_label(p.next_bearing, p.next_ident.view()), kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(3), ident_text(p.next_ident.view()), kAlignLeft);
  const std::string dest(rt::trim(p.dest_ident.view()));
  t.put_text(true, t.font_large, line_pos::data_left(4), dest.empty() ? "----" : rt::to_upper(dest), kAlignLeft);

  t.put_text(true, t.font_small, line_pos::label_right(5), "FUEL QTY", kAlignRight);
  t.put_text(true, t.font_large, line_pos::data_right(5), fuel_text(g_read.fs2k.get(fs::sim_fuel_weight)), kAlignRight);
  t.put_text(true, t.font_small, line_pos::label_left(6), "WIND", kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(6), wind_text(), kAlignLeft);
  for (int slot : {line_pos::label_left(4), line_pos::label_left(5)}) t.put_text(true, t.font_small, slot, "", kAlignLeft);
  for (int slot : {line_pos::label_right(3), line_pos::label_right(4)}) t.put_text(true, t.font_small, slot, "", kAlignRight);
  t.put_text(true, t.font_large, line_pos::data_left(5), "", kAlignLeft);
}

void register_progress_page() { register_page_routine("draw_progress_page", draw_progress_page); }

}  // namespace nc
