#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "simhost/fly/flight_check.h"
#include "simhost/fly/flight_check_lateral.h"
#include "simhost/fly/geo.h"
#include "sharedblocks/route_turn.h"

namespace {

using fly::Route;
using fly::Sample;

constexpr double kPi = 3.14159265358979323846;

// A route on the equator given in nautical miles east and north of 0N 0E.
Route route_of(std::vector<std::pair<double, double>> east_north) {
    Route r;
    r.origin = "AAAA", r.destination = "BBBB";
    int i = 0;
    for (auto [e, n] : east_north) r.points.push_back({"P" + std::to_string(i++), n / 60.0, e / 60.0, 0, 0, 0, 0, 0});
    return r;
}

// An aircraft flown second by second at 250 kt true at 10,000 ft with LNAV
// on: straight, or round at a bank (the rate g tan(bank) / speed), its
// active point set as the script says.
struct Track {
    Track(const Route& r, double e, double n, double hdg, int act) : route(r), east(e), north(n), heading(hdg), active(act) {}
    const Route& route;
    double east, north, heading;
    int active;
    double tas = 250;
    std::vector<Sample> samples;

    void second() {
        east += tas / 3600 * std::sin(heading * kPi / 180);
        north += tas / 3600 * std::cos(heading * kPi / 180);
        Sample x;
        x.t = static_cast<double>(samples.size());
        x.lat = north / 60, x.lon = east / 60, x.hdg_true = std::fmod(heading + 360, 360);
        x.on_ground = false, x.lnav = true, x.active = active;
        x.tas_kt = x.gs_kt = tas, x.height_ft = x.alt_ft = 10000;
        const auto &a = route.points[static_cast<std::size_t>(active - 1)], &b = route.points[static_cast<std::size_t>(active)];
        x.xtk_nm = fly::geo::cross_track_nm(a.lat, a.lon, b.lat, b.lon, x.lat, x.lon);
        samples.push_back(x);
    }
    void straight(double seconds) {
        for (int s = 0; s < seconds; ++s) second();
    }
    // Round by `degrees` (positive right) at `bank`.
    void turn(double degrees, double bank = 25) {
        const double rate = 68625.0 * std::tan(bank * kPi / 180) / tas * 180 / kPi / 3600;
        for (double done = 0; done < std::fabs(degrees); done += rate) {
            heading += std::copysign(std::min(rate, std::fabs(degrees) - done), degrees);
            second();
        }
    }
    // Straight on until within `nm` of the active leg.
    void until_off_leg(double nm) {
        for (int s = 0; s < 3600 && (samples.empty() || std::fabs(samples.back().xtk_nm) > nm); ++s) second();
    }
    // Straight on until `nm` from route point p.
    void until_near(int p, double nm) {
        const auto& at = route.points[static_cast<std::size_t>(p)];
        for (int s = 0; s < 3600 && fly::geo::distance_nm(north / 60, east / 60, at.lat, at.lon) > nm; ++s) second();
    }
};

fly::Summary judge(const std::vector<Sample>& samples, const Route& r) {
    fly::Checks c;
    c.xtk_nm = 0.3;
    return fly::summarize(samples, r, c, true, "end");
}

std::vector<std::string> turn_failures(const fly::Summary& s) {
    std::vector<std::string> out;
    for (const std::string& f : s.failures)
        if (f.rfind("turn beyond", 0) == 0) out.push_back(f);
    return out;
}

std::vector<std::string> lateral_failures(const fly::Summary& s) {
    std::vector<std::string> out;
    for (const std::string& f : s.failures)
        if (f.rfind("leg never", 0) == 0 || f.rfind("turn beyond", 0) == 0 || f.rfind("cross-track", 0) == 0) out.push_back(f);
    return out;
}

// A turn's radius at 250 kt and 25 degrees of bank.
const double kRadius = 250.0 * 250.0 / (68625.0 * std::tan(25 * kPi / 180));

// Turns at P1 of a route east along the equator: each flown one way and
// judged against what its angle and the speed need (a fly-by cut inside
// the point up to 120 degrees, a sharper turn from the point, its swing
// out to the side the route turns), the intercept back included.
TEST(FlightCheckLateral, EveryTurnIsJudgedAgainstWhatItsAngleAndSpeedNeed) {
    struct Case {
        const char* what;
        double angle;     // the route's course change at P1, positive right
        void (*fly)(Track&);
        bool kept;
    } cases[] = {
        {"a 90 degree fly-by", 90,
         [](Track& t) {
             t.until_near(1, kRadius);
             t.turn(45);
             t.active = 2;
             t.turn(45);
             t.straight(120);
         },
         true},
        {"a 90 degree turn flown the long way round", 90,
         [](Track& t) {
             t.until_near(1, 0.05);
             t.active = 2;
             t.turn(-270);
             t.turn(-45);
             t.until_off_leg(kRadius * (1 - std::cos(kPi / 4)));
             t.turn(45);
             t.straight(120);
         },
         false},
        {"a reversal from the point at the bank limit, then an intercept", 179,
         [](Track& t) {
             t.until_near(1, 0.05);
             t.active = 2;
             t.turn(179);
             t.turn(45);
             t.until_off_leg(kRadius * (1 - std::cos(kPi / 4)));
             t.turn(-45);
             t.straight(120);
         },
         true},
        {"a reversal at half the bank", 179,
         [](Track& t) {
             t.until_near(1, 0.05);
             t.active = 2;
             t.turn(179, 12);
             t.turn(45);
             t.until_off_leg(kRadius * (1 - std::cos(kPi / 4)));
             t.turn(-45);
             t.straight(120);
         },
         false},
        {"a reversal with a loop", -179,
         [](Track& t) {
             t.until_near(1, 0.05);
             t.active = 2;
             t.turn(-179 - 360);
             t.turn(-45);
             t.until_off_leg(kRadius * (1 - std::cos(kPi / 4)));
             t.turn(45);
             t.straight(120);
         },
         false},
    };
    for (const Case& c : cases) {
        const double course = (90 + c.angle) * kPi / 180;
        const Route r = route_of({{-30, 0}, {0, 0}, {40 * std::sin(course), 40 * std::cos(course)}});
        Track t{r, -20, 0, 90, 1};
        t.straight(60);
        c.fly(t);
        const fly::Summary s = judge(t.samples, r);
        ASSERT_EQ(s.turns.size(), 1u) << c.what;
        const fly::TurnFlown& turn = s.turns[0];
        EXPECT_TRUE(turn.flown) << c.what;
        EXPECT_NEAR(turn.radius_nm, kRadius, 0.01) << c.what;
        const double a = std::fabs(c.angle) * kPi / 180;
        EXPECT_NEAR(turn.needed_nm, std::fabs(c.angle) <= 120 ? kRadius * (1 - std::cos(a / 2)) + 0.17 : kRadius * (1 - std::cos(a)) + 0.17,
                    0.01)
            << c.what;
        EXPECT_EQ(fly::turn_kept(turn), c.kept) << c.what << ": " << fly::turn_line(turn);
        EXPECT_EQ(s.turns_kept, c.kept ? 1 : 0) << c.what;
        EXPECT_EQ(lateral_failures(s).size(), c.kept ? 0u : 1u) << c.what;
        EXPECT_TRUE(s.legs[1].captured) << c.what;
    }
}

// A leg long enough for its turns and a settled half-minute and never
// captured fails; one too short for that is reported and passes.
TEST(FlightCheckLateral, ALegLongEnoughToBeCapturedMustBe) {
    // East 30 NM to P1, then 40 NM north to P2: a fly-by onto it that rolls
    // out a mile west of it, and on north.
    const Route r = route_of({{-30, 0}, {0, 0}, {0, 40}});
    Track t{r, -20, 0, 90, 1};
    t.until_near(1, kRadius);
    t.turn(-45);
    t.active = 2;
    t.east -= 1.0;
    t.turn(-45);
    t.straight(500);
    fly::Summary s = judge(t.samples, r);
    ASSERT_EQ(s.legs.size(), 2u);
    EXPECT_TRUE(s.legs[0].captured);
    EXPECT_FALSE(s.legs[1].captured);
    EXPECT_TRUE(s.legs[1].capturable());
    EXPECT_EQ(s.legs[1].xtk_max_nm, 0);  // nothing of it straight after a capture
    // The mile off is the turn's as well: more than 0.3 NM beyond its need.
    auto failures = lateral_failures(s);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].rfind("leg never captured: P2 3", 0), 0u) << failures[0];
    EXPECT_EQ(failures[1].rfind("turn beyond its need: P1 90 left (fly-by, radius 2.0 NM): 1.", 0), 0u) << failures[1];
    const std::string line = fly::summary_line("f", s, r, "end");
    EXPECT_NE(line.find(" in order, legs captured 1/2, xtk max 0.00 NM, turns kept 0/1 (widest for its need P1 1."),
              std::string::npos)
        << line;
    // A leg of 3.5 NM between two right angles at 250 kt, the turn onto it
    // begun half a mile early and the next begun at once: too short for a
    // capture; the turns are judged, each by its own point.
    const Route z = route_of({{-30, 0}, {0, 0}, {0, -3.5}, {40, -3.5}});
    Track u{z, -20, 0, 90, 1};
    u.until_near(1, kRadius + 0.5);
    u.turn(45);
    u.active = 2;
    u.turn(45);
    u.turn(-45);
    u.active = 3;
    u.turn(-45);
    u.turn(-20);
    u.until_off_leg(kRadius * (1 - std::cos(20 * kPi / 180)));
    u.turn(20);
    u.straight(300);
    s = judge(u.samples, z);
    ASSERT_EQ(s.legs.size(), 3u);
    EXPECT_FALSE(s.legs[1].captured);
    EXPECT_FALSE(s.legs[1].capturable()) << fly::leg_line(s.legs[1], z);
    EXPECT_TRUE(s.legs[2].captured);
    failures = lateral_failures(s);
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(s.turns_kept, 2);
}

