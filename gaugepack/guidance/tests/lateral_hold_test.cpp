// Holds flown closed-loop: the point-mass aircraft of the turn tests (the
// simulator autopilot's heading hold, 25 degrees of bank at most, rolled in
// at 5 degrees a second) arrives at a hold the FMC built, takes the entry
// its heading gives (on the FMC's entry path, or on its own when the FMC drew
// the entry of the next sector for the route's course), flies laps of the
// racetrack and leaves at the fix when the exit is asked for.  A table of holds: right and left turns, inbound
// courses from several sides so that each entry occurs, slow and fast,
// calm and in wind.  Each end of the racetrack is one turn of 180 degrees,
// no straight in its middle; the racetrack is as wide as that turn, not as
// the FMC's drawn pattern; the aircraft stays on the inbound course's
// holding side and leaves on the route.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/fmclink/tests/link_fixture.h"
#include "gaugepack/guidance/lateral.h"
#include "gaugepack/guidance/params.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp::test::hold_laps {
namespace {

using blocks::BlockId;
namespace fp = blocks::flight_plan;
namespace chg = blocks::change;
namespace prf = blocks::performance;
namespace pnl = blocks::panel;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
constexpr double kGravityNmH2 = 68625.0;

double wrap180(double a) { return std::remainder(a, 360.0); }

struct Xy {
  double east, north;  // nm from 0N 0E (a minute of arc a mile near the equator)
};
Xy along(Xy p, double course, double nm) { return {p.east + nm * std::sin(course * kRad), p.north + nm * std::cos(course * kRad)}; }

struct HoldCase {
  double inbound;   // true course to the fix
  bool left;        // left turns
  double arrival;   // the route's course to the fix
  int entry;        // the entry its heading gives: 1 parallel, 2 teardrop, 3 direct
  double tas;       // kt
  double wind_from, wind_kt;
  int drawn = 0;    // the entry the FMC drew for the route's course, when another (0: the same)
};

struct Lap {
  double width = 0;      // nm from the inbound course on the holding side, most
  double other = 0;      // nm beyond it on the other side, most
  double straight = 0;   // seconds of no turn in the middle of an end's turn
  double inbound = 0;    // nm beside the inbound course, most, over the inbound leg's last 2 nm
  double other_inbound = 0;  // nm beyond it, most, from the turn onto the inbound leg to the fix
};

struct HoldFlown {
  int entry = 0;
  double arrival_cut = 0;   // nm off the route's leg into the fix, most, from 10 nm out to the fix
  double entry_beyond = 0;  // nm beyond the inbound course, most, from the fix to the first lap
  double entry_width = 0;   // nm on the holding side, most, from the fix to the first lap
  std::vector<Lap> laps;  // the laps after the entry, fix to fix
  Lap direct_lap;         // a direct entry's: from the arrival over the fix to the fix
  bool left_hold = false;
  int current = 0;        // the active point after the exit
  double after_exit_xtk = 0;
};

class LateralHold : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    connect();
    lateral = LateralState{};
    guidance_params = GuidanceParams{};
    view<BlockId::Panel>().set(pnl::lnav, 1);
    sim_sample = SimSample{};
    sim_sample.sim_height_agl = 11000;
  }

  void put(blocks::F32<BlockId::FlightPlan> lat, blocks::F32<BlockId::FlightPlan> lon, Xy p) {
    view<BlockId::FlightPlan>().set(lat, static_cast<float>(p.north / 60.0));
    view<BlockId::FlightPlan>().set(lon, static_cast<float>(p.east / 60.0));
  }

  // The hold as the FMC builds it at route point 1: its corners at the
  // pattern width W, its guide points and its entry points.
  void build_hold(const HoldCase& c, Xy fix, double width, double leg) {
    const double s = c.left ? -1 : 1;
    const double I = c.inbound;
    const fp::HoldPt h = fp::hold_pt(0);
    const Xy c1 = along(fix, I + 90 * s, width), c2 = along(c1, I + 180, leg), c3 = along(c2, I + 270 * s, width);
    put(h.corner_lat[0], h.corner_lon[0], fix);
    put(h.corner_lat[1], h.corner_lon[1], c1);
    put(h.corner_lat[2], h.corner_lon[2], c2);
    put(h.corner_lat[3], h.corner_lon[3], c3);
    put(h.guide_lat[0], h.guide_lon[0], along(fix, I, 10));
    put(h.guide_lat[1], h.guide_lon[1], along(c1, I + 180, leg + 10));
    put(h.entry_lat[0], h.entry_lon[0], fix);
    const int drawn = c.drawn != 0 ? c.drawn : c.entry;
    view<BlockId::FlightPlan>().set(h.entry_last, drawn == 1 ? 5.0f : drawn == 2 ? 2.0f : 0.0f);
    for (int k = 1; k < 3; ++k) put(h.entry_lat[k], h.entry_lon[k], fix);
    put(h.guide_lat[2], h.guide_lon[2], fix);
    if (drawn == 2) {
      const double L = 2 * width;
      put(h.entry_lat[1], h.entry_lon[1], along(fix, I + 150 * s, L));
      put(h.guide_lat[2], h.guide_lon[2], along(fix, I + 150 * s, L + 10));
      put(h.entry_lat[2], h.entry_lon[2], along(fix, I + 180, L));
    } else if (drawn == 1) {
      const double r = width / 2, d = std::fabs(wrap180(I - c.arrival - 180));
      const double k = std::sqrt(2 * r * r - 2 * r * r * std::cos(d * kRad)), q = std::fabs(90 - d / 2);
      const Xy e1 = along(fix, c.left ? I + 90 + q : I - 90 - q, k);
      put(h.entry_lat[1], h.entry_lon[1], e1);
      put(h.entry_lat[2], h.entry_lon[2], along(e1, I + 180, leg));
      put(h.guide_lat[2], h.guide_lon[2], along(e1, I + 180, leg + 10));
    }
    auto plan = view<BlockId::FlightPlan>();
    plan.set(h.inbound_course, static_cast<float>(I));
    plan.set(h.turn_dir, c.left ? 1 : 0);
    plan.set(h.speed, 210);
    plan.set(fp::num_hold_pt, 1);
    plan.set(fp::cur_hold, 0);
  }

  // Flies from 25 nm before the fix on the arrival course: the entry, laps
  // of the racetrack (the exit asked for once `laps` are flown), the exit at
  // the fix and 20 nm on the route's next leg.
  HoldFlown fly(const HoldCase& c, int laps) {
    const Xy fix{40, 0};
    const Xy start = along(fix, c.arrival + 180, 25);
    auto plan = view<BlockId::FlightPlan>();
    const Xy dept = along(start, c.arrival + 180, 10);
    plan.set(fp::dept_lat, static_cast<float>(dept.north / 60.0));
    plan.set(fp::dept_lon, static_cast<float>(dept.east / 60.0));
    const Xy next = along(fix, c.arrival, 40);
    const Xy points[] = {start, fix, next, along(next, c.arrival, 100)};
    for (int i = 0; i < 4; ++i) {
      const fp::Wpt w = fp::wpt(static_cast<std::size_t>(i));
      put(w.lat, w.lon, points[i]);
      plan.set(w.hold_flag, 0);
    }
    plan.set(fp::num_wpt, 3);
    view<BlockId::Change>().set(chg::current_point, 1);
    plan.set(fp::current_point, 1);
    view<BlockId::Change>().set(chg::hold_status, 0);
    view<BlockId::Performance>().set(prf::holding, 0);
    // The FMC's pattern width at 210 kt near FL110, wider than the turn.
    build_hold(c, fix, 4.7, 5.0);

    const double s = c.left ? -1 : 1;
    Xy p = start;
    double heading = c.arrival, bank = 0;
    const double dt = 0.055;
    HoldFlown out;
    Lap lap;
    bool in_laps = false, in_direct = false;
    double exit_at = -1;
    int segment = -1;
    double mid_turn_still = 0;
    for (int step = 0; step < 200000; ++step) {
      sim_sample.sim_latitude = static_cast<float>(p.north / 60.0);
      sim_sample.sim_longitude = static_cast<float>(p.east / 60.0);
      const double h = heading < 0 ? heading + 360 : heading;
      sim_sample.sim_heading_true = sim_sample.sim_heading_mag = static_cast<float>(h);
      const double ve = c.tas * std::sin(heading * kRad) - c.wind_kt * std::sin(c.wind_from * kRad);
      const double vn = c.tas * std::cos(heading * kRad) - c.wind_kt * std::cos(c.wind_from * kRad);
      sim_sample.sim_tas = static_cast<float>(c.tas);
      sim_sample.sim_ground_speed = static_cast<float>(std::hypot(ve, vn));
      sim_sample.sim_wind_direction = static_cast<float>(c.wind_from);
      sim_sample.sim_wind_speed = static_cast<float>(c.wind_kt);
      sim_sample.sim_airspeed = 210;
      hold_arrival_step();
      lnav_leg_step();
      const double target = view<BlockId::Performance>().get(prf::hdg_var);
      const double wanted = std::clamp(wrap180(target - h) * 2.5, -25.0, 25.0);
      bank += std::clamp(wanted - bank, -5.0 * dt, 5.0 * dt);
      const double rate = kGravityNmH2 * std::tan(bank * kRad) / c.tas / kRad / 3600.0;
      heading = wrap180(heading + rate * dt);
      p.east += ve * dt / 3600.0;
      p.north += vn * dt / 3600.0;

      const int holding = view<BlockId::Performance>().get(prf::holding);
      if (holding != 0 && out.entry == 0 && lateral.hold_entry_ready == 1) out.entry = lateral.hold_entry_type;
      // A lap: from the fix (the inbound leg's end) to the fix.
      if (segment == 0 && lateral.hold_segment == 2) in_direct = true;
      if (segment == 4 && lateral.hold_segment == 2 && in_direct) {
        out.direct_lap = lap;
        in_direct = false;
      }
      if (segment == 4 && lateral.hold_segment == 2) {
        if (in_laps) out.laps.push_back(lap);
        in_laps = true;
        lap = Lap{};
        if (static_cast<int>(out.laps.size()) >= laps) view<BlockId::Performance>().set(prf::holding, 2);
      }
      // The way into the fix (off the route's leg), then the entry (beside
      // the inbound course) until the first lap begins.
      const double to_fix_nm = std::hypot(fix.east - p.east, fix.north - p.north);
      if (holding != 0 && lateral.hold_segment == 0 && to_fix_nm < 10)
        out.arrival_cut = std::max(out.arrival_cut, std::fabs((p.east - fix.east) * std::cos(c.arrival * kRad) -
                                                              (p.north - fix.north) * std::sin(c.arrival * kRad)));
      if (holding != 0 && lateral.hold_segment != 0 && !in_laps) {
        const double x = ((p.east - fix.east) * std::cos(c.inbound * kRad) - (p.north - fix.north) * std::sin(c.inbound * kRad)) * s;
        out.entry_beyond = std::max(out.entry_beyond, -x);
        out.entry_width = std::max(out.entry_width, x);
      }
      segment = lateral.hold_segment;
      if ((in_laps || in_direct) && holding != 0) {
        // Beside the inbound course (positive on the holding side).
        const double x = ((p.east - fix.east) * std::cos(c.inbound * kRad) - (p.north - fix.north) * std::sin(c.inbound * kRad)) * s;
        lap.width = std::max(lap.width, x);
        lap.other = std::max(lap.other, -x);
        const double to_fix = (fix.east - p.east) * std::sin(c.inbound * kRad) + (fix.north - p.north) * std::cos(c.inbound * kRad);
        if (lateral.hold_segment == 4 && to_fix > 0 && to_fix < 2) lap.inbound = std::max(lap.inbound, std::fabs(x));
        if (lateral.hold_segment == 4) lap.other_inbound = std::max(lap.other_inbound, -x);
        const double off = std::fabs(wrap180(heading - c.inbound));
        if (off > 50 && off < 130 && std::fabs(rate) < 1.0) {
          mid_turn_still += dt;
          lap.straight = std::max(lap.straight, mid_turn_still);
        } else {
          mid_turn_still = 0;
        }
      }
      if (holding == 0 && out.entry != 0 && !out.left_hold) {
        out.left_hold = true;
        exit_at = step * dt;
      }
      if (out.left_hold && step * dt > exit_at + 20.0 / c.tas * 3600.0) {
        out.current = view<BlockId::Change>().get(chg::current_point);
        out.after_exit_xtk = (p.east - fix.east) * std::cos(c.arrival * kRad) - (p.north - fix.north) * std::sin(c.arrival * kRad);
        break;
      }
    }
    return out;
  }
};

