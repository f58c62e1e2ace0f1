#include "simhost/fly/runner.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <tuple>
#include <fstream>
#include <sstream>

#include "navcomputer/navdata/records.h"
#include "navcomputer/script/script_file.h"
#include "platform/panel/variables.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/output_place.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/program.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/windows.h"
#include "sharedblocks/catalog.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"
#include "simhost/fly/approach.h"
#include "simhost/fly/flight_check.h"
#include "simhost/fly/flight_check_approach.h"
#include "simhost/fly/flight_file.h"
#include "simhost/fly/flight_log.h"
#include "simhost/fly/geo.h"
#include "simhost/fly/run_parts.h"
#include "simhost/fly/runway_check.h"
#include "simhost/fly/speed_watch.h"
#include "simhost/fly/track_png.h"
#include "simhost/fuel_tanks.h"
#include "simhost/host.h"
#include "simhost/panel_config.h"
#include "simhost/scenario.h"
#include "simhost/fly/flight_run.h"

namespace fly {

namespace {

namespace fsys = std::filesystem;
namespace pv = panel::var;
namespace fp = blocks::flight_plan;
namespace pn = blocks::panel;
namespace pf = blocks::performance;
namespace ch = blocks::change;
using blocks::BlockId;

constexpr double kLatUnit = 8.998425275459816e-06;   // variable 71 to degrees
constexpr double kLonUnit = 1.2789763768842566e-12;  // variable 72 to degrees (0 to 360)
constexpr double kFpmPerUnit = 0.7689468503937007;   // variable 65 to feet per minute
constexpr double kTakeoffFlaps = 16383.0 * 15.0 / 33.0;  // the lever at 15 of its 33 degrees

// The flight deck the runner needs: the master gauge (systems, power
// management, LNAV coupling), the FMC gauge (link and guidance, and the
// click that starts Navcomputer), the sound gauge (the warnings the runner
// listens for), the autopilot panel, the power-management selector, the
// control stand, the two navigation heads (the selected altitude's and the
// selected heading's knobs) and the display panel (the navigation source);
// and, in a window the crew opens for an approach, the primary flight
// display whose mode annunciator they read.
std::string panel_text(const std::string& model) {
    return "[Window Titles]\nWindow00=Main Panel\nWindow01=Approach\n"
           "[Window01]\nident=10\nsize=400,400\nvisible=0\ngauge00=Gaugepack!PFD, 0,0\n"
           "[Window00]\nident=0\nsize=1024,768\nvisible=1\n"
           "gauge00=Gaugepack!MSYS, 0,0,10,10, " + model + "\n"
           "gauge01=Gaugepack!FMC, 200,600,124,30\n"
           "gauge02=Gaugepack!APLT, 0,0\n"
           "gauge03=Gaugepack!PMGT, 0,0\n"
           "gauge04=Gaugepack!CSTD, 0,0\n"
           "gauge05=Gaugepack!MSND, 10,0,10,10\n"
           "gauge06=Gaugepack!NAV2, 0,0\n"
           "gauge07=Gaugepack!NAV1, 0,0\n"
           "gauge08=Gaugepack!DSPP, 0,0\n";
}


// The saved switches of an aircraft ready to go: battery and both
// generators on, the radios powered, LNAV as the navigation source.
constexpr const char* kReadyToGo[][2] = {
    {"ATR_ELEC_BATTERY", "1"},     {"ATR_ELEC_GEN1", "1"},        {"ATR_ELEC_GEN2", "1"},
    {"ATR_ACWP_GEN1", "1"},        {"ATR_ACWP_GEN2", "1"},        {"ATR_MSYS_NAV1_POWER", "1"},
    {"ATR_MSYS_NAV2_POWER", "1"},  {"ATR_DSPP_RNAV", "1"},        {"ATR_ABLD_BLEED1", "1"},
    {"ATR_ABLD_BLEED2", "1"},      {"ATR_DSPP_PFD_DIM", "100"},
};

// The hold the gauge flies (cur_hold), else the first one built: its fix
// and the route point there, its inbound course (true, from the fix's
// guide point 10 NM along it), turns, speed, leg and the FMC's width.
std::optional<RouteHold> read_hold(const blocks::View<BlockId::FlightPlan>& plan, const std::vector<RoutePoint>& points) {
    const int count = plan.get(fp::num_hold_pt), active = plan.get(fp::cur_hold);
    const int k = active >= 0 && active < static_cast<int>(fp::kHoldCount) ? active : count > 0 ? 0 : -1;
    if (k < 0 || k >= static_cast<int>(fp::kHoldCount)) return std::nullopt;
    const fp::HoldPt h = fp::hold_pt(static_cast<std::size_t>(k));
    RouteHold r;
    r.fix_lat = plan.get(h.corner_lat[0]), r.fix_lon = plan.get(h.corner_lon[0]);
    const double c1lat = plan.get(h.corner_lat[1]), c1lon = plan.get(h.corner_lon[1]);
    const double c2lat = plan.get(h.corner_lat[2]), c2lon = plan.get(h.corner_lon[2]);
    const double glat = plan.get(h.guide_lat[0]), glon = plan.get(h.guide_lon[0]);
    if ((c1lat == 0 && c1lon == 0) || (glat == 0 && glon == 0)) return std::nullopt;  // not built
    r.inbound_deg = geo::course_deg(r.fix_lat, r.fix_lon, glat, glon);
    r.left = plan.get(h.turn_dir) == 1;
    r.speed_kt = plan.get(h.speed);
    r.leg_nm = geo::distance_nm(c1lat, c1lon, c2lat, c2lon);
    r.drawn_width_nm = geo::distance_nm(r.fix_lat, r.fix_lon, c1lat, c1lon);
    for (int i = 1; i < static_cast<int>(points.size()); ++i)
        if (geo::distance_nm(points[i].lat, points[i].lon, r.fix_lat, r.fix_lon) < 0.1) {
            r.point = i;
            r.fix = points[i].ident;
            break;
        }
    return r;
}

}  // namespace

FlightRun::~FlightRun() {
    if (host_) host_->stop();
    if (navcomputer_ > 0 && !ws::WaitProgram(navcomputer_, 3000)) {
        ::kill(navcomputer_, SIGKILL);
        ws::WaitProgram(navcomputer_, 2000);
    }
}

bool FlightRun::scenario(const std::string& text) {
    std::ostringstream sink;
    const auto r = simhost::run_scenario(*host_, text, sink);
    if (!r.ok && o_.verbose) out_ << "fly: " << text << (r.errors.empty() ? "" : r.errors.front()) << "\n";
    return r.ok;
}

void FlightRun::place_aircraft() {
    auto& v = host_->variables();
    v.set(pv::kLatitude, f_.start_lat / kLatUnit);
    v.set(pv::kLongitude, (f_.start_lon < 0 ? f_.start_lon + 360 : f_.start_lon) / kLonUnit);
    v.set(pv::kGroundElevation, f_.start_elevation / kFeetPerMetre * 256.0);
    v.set(pv::kAltitude, f_.start_elevation);
    v.set(pv::kHeadingTrue, f_.start_heading);
    const double magvar = v.number(pv::kMagneticVariation);
    v.set(pv::kHeadingMagnetic, std::fmod(f_.start_heading - (magvar > 180 ? magvar - 360 : magvar) + 720.0, 360.0));
    v.set(pv::kOnGround, 1);
    v.set(pv::kParkingBrake, 32767);
    host_->aircraft_model().flight_model().place(f_.start_lat, f_.start_lon, f_.start_elevation, f_.start_heading, 0);
    load_fuel();
    // Engines running at idle, condition levers up.
    for (auto [n1, mixture, prop] : {std::tuple{pv::kEngine1N1, pv::kMixture1, pv::kPropeller1},
                                     std::tuple{pv::kEngine2N1, pv::kMixture2, pv::kPropeller2}}) {
        v.set(mixture, 1.0);
        v.set(prop, 1.0);
        v.set(n1, 70.0);
    }
}

// Every tank filled to the flight's share of its own capacity.
void FlightRun::load_fuel() { simhost::fill_tanks(host_->variables(), f_.fuel_percent); }

Sample FlightRun::sample() {
    auto& v = host_->variables();
    Sample s;
    s.t = (host_->now_ms() - t0_ms_) / 1000.0;
    s.lat = v.number(pv::kLatitude) * kLatUnit;
    const double lon = v.number(pv::kLongitude) * kLonUnit;
    s.lon = lon > 180 ? lon - 360 : lon;
    s.alt_ft = v.number(pv::kAltitude);
    s.height_ft = (v.number(pv::kAltitudeMetres) - v.number(pv::kGroundElevation) / 256.0) * kFeetPerMetre;
    s.ias_kt = v.number(pv::kAirspeed);
    s.gs_kt = v.number(pv::kGroundSpeed) * 1.9438444924406;
    s.mach = v.number(pv::kMach) / 20480.0;
    s.tas_kt = v.number(62);  // true airspeed, knots
    s.vs_fpm = v.number(pv::kVerticalSpeed) * kFpmPerUnit;
    s.hdg_true = v.number(pv::kHeadingTrue);
    s.hdg_mag = v.number(pv::kHeadingMagnetic);
    s.bank_deg = -v.number(pv::kBank);  // right wing down positive
    s.on_ground = v.number(pv::kOnGround) != 0;
    s.stall_warning = !s.on_ground && v.number(pv::kStallWarning) != 0;
    s.fuel_lb = (v.number(pv::kFuelRightTank) + v.number(pv::kFuelLeftTank) + v.number(simhost::kFuelCentreTank)) *
                v.number(pv::kFuelWeightPerUnit);
    if (snd::RecordingDevice* rec = host_->sound_recorder()) {
        if (const snd::Buffer* b = rec->find_labelled("IDR_OVERSPEED")) {
            std::uint32_t flags = 0;
            b->status(flags);
            s.overspeed_warning = (flags & snd::status_playing) != 0;
        }
    }
    s.flaps_deg = v.number(pv::kFlapsPosition) / simhost::FlapLever::kFullFlaps * v.flap_lever().detents().back();
    s.lateral_mode = v.number(pv::kAutopilotMaster) == 0 ? 0 : v.number(pv::kHeadingHold) != 0 ? 1 : 0;
    s.vertical_mode = v.number(pv::kAutopilotMaster) == 0 ? 0 : v.number(pv::kAltitudeHold) != 0 ? 3 : 0;
    if (plan_.open() && panel_.open() && perf_.open() && change_.open()) {
        const auto plan = plan_.view<BlockId::FlightPlan>();
        const auto pnl = panel_.view<BlockId::Panel>();
        const auto prf = perf_.view<BlockId::Performance>();
        const auto chg = change_.view<BlockId::Change>();
        s.lnav = pnl.get(pn::lnav) == 1;
        s.vnav = pnl.get(pn::vnav) == 1;
        if (s.lnav) s.lateral_mode = 5;
        if (s.vnav) s.vertical_mode = 7;
        s.vnav_state = prf.get(pf::vnav_mode);
        s.holding = prf.get(pf::holding);
        const int active = chg.get(ch::current_point);
        const int last = plan.get(fp::num_wpt);
        if (active >= 0 && active <= last && last < static_cast<int>(fp::kWptCount)) {
            s.active = active;
            s.active_ident = clean_ident(plan.get(fp::wpt(active).ident));
            if (active >= 1) {
                const auto a = fp::wpt(active - 1), b = fp::wpt(active);
                s.xtk_nm = geo::cross_track_nm(plan.get(a.lat), plan.get(a.lon), plan.get(b.lat), plan.get(b.lon), s.lat, s.lon);
            }
        }
    }
    approach_sample(s);
    return s;
}

// The approach's readings: the NAV1 receiver, the PFD's mode annunciator,
// the crew's configuration and target.
void FlightRun::approach_sample(Sample& s) {
    if (!crew_) return;
    auto& v = host_->variables();
    s.approach_phase = static_cast<int>(crew_->phase());
    s.nav1_signal = v.number(pv::kNav1Signal) > 0;
    s.localizer = (static_cast<std::uint32_t>(v.number(46)) & 0x80u) != 0;
    s.loc_dots = v.number(pv::kNav1Deviation) / kNeedlePerDot;
    s.gs_dots = v.number(pv::kGlideSlopeDeviation) / kNeedlePerDot;
    s.threshold_nm = crew_->threshold_nm(s);
    s.above_threshold_ft = crew_->above_threshold_ft(s);
    s.target_kt = crew_->target_kt();
    s.gear_down = v.number(pv::kGearHandle) != 0;
    const simhost::radio::BeamHold& beams = host_->aircraft_model().autopilot().beams();
    s.ap_localizer = beams.localizer_captured();
    s.ap_glide = beams.glide_captured();
    static constexpr const char* kLateral[] = {"HDG ", "VOR*", "VOR ", "LOC*", "LOC ", "LNAV"};
    static constexpr const char* kVertical[] = {"IAS", "VS", "ALT*", "ALT ", " GS*", " GS "};
    for (const std::string& t : host_->drawn_texts("PFD")) {
        if (std::find(std::begin(kLateral), std::end(kLateral), t) != std::end(kLateral)) s.fma_lateral = t;
        if (std::find(std::begin(kVertical), std::end(kVertical), t) != std::end(kVertical)) s.fma_vertical = t;
    }
}



void FlightRun::read_route() {
    if (route_frozen_ || !plan_.open() || !perf_.open()) return;
    const auto plan = plan_.view<BlockId::FlightPlan>();
    const auto prf = perf_.view<BlockId::Performance>();
    Route r;
    r.origin = clean_ident(plan.get(fp::dept_id));
    r.destination = clean_ident(plan.get(fp::dest_id));
    const int last = plan.get(fp::num_wpt);
    for (int i = 0; i <= last && i < static_cast<int>(fp::kWptCount); ++i) {
        const auto w = fp::wpt(i);
        RoutePoint p;
        p.ident = clean_ident(plan.get(w.ident));
        p.lat = plan.get(w.lat), p.lon = plan.get(w.lon);
        p.restriction = plan.get(w.restriction);
        p.alt1 = plan.get(w.alt1), p.alt2 = plan.get(w.alt2);
        p.speed_kt = plan.get(w.speed);
        p.phase = plan.get(w.phase);
        r.points.push_back(p);
    }
    r.cruise_ft = prf.get(pf::crz_altitude);
    if (change_.open()) {
        const std::int32_t limit = change_.view<BlockId::Change>().get(ch::spd_alt_rest);
        if (limit > 0) r.speed_limit_kt = limit / 1000, r.speed_limit_below_ft = limit % 1000 * 100.0;
    }
    // Latitude -90 means no top of descent; the gauge clears it once the
    // descent began, so the last one seen stays.
    const float tlat = plan.get(fp::vpt[fp::kVptTodLat]), tlon = plan.get(fp::vpt[fp::kVptTodLon]);
    r.has_tod = tlat > -90 && tlat <= 90 && std::fabs(tlon) <= 180 && (tlat != 0 || tlon != 0);
    r.tod_lat = tlat, r.tod_lon = tlon;
    if (!r.has_tod && route_.has_tod) r.has_tod = true, r.tod_lat = route_.tod_lat, r.tod_lon = route_.tod_lon;
    r.predicted_fuel_lb = route_.predicted_fuel_lb;
    r.hold = read_hold(plan, r.points);
    if (!r.hold) r.hold = route_.hold;
    // Ending near a point (the destination runway): the points from there on
    // need not be passed, and that one, inside the circle where the flight
    // ends, lies beyond the route flown: the leg to it is flown, its
    // restriction is not judged.
    for (const EndCondition& e : f_.ends) {
        if (e.kind != EndCondition::Kind::Distance) continue;
        for (int i = 1; i < static_cast<int>(r.points.size()); ++i)
            if (geo::distance_nm(r.points[i].lat, r.points[i].lon, e.lat, e.lon) <= e.value) {
                r.goal = i;
                r.goal_flown = false;
                break;
            }
    }
    // An approach leaves the route at its approach fix, the point before
    // the runway: that one and those after it need not be passed; the turn
    // there onto the final course is flown and judged.
    if (f_.approach)
        for (int i = 2; i < static_cast<int>(r.points.size()); ++i)
            if (r.points[i].ident == "RW" + f_.approach->runway) {
                r.goal = i - 1;
                r.goal_flown = true;
                r.final_course = true;
                break;
            }
    route_ = std::move(r);
}

bool FlightRun::navcomputer_alive(std::string& why) {
    if (navcomputer_ <= 0) return true;
    if (const auto status = ws::WaitProgram(navcomputer_, 0)) {
        why = "Navcomputer (pid " + std::to_string(navcomputer_) + ") died, status " + std::to_string(*status);
        return false;
    }
    return true;
}

bool FlightRun::ended(const Sample& s, std::string& why) const {
    for (const EndCondition& e : f_.ends) {
        char b[160];
        switch (e.kind) {
            case EndCondition::Kind::Distance: {
                const double d = geo::distance_nm(s.lat, s.lon, e.lat, e.lon);
                if (airborne_ && d <= e.value) {
                    std::snprintf(b, sizeof b, "end distance %.1f NM after %s", d, clock_text(s.t).c_str());
                    why = b;
                    return true;
                }
                break;
            }
            case EndCondition::Kind::Height:
                if (max_alt_ > e.value + 500 && s.alt_ft <= e.value) {
                    std::snprintf(b, sizeof b, "end height %.0f ft after %s", s.alt_ft, clock_text(s.t).c_str());
                    why = b;
                    return true;
                }
                break;
            case EndCondition::Kind::Time:
                if (s.t >= e.value) {
                    why = "end time " + clock_text(s.t);
                    return true;
                }
                break;
        }
    }
    return false;
}

int FlightRun::finish(bool end_reached, const std::string& ended) {
    read_route();
    Checks checks = f_.checks;
    const simhost::AircraftFigures& figures = host_->aircraft_model().flight_model().figures();
    checks.vmo_kt = figures.vmo_kt, checks.mmo = figures.mmo;
    checks.vfe = figures_.vfe;
    // The descent is judged from the top of descent the crew is shown, the
    // FMC's; the gauge's own (the block's in the cruise) is to be the same.
    Route judged = route_;
    if (fmc_tod_) judged.has_tod = true, judged.tod_lat = fmc_tod_->first, judged.tod_lon = fmc_tod_->second;
    // The localiser the approach flies past its fix (its beam drawn from
    // its antenna, else through the threshold): where the approach hold
    // has it before the fix, the turn there is judged onto its beam.
    if (crew_ && judged.final_course) {
        const IlsRunway& ils = crew_->ils();
        judged.final_beam = Route::Beam{ils.antenna_lat.value_or(ils.threshold_lat), ils.antenna_lon.value_or(ils.threshold_lon),
                                        ils.course_true};
    }
    Summary sum = summarize(samples_, judged, checks, end_reached, ended);
    // One top of descent: the gauge's, where it began the descent, is the
    // one the crew was shown (the gauge places its own from the altitude
    // flown, a cruise within 100 ft of its level: a third of a mile), with
    // a hold on the way or not (one flown at the cruise level that the
    // point falls before the exit of: both at its fix).
    constexpr double kTopsOfDescentApartNm = 0.5;
    if (checks.tod_nm && fmc_tod_ && route_.has_tod) {
        const double apart = geo::distance_nm(route_.tod_lat, route_.tod_lon, fmc_tod_->first, fmc_tod_->second);
        char b[96];
        std::snprintf(b, sizeof b, "the gauge's top of descent %.1f NM from the FMC's", apart);
        if (apart > kTopsOfDescentApartNm) sum.failures.push_back(b);
    }
    std::string how = ended;
    if (crew_) {
        // The approach fix's "at" altitude, above the threshold (the glide
        // slope may be met from there, however close in).
        std::optional<double> fix_at_ft;
        if (route_.goal >= 1 && route_.goal < static_cast<int>(route_.points.size())) {
            const RoutePoint& fix = route_.points[static_cast<std::size_t>(route_.goal)];
            if (fix.restriction == 3) fix_at_ft = fix.alt1 - crew_->ils().threshold_elevation_ft;
        }
        const ApproachSummary ap = summarize_approach(samples_, crew_->ils().glide_angle, fix_at_ft, crew_->ils().course_true);
        sum.failures.insert(sum.failures.end(), ap.failures.begin(), ap.failures.end());
        how = approach_line(*f_.approach, ap) + ", " + ended;
    }
    const std::string line = summary_line(name_, sum, judged, how);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start_).count();
    const double simulated = samples_.empty() ? 0 : samples_.back().t;
    char timing[160];
    std::snprintf(timing, sizeof timing, "fly %s: simulated %s in %.1f s of wall time, %.1f times real time", name_.c_str(),
                  clock_text(simulated).c_str(), wall, wall > 0 ? simulated / wall : 0.0);
    // A record of the flight that does not reach its file fails the run.
    std::string lost;
    const auto written = [&](const fsys::path& file, std::ofstream& out) {
        if (const std::string why = ws::output_failure(out); !why.empty() && lost.empty())
            lost = "cannot write " + ws::file_failure(file, why);
    };
    {
        const fsys::path file = o_.out_dir / (name_ + ".csv");
        std::ofstream csv(file);
        write_csv_header(csv);
        for (const Sample& s : samples_) write_csv_row(csv, s);
        written(file, csv);
    }
    const int descent = flown_descent_start(samples_, route_.cruise_ft);
    const std::string title = name_ + ": " + route_.origin + " - " + route_.destination + "   " + ended;
    std::optional<ApproachPicture> picture;
    if (crew_) {
        const IlsRunway& ils = crew_->ils();
        picture = ApproachPicture{f_.approach->kind + " " + f_.approach->airport + " " + f_.approach->runway + " (" + ils.ident + ")",
                                  ils.threshold_lat, ils.threshold_lon, ils.course_true, ils.glide_angle};
    }
    if (!write_track_png(o_.out_dir / (name_ + ".png"), title, samples_, judged, descent, picture ? &*picture : nullptr) &&
        lost.empty())
        lost = "cannot write " + ws::file_failure(o_.out_dir / (name_ + ".png"), "the picture could not be written");
    {
        const fsys::path file = o_.out_dir / (name_ + ".txt");
        std::ofstream txt(file);
        txt << line << "\n" << timing << "\n\nroute " << route_.origin << " - " << route_.destination << ", cruise " << route_.cruise_ft
            << " ft\n";
        for (const RoutePoint& p : route_.points) {
            char b[200];
            std::snprintf(b, sizeof b, "%-6s %10.5f %11.5f restriction %d alt %.0f/%.0f phase %d speed %.0f\n", p.ident.c_str(),
                          p.lat, p.lon, p.restriction, p.alt1, p.alt2, p.phase, p.speed_kt);
            txt << b;
        }
        // Where each top of descent lay from where the descent began: the
        // FMC's (shown on the CDU, judged) and the gauge's own.
        const auto from_descent = [&](double lat, double lon) {
            if (descent < 0) return std::string();
            const Sample& at = samples_[static_cast<std::size_t>(descent)];
            char b[80];
            std::snprintf(b, sizeof b, ", %.1f NM from where the descent began", geo::distance_nm(at.lat, at.lon, lat, lon));
            return std::string(b);
        };
        if (fmc_tod_)
            txt << "FMC top of descent " << fmc_tod_->first << " " << fmc_tod_->second
                << from_descent(fmc_tod_->first, fmc_tod_->second) << "\n";
        if (route_.has_tod)
            txt << "gauge top of descent " << route_.tod_lat << " " << route_.tod_lon << from_descent(route_.tod_lat, route_.tod_lon)
                << "\n";
        txt << summary_details(sum, route_);
        written(file, txt);
    }
    out_ << timing << "\n" << line << "\n";
    // Said last, where the verdict stands: the run failed.
    if (!lost.empty()) {
        out_ << "fly " << name_ << ": FAIL " << lost << "\n";
        return 1;
    }
    return sum.ok() ? 0 : 1;
}