// A turn may go 0.3 NM beyond its need, or less where the flight's
// cross-track tolerance is tighter: a 90-degree fly-by flown wide, at a
// bank that makes its excursion 0.2, 0.5 and 0.8 NM more than it needs (the
// need reckoned at the bank limit), judged at 0.3 and at 0.1 NM.
TEST(FlightCheckLateral, ATurnMayGoAFewTenthsBeyondItsNeed) {
    struct Case {
        double beyond_nm, tolerance_nm;
        bool kept;
    } cases[] = {{0.2, 0.3, true}, {0.5, 0.3, false}, {0.8, 0.3, false}, {0.2, 0.1, false}};
    const Route r = route_of({{-30, 0}, {0, 0}, {0, -40}});
    const double half = 1 - std::cos(kPi / 4);
    for (const Case& c : cases) {
        // The wide radius: its excursion r (1 - cos 45) is the need's (the
        // roll-in's 0.17 NM with it) and `beyond_nm` more.
        const double wide = kRadius + (c.beyond_nm + 0.17) / half;
        const double bank = std::atan(250.0 * 250.0 / (68625.0 * wide)) * 180 / kPi;
        Track t{r, -20, 0, 90, 1};
        t.until_near(1, wide);
        t.turn(45, bank);
        t.active = 2;
        t.turn(45, bank);
        t.straight(200);
        fly::Checks checks;
        checks.xtk_nm = c.tolerance_nm;
        const fly::Summary s = fly::summarize(t.samples, r, checks, true, "end");
        ASSERT_EQ(s.turns.size(), 1u);
        const std::string what = std::to_string(c.beyond_nm) + " NM beyond, " + std::to_string(c.tolerance_nm) + ": " +
                                 fly::turn_line(s.turns[0]);
        EXPECT_NEAR(s.turns[0].excursion_nm - s.turns[0].needed_nm, c.beyond_nm, 0.15) << what;
        EXPECT_EQ(s.turns_kept, c.kept ? 1 : 0) << what;
        EXPECT_EQ(turn_failures(s).size(), c.kept ? 0u : 1u) << what;
    }
}