TEST_F(LateralHold, EachEntryThenRacetrackLapsOfOneTurnAtEachEndAndTheExitAtTheFix) {
  // Inbound 021 as at the found hold and other sides; arrivals that give a
  // direct, teardrop and parallel entry to each turn direction.
  const HoldCase cases[] = {
      {21, false, 21, 3, 260, 0, 0},     {21, false, 170, 2, 260, 0, 0},   {21, false, 240, 1, 260, 0, 0},
      {21, true, 21, 3, 260, 0, 0},      {21, true, 230, 2, 260, 0, 0},    {21, true, 160, 1, 260, 0, 0},
      {200, false, 140, 3, 230, 0, 0},   {200, false, 100, 1, 230, 0, 0},   {290, true, 300, 3, 300, 0, 0},   {110, false, 250, 2, 230, 0, 0},
      {21, false, 21, 3, 260, 290, 40},  {200, true, 330, 1, 260, 90, 30},  {300, false, 90, 2, 260, 180, 40},
      // The heading, drifted off the route's course by the wind, in the
      // sector next to the one the FMC drew the entry for from that course:
      // the heading's entry, its path laid out by the gauge.
      {78, true, 145, 1, 260, 267, 30, 3},  {0, false, 175, 1, 260, 265, 30, 2},  {0, false, 185, 2, 260, 95, 30, 1},
      {0, true, 185, 1, 230, 95, 30, 2},
  };
  for (const HoldCase& c : cases) {
    const std::string what = "inbound " + std::to_string(static_cast<int>(c.inbound)) + (c.left ? " left" : " right") +
                             ", arriving on " + std::to_string(static_cast<int>(c.arrival)) + " at " +
                             std::to_string(static_cast<int>(c.tas)) + " kt, wind " +
                             std::to_string(static_cast<int>(c.wind_from)) + "/" + std::to_string(static_cast<int>(c.wind_kt)) +
                             (c.drawn != 0 ? ", the FMC's entry " + std::to_string(c.drawn) : std::string());
    SCOPED_TRACE(what);
    lateral = LateralState{};
    const HoldFlown f = fly(c, 2);
    EXPECT_EQ(f.entry, c.entry);
    ASSERT_EQ(f.laps.size(), 2u);
    ASSERT_TRUE(f.left_hold);
    // The turn's diameter at the bank limit: over the ground it widens with
    // the wind behind and narrows against it.
    const double r = c.tas * c.tas / (kGravityNmH2 * std::tan(25 * kRad));
    const double r_most = (c.tas + c.wind_kt) * (c.tas + c.wind_kt) / (kGravityNmH2 * std::tan(25 * kRad));
    const double r_least = (c.tas - c.wind_kt) * (c.tas - c.wind_kt) / (kGravityNmH2 * std::tan(25 * kRad));
    for (const Lap& l : f.laps) {
      EXPECT_GE(l.width, 2 * r_least - 0.3);
      EXPECT_LE(l.width, 2 * (c.wind_kt > 0 ? r_most : r) + 0.3) << "the FMC's corners are 4.7 nm apart";
      EXPECT_LE(l.other, c.wind_kt > 0 ? 0.6 : 0.3);
      EXPECT_LE(l.straight, 2.0) << "an end of the racetrack flown as two turns";
    }
    // Out at the fix onto the route's next leg.
    EXPECT_EQ(f.current, 2);
    EXPECT_LE(std::fabs(f.after_exit_xtk), 0.3);
    EXPECT_EQ(view<BlockId::Change>().get(chg::hold_status), 5);
    EXPECT_EQ(view<BlockId::FlightPlan>().get(fp::cur_hold), fp::kNoHold);
  }
}

