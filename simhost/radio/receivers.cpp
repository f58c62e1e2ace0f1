#include "simhost/radio/receivers.h"

#include <algorithm>
#include <cmath>

#include "platform/panel/variables.h"
#include "simhost/flight_model.h"

namespace simhost::radio {

namespace pv = panel::var;

namespace {

constexpr std::uint32_t kDmeFlag = 0x01, kVoiceFlag = 0x04, kNoSignalFlag = 0x08, kGlideFlag = 0x40,
                        kLocalizerFlag = 0x80;
constexpr double kFeetPerMetre = 3.28083989501312;

// Signal strength: full near the station, falling to 1 at the edge of its range.
double strength(const Station& s, double surface_nm) {
    const double f = s.range_nm > 0 ? std::clamp(surface_nm / s.range_nm, 0.0, 1.0) : 1.0;
    return std::round(1.0 + 254.0 * (1.0 - f * f));
}

unsigned digit(std::uint32_t bcd, int n) { return (bcd >> (4 * n)) & 0xFu; }

}  // namespace

std::uint32_t nav_frequency(std::uint32_t bcd) {
    // Four digits after the leading 1: 0x0850 is 108.50 MHz.
    return 10000 + 1000 * digit(bcd, 3) + 100 * digit(bcd, 2) + 10 * digit(bcd, 1) + digit(bcd, 0);
}

std::uint32_t adf_frequency(std::uint32_t main, std::uint32_t extended) {
    return 10000 * digit(extended, 2) + 1000 * digit(main, 2) + 100 * digit(main, 1) + 10 * digit(main, 0) +
           digit(extended, 0);
}

std::uint32_t nav_word(std::uint32_t frequency) {
    std::uint32_t word = 0;
    for (int d = 0; d < 4; ++d, frequency /= 10) word |= (frequency % 10) << (4 * d);
    return word;
}

std::pair<std::uint32_t, std::uint32_t> adf_words(std::uint32_t frequency) {
    const std::uint32_t khz = frequency / 10;
    const std::uint32_t main = (khz / 100 % 10) << 8 | (khz / 10 % 10) << 4 | khz % 10;
    return {main, (khz / 1000 % 10) << 8 | frequency % 10};
}

double glide_azimuth_deg(const Station& localizer, LatLon p) {
    return wrap180(bearing_true(localizer.coverage_apex, p) - localizer.course - 180.0);
}

NavReading receive_nav(const StationTable& table, std::uint32_t frequency, double course, const AircraftState& a) {
    NavReading r;
    r.deviation = r.glide = needle_on_stop(+1);
    const Station* s = table.tune_vhf(frequency, a.position);
    if (s == nullptr) return r;
    r.station = s;
    const double surface = StationTable::surface_nm(*s, a.position);
    if (s->dme >= 0) {
        const Station& m = table.at(s->dme);
        const double m_nm = StationTable::surface_nm(m, a.position);
        if (StationTable::receives(m, a.position, m_nm)) {
            const double dh = (a.position.altitude_ft - m.elevation_ft) / kFeetPerNm;
            r.dme_nm = std::max(0.0, std::sqrt(m_nm * m_nm + dh * dh) - m.dme_bias_nm);
        }
    }
    if (s->kind == Kind::DmeAlone) {
        const double dh = (a.position.altitude_ft - s->elevation_ft) / kFeetPerNm;
        r.dme_nm = std::max(0.0, std::sqrt(surface * surface + dh * dh) - s->dme_bias_nm);
        r.flags = kNoSignalFlag | kDmeFlag;
        return r;
    }
    r.signal = strength(*s, surface);
    r.flags = kVoiceFlag | (r.dme_nm ? kDmeFlag : 0);
    r.relative_bearing = wrap360(bearing_true(a.position.pos, s->pos) - a.heading_true);
    const double from_station = bearing_true(s->pos, a.position.pos);
    if (s->kind == Kind::Vor) {
        const double variation = s->has_declination ? s->declination : a.magnetic_variation;
        r.radial = wrap360(from_station - variation);
        const CourseReading c = vor_course(r.radial, course);
        r.deviation = c.deviation;
        r.to_from = c.to_from;
        const double off = c.to_from == 2 ? -wrap180(r.radial - course) : wrap180(r.radial - 180.0 - course);
        r.course_true = wrap360(course + variation);
        r.cross_track_nm = surface * std::sin(off * kDeg);
        return r;
    }
    const LocalizerReading l = localizer(from_station, s->course, s->half_width);
    const double off = l.back_course ? -wrap180(from_station - s->course) : wrap180(from_station - s->course - 180.0);
    if (!localizer_covers(off, surface)) {
        // Outside the localiser's sectors: no course to read, the needle
        // on its stop on the aircraft's side.
        r.signal = 0;
        r.flags = kNoSignalFlag | (r.dme_nm ? kDmeFlag : 0);
        r.relative_bearing = 0;
        r.deviation = needle_on_stop(l.deviation);
        return r;
    }
    r.flags |= kLocalizerFlag;
    r.deviation = l.deviation;
    r.back_course = l.back_course;
    r.to_from = l.back_course ? 2 : 1;
    r.course_true = s->course;
    r.cross_track_nm = surface * std::sin(off * kDeg);
    if (s->glide >= 0 && !l.back_course) {
        const Station& g = table.at(s->glide);
        const double g_nm = StationTable::surface_nm(g, a.position);
        const double to_origin = distance_nm(s->path_origin, a.position.pos);
        const double along = to_origin * std::cos(wrap180(bearing_true(s->path_origin, a.position.pos) - s->course - 180.0) * kDeg);
        const double azimuth = glide_azimuth_deg(*s, a.position.pos);
        const double height = a.position.altitude_ft - s->path_origin_elevation_ft;
        const double elevation = std::atan2(height, along * kFeetPerNm) / kDeg;
        // Unheard, the needle lies on its stop on the aircraft's side of
        // the path (past its ground point: above it).
        r.glide = needle_on_stop(along > 0 ? elevation - g.glide_angle : 1.0);
        if (std::fabs(azimuth) <= kGlideCoverageDeg && along > 0 && elevation <= kGlideCoverageTop * g.glide_angle &&
            StationTable::receives(g, a.position, g_nm)) {
            r.glide = glide_slope(along, height, g.glide_angle);
            r.glide_angle = g.glide_angle;
            r.glide_error_ft = height - along * kFeetPerNm * std::tan(g.glide_angle * kDeg);
            r.glide_valid = true;
            r.flags |= kGlideFlag;
        }
    }
    return r;
}

AdfReading receive_adf(const StationTable& table, std::uint32_t frequency, const AircraftState& a) {
    AdfReading r;
    const Station* s = table.tune_ndb(frequency, a.position);
    if (s == nullptr) return r;
    r.station = s;
    r.signal = strength(*s, StationTable::surface_nm(*s, a.position));
    r.relative_bearing = wrap360(bearing_true(a.position.pos, s->pos) - a.heading_true);
    return r;
}

AircraftState Radios::aircraft() const {
    AircraftState a;
    a.position = AircraftPosition::at(vars_.number(pv::kLatitude) * kLatitudeUnit, vars_.number(pv::kLongitude) * kLongitudeUnit,
                                      vars_.number(pv::kAltitudeMetres) * kFeetPerMetre);
    a.heading_true = vars_.number(pv::kHeadingTrue);
    a.magnetic_variation = wrap180(vars_.number(pv::kMagneticVariation));
    return a;
}

void Radios::step() {
    if (!enabled_ || !table_) return;
    const AircraftState a = aircraft();
    nav_[0] = receive_nav(*table_, nav_frequency(vars_.word(pv::kNav1Frequency)), vars_.number(pv::kNav1Course), a);
    nav_[1] = receive_nav(*table_, nav_frequency(vars_.word(pv::kNav2Frequency)), vars_.number(pv::kNav2Course), a);
    const AdfReading adf =
        receive_adf(*table_, adf_frequency(vars_.word(pv::kAdfFrequency), vars_.word(pv::kAdfExtended)), a);

    const NavReading& n1 = nav_[0];
    vars_.set(pv::kNav1Signal, n1.signal);
    vars_.set_word(pv::kNav1Flags, n1.flags);
    vars_.set(pv::kNav1Deviation, n1.deviation);
    vars_.set(pv::kGlideSlopeDeviation, n1.glide);
    vars_.set_word(pv::kNav1ToFrom, static_cast<std::uint32_t>(n1.to_from));
    vars_.set(pv::kNav1Localizer, (n1.flags & kLocalizerFlag) != 0 ? 1.0 : 0.0);
    vars_.set(pv::kNav1Bearing, n1.relative_bearing);
    vars_.set(pv::kNav1Dme, n1.dme_nm.value_or(0.0));
    const NavReading& n2 = nav_[1];
    vars_.set(pv::kNav2Signal, n2.signal);
    vars_.set_word(pv::kNav2Flags, n2.flags);
    vars_.set(pv::kNav2Bearing, n2.relative_bearing);
    vars_.set(pv::kNav2Dme, n2.dme_nm.value_or(0.0));
    vars_.set(pv::kAdfSignal, adf.signal);
    vars_.set(pv::kAdfBearing, adf.relative_bearing);
    vars_.set(pv::kMarker, table_->marker(a.position));
}

}  // namespace simhost::radio