// The turn at the approach fix onto the final course is a turn like any
// other: 90 degrees right at P1 (the goal) onto the course to the runway
// P2, flown by LNAV till the fix is sequenced and by the approach hold
// (LNAV off) after it, or by the approach hold from before the fix.  Begun in time it is kept; crossed heading on, the
// turn begun a mile past the fix, it is a turn beyond its need.  A goal the
// flight ends short of (an end distance) has no turn judged there.
TEST(FlightCheckLateral, TheTurnOntoTheFinalCourseIsJudged) {
    Route r = route_of({{0, -30}, {0, 0}, {6, 0}});
    r.goal = 1;
    struct Case {
        const char* what;
        double late_nm;
        bool final_course, kept;
        bool hold_before = false;  // the approach hold flying from 3 NM before the fix
    } cases[] = {
        {"begun in time", 0, true, true},
        {"begun a mile past the fix", kRadius + 1.0, true, false},
        {"begun in time by the approach hold", 0, true, true, true},
        {"begun a mile past the fix by the approach hold", kRadius + 1.0, true, false, true},
        {"a goal beyond the end", kRadius + 1.0, false, true},
    };
    for (const Case& c : cases) {
        r.final_course = c.final_course;
        Track t{r, 0, -20, 0, 1};
        std::size_t hold_from = t.samples.size();
        if (c.hold_before) {
            t.until_near(1, kRadius + 3);
            hold_from = t.samples.size();
        }
        t.until_near(1, std::max(0.0, kRadius - c.late_nm));
        if (c.late_nm > kRadius) t.straight(c.late_nm / 250 * 3600 - kRadius / 250 * 3600);
        t.turn(45);
        if (!c.hold_before) t.active = 2;  // under the approach hold the FMC sequences nothing
        const std::size_t handed = c.hold_before ? hold_from : t.samples.size();
        t.turn(45);
        if (c.late_nm > 0) {
            t.turn(45);
            t.until_off_leg(kRadius * (1 - std::cos(kPi / 4)));
            t.turn(-45);
        }
        t.straight(120);
        for (std::size_t i = handed; i < t.samples.size(); ++i) {
            t.samples[i].lnav = false;  // the approach hold
            if (c.hold_before) t.samples[i].active = 1;
        }
        const fly::Summary s = judge(t.samples, r);
        ASSERT_EQ(s.turns.size(), c.final_course ? 1u : 0u) << c.what;
        if (!c.final_course) continue;
        const fly::TurnFlown& turn = s.turns[0];
        EXPECT_EQ(turn.ident, "P1") << c.what;
        EXPECT_TRUE(turn.flown) << c.what;
        EXPECT_NEAR(turn.needed_nm, kRadius * (1 - std::cos(kPi / 4)) + 0.17, 0.01) << c.what;
        EXPECT_EQ(s.turns_kept, c.kept ? 1 : 0) << c.what << ": " << fly::turn_line(turn);
        const auto failures = turn_failures(s);
        EXPECT_EQ(failures.size(), c.kept ? 0u : 1u) << c.what;
        if (!c.kept && !failures.empty()) {
            EXPECT_EQ(failures[0].rfind("turn beyond its need: P1 90 right", 0), 0u) << failures[0];
        }
    }
}