// A direct entry: over the fix the turn onto the outbound leg rolls out
// nearer the inbound course than the turn at its end needs (by the turn's
// radius times the cosine of the arrival's angle to the inbound course,
// and by the wind's drift), so the first lap's outbound leg goes on until
// the aircraft stands as wide as that turn: the turn rolls out on the
// inbound course, not beyond it.  Arrivals from either side of the
// inbound course and along it, right and left turns, slow and fast, calm
// and 60 kt from each quarter; every lap's inbound leg, the first one's
// too, within a tight band of the course over its last 2 nm.
TEST_F(LateralHold, DirectEntryFirstLapRollsOutOnTheInboundCourse) {
  const double offsets[] = {-45, 0, 45, 88};  // the arrival's course off the inbound course, the pattern's turn way
  const double winds[][2] = {{0, 0}, {0, 60}, {90, 60}, {180, 60}, {270, 60}};
  for (const bool left : {false, true})
    for (const double off : offsets)
      for (const double tas : {170.0, 230.0})
        for (const auto& w : winds) {
          const double inbound = left ? 250 : 21;
          const HoldCase c{inbound, left, std::fmod(inbound + (left ? -off : off) + 360.0, 360.0), 3, tas, w[0], w[1]};
          SCOPED_TRACE("inbound " + std::to_string(static_cast<int>(c.inbound)) + (left ? " left" : " right") + ", arriving on " +
                       std::to_string(static_cast<int>(c.arrival)) + " at " + std::to_string(static_cast<int>(tas)) + " kt, wind " +
                       std::to_string(static_cast<int>(w[0])) + "/" + std::to_string(static_cast<int>(w[1])));
          lateral = LateralState{};
          const HoldFlown f = fly(c, 2);
          EXPECT_EQ(f.entry, 3);
          ASSERT_EQ(f.laps.size(), 2u);
          ASSERT_TRUE(f.left_hold);
          std::vector<Lap> laps{f.direct_lap};
          laps.insert(laps.end(), f.laps.begin(), f.laps.end());
          for (std::size_t k = 0; k < laps.size(); ++k) {
            SCOPED_TRACE("lap " + std::to_string(k + 1));
            EXPECT_LE(laps[k].other, 0.35) << "beyond the inbound course, away from the pattern";
            EXPECT_LE(laps[k].other_inbound, 0.35) << "the turn onto the inbound course beyond it, away from the pattern";
            EXPECT_LE(laps[k].inbound, 0.15) << "the inbound leg's last 2 nm";
          }
        }
}

