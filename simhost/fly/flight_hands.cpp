#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/panel/variables.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"
#include "simhost/angles.h"
#include "simhost/fly/flight_check_hold.h"
#include "simhost/fly/flight_run.h"
#include "simhost/fly/geo.h"

namespace fly {

namespace {

namespace pv = panel::var;
namespace fp = blocks::flight_plan;
namespace pn = blocks::panel;
namespace pf = blocks::performance;
using blocks::BlockId;
using simhost::heading_bug_of;

// Autopilot panel points (gauge pixels) of the pilot's pushes.
constexpr const char* kEngageAutopilot = "click APLT 115 67\n";
constexpr const char* kNavPush = "click APLT 15 80\n";
constexpr const char* kIasPush = "click APLT 77 69\n";
constexpr const char* kVsPush = "click APLT 77 85\n";
constexpr const char* kWheelDown = "click APLT 98 70\n";  // nose down: VS 100 ft/min more down
constexpr const char* kWheelUp = "click APLT 98 110\n";
constexpr const char* kAltPush = "click APLT 77 103\n";
constexpr const char* kVnavPush = "click APLT 77 119\n";
constexpr const char* kAppPush = "click APLT 24 103\n";
constexpr const char* kHdgPush = "click APLT 24 69\n";
// The display panel's navigation source: VOR/LOC (the localiser).
constexpr const char* kVorLocSource = "click DSPP 318 49\n";
// The selected heading's knob (NAV 1 head's right knob): the left button a
// degree, the right one ten.
constexpr const char* kHeadingLeft = "click NAV1 40 74";
constexpr const char* kHeadingRight = "click NAV1 54 74";
// The ALT SEL knob (NAV 2 head's left knob): the left button a small step
// (100 ft), the right one a large step (1000 ft).
constexpr const char* kAltSelDown = "click NAV2 9 74";
constexpr const char* kAltSelUp = "click NAV2 23 74";
// The crew's hands at the top of climb and of descent: the selector's
// right button turns it one step up (three steps from anywhere reach CRZ);
// the right button on both power levers or both condition levers puts
// them into their notch, or takes them out of it.
constexpr const char* kPmgtToCruise = "click PMGT 20 15 right\nclick PMGT 20 15 right\nclick PMGT 20 15 right\n";
constexpr const char* kPowerLeversNotch = "click CSTD 319 301 right\n";
constexpr const char* kConditionLeversNotch = "click CSTD 586 293 right\n";
constexpr double kPowerLeverAtNotch = 0.7;      // the notch takes a power lever between 0.6 and 0.8
constexpr double kConditionLeverAtNotch = 0.3;  // and a condition lever between 0.2 and 0.4
constexpr int kVnavCruise = 5;                  // the VNAV phase the gauge publishes in the cruise
constexpr double kDescentBegunFt = 300;         // this far under the highest altitude flown, the descent has begun
constexpr double kHoldPassBesideNm = 2;         // a pass of a hold's fix: within this of it, inbound
constexpr double kExitAfterPassS = 30;          // EXIT HOLD this long after the last lap's pass (turning outbound)
constexpr double kHoldSpeedFlownS = 75;        // the hold's speed flown this long after its entry before any slowing

// The selected heading's knob turned from one heading to another the short
// way: tens on the right button, then degrees.
std::string heading_knob(int from, int to) {
    std::string hands;
    int turn = static_cast<int>(std::lround(std::remainder(to - from, 360.0)));
    for (; std::abs(turn) >= 10; turn -= turn > 0 ? 10 : -10) hands += std::string(turn > 0 ? kHeadingRight : kHeadingLeft) + " right\n";
    for (; turn != 0; turn -= turn > 0 ? 1 : -1) hands += std::string(turn > 0 ? kHeadingRight : kHeadingLeft) + "\n";
    return hands;
}

}  // namespace

// The pilot's part: brakes off and take-off power at the start, the
// autopilot with LNAV and VNAV at the engagement height, the MCP altitude
// set to the cruise level and dialled down for the arrival at the top of
// descent (descent_mcp_ft).
void FlightRun::pilot(const Sample& s) {
    auto& v = host_->variables();
    if (!heading_bug_) heading_bug_ = heading_bug_of(s.hdg_mag);
    if (!s.on_ground) airborne_ = true;
    max_alt_ = std::max(max_alt_, s.alt_ft);
    if (crew_ && crew_->flying()) return;  // the approach crew has the aircraft
    // Clean up: gear up once climbing away, flaps up at 1000 ft above the
    // ground (not those the approach crew lowers in a hold before the approach).
    const bool crew_configures = crew_ && crew_->slows_in_hold();
    if (airborne_ && !crew_configures && s.height_ft > 50 && s.vs_fpm > 300) v.set(pv::kGearHandle, 0);
    if (airborne_ && !crew_configures && s.height_ft > 1000 && v.number(pv::kFlapsHandle) != 0) {
        v.set(pv::kFlapsHandle, 0);
        if (o_.verbose) out_ << "fly: " << clock_text(s.t) << " flaps up\n";
    }
    if (!engaged_ && airborne_ && s.height_ft >= f_.autopilot_height) {
        scenario(kEngageAutopilot);
        scenario(kNavPush);
        engaged_ = true;
        if (o_.verbose) out_ << "fly: " << clock_text(s.t) << " autopilot and LNAV engaged at " << std::lround(s.height_ft) << " ft\n";
    }
    if (!perf_.open() || !panel_.open()) return;
    auto prf = perf_.view<BlockId::Performance>();
    auto pnl = panel_.view<BlockId::Panel>();
    // VNAV from its button once the FMC offers it (the word 0); engaged
    // when the mode logic has answered (a push unanswered is pushed again).
    if (engaged_ && !vnav_engaged_ && pnl.get(pn::vnav) == 0 && (!vnav_pushed_at_ || s.t - *vnav_pushed_at_ >= 2)) {
        if (route_.cruise_ft > 0) prf.set(pf::mcp_altitude, static_cast<float>(route_.cruise_ft));
        scenario(kVnavPush);
        vnav_pushed_at_ = s.t;
    }
    if (engaged_ && !vnav_engaged_ && pnl.get(pn::vnav) == 1) {
        vnav_engaged_ = true;
        if (o_.verbose) out_ << "fly: " << clock_text(s.t) << " VNAV engaged\n";
    }
    // The top-of-descent alert (the gauge's, which the FMC acknowledges
    // with 2; or 5 NM to the predicted point near the cruise level): the
    // MCP altitude goes down, which lets VNAV descend there.  The gauge
    // gives its alert in the climb too when the top of descent comes first.
    const bool gauge_alert = pnl.get(pn::descent_warning) != 0;
    const bool near_tod = route_.has_tod && geo::distance_nm(s.lat, s.lon, route_.tod_lat, route_.tod_lon) < 5.0;
    // At the top of climb the crew sets cruise power: the levers into their
    // notches, the selector to CRZ; power management holds the cruise
    // torque and propeller speed from then on.  When VNAV begins the
    // descent the power levers come out of the notch and VNAV's descent
    // thrust flies them.
    if (vnav_engaged_ && !cruise_power_ && route_.cruise_ft > 0 && s.vnav_state == kVnavCruise &&
        s.alt_ft > route_.cruise_ft - 100) {
        for (auto [pl, cl] : {std::pair{pv::kThrottle1, pv::kPropeller1}, std::pair{pv::kThrottle2, pv::kPropeller2}}) {
            v.set(pl, kPowerLeverAtNotch);
            v.set(cl, kConditionLeverAtNotch);
        }
        scenario(kPowerLeversNotch);
        scenario(kConditionLeversNotch);
        scenario(kPmgtToCruise);
        cruise_power_ = true;
        levers_notched_ = true;
        watch_.reset();  // power management has the levers: the watch begins again
        if (o_.verbose) out_ << "fly: " << clock_text(s.t) << " top of climb: cruise power\n";
    }
    // Until VNAV's descent flies the levers the crew watches the speed
    // against VMO and MMO, and flies the levers (out of the notch once
    // cruise power is set) when it comes close, or for the speed a
    // level-off of the climb holds.
    // In a hold, level, the crew flies the levers for the hold's speed: VNAV
    // flies no thrust there (the gauge publishes the speed it holds).
    const bool hold_speed = s.holding != 0 && route_.hold && route_.hold->speed_kt > 0 && s.vnav_state == kVnavCruise;
    // In the descent VNAV flies thrust only on its path; levelled (at a
    // restriction, a hold's level) or capturing its path it holds a speed
    // by thrust it does not fly: the crew flies the levers for it.
    const bool descent_level = descent_power_ && !ias_mode_ && pnl.get(pn::vnav) == 1 && prf.get(pf::spd_hold) == 1 &&
                               prf.get(pf::spd_var) > 0 && change_.open() &&
                               change_.view<BlockId::Change>().get(blocks::change::vguid_flag) == 0;
    if (descent_level_levers_ && !descent_level) {
        descent_level_levers_ = false;
        watch_.reset();  // VNAV's descent thrust has the levers again
    }
    // Slowing in a hold for the approach after it, the approach crew has them.
    const bool crew_levers = s.holding != 0 && crew_ && crew_->slows_in_hold();
    if (engaged_ && !crew_levers && (!descent_power_ || hold_speed || descent_level)) {
        if (!watch_) {
            const simhost::AircraftFigures& limits = host_->aircraft_model().flight_model().figures();
            watch_.emplace(limits.vmo_kt, limits.mmo);
        }
        // A level-off of the climb holds a speed (VNAV flies no thrust
        // there): the crew flies the levers for it.
        std::optional<double> hold;
        if (vnav_engaged_ && !cruise_power_ && !descent_set_ &&
            (prf.get(pf::spd_hold) == 1 || prf.get(pf::mach_hold) == 1))
            hold = prf.get(pf::spd_var);
        if (descent_level) {
            hold = prf.get(pf::spd_var);
            if (!descent_level_levers_ && o_.verbose)
                out_ << "fly: " << clock_text(s.t) << " VNAV level in the descent: the levers for " << *hold << " kt\n";
            descent_level_levers_ = true;
        }
        if (hold_speed) {
            hold = route_.hold->speed_kt;
            if (!hold_levers_ && o_.verbose) out_ << "fly: " << clock_text(s.t) << " hold: the levers for " << *hold << " kt\n";
            hold_levers_ = true;
        }
        const SpeedWatch::Hands h = watch_->step(s, v.number(pv::kThrottle1), hold);
        if (h.take_levers && levers_notched_) {
            levers_notch(false);
            if (o_.verbose) out_ << "fly: " << clock_text(s.t) << " cruise at " << std::lround(s.ias_kt) << " kt: power levers out of the notch\n";
        }
        if (h.power) v.set(pv::kThrottle1, *h.power), v.set(pv::kThrottle2, *h.power);
    }
    if (cruise_power_ && !descent_power_ &&
        ((descent_set_ && s.vnav_state != kVnavCruise) || s.alt_ft < route_.cruise_ft - 150)) {
        if (levers_notched_) levers_notch(false);
        descent_power_ = true;
        if (o_.verbose) out_ << "fly: " << clock_text(s.t) << " descent: power levers out of the notch\n";
    }
    // VNAV dropping out in the descent (near the approach) leaves the
    // autopilot holding its pitch: the crew takes the IAS mode, which holds
    // the speed of the moment down to the selected altitude.
    if (descent_set_ && !descent_begun_ && s.alt_ft < max_alt_ - kDescentBegunFt) {
        descent_begun_ = true;
        if (o_.verbose) out_ << "fly: " << clock_text(s.t) << " the descent has begun\n";
        // The stand-in has no terrain: once the descent has begun, the ground
        // under the aircraft is no higher than the destination runway's, so
        // that a descent from a high field towards a low one never meets the
        // origin's ground on the way.
        if (crew_) {
            const double destination = crew_->ils().threshold_elevation_ft / kFeetPerMetre * 256.0;
            if (destination < v.number(pv::kGroundElevation)) v.set(pv::kGroundElevation, destination);
        }
    }
    // (Not so in a hold where the approach crew, slowing for the approach
    // after it, has taken VNAV off for ALT.)
    if (descent_set_ && !ias_mode_ && !s.on_ground && pnl.get(pn::vnav) == 0 && !crew_configures) {
        scenario(kIasPush);
        ias_mode_ = true;
        if (o_.verbose) out_ << "fly: " << clock_text(s.t) << " VNAV off: IAS mode at " << std::lround(s.ias_kt) << " kt\n";
    }
    if (vnav_engaged_ && !descent_set_ && route_.cruise_ft > 0 &&
        (gauge_alert || (near_tod && s.alt_ft > route_.cruise_ft - 500))) {
        double dest_alt = 0;
        if (plan_.open()) dest_alt = plan_.view<BlockId::FlightPlan>().get(fp::dest_alt);
        const double mcp = descent_mcp_ft(route_, s, route_.goal >= 0 ? route_.goal : static_cast<int>(route_.points.size()) - 2, dest_alt);
        prf.set(pf::mcp_altitude, static_cast<float>(mcp));
        descent_set_ = true;
        if (o_.verbose) out_ << "fly: " << clock_text(s.t) << " MCP altitude down to " << mcp << " ft\n";
    }
}

// The power levers into their notch (from where they stand) or out of it.
void FlightRun::levers_notch(bool in) {
    if (in == levers_notched_) return;
    if (in) {
        auto& v = host_->variables();
        v.set(pv::kThrottle1, kPowerLeverAtNotch);
        v.set(pv::kThrottle2, kPowerLeverAtNotch);
    }
    scenario(kPowerLeversNotch);
    levers_notched_ = in;
}

// The crew in a hold: the passes of the fix inbound counted from the
// entry's end (the first), and after the laps the flight file asks for,
// EXIT HOLD once the aircraft has turned outbound (the FMC's key writes
// FM_Performance holding 2 and asks the gauge to read the block); once the
// hold is left, cruise power again where the cruise goes on.
void FlightRun::hold_crew(const Sample& s) {
    if (!route_.hold) return;
    const RouteHold& h = *route_.hold;
    if (s.holding == 0) {
        if (hold_passages_ >= 0) hold_left_ = true;
        if (hold_levers_) {
            hold_levers_ = false;
            if (cruise_power_ && !descent_power_) levers_notch(true);
            if (o_.verbose) out_ << "fly: " << clock_text(s.t) << " out of the hold\n";
        }
        return;
    }
    // Along the inbound course from the fix (positive past it) and beside it.
    const double I = h.inbound_deg * geo::kRad;
    const auto [east, north] = geo::east_north_nm(h.fix_lat, h.fix_lon, s.lat, s.lon);
    const double along = east * std::sin(I) + north * std::cos(I), beside = east * std::cos(I) - north * std::sin(I);
    const bool inbound = std::fabs(std::remainder(s.hdg_true - h.inbound_deg, 360.0)) < 90.0;
    // The entry from the heading where the hold began; the fix reached once
    // the aircraft, within a mile of it, moves away again.
    if (hold_entry_ == 0) hold_entry_ = hold_entry_for(s.hdg_true, h);
    const bool flown_out = hold_fix_.flown_out;
    hold_fix_.step(geo::distance_nm(s.lat, s.lon, h.fix_lat, h.fix_lon), std::remainder(s.hdg_true - h.inbound_deg, 360.0));
    if (hold_along_ < 0 && along >= 0 && std::fabs(beside) < kHoldPassBesideNm && inbound &&
        hold_pass_counts(hold_entry_, flown_out)) {
        ++hold_passages_;
        if (hold_passages_ == 0) hold_entry_end_t_ = s.t;
        if (o_.verbose) out_ << "fly: " << clock_text(s.t) << " hold: over " << h.fix << ", pass " << hold_passages_ << "\n";
        if (!hold_exit_asked_ && hold_passages_ >= f_.hold_laps - 1) hold_exit_due_ = s.t + kExitAfterPassS;
    }
    hold_along_ = along;
    if (!hold_exit_asked_ && hold_exit_due_ >= 0 && s.t >= hold_exit_due_ && perf_.open() && change_.open()) {
        perf_.view<BlockId::Performance>().set(pf::holding, 2);
        change_.view<BlockId::Change>().set(blocks::change::perf_change, 2);
        hold_exit_asked_ = true;
        if (o_.verbose) out_ << "fly: " << clock_text(s.t) << " hold: EXIT HOLD\n";
    }
}

// The approach: the runway's ILS from the radio stations; an error when
// there is none to fly.
std::string FlightRun::start_approach(const std::string& model) {
    if (!f_.approach) return {};
    const Approach& a = *f_.approach;
    const simhost::radio::StationTable* table = host_->radios().stations();
    if (table == nullptr) return "no radio stations (SCENERY\\radios.bin) for the approach";
    const simhost::radio::Station* loc = table->localizer(a.airport, a.runway);
    if (loc == nullptr || !loc->has_threshold) return "no ILS for " + a.airport + " " + a.runway + " in the radio stations";
    if (loc->glide < 0) return "the localiser of " + a.airport + " " + a.runway + " has no glide slope";
    IlsRunway ils;
    ils.ident = loc->ident;
    ils.frequency_mhz = loc->frequency / 100.0;
    ils.course_true = loc->course;
    ils.threshold_lat = loc->threshold.lat, ils.threshold_lon = loc->threshold.lon;
    ils.threshold_elevation_ft = loc->threshold_elevation_ft;
    ils.glide_angle = table->at(loc->glide).glide_angle;
    ils.localiser_half_deg = loc->half_width;
    ils.antenna_past_threshold_nm = geo::distance_nm(loc->pos.lat, loc->pos.lon, loc->threshold.lat, loc->threshold.lon);
    ils.antenna_lat = loc->pos.lat, ils.antenna_lon = loc->pos.lon;
    figures_ = for_glide_path(figures_, ils.glide_angle);
    crew_.emplace(a, ils, figures_);
    return {};
}

// The crew's hands on the approach: the radio, the autopilot panel, the
// flap and gear levers and the power levers.
void FlightRun::crew(const Sample& s) {
    if (!crew_) return;
    // A hold on the route before the approach is flown first: the crew
    // takes the aircraft for the approach only once it has been left.  On
    // its last lap (the exit asked), the descent begun, the crew readies the
    // descent after it (ApproachCrew::hold_step), reckoned from the hold's fix.
    const bool before_hold =
        !crew_->flying() && route_.hold && !hold_left_ && (s.holding != 0 || (s.active >= 0 && s.active <= route_.hold->point));
    // The hold's own speed is flown for a while after the entry before any
    // slowing for the approach: a hold of one lap is not slowed from its
    // start.
    const bool hold_speed_flown = hold_entry_end_t_ >= 0 && s.t >= hold_entry_end_t_ + kHoldSpeedFlownS;
    const bool last_lap = before_hold && s.holding != 0 && hold_exit_asked_ && descent_begun_ && hold_speed_flown;
    if (before_hold && !last_lap) return;
    // The readings of the hold's last lap are taken at its fix, inbound.
    Sample at = s;
    if (last_lap) {
        at.lat = route_.hold->fix_lat, at.lon = route_.hold->fix_lon, at.hdg_true = route_.hold->inbound_deg;
        at.active = route_.hold->point;
    }
    auto& v = host_->variables();
    ApproachReadings r;
    r.nav1_signal = s.nav1_signal, r.localizer = s.localizer;
    r.glide_valid = (static_cast<std::uint32_t>(v.number(46)) & 0x40u) != 0;
    r.loc_needle = v.number(pv::kNav1Deviation), r.gs_needle = v.number(pv::kGlideSlopeDeviation);
    const double magvar = v.number(pv::kMagneticVariation);
    r.magnetic_variation = magvar > 180 ? magvar - 360 : magvar;
    r.fma_lateral = s.fma_lateral, r.fma_vertical = s.fma_vertical;
    if (panel_.open()) r.vref_kt = panel_.view<BlockId::Panel>().get(pn::vref);
    // The book's Vref for the landing flaps at the weight of the moment.
    const simhost::FlightModel& model = host_->aircraft_model().flight_model();
    r.book_vref_kt = book_vref_kt(model.stall_ias_kt(figures_.landing_flaps_deg / v.flap_lever().detents().back()));
    r.final_leg = on_final_leg(route_, s, route_.goal, track_over_ground(samples_.empty() ? nullptr : &samples_.back(), s));
    r.joining = route_.goal >= 1 && s.active >= route_.goal;
    r.fix_ahead = route_.goal >= 1 && s.active == route_.goal;
    const std::vector<std::string> adu = host_->drawn_texts("APLT");
    r.vs_selected = shown_vs(adu);
    if (route_.goal > 0) r.floor_ahead_ft = floor_ahead(route_, at, route_.goal);
    if (const int runway = route_.goal + 1; route_.goal > 0 && runway < static_cast<int>(route_.points.size()))
    {
        r.route_nm = route_distance_nm(route_, at, runway);
        const RoutePoint& fix = route_.points[static_cast<std::size_t>(route_.goal)];
        const RoutePoint& threshold = route_.points[static_cast<std::size_t>(runway)];
        r.fix_nm = geo::distance_nm(fix.lat, fix.lon, threshold.lat, threshold.lon);
        r.join_deg = join_angle(route_, route_.goal, crew_->ils().course_true);
        r.fix_beside_nm = beside_localiser_nm(crew_->ils(), fix.lat, fix.lon);
        r.fix_beam_nm = beside_beam_nm(crew_->ils(), fix.lat, fix.lon);
        r.final_course_true = geo::course_deg(fix.lat, fix.lon, threshold.lat, threshold.lon);
        r.last_floor = last_floor_ahead(route_, at, route_.goal, runway);
        r.turn_ahead = turn_ahead(route_, at, route_.goal, crew_->ils().course_true);
    }
    if (last_lap && !r.route_nm) return;
    const auto before = crew_->phase();
    const bool slowing_before = crew_->slows_in_hold();
    const CrewActions a = last_lap ? crew_->hold_step(s, r, *r.route_nm, v.number(pv::kThrottle1))
                                   : crew_->step(s, r, descent_begun_, v.number(pv::kThrottle1));
    if (o_.verbose && crew_->slows_in_hold() && !slowing_before)
        out_ << "fly: " << clock_text(s.t) << " hold: slowing for the approach to " << crew_->target_kt() << " kt, "
             << std::lround(*r.route_nm * 10) / 10.0 << " NM before the threshold from the fix\n";
    // The stand-in has no terrain: from the approach on, the ground is the
    // destination runway's, not the origin's.
    if (before == ApproachCrew::Phase::Enroute && crew_->flying())
        v.set(pv::kGroundElevation, crew_->ils().threshold_elevation_ft / kFeetPerMetre * 256.0);
    std::string hands;
    char b[120];
    if (a.nav1_bcd) {
        std::snprintf(b, sizeof b, "set nav1_frequency 0x%04X\nset nav1_course %d\n", *a.nav1_bcd, a.nav1_course.value_or(0));
        hands += b;
    }
    if (a.show_pfd) hands += "open " + std::to_string(kApproachWindow) + "\n";
    // ALT SEL first: a vertical mode taken after it flies to it.
    const auto shown = shown_alt_sel(adu);
    if (a.alt_sel && shown)
        for (const int turn : alt_sel_turns(*shown, *a.alt_sel))
            hands += std::string(turn > 0 ? kAltSelUp : kAltSelDown) + (std::abs(turn) >= 1000 ? " right\n" : "\n");
    // VS taken on the panel leaves VNAV; without it, the VNAV button does.
    if (a.vnav_off && !a.push_vs) hands += kVnavPush;
    if (a.push_vs) hands += kVsPush;
    for (int i = 0; i < std::abs(a.vs_clicks); ++i) hands += a.vs_clicks < 0 ? kWheelDown : kWheelUp;
    if (a.push_alt) hands += kAltPush;
    // The second after HDG was pushed, the bug the heading hold flies looked
    // at: the knob turned on by what it still lacks.
    if (heading_checked_) {
        const double flown = v.number(pv::kAutopilotHeading);
        if (std::isfinite(flown)) heading_bug_ = heading_bug_of(flown);
        hands += heading_knob(*heading_bug_, *heading_checked_);
        heading_bug_ = *heading_checked_;
        heading_checked_.reset();
    }
    // HDG on the heading wanted: the knob turned to it first, then the
    // push, which flies the bug; then the localiser as the source, the
    // lateral mode no longer LNAV.
    if (a.heading_mag && heading_bug_) {
        hands += heading_knob(*heading_bug_, *a.heading_mag);
        heading_bug_ = *a.heading_mag;
        heading_checked_ = *a.heading_mag;
        hands += kHdgPush;
        hands += kVorLocSource;
    }
    if (a.push_nav) hands += kNavPush;
    if (a.push_app) hands += kAppPush;
    if (!hands.empty()) scenario(hands);
    if (a.flaps_deg) {
        // The lever into the detent of that setting.
        const simhost::FlapLever& lever = v.flap_lever();
        int detent = 0;
        for (int i = 1; i < static_cast<int>(lever.detents().size()); ++i)
            if (std::fabs(lever.detents()[i] - *a.flaps_deg) < std::fabs(lever.detents()[detent] - *a.flaps_deg)) detent = i;
        v.set(pv::kFlapsHandle, lever.handle(detent));
    }
    if (a.gear_down) v.set(pv::kGearHandle, 1);
    if (a.power) v.set(pv::kThrottle1, *a.power), v.set(pv::kThrottle2, *a.power);
    if (o_.verbose && (crew_->phase() != before || a.flaps_deg || a.gear_down))
        out_ << "fly: " << clock_text(s.t) << " approach phase " << static_cast<int>(crew_->phase()) << " at "
             << std::lround(s.threshold_nm * 10) / 10.0 << " NM, " << std::lround(s.above_threshold_ft) << " ft above the threshold, "
             << std::lround(s.ias_kt) << " kt, flaps " << crew_->flaps_deg() << (crew_->gear_down() ? ", gear down" : "")
             << ", LOC " << s.loc_dots << " GS " << s.gs_dots << " dot, FMA '" << s.fma_lateral << "' '" << s.fma_vertical << "', ADU";
    if (o_.verbose && (crew_->phase() != before || a.flaps_deg || a.gear_down)) {
        for (const std::string& t : host_->drawn_texts("APLT")) out_ << " '" << t << "'";
        out_ << "\n";
    }
}

}  // namespace fly