int FlightRun::run() {
    name_ = o_.flight_file.stem().string();
    if (std::error_code made; !fsys::create_directories(o_.out_dir, made) && made) {
        out_ << "fly: cannot make the output folder " << o_.out_dir.string() << ": " << made.message() << "\n";
        return 2;
    }
    const fsys::path keys = fsys::absolute(o_.flight_file.parent_path() / f_.keys);
    const fsys::path cdu_out = fsys::absolute(o_.out_dir / (name_ + ".cdu.txt"));
    fsys::remove(cdu_out);
    ::setenv("AV_SHARED_CLOCK", "1", 1);
    ::setenv("AV_CDU_KEYS", keys.c_str(), 1);
    ::setenv("AV_CDU_KEYS_OUT", cdu_out.c_str(), 1);
    const fsys::path root = fsys::absolute(o_.out_dir / (name_ + ".root"));
    std::string error;
    if (!make_private_root(o_.simroot, root, error)) {
        out_ << "fly: cannot lay out the flight's simulator root: " << error << "\n";
        return 2;
    }
    ::setenv("AV_SIMROOT", root.c_str(), 1);
    ws::set_sim_root(root);
    // Refused here with its reason, as Navcomputer would refuse it: a FIFO
    // or a device in its place holds nothing up.
    if (const std::string why = ws::unreadable_reason(keys, nc::script::kKeyScriptLimit); !why.empty()) {
        out_ << "fly: cannot read the key script " << ws::file_failure(keys, why) << "\n";
        return 2;
    }

    std::string model = f_.model;
    if (model.empty()) {
        std::istringstream words(f_.aircraft);
        std::string w;
        while (words >> w)
            if (w.find('-') != std::string::npos && std::isdigit(static_cast<unsigned char>(w[0]))) model = w;
        if (model.empty()) model = "72-500";
    }
    simhost::HostOptions options;
    options.module = root / "Gauges" / "Gaugepack.gau";
    options.panel = simhost::parse_panel_config(panel_text(model));
    // The master of the namespace's shared clock: Navcomputer follows it.
    options.shared_clock = true;
    options.aircraft_model = true;
    options.flight_model = true;
    ws::enter_sim_root();
    host_ = std::make_unique<simhost::Host>(std::move(options));
    if (!host_->start()) {
        out_ << "fly: the simulator stand-in did not start: " << host_->error() << "\n";
        return 2;
    }
    place_aircraft();
    figures_ = approach_figures(model);
    if (const std::string why = start_approach(model); !why.empty()) {
        out_ << "fly: " << o_.flight_file.string() << ": " << why << "\n";
        return 2;
    }
    std::string ready = "reinstall";
    for (const auto& kv : kReadyToGo) ready += std::string(" ") + kv[0] + "=" + kv[1];
    scenario(ready + "\nframes 2\n");
    for (const WindBand& w : f_.winds) {
        std::ostringstream cmd;
        cmd << "wind " << w.low_ft << " " << w.high_ft << " " << w.dir_deg << " " << w.speed_kt << "\n";
        if (!scenario(cmd.str())) out_ << "fly: this simulator stand-in takes no wind; flying without it\n";
    }
    t0_ms_ = static_cast<double>(host_->now_ms());

    // The FMC gauge's click starts Navcomputer; it plays the key script.
    scenario("click FMC 60 15\nframes 2\n");
    std::string why;
    const auto wait_for = [&](const std::function<bool()>& done, double seconds, const std::string& what) {
        const double until = host_->now_ms() + seconds * 1000;
        while (host_->now_ms() < until) {
            if (done()) return true;
            host_->advance(100);
            if (!navcomputer_alive(why)) return false;
        }
        why = what;
        return done();
    };
    if (!wait_for([&] {
            const ws::HWND w = ws::FindWindow(std::nullopt, "ATR FMC");
            if (w) navcomputer_ = static_cast<pid_t>(ws::GetWindowProcessId(w));
            return w != 0;
        }, 60, "Navcomputer did not start within 60 s")) {
        return finish(false, why);
    }
    std::string keys_rc;
    if (!wait_for([&] {
            const std::string text = read_file(cdu_out);
            const auto at = text.rfind("keys done ");
            if (at == std::string::npos) return false;
            keys_rc = text.substr(at + 10, 1);
            return true;
        }, 1800, "the key script did not end within 30 min")) {
        return finish(false, why);
    }
    if (keys_rc != "0") {
        // The script's own word on its first failed line.
        const std::string text = read_file(cdu_out);
        std::string what;
        for (const char* mark : {"FAIL line ", "ERROR line "}) {
            const auto at = text.find(mark);
            if (at == std::string::npos) continue;
            const auto start = at + std::string_view(mark).size() - std::string_view("line ").size();
            what = text.substr(start, text.find('\n', start) - start);
            break;
        }
        finish(false, "the key script failed: " + f_.keys + " " + (what.empty() ? "(no failed line named)" : what) +
                          " (screens in " + cdu_out.string() + ")");
        return 2;
    }
    if (o_.verbose)
        out_ << "fly: " << clock_text((host_->now_ms() - t0_ms_) / 1000) << " key script done, Navcomputer pid " << navcomputer_
             << "\n";
    out_.flush();
    read_route();
    if (route_.has_tod) fmc_tod_ = std::pair{route_.tod_lat, route_.tod_lon};
    route_.predicted_fuel_lb = fmc_predicted_burn_lb(read_file(cdu_out), route_.destination, sample().fuel_lb);

    // The flight's clock and its fuel start at the brake release, on a whole
    // second of the simulator's clock.
    host_->advance(1000 - host_->now_ms() % 1000);
    t0_ms_ = static_cast<double>(host_->now_ms());
    load_fuel();
    // Take-off: flaps 15, brakes off, power levers to the take-off stop.
    auto& v = host_->variables();
    v.set(pv::kFlapsHandle, kTakeoffFlaps);
    v.set(pv::kParkingBrake, 0);
    v.set(pv::kThrottle1, 1.0);
    v.set(pv::kThrottle2, 1.0);

    ProgressWatch watch(f_.stall_s);
    double next_route_read = 0;
    for (;;) {
        host_->advance(1000);
        Sample s = sample();
        // The gauge writes its own top of descent into the block while it
        // cruises: until then the block's is the FMC's.
        if (s.vnav_state == kGaugeCruisePhase && std::fabs(s.alt_ft - route_.cruise_ft) < 250) gauge_cruised_ = true;
        if (s.t >= next_route_read) {
            read_route();
            if (!gauge_cruised_ && !route_frozen_ && route_.has_tod) fmc_tod_ = std::pair{route_.tod_lat, route_.tod_lon};
            next_route_read = s.t + 10;
        }
        pilot(s);
        crew(s);
        hold_crew(s);
        samples_.push_back(s);
        if (o_.verbose && samples_.size() % 60 == 0)
            out_ << "fly: " << clock_text(s.t) << " " << std::lround(s.alt_ft) << " ft " << std::lround(s.ias_kt) << " kt point "
                 << s.active << " " << s.active_ident << " xtk " << s.xtk_nm << " vnav " << s.vnav_state << "\n";
        // The predicted top of descent stays as it was when the descent began.
        if (!route_frozen_ && route_.cruise_ft > 0 && max_alt_ > route_.cruise_ft - 100 && s.alt_ft < route_.cruise_ft - 300)
            route_frozen_ = true;
        if (ended(s, why)) return finish(true, why);
        if (crew_ && crew_->phase() == ApproachCrew::Phase::Minimums) {
            char b[120];
            std::snprintf(b, sizeof b, "decision height %.0f ft above the threshold after %s", s.above_threshold_ft,
                          clock_text(s.t).c_str());
            return finish(true, b);
        }
        if (!navcomputer_alive(why)) return finish(false, why);
        if (s.t >= f_.limit_s) return finish(false, "time limit " + clock_text(f_.limit_s) + " reached");
        double to_go = 0;
        if (s.active >= 0 && s.active < static_cast<int>(route_.points.size()))
            to_go = geo::distance_nm(s.lat, s.lon, route_.points[s.active].lat, route_.points[s.active].lon);
        // A hold the crew is still to fly laps of is progress (a lap takes
        // longer than the stall time); one flown past its laps is not.
        if (s.holding != 0 && hold_passages_ < f_.hold_laps) watch.progress(s);
        if (!watch.update(s, to_go))
            return finish(false, "no progress for " + std::to_string(static_cast<int>(f_.stall_s)) + " s at " + watch.where());
    }
}

