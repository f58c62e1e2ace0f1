#pragma once
// The approach crew's tests: a runway, the aircraft on its centre line, and
// what the crew reads there.

#include <optional>

#include "simhost/fly/approach.h"

namespace fly::test {

// A route point at a place, with nothing else set.
inline fly::RoutePoint route_point(double lat, double lon) {
    fly::RoutePoint p;
    p.lat = lat, p.lon = lon;
    return p;
}

// The aircraft `nm` out on the extended centre line of a runway on the
// equator whose course is 090, at `alt` feet, in calm air.
inline fly::Sample sample_at(double nm, double alt, double ias, double vs = 0) {
    fly::Sample s;
    s.lat = 0, s.lon = -nm / 60.0, s.alt_ft = alt, s.ias_kt = ias, s.vs_fpm = vs, s.hdg_true = 90;
    s.gs_kt = s.tas_kt = ias;
    return s;
}

// A runway on the equator whose course is 090: the aircraft on its
// extended centre line `nm` out, at `alt` feet.
struct Fixture {
    fly::IlsRunway ils{"ITST", 110.30, 90, 0, 0, 500, 3};
    fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
    Fixture() = default;
    explicit Fixture(const char* model) : crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures(model)} {}
    fly::Sample at(double nm, double alt, double ias, double vs = -1000) {
        fly::Sample s;
        s.lat = 0, s.lon = -nm / 60.0, s.alt_ft = alt, s.ias_kt = ias, s.vs_fpm = vs, s.hdg_true = 90;
        return s;
    }
    fly::ApproachReadings heard(bool final_leg, double gs_needle = -60, const char* vertical = "") {
        fly::ApproachReadings r;
        r.nav1_signal = r.localizer = r.glide_valid = true;
        r.gs_needle = gs_needle;
        r.magnetic_variation = 3;
        r.fma_vertical = vertical;
        r.vref_kt = 113;
        r.final_leg = final_leg;
        return r;
    }
    // With no constraint: level at the intercept altitude (3000 ft), 16 NM
    // out, the glide slope's needle on its stop: APP armed.
    void armed() {
        crew.step(at(40, 9000, 220), heard(false), true, 0.5);
        crew.step(at(16, 3000, 180, 0), heard(true, -127), true, 0.3);
        crew.step(at(15.8, 3000, 180, 0), heard(true, -127), true, 0.3);
    }
};

inline fly::ApproachReadings with(fly::ApproachReadings r, std::optional<double> floor, std::optional<int> vs) {
    r.floor_ahead_ft = floor, r.vs_selected = vs;
    return r;
}

}  // namespace fly::test