// Each entry over the ground in strong winds: arrivals that give a direct
// entry from the pattern's side (across the inbound course at 30 and 60
// degrees), a teardrop and a parallel entry (from behind and from 80
// degrees, where the arrival crosses the fix's line inbound), right and
// left turns, at the hold's 210 kt low and high (230 and 290 kt true),
// calm and with 60 kt from each of eight directions.  The way into the fix
// keeps to the route's leg within 0.3 nm (a direct entry's turn begun
// before the fix cuts it by no more); the entry swings beyond the inbound
// course, away from the pattern, by half a mile at most (a parallel
// entry's outbound leg lies there by design, a turn's diameter out); the
// lap after it is no wider than the turn at its fastest ground speed and
// keeps to the pattern's side; the hold is left at the fix onto the route.
// A direct entry crossing the inbound course at 50 degrees from the
// pattern's side, 60 kt pushing it on, at 350 kt over the ground takes most
// of both allowances (0.23 nm off the leg, 0.32 beyond the course); across
// it at 70 degrees or more at such speeds no turn at the bank's limit keeps
// within both.
TEST_F(LateralHold, EntriesInStrongWindsKeepToTheLegAndThePatternsSide) {
  struct Arrival {
    double off;  // the arrival's course from the inbound course, the pattern's turn way
    int entry;
  };
  const Arrival arrivals[] = {{-30, 3}, {-50, 3}, {150, 2}, {200, 1}, {275, 1}};
  int flown = 0;
  for (const bool left : {false, true})
    for (const Arrival& a : arrivals)
      for (const double tas : {230.0, 290.0})
        for (int w = -1; w < 8; ++w) {
          const double inbound = left ? 83 : 230;
          const double wind_from = w < 0 ? 0 : 45.0 * w + 12, wind_kt = w < 0 ? 0 : 60;
          const HoldCase c{inbound, left, std::fmod(inbound + (left ? -a.off : a.off) + 720.0, 360.0), a.entry, tas, wind_from, wind_kt};
          SCOPED_TRACE("inbound " + std::to_string(static_cast<int>(c.inbound)) + (left ? " left" : " right") + ", arriving on " +
                       std::to_string(static_cast<int>(c.arrival)) + " at " + std::to_string(static_cast<int>(tas)) + " kt, wind " +
                       std::to_string(static_cast<int>(wind_from)) + "/" + std::to_string(static_cast<int>(wind_kt)));
          lateral = LateralState{};
          const HoldFlown f = fly(c, 1);
          ++flown;
          // The entry is the heading's: the wind's crab may give the next sector's.
          if (wind_kt == 0) {
            EXPECT_EQ(f.entry, a.entry);
          }
          ASSERT_EQ(f.laps.size(), 1u);
          ASSERT_TRUE(f.left_hold);
          EXPECT_LE(f.arrival_cut, 0.3) << "off the route's leg into the fix";
          const double r_most = (tas + wind_kt) * (tas + wind_kt) / (kGravityNmH2 * std::tan(25 * kRad));
          if (f.entry != 1) {
            EXPECT_LE(f.entry_beyond, 0.5) << "the entry beyond the inbound course, away from the pattern";
          } else {
            EXPECT_LE(f.entry_beyond, 2 * r_most + 0.5) << "the parallel entry's outbound leg";
          }
          EXPECT_LE(f.laps[0].other, 0.5) << "the lap beyond the inbound course";
          EXPECT_LE(f.laps[0].width, 2 * r_most + 0.5) << "the lap wider than its turn";
          // Left at the fix onto the route's next leg (the turn onto it,
          // up to a reversal, is the route's own fly-by).
          EXPECT_EQ(f.current, 2);
        }
  EXPECT_EQ(flown, 180);
}

