// The approach crew's aircraft and radio figures: limit speeds and landing
// flaps, Vref, the NAV1 frequency word, the distance beside a localiser.
#include "simhost/fly/approach.h"

#include <algorithm>
#include <cmath>

#include "simhost/angles.h"
#include "simhost/fly/geo.h"

namespace fly {

using simhost::wrap180;

ApproachFigures approach_figures(const std::string& model) {
    ApproachFigures f;  // the ATR 72: flaps 15 up to 185 kt, 30 up to 150 kt; gear out below 170, down up to 185
    if (model.rfind("42-3", 0) == 0) {
        // The ATR 42-300: flaps 15 up to 170 kt, 30 up to 150, 45 up to 130 (the
        // placards its overspeed warning sounds at); gear 160 kt.
        f.vfe = {{15, 170}, {30, 150}, {45, 130}};
        f.vlo_kt = f.vle_kt = 160;
        f.landing_flaps_deg = 30;
    } else if (model.rfind("42", 0) == 0) {
        // The ATR 42-500: flaps 15 up to 180 kt, 25 up to 160, 35 up to 150; gear 160 kt.
        f.vfe = {{15, 180}, {25, 160}, {35, 150}};
        f.vlo_kt = f.vle_kt = 160;
        f.landing_flaps_deg = 35;
    }
    return f;
}

double book_vref_kt(double stall_kt) {
    constexpr double kVrefOverStall = 1.23;
    return stall_kt > 0 ? std::ceil(stall_kt * kVrefOverStall) : 0.0;
}

double vref_flown_kt(double gauges_kt, double book_kt) { return std::max(gauges_kt, book_kt); }

ApproachFigures for_glide_path(ApproachFigures f, double glide_angle) {
    constexpr double kSteepGlideDeg = 4.5;  // a steep approach: the fullest flaps the aircraft has
    if (glide_angle >= kSteepGlideDeg && !f.vfe.empty())
        f.landing_flaps_deg = std::max(f.landing_flaps_deg, f.vfe.back().flaps_deg);
    return f;
}

unsigned nav_bcd(double mhz) {
    const int hundredths = static_cast<int>(std::lround(mhz * 100)) % 10000;  // 10950 -> 0950
    unsigned bcd = 0;
    for (int shift = 0, v = hundredths; shift < 16; shift += 4, v /= 10) bcd |= static_cast<unsigned>(v % 10) << shift;
    return bcd;
}

double beside_localiser_nm(const IlsRunway& ils, double lat, double lon) {
    const double nm = geo::distance_nm(ils.threshold_lat, ils.threshold_lon, lat, lon);
    const double bearing = geo::course_deg(ils.threshold_lat, ils.threshold_lon, lat, lon);
    return std::fabs(nm * std::sin(wrap180(bearing - ils.course_true - 180.0) * geo::kRad));
}

double beside_beam_nm(const IlsRunway& ils, double lat, double lon) {
    if (!ils.antenna_lat || !ils.antenna_lon) {
        const double nm = geo::distance_nm(ils.threshold_lat, ils.threshold_lon, lat, lon);
        const double bearing = geo::course_deg(ils.threshold_lat, ils.threshold_lon, lat, lon);
        return nm * std::sin(wrap180(bearing - ils.course_true - 180.0) * geo::kRad);
    }
    const auto [east, north] = geo::east_north_nm(*ils.antenna_lat, *ils.antenna_lon, lat, lon);
    const double course = ils.course_true * geo::kRad;
    return north * std::sin(course) - east * std::cos(course);
}

}  // namespace fly