// An offset localiser: the route's leg north into the fix P1, its final
// course 20 degrees right to the runway P2, and the localiser's beam 15
// degrees right of north, crossing the leg 3 NM before the fix (0.8 NM
// right of the fix, meeting the final course about the runway).  Where the
// approach hold has the localiser on the leg ahead of that crossing, the
// turn judged is its turn onto the beam there: a capture rolled out on the
// beam is kept, one that swings through it (out 0.9 NM beyond it) is not.  Where it has it
// only past the crossing, or only after LNAV's turn at the fix (flown onto
// the final course, the beam closed on after), or the beam lies along the
// final course, or none is known, the route's turn at the fix is judged as
// it always was: the same path onto the beam from a mile before the fix
// is a turn beyond its need.
TEST(FlightCheckLateral, ALocalisersBeamHadOnTheLegIntoTheFixIsJudgedWhereItCrossesTheLeg) {
    const double final_deg = 20, beam_deg = 15, crossing_nm = 3;
    Route r = route_of({{0, -20}, {0, 0}, {8 * std::sin(final_deg * kPi / 180), 8 * std::cos(final_deg * kPi / 180)}});
    r.goal = 1;
    r.final_course = true;
    const Route::Beam offset{(-crossing_nm + 11 * std::cos(beam_deg * kPi / 180)) / 60, 11 * std::sin(beam_deg * kPi / 180) / 60,
                             beam_deg};
    const Route::Beam along{r.points[2].lat, r.points[2].lon, final_deg};
    const double lead = kRadius * std::tan(beam_deg / 2 * kPi / 180);
    enum class Flown { OntoBeam, ThroughBeam, ClosingOnBeam, AfterLnavTurn };
    struct Case {
        const char* what;
        std::optional<Route::Beam> beam;
        double capture_north;  // where the hold has the localiser, on the leg
        Flown flown;
        bool joined, kept;
    } cases[] = {
        {"had ahead of the crossing, rolled out on the beam", offset, -crossing_nm - lead, Flown::OntoBeam, true, true},
        {"had ahead of the crossing, swung through the beam, rolled out 0.9 NM beside it", offset, -crossing_nm - lead, Flown::ThroughBeam, true, false},
        {"had past the crossing, closing on the beam a mile before the fix", offset, -1, Flown::ClosingOnBeam, false, false},
        {"had after LNAV's turn onto the final course", offset, 0, Flown::AfterLnavTurn, false, true},
        {"a beam along the final course, had on the leg", along, -crossing_nm - lead, Flown::OntoBeam, false, false},
        {"no localiser known, the same path", std::nullopt, -crossing_nm - lead, Flown::OntoBeam, false, false},
    };
    for (const Case& c : cases) {
        r.final_beam = c.beam;
        Track t{r, 0, -20, 0, 1};
        std::size_t hold_from = 0;
        if (c.flown == Flown::AfterLnavTurn) {
            t.until_near(1, kRadius * std::tan(final_deg / 2 * kPi / 180));
            t.turn(final_deg / 2);
            t.active = 2;
            t.turn(final_deg / 2);
            t.straight(60);
            hold_from = t.samples.size();
            t.turn(-10);  // the hold closing on the beam beside the final course
            t.straight(30);
            t.turn(10);
        } else {
            while (t.north < c.capture_north) t.second();
            hold_from = t.samples.size();
            if (c.flown == Flown::ThroughBeam) {
                t.turn(beam_deg + 40);
                t.turn(-40);
            } else if (c.flown == Flown::ClosingOnBeam) {
                t.turn(beam_deg + 30);
                t.turn(-30);
            } else {
                t.turn(beam_deg);
            }
        }
        t.straight(60);
        for (std::size_t i = hold_from; i < t.samples.size(); ++i) t.samples[i].lnav = false, t.samples[i].ap_localizer = true;
        const fly::Summary s = judge(t.samples, r);
        ASSERT_EQ(s.turns.size(), 1u) << c.what;
        const fly::TurnFlown& turn = s.turns[0];
        EXPECT_EQ(turn.beam_joined_nm >= 0, c.joined) << c.what << ": " << fly::turn_line(turn);
        if (c.joined) {
            EXPECT_NEAR(turn.beam_joined_nm, crossing_nm, 0.01) << c.what;
            EXPECT_NEAR(turn.angle_deg, beam_deg, 0.1) << c.what;
            EXPECT_NE(fly::turn_line(turn).find("P1 20 right, the localiser's beam joined 3.0 NM before it: 15 right"), std::string::npos)
                << fly::turn_line(turn);
        }
        EXPECT_EQ(s.turns_kept, c.kept ? 1 : 0) << c.what << ": " << fly::turn_line(turn);
    }
}

}  // namespace