// What refuses a flight before it flies: an aircraft folder that is not
namespace {

// there, a start on no runway.  Empty when it may fly.
std::string refusal(const RunOptions& o, const Flight& f) {
    const fsys::path aircraft = o.simroot / "Aircraft" / f.aircraft;
    std::error_code ec;
    if (!fsys::is_directory(aircraft, ec)) return "no aircraft folder " + aircraft.string();
    const std::string runways = read_file(runway_file(o.simroot), nc::record_file_max_size),
                      airports = read_file(airport_file(o.simroot), nc::record_file_max_size);
    const auto bytes = [](const std::string& b) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
    };
    if (!runway_at(bytes(runways), bytes(airports), f.start_lat, f.start_lon)) {
        char b[200];
        std::snprintf(b, sizeof b, "the start %.5f %.5f lies on no runway of the database (within %.1f NM of a threshold or centre line)",
                      f.start_lat, f.start_lon, kOnRunwayNm);
        return b;
    }
    return {};
}

}  // namespace

int run_flight(const RunOptions& o, std::ostream& out) {
    std::string why;
    const std::optional<std::string> read = ws::read_regular_file(o.flight_file, &why, kFlightFileLimit);
    if (!read) {
        out << "fly: cannot read " << ws::file_failure(o.flight_file, why) << "\n";
        return 2;
    }
    const std::string& text = *read;
    const FlightParse parsed = parse_flight(text);
    const std::string shown = rt::terminal_safe(o.flight_file.string());  // the file's name and words, escaped
    for (const auto& e : parsed.errors) out << "fly: " << shown << ": " << rt::terminal_safe(e) << "\n";
    if (!parsed.ok()) return 2;
    if (const std::string why = refusal(o, parsed.flight); !why.empty()) {
        out << "fly: " << shown << ": " << rt::terminal_safe(why) << "\n";
        return 2;
    }
    FlightRun flight(o, parsed.flight, out);
    const int rc = flight.run();
    // Navcomputer goes with the simulator: the gauge's disconnect closes it.
    return rc;
}

}  // namespace fly
