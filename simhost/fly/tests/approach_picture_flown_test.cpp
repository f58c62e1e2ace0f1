// The crew's picture of the approach hold (approach_arming.h) against the
// simulator's own hold, flown with the flight model: where the localiser's
// needle comes into its band, where the hold is established on it for good,
// and where the glide slope's band comes down to the level aircraft.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"
#include "simhost/aircraft_model.h"
#include "simhost/angles.h"
#include "simhost/fly/approach_arming.h"
#include "simhost/key_events.h"
#include "simhost/radio/beam_hold.h"
#include "simhost/radio/receivers.h"
#include "simhost/radio/stations.h"

namespace picture_flown_test {

namespace radio = simhost::radio;
namespace pv = panel::var;
namespace k = panel::key;
using radio::kDeg;

constexpr double kDegreeNm = radio::kEarthRadiusNm * kDeg;

// An ILS on the equator: the localiser's antenna at 0/0, front course 090,
// the threshold 2.4 NM short of it at sea level, the glide slope's antenna
// beside the runway 0.24 NM past the threshold.
std::vector<radio::FileRecord> ils(double glide_angle) {
    radio::FileRecord loc;
    loc.kind = radio::Kind::Localizer;
    loc.frequency = 11030;
    loc.range_nm = 25;
    loc.course = 90;
    radio::put_text(loc.airport, "TEST");
    radio::put_text(loc.runway, "09");
    loc.has_threshold = 1;
    loc.threshold_lon = -0.04;
    radio::FileRecord gs = loc;
    gs.kind = radio::Kind::GlideSlope;
    gs.lat = 0.002;
    gs.lon = -0.036;
    gs.glide_angle = glide_angle;
    gs.range_nm = 10;
    return {loc, gs};
}

struct Start {
    double side;          // +1 left of the course inbound (north), -1 right
    double closing_deg;   // the track's angle toward the course
    double off_nm, out_nm, under_ft;
    double ias_kt;
    double wind_from_deg, wind_kt;
    double glide_angle;
};

// What the hold did, seconds from its engagement: the localiser's needle
// first in the band, established from then on (to two minutes), the glide
// slope's needle first in its band.
struct Times {
    double localiser_s = 1e9, established_s = 1e9, glide_s = 1e9;
};

struct Flown {
    Times times;
    fly::ArmingPicture picture;
};

Flown fly_hold(const Start& c) {
    simhost::Variables vars;
    simhost::KeyEvents keys{vars};
    simhost::AircraftModel model{vars};
    radio::Radios radios{vars};
    auto table = std::make_shared<const radio::StationTable>(ils(c.glide_angle));
    const radio::Station* loc = table->localizer("TEST", "09");
    radios.set_stations(table);
    model.autopilot().set_radios(&radios);
    model.set_aircraft("72-500", 36000);
    model.set_flight(true);
    const auto key = [&](std::uint32_t id, int value = 0) { keys.trigger(id, value, 0, 0); };
    for (auto [mixture, n1, throttle, prop] : {std::tuple{k::kMixture1Set, pv::kEngine1N1, k::kThrottle1Set, k::kPropeller1Set},
                                               std::tuple{k::kMixture2Set, pv::kEngine2N1, k::kThrottle2Set, k::kPropeller2Set}}) {
        key(mixture, 16383);
        key(throttle, static_cast<int>(0.45 * 16383));
        key(prop, 16383);
        vars.set(n1, 62);
    }
    vars.set(pv::kGearHandle, 1);
    vars.set(pv::kFlapsHandle, 16383 * 15 / 33);
    vars.set(pv::kFlapsPosition, 16383 * 15 / 33);
    vars.set_word(pv::kNav1Frequency, 0x1030);
    // Out along the course from the glide path's ground point, beside it;
    // the heading that makes good the track in the wind.
    const double origin_lon = loc->path_origin.lon;
    // Placed 25 s back along the track, so that the picture is taken there.
    const double back_nm = c.ias_kt * 25 / 3600.0;
    const double lat = c.side * (c.off_nm + back_nm * std::sin(c.closing_deg * kDeg)) / kDegreeNm;
    const double lon = origin_lon - (c.out_nm + back_nm * std::cos(c.closing_deg * kDeg)) / kDegreeNm;
    const double height = std::tan(c.glide_angle * kDeg) * c.out_nm * radio::kFeetPerNm - c.under_ft;
    const double track = 90 + c.side * c.closing_deg;
    model.flight_model().wind().add({0, 20000, c.wind_from_deg, c.wind_kt});
    model.flight_model().place(lat, lon, loc->path_origin_elevation_ft + height, track, c.ias_kt);
    model.step(0.05);
    // A few seconds straight on the track under the heading hold, the
    // drift taken out, the altitude held.
    key(k::kAutopilotOn);
    key(k::kAltitudeSet, static_cast<int>(std::lround(model.flight_model().altitude_ft())));
    key(k::kAltitudeHoldOn);
    key(k::kHeadingHoldOn);
    // The power held on the speed by hand, as the crew holds it.
    double power = 0.45;
    const auto step = [&] {
        power = std::clamp(power + (c.ias_kt - model.flight_model().ias_kt()) * 0.002, 0.0, 1.0);
        key(k::kThrottle1Set, static_cast<int>(power * 16383));
        key(k::kThrottle2Set, static_cast<int>(power * 16383));
        model.step(0.05);
        radios.step();
    };
    for (int i = 0; i < 25; ++i) {
        const auto& fm = model.flight_model();
        const double drift = simhost::wrap180(fm.track_true() - fm.heading_true());
        key(k::kHeadingBugSet, static_cast<int>(std::lround(simhost::wrap360(track - drift))));
        for (int j = 0; j < 20; ++j) step();
    }
    // The picture from here, as the crew reads it.
    const auto& fm = model.flight_model();
    const radio::NavReading& nav = radios.nav(1);
    const double to_origin = radio::distance_nm(loc->path_origin, {fm.latitude(), fm.longitude()});
    const double azimuth = simhost::wrap180(radio::bearing_true(loc->path_origin, {fm.latitude(), fm.longitude()}) - 270.0);
    Flown out;
    fly::ArmingPicture& p = out.picture;
    const double cross = nav.cross_track_nm;  // left positive
    const double side = cross >= 0 ? 1.0 : -1.0;
    p.off_nm = std::fabs(cross);
    p.closing_deg = side * simhost::wrap180(fm.track_true() - 90);
    p.ground_speed_kt = fm.ground_speed_kt();
    p.tas_kt = fm.tas_ms() / simhost::FlightModel::kKnot;
    p.out_nm = to_origin * std::cos(azimuth * kDeg);
    p.above_ft = fm.altitude_ft() - loc->path_origin_elevation_ft;
    p.glide_angle = c.glide_angle;
    p.localiser_half_deg = loc->half_width;
    p.antenna_nm = radio::distance_nm(loc->path_origin, loc->pos);
    const double to = (c.wind_from_deg + 180) * kDeg;
    const double east = c.wind_kt * std::sin(to), north = c.wind_kt * std::cos(to);
    p.wind_along_kt = east;  // the course is 090
    p.wind_toward_kt = side * -north;  // from the north (left) toward the course: south
    p.bank_deg = side * fm.bank_deg();
    // APP engaged alone: the hold flies at once.
    key(k::kHeadingHoldOff);
    key(k::kApproachHoldOn);
    const radio::BeamHold& hold = model.autopilot().beams();
    Times& t = out.times;
    bool was_established = false;
    for (int i = 0; i <= 120 * 20; ++i) {
        const double s = i * 0.05;
        if (t.localiser_s > 1e8 && radio::BeamHold::in_capture_band(nav.deviation)) t.localiser_s = s;
        if (t.glide_s > 1e8 && nav.glide_valid && radio::BeamHold::in_capture_band(nav.glide)) t.glide_s = s;
        const bool established = hold.localizer_established();
        if (established && !was_established) t.established_s = s;
        if (!established) t.established_s = 1e9;
        was_established = established;
        step();
    }
    return out;
}

// Joins of 30 to 88 degrees from either side, 0.3 to 1 NM off, 5 NM out
// and 300 ft under the path, at 110 and 150 kt, in calm air and in 30 kt
// behind, ahead and across (from either side, the side flown): the
// picture has the localiser established within three seconds of the hold
// and no more than four later (a turn it cannot roll out of, overshooting
// the course and coming back, alike), the localiser's needle in its band
// within two seconds, and the glide slope's band no more than 3.5 seconds
// later than it comes (the picture holds the height level; the hold's
// turns at up to 25 degrees of bank sag a few tens of feet, and the band
// then comes later than the picture has it, never sooner).  The picture
// before (the hold's turn at 15 degrees begun at once, its intercept
// followed without the heading hold's lag or the wings' roll) had the
// localiser established up to 8.7 seconds before the hold, and
// 10 seconds after it on the median.
TEST(ApproachPictureFlown, TheCrewsPictureOfTheHoldFliesAsTheHold) {
    struct Wind {
        double from, kt;
    } winds[] = {{0, 0}, {270, 30}, {90, 30}, {0, 30}};
    constexpr double kNever = 1e8;
    int rows = 0, established = 0;
    for (const double closing : {30.0, 60.0, 88.0})
        for (const double off : {0.3, 0.6, 1.0})
            for (const double kt : {110.0, 150.0})
                for (const Wind& w : winds)
                    for (const double side : {1.0, -1.0}) {
                        const Start c{side, closing, off, 5, 300, kt, w.from, w.kt, 3};
                        SCOPED_TRACE(testing::Message() << closing << " degrees " << (side > 0 ? "from the left" : "from the right") << ", "
                                                        << off << " NM off, " << kt << " kt, wind " << w.kt << " kt from " << w.from);
                        const Flown f = fly_hold(c);
                        const fly::BandTimes p = fly::band_times(f.picture);
                        const Times& t = f.times;
                        ++rows;
                        ASSERT_LT(t.localiser_s, kNever);
                        EXPECT_NEAR(p.localiser_s, t.localiser_s, 2);
                        EXPECT_EQ(p.established_s < kNever, t.established_s < kNever)
                            << "the hold " << t.established_s << " s, the picture " << p.established_s << " s";
                        if (p.established_s < kNever && t.established_s < kNever) {
                            ++established;
                            EXPECT_GE(p.established_s, t.established_s - 3);
                            EXPECT_LE(p.established_s, t.established_s + 4);
                        }
                        if (t.glide_s < kNever) {
                            EXPECT_LE(p.glide_s, t.glide_s + 3.5);
                        }
                    }
    EXPECT_EQ(rows, 3 * 3 * 2 * 4 * 2);
    EXPECT_GT(established, rows - 8);
}

}  // namespace picture_flown_test