// The point `nm` from (lat, lon) along the great circle leaving it on `course`.
std::pair<double, double> gc_point(double lat, double lon, double course, double nm) {
    const double k = kPi / 180, p1 = lat * k, d = nm / fly::geo::kEarthNm, c = course * k;
    const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(c));
    return {p2 / k, lon + std::atan2(std::sin(c) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2)) / k};
}

// The turn at a point is judged by the rule the gauge flies it by
// (route_turn.h): the change of course at the point itself, from the course
// the leg to it arrives on, a fly-by up to 120 degrees.  After a long leg
// far north the legs' courses at their starts differ from it by the
// meridians' convergence (some 4 degrees over 150 NM at 60 N): a turn of
// 118 at the point is a fly-by, one of 122 is not, whatever the other
// figure says.  Each point P2 is built on the great circle turned that far
// from the leg's arriving course at P1.
TEST(FlightCheckLateral, TheTurnIsJudgedAtItsPointByTheGaugesRule) {
    struct Case {
        double lat, first_course, first_nm, angle;
        bool fly_by;
    } cases[] = {
        {0, 90, 30, 119.7, true},   {0, 90, 30, -119.99, true},  {0, 90, 30, 120.01, false}, {0, 90, 30, -120.3, false},
        {60, 60, 150, 118, true},   {60, 60, 150, -122, false},  {60, 240, 150, -118, true}, {-60, 120, 150, 122, false},
        {57, 357, 123, 120.5, false}, {57, 357, 123, 119.9, true},
    };
    for (const Case& c : cases) {
        const auto p0 = std::make_pair(c.lat, 10.0);
        const auto p1 = gc_point(p0.first, p0.second, c.first_course, c.first_nm);
        const double arrive = fly::geo::course_deg(p1.first, p1.second, p0.first, p0.second) + 180;
        const auto p2 = gc_point(p1.first, p1.second, arrive + c.angle, 40);
        Route r;
        r.origin = "AAAA", r.destination = "BBBB";
        for (const auto& [lat, lon] : {p0, p1, p2}) r.points.push_back({"P", lat, lon, 0, 0, 0, 0, 0});
        Sample x;
        x.lat = p0.first, x.lon = p0.second, x.on_ground = false, x.lnav = true, x.active = 1;
        const fly::LateralSummary s = fly::summarize_lateral({x}, r, 2);
        const std::string what = std::to_string(c.lat) + " N, " + std::to_string(c.angle) + " degrees";
        ASSERT_EQ(s.turns.size(), 1u) << what;
        EXPECT_NEAR(s.turns[0].angle_deg, c.angle, 1e-6) << what;
        EXPECT_EQ(s.turns[0].fly_by, c.fly_by) << what;
        EXPECT_EQ(route_turn::fly_by(route_turn::turn_deg(p0.first, p0.second, p1.first, p1.second, p2.first, p2.second)),
                  c.fly_by)
            << what;
    }
}

// A fly-by begun where one of 120 degrees begins (r tan 60 before the
// point): up to 120 it is the turn the route asks; a twentieth of a degree
// past it the turn is one from the point, and the anticipation is
// cross-track on the leg before.
TEST(FlightCheckLateral, AFlyByPastTheLargestIsCrossTrackOnTheLegBefore) {
    for (const double angle : {119.99, 120.05}) {
        const auto p2 = gc_point(0, 0, 90 + angle, 40);
        Route r = route_of({{-30, 0}, {0, 0}});
        r.points.push_back({"P2", p2.first, p2.second, 0, 0, 0, 0, 0});
        Track t{r, -20, 0, 90, 1};
        t.until_near(1, kRadius * std::tan(60 * kPi / 180));
        t.turn(60);
        t.active = 2;
        t.turn(angle - 60);
        t.straight(300);
        const fly::Summary s = judge(t.samples, r);
        const auto failures = lateral_failures(s);
        if (angle <= 120) {
            EXPECT_TRUE(failures.empty()) << failures.front();
        } else {
            ASSERT_EQ(failures.size(), 1u) << angle;
            EXPECT_EQ(failures[0].rfind("cross-track", 0), 0u) << failures[0];
        }
    }
}