// A direct entry fast and steeply across the inbound course from the
// pattern's side (55 to 75 degrees, at the hold's speed from low to high
// levels, 230 to 300 kt true, calm and 60 kt from each of eight
// directions): the entry's swing beyond the inbound course, away from the
// pattern, within half a mile, the fix passed within half a mile of the
// route's leg into it, and the lap after it on the pattern's side.  At 280
// kt and more, 65 degrees and more across with the wind pushing on across,
// keeping the leg within 0.3 nm swings the entry 0.52 to 0.61 nm beyond.
TEST_F(LateralHold, DirectEntriesSteeplyAcrossKeepThePatternsSide) {
  const double offsets[] = {-55, -65, -70, -75};  // the arrival's course from the inbound course, the pattern's turn way
  int direct = 0;
  for (const bool left : {false, true})
    for (const double off : offsets)
      for (const double tas : {230.0, 283.0, 300.0})
        for (int w = -1; w < 8; ++w) {
          const double inbound = left ? 248 : 230;
          const double wind_from = w < 0 ? 0 : 45.0 * w + 12, wind_kt = w < 0 ? 0 : 60;
          const HoldCase c{inbound, left, std::fmod(inbound + (left ? -off : off) + 720.0, 360.0), 3, tas, wind_from, wind_kt};
          SCOPED_TRACE("inbound " + std::to_string(static_cast<int>(c.inbound)) + (left ? " left" : " right") + ", arriving on " +
                       std::to_string(static_cast<int>(c.arrival)) + " at " + std::to_string(static_cast<int>(tas)) + " kt, wind " +
                       std::to_string(static_cast<int>(wind_from)) + "/" + std::to_string(static_cast<int>(wind_kt)));
          lateral = LateralState{};
          const HoldFlown f = fly(c, 1);
          // Crabbed 75 degrees across, the heading may lie in the parallel sector.
          if (f.entry != 3) continue;
          ++direct;
          ASSERT_EQ(f.laps.size(), 1u);
          ASSERT_TRUE(f.left_hold);
          EXPECT_LE(f.entry_beyond, 0.5) << "the entry beyond the inbound course, away from the pattern";
          EXPECT_LE(f.arrival_cut, 0.5) << "off the route's leg into the fix";
          EXPECT_LE(f.direct_lap.other, 0.5) << "the turn at the fix beyond the inbound course";
          EXPECT_LE(f.laps[0].other, 0.5) << "the lap beyond the inbound course";
          EXPECT_EQ(f.current, 2);
        }
  EXPECT_GE(direct, 130);
}

}  // namespace
}  // namespace gp::test::hold_laps
