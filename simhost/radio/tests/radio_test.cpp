// The radios: signal geometry worked by hand, reception limits, needle
// senses on both sides of the beams and on the back course, markers, and
// the variables the receivers publish.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "platform/panel/variables.h"
#include "simhost/flight_model.h"
#include "simhost/radio/receivers.h"

namespace simhost::radio {
namespace {

namespace pv = panel::var;

FileRecord station(Kind kind, double lat, double lon, std::uint32_t frequency, float range_nm, const char* ident) {
    FileRecord r;
    r.kind = kind;
    r.lat = lat;
    r.lon = lon;
    r.frequency = frequency;
    r.range_nm = range_nm;
    put_text(r.ident, ident);
    return r;
}

FileRecord vor(double lat, double lon, std::uint32_t frequency, float declination = 0) {
    FileRecord r = station(Kind::Vor, lat, lon, frequency, 130, "VOR");
    r.declination = declination;
    r.has_declination = 1;
    return r;
}

// An ILS on the equator: localiser antenna at 0,0 with the front course 090
// (the approach flies east); threshold 0.03 degrees (1.8 nm) west of it at
// 500 ft, glide slope 3 degrees, DME at the glide slope.
std::vector<FileRecord> ils(bool with_markers) {
    std::vector<FileRecord> out;
    FileRecord loc = station(Kind::Localizer, 0, 0, 11030, 18, "ITST");
    loc.course = 90;
    put_text(loc.airport, "TEST");
    put_text(loc.runway, "09");
    loc.has_threshold = 1;
    loc.threshold_lat = 0;
    loc.threshold_lon = -0.03;
    loc.threshold_elevation_ft = 500;
    FileRecord gs = loc;
    gs.kind = Kind::GlideSlope;
    gs.lat = 0.002;
    gs.lon = -0.027;
    gs.glide_angle = 3;
    gs.range_nm = 10;
    gs.elevation_ft = 500;
    FileRecord dme = gs;
    dme.kind = Kind::Dme;
    out = {loc, gs, dme};
    if (with_markers) {
        FileRecord om = loc;
        om.kind = Kind::OuterMarker;
        om.lon = -0.03 - 4.5 / 60.0405;
        om.frequency = 0;
        out.push_back(om);
    }
    return out;
}

AircraftState aircraft(double lat, double lon, double altitude_ft, double heading_true = 0) {
    return {AircraftPosition::at(lat, lon, altitude_ft), heading_true, 0};
}

// One degree of arc on the earth of the model, nautical miles.
constexpr double kDegreeNm = kEarthRadiusNm * kDeg;

TEST(RadioGeometry, VorReadingsWorkedByHand) {
    // A VOR at 0,0 on 113.00; the aircraft high enough to see it.
    struct Case {
        const char* what;
        float declination;
        double lat, lon, course;
        double radial, distance_nm, deviation;
        int to_from;
    };
    const Case cases[] = {
        {"east of it, on the course", 0, 0, 1, 90, 90, kDegreeNm, 0, 2},
        {"right of the course out", 0, 0, 1, 80, 90, kDegreeNm, -127, 2},      // 10 degrees: full scale
        {"left of the course out", 0, 0, 1, 95, 90, kDegreeNm, 63.5, 2},      // 5 degrees: half scale
        {"inbound on the course", 0, 0, 1, 270, 90, kDegreeNm, 0, 1},
        {"inbound, course to the right", 0, 0, 1, 265, 90, kDegreeNm, 63.5, 1},
        {"inbound, course to the left", 0, 0, 1, 272, 90, kDegreeNm, -25.4, 1},
        {"north, 5 east declination", 5, 1, 0, 0, 355, kDegreeNm, 63.5, 2},
        {"south-west, diagonal", 0, -1, -1, 45, 224.9956, 84.907, -0.056, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StationTable table(std::vector<FileRecord>{vor(0, 0, 11300, c.declination)});
        const NavReading r = receive_nav(table, 11300, c.course, aircraft(c.lat, c.lon, 36000));
        ASSERT_NE(r.station, nullptr);
        EXPECT_NEAR(r.radial, c.radial, 0.01);
        EXPECT_NEAR(distance_nm({0, 0}, {c.lat, c.lon}), c.distance_nm, 0.05);
        EXPECT_NEAR(r.deviation, c.deviation, 0.6);
        EXPECT_EQ(r.to_from, c.to_from);
        EXPECT_EQ(r.flags & 0x85u, 0x04u);  // a VOR heard, no DME of its own
    }
}

TEST(RadioGeometry, BearingsAndSlantRange) {
    std::vector<FileRecord> s = {vor(0, 0, 11300)};
    FileRecord dme = station(Kind::Dme, 0, 0, 11300, 130, "VOR");
    s.push_back(dme);
    const StationTable table(s);
    // East of the station at 36,000 ft heading north: the station is at
    // 270 degrees from the nose; the DME gives the slant range.
    const NavReading r = receive_nav(table, 11300, 90, aircraft(0, 1, 36000, 0));
    EXPECT_NEAR(r.relative_bearing, 270, 0.01);
    ASSERT_TRUE(r.dme_nm);
    EXPECT_NEAR(*r.dme_nm, std::hypot(kDegreeNm, 36000 / kFeetPerNm), 0.01);
    EXPECT_EQ(r.flags & 0x01u, 0x01u);
    // Heading 300: the station is 30 degrees left of the nose.
    EXPECT_NEAR(receive_nav(table, 11300, 90, aircraft(0, 1, 36000, 300)).relative_bearing, 330, 0.01);

    // NDB: the ADF's relative bearing.
    const StationTable ndbs(std::vector<FileRecord>{station(Kind::Ndb, 0, 0, 3855, 50, "NB")});
    const AdfReading a = receive_adf(ndbs, 3855, aircraft(0.5, 0, 3000, 90));
    ASSERT_NE(a.station, nullptr);
    EXPECT_NEAR(a.relative_bearing, 90, 0.01);  // due south, heading east: right wing
    EXPECT_GE(a.signal, 1);
}

TEST(RadioReception, NearestInRangeAndSightOnTheFrequency) {
    // Two VORs on 113.00 (range 130 nm) 2 degrees apart, one on 114.00.
    const StationTable table(std::vector<FileRecord>{vor(0, 0, 11300), vor(0, 2, 11300), vor(0, 0.5, 11400)});
    EXPECT_EQ(table.tune_vhf(11300, AircraftPosition::at(0, 0.8, 30000))->pos.lon, 0);
    EXPECT_EQ(table.tune_vhf(11300, AircraftPosition::at(0, 1.2, 30000))->pos.lon, 2);
    EXPECT_EQ(table.tune_vhf(11400, AircraftPosition::at(0, 1.2, 30000))->pos.lon, 0.5);
    EXPECT_EQ(table.tune_vhf(11350, AircraftPosition::at(0, 1.2, 30000)), nullptr);  // nothing on it
    // Beyond the range (130 nm) at any height.
    EXPECT_EQ(table.tune_vhf(11300, AircraftPosition::at(0, 4.2, 40000)), nullptr);
    // The line of sight: 1000 ft sees 44.8 nm (1.23 (sqrt(1020) + sqrt(20))).
    EXPECT_NEAR(line_of_sight_nm(1000), 44.8, 0.05);
    EXPECT_NE(table.tune_vhf(11400, AircraftPosition::at(0, 0.5 + 44 / kDegreeNm, 1000)), nullptr);
    EXPECT_EQ(table.tune_vhf(11400, AircraftPosition::at(0, 0.5 + 46 / kDegreeNm, 1000)), nullptr);
    // On the ground next to the station (both masts): about 11 nm.
    EXPECT_NE(table.tune_vhf(11400, AircraftPosition::at(0, 0.5 + 10 / kDegreeNm, 0)), nullptr);
    EXPECT_EQ(table.tune_vhf(11400, AircraftPosition::at(0, 0.5 + 12 / kDegreeNm, 0)), nullptr);
    // An NDB's ground wave needs no sight, only its range.
    const StationTable ndbs(std::vector<FileRecord>{station(Kind::Ndb, 0, 0, 3500, 50, "NB")});
    EXPECT_NE(ndbs.tune_ndb(3500, AircraftPosition::at(0, 49 / kDegreeNm, 0)), nullptr);
    EXPECT_EQ(ndbs.tune_ndb(3500, AircraftPosition::at(0, 51 / kDegreeNm, 30000)), nullptr);
}

TEST(RadioReception, OfARunwaysTwoEndsOnOneFrequencyTheEndBeingFlown) {
    // The test ILS (runway 09, antenna at the east end) and runway 27's
    // localiser on the same frequency at the west end, 1.8 nm apart; a
    // third one on it at another airport's runway 27, 10 nm west.
    std::vector<FileRecord> records = ils(false);
    FileRecord west = records[0];
    put_text(west.ident, "IWST");
    put_text(west.runway, "27");
    west.lon = -0.03;
    west.course = 270;
    west.threshold_lon = 0;
    records.push_back(west);
    FileRecord other = station(Kind::Localizer, 0, -0.03 - 10 / kDegreeNm, 11030, 25, "IOTH");
    other.course = 270;
    records.push_back(other);
    const StationTable table(records);
    struct Case {
        const char* what;
        double lat, lon;
        const char* ident;
    };
    const Case cases[] = {
        {"on 09's approach, 27's antenna and the other's nearer behind", 0.001, -0.03 - 12 / kDegreeNm, "ITST"},
        {"on 27's approach, 09's antenna nearer behind", -0.001, 12 / kDegreeNm, "IWST"},
        {"before two antennas: the nearest", 0.001, -0.03 - 7 / kDegreeNm, "IOTH"},
        {"abeam the runway, 3 nm south: the nearest", -3 / kDegreeNm, -0.025, "IWST"},
        {"on 09's threshold, 27's antenna beside it: 09's, its path ahead", 0, -0.0299, "ITST"},
        {"on 27's threshold, 09's antenna beside it: 27's", 0, -0.0001, "IWST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NavReading r = receive_nav(table, 11030, 0, aircraft(c.lat, c.lon, 2000));
        ASSERT_NE(r.station, nullptr);
        EXPECT_EQ(r.station->ident, c.ident);
        EXPECT_FALSE(r.back_course);
    }
}

TEST(RadioGeometry, LocalizerAndGlideSlopeSenses) {
    const StationTable table(ils(false));
    const Station* loc = table.localizer("TEST", "09");
    ASSERT_NE(loc, nullptr);
    // 350 ft either side at the threshold 1.8 nm before the antenna.
    EXPECT_NEAR(loc->half_width, std::atan(350 / (0.03 * kDegreeNm * kFeetPerNm)) / kDeg, 1e-3);
    // 0.1 degrees west of the antenna, 0.0005 north of the centre line:
    // 0.2865 degrees left of the course, a needle of 127 x 0.2865 / 1.832.
    struct Case {
        const char* what;
        double lat, lon, deviation;
        bool back, glide;
    };
    const Case cases[] = {
        {"left of the front course: fly right", 0.0005, -0.1, 19.86, false, true},
        {"right of the front course: fly left", -0.0005, -0.1, -19.86, false, true},
        {"far left: full scale, 16 degrees off the glide slope's course", 0.02, -0.1, 127, false, false},
        {"behind the antenna, north: the front course's sense", 0.0005, 0.1, 19.86, true, false},
        {"behind the antenna, south", -0.0005, 0.1, -19.86, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NavReading r = receive_nav(table, 11030, 0, aircraft(c.lat, c.lon, 2000));
        ASSERT_NE(r.station, nullptr);
        EXPECT_NEAR(r.deviation, c.deviation, 0.3);
        EXPECT_EQ(r.back_course, c.back);
        EXPECT_EQ(r.flags & 0x80u, 0x80u);
        EXPECT_EQ(r.glide_valid, c.glide);  // none behind the antenna, nor far off the course
    }
    // The glide path touches down 954 ft (50 ft / tan 3) past the
    // threshold; 3 nm before that point it lies 955.3 ft above it.
    // 100 ft above: atan(1055.3 / 18228) = 3.313 degrees, needle
    // 127 x 0.313 / 0.7 = +56.9; 100 ft below: 2.686, -56.9.
    const double origin_lon = -0.03 + 954.0 / kFeetPerNm / kDegreeNm;
    const double three_nm = origin_lon - 3 / kDegreeNm;
    for (const auto& [offset, needle] : {std::pair{100.0, 56.9}, std::pair{-100.0, -56.9}, std::pair{0.0, 0.0}}) {
        const NavReading r = receive_nav(table, 11030, 0, aircraft(0, three_nm, 500 + 955.3 + offset));
        ASSERT_TRUE(r.glide_valid);
        EXPECT_NEAR(r.glide, needle, 0.6) << offset;
        EXPECT_EQ(r.flags & 0x40u, 0x40u);
    }
    // Out of the glide slope's 10 nm: the localiser alone, the glide
    // slope's needle on its stop on the aircraft's side (under the path).
    const NavReading far = receive_nav(table, 11030, 0, aircraft(0, -0.03 - 12 / kDegreeNm, 4000));
    ASSERT_NE(far.station, nullptr);
    EXPECT_FALSE(far.glide_valid);
    EXPECT_EQ(far.glide, -127);
}

// The glide slope's coverage: 8 degrees either side of the final course,
// seen from the path's ground point, in front of that point, out to its
// range (10 nm from the antenna), up to 1.75 times its angle above the
// ground point; outside it the localiser alone, no flag, and the needle on
// its stop on the aircraft's side of the path, never centred (the mode
// annunciator reads a centred needle as the glide slope captured).
TEST(RadioGeometry, GlideSlopeCoverage) {
    const StationTable table(ils(false));
    const double origin_lon = -0.03 + 954.0 / kFeetPerNm / kDegreeNm;
    struct Case {
        double out_nm, off_deg;  // along the course from the path's ground point, the angle off it (north +)
        double above_path_ft;    // height over the 3-degree path (its line continued past the ground point)
        bool heard;
        double unheard_needle;   // where the needle lies when not heard
    };
    const Case cases[] = {
        {6, 0, -200, true, 0},       {6, 7.5, -200, true, 0},     {6, -7.5, -200, true, 0},
        {6, 8.5, -200, false, -127}, {6, -8.5, -200, false, -127}, {6, 27, -200, false, -127},
        {6, -27, 200, false, 127},   {2, 7.9, -200, true, 0},     {2, 9, -200, false, -127},
        {9.5, 0, -200, true, 0},     {9.5, 7.5, -200, true, 0},   {10.5, 0, -200, false, -127},
        {10.5, 5, 300, false, 127},  {14, 0, -200, false, -127},
        // Far above the path: 5.1 degrees heard, 5.4 (over 1.75 x 3) not.
        {3, 0, 3 * 6076 * (std::tan(5.1 * kDeg) - std::tan(3 * kDeg)), true, 0},
        {3, 0, 3 * 6076 * (std::tan(5.4 * kDeg) - std::tan(3 * kDeg)), false, 127},
        {1, 0, 2500, false, 127},
        // Past the ground point (over the runway, a missed approach): none.
        {-0.1, 0, 3000, false, 127}, {-0.5, 0, 500, false, 127}, {-2, 0, 3000, false, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.out_nm << " nm out, " << c.off_deg << " degrees off, " << c.above_path_ft
                                        << " ft over the path");
        const double lat = std::fabs(c.out_nm) * std::tan(c.off_deg * kDeg) / kDegreeNm;
        const double lon = origin_lon - c.out_nm / kDegreeNm;
        const double path_ft = c.out_nm * kFeetPerNm * std::tan(3 * kDeg);
        const NavReading r = receive_nav(table, 11030, 0, aircraft(lat, lon, 500 + path_ft + c.above_path_ft));
        ASSERT_NE(r.station, nullptr);
        EXPECT_EQ(r.flags & 0x80u, 0x80u) << "the localiser heard";
        EXPECT_EQ(r.glide_valid, c.heard);
        EXPECT_EQ((r.flags & 0x40u) != 0, c.heard);
        if (c.heard) EXPECT_EQ(r.glide < 0, c.above_path_ft < 0) << r.glide;
        else EXPECT_EQ(r.glide, c.unheard_needle);
    }
}

// The coverage's 8 degrees are measured from the course line abeam the
// path's ground point, not from the ground point itself: a localiser whose
// beam passes beside the threshold (0.05 to 0.2 nm, as where the glide
// slope's antenna stands beside the runway) keeps the glide slope heard
// down the beam to the decision height and under it, where a sector about
// the ground point lost it 150 to 450 ft up the path.  Off the beam the
// sector about the course line still ends at 8 degrees.
TEST(RadioGeometry, GlideSlopeCoverageAboutTheCourseLineBesideTheThreshold) {
    struct Case {
        double beside_nm;        // the course line north of the threshold
        double out_nm, off_deg;  // from the course line abeam the ground point, the angle off it (north +)
        bool heard;
    };
    const Case cases[] = {
        // On the beam all the way down: at 0.2 nm (about 64 ft up the path)
        // 0.06 nm off is 17 degrees from the ground point.
        {0.06, 0.2, 0, true}, {0.06, 0.4, 0, true}, {0.06, 0.7, 0, true}, {0.06, 3, 0, true},
        {0.09, 0.5, 0, true}, {0.20, 1.4, 0, true}, {-0.08, 0.5, 0, true},
        // Either side of the beam: 7.5 degrees heard, 8.5 not, about the
        // course line (from the ground point these lie 1 to 16 degrees off).
        {0.06, 2, 7.5, true}, {0.06, 2, -7.5, true}, {0.06, 2, 8.5, false}, {0.06, 2, -8.5, false},
        {0.06, 0.5, -8.5, false}, {0.06, 6, 8.5, false},
        // Along the course line itself as before.
        {0, 0.3, 0, true}, {0, 2, 8.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "beam " << c.beside_nm << " nm beside, " << c.out_nm << " nm out, " << c.off_deg
                                        << " degrees off");
        std::vector<FileRecord> recs = ils(false);
        const double beside_deg = c.beside_nm / kDegreeNm;
        recs[0].lat = beside_deg;  // the localiser's antenna, its course line with it
        const StationTable table(recs);
        const double origin_lon = -0.03 + 954.0 / kFeetPerNm / kDegreeNm;
        const double lat = beside_deg + c.out_nm * std::tan(c.off_deg * kDeg) / kDegreeNm;
        const double lon = origin_lon - c.out_nm / kDegreeNm;
        const double path_ft = c.out_nm * kFeetPerNm * std::tan(3 * kDeg);
        const NavReading r = receive_nav(table, 11030, 0, aircraft(lat, lon, 500 + path_ft));
        ASSERT_NE(r.station, nullptr);
        EXPECT_EQ(r.glide_valid, c.heard);
        EXPECT_EQ((r.flags & 0x40u) != 0, c.heard);
        if (c.heard) EXPECT_LT(std::fabs(r.glide), 5) << "on the path, the needle in its middle";
        else EXPECT_EQ(std::fabs(r.glide), 127) << "on its stop";
    }
}

// The localiser's coverage from its antenna: 35 degrees either side of its
// course line out to 17 nm, 10 degrees out to 25 nm, front and back, within
// the station's range; outside it no signal (the displays' flags), and the
// needle on its stop on the aircraft's side, never centred.
TEST(RadioGeometry, LocaliserCoverage) {
    std::vector<FileRecord> records = ils(false);
    records[0].range_nm = 30;
    const StationTable table(records);
    struct Case {
        double nm, off_deg;  // from the antenna, the angle off the course line (north +); back: east of it
        bool back, heard;
    } cases[] = {
        {10, 0, false, true},    {16.5, 34, false, true},  {16.5, -34, false, true}, {10, 36, false, false},
        {10, -36, false, false}, {5, 60, false, false},    {18, 20, false, false},   {18, -9, false, true},
        {24.5, 9.5, false, true}, {24.5, -11, false, false}, {26, 2, false, false},   {10, 30, true, true},
        {10, -40, true, false},  {20, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nm << " nm " << (c.back ? "behind" : "before") << " the antenna, "
                                        << c.off_deg << " degrees off");
        const double along = c.nm * std::cos(c.off_deg * kDeg) / kDegreeNm;
        const double lat = c.nm * std::sin(c.off_deg * kDeg) / kDegreeNm;
        const NavReading r = receive_nav(table, 11030, 0, aircraft(lat, c.back ? along : -along, 12000));
        EXPECT_EQ(r.signal >= 1, c.heard);
        EXPECT_EQ((r.flags & 0x80u) != 0, c.heard);
        EXPECT_EQ((r.flags & 0x08u) != 0, !c.heard);
        if (!c.heard) EXPECT_EQ(r.deviation, c.off_deg > 0 ? 127 : -127) << "on its stop, the aircraft's side";
        else EXPECT_EQ(r.back_course, c.back);
    }
}

TEST(RadioMarkers, FromTheRecordsOrAtTheUsualDistances) {
    // Without marker records: outer at 3.9 nm and middle at 0.55 nm before
    // the threshold; with one, only that one.
    const StationTable plain(ils(false));
    const double thr = -0.03;
    EXPECT_EQ(plain.marker(AircraftPosition::at(0, thr - 3.9 / kDegreeNm, 1800)), 1);
    EXPECT_EQ(plain.marker(AircraftPosition::at(0, thr - 0.55 / kDegreeNm, 700)), 2);
    EXPECT_EQ(plain.marker(AircraftPosition::at(0, thr - 2.0 / kDegreeNm, 1100)), 0);
    EXPECT_EQ(plain.marker(AircraftPosition::at(0, thr - 3.9 / kDegreeNm, 400)), 0);  // below the station: none
    const StationTable marked(ils(true));
    EXPECT_EQ(marked.marker(AircraftPosition::at(0, thr - 3.9 / kDegreeNm, 1800)), 0);
    EXPECT_EQ(marked.marker(AircraftPosition::at(0, thr - 4.5 / kDegreeNm, 1800)), 1);
    // The beam is narrow along the approach and wide across it.
    EXPECT_EQ(marked.marker(AircraftPosition::at(0.15 / kDegreeNm, thr - 4.5 / kDegreeNm, 1800)), 1);
    EXPECT_EQ(marked.marker(AircraftPosition::at(0, thr - 4.8 / kDegreeNm, 1800)), 0);
}

TEST(Radios, PublishWhatTheReceiversHear) {
    EXPECT_EQ(nav_frequency(0x0850), 10850u);
    EXPECT_EQ(nav_frequency(0x1795), 11795u);
    EXPECT_EQ(adf_frequency(0x0385, 0x0005), 3855u);
    EXPECT_EQ(adf_frequency(0x0215, 0x0100), 12150u);

    std::vector<FileRecord> s = ils(false);
    s.push_back(vor(0, 0.5, 11300));
    s.push_back(station(Kind::Ndb, 0.5, 0, 3500, 50, "NB"));
    Variables vars;
    Radios radios(vars);
    radios.set_stations(std::make_shared<const StationTable>(s));
    // 6 nm before the threshold on the centre line at 2500 ft, heading east (true).
    vars.set(pv::kLatitude, 0.0);
    vars.set(pv::kLongitude, (360.0 - 0.03 - 6 / kDegreeNm) / kLongitudeUnit);
    vars.set(pv::kAltitudeMetres, 2500 / 3.28083989501312);
    vars.set(pv::kHeadingTrue, 90);
    vars.set_word(pv::kNav1Frequency, 0x1030);
    vars.set_word(pv::kNav2Frequency, 0x1300);
    vars.set(pv::kNav2Course, 90);
    vars.set_word(pv::kAdfFrequency, 0x0350);
    vars.set_word(pv::kAdfExtended, 0);
    radios.step();
    EXPECT_GE(vars.number(pv::kNav1Signal), 1);
    EXPECT_EQ(vars.word(pv::kNav1Flags), 0xC5u);  // localiser, glide slope, voice, DME
    EXPECT_NEAR(vars.number(pv::kNav1Deviation), 0, 0.5);
    EXPECT_EQ(vars.number(pv::kNav1Localizer), 1);
    EXPECT_EQ(vars.word(pv::kNav1ToFrom), 1u);
    EXPECT_NEAR(vars.number(pv::kNav1Bearing), 0, 0.1);  // straight ahead
    // 2000 ft over the threshold 6.157 nm from the path's ground point:
    // atan(2000 / 37411) = 3.060 degrees, 127 x 0.060 / 0.7 = +10.9.
    EXPECT_NEAR(vars.number(pv::kGlideSlopeDeviation), 10.9, 0.6);
    // The DME at the glide slope, 6.18 nm off and 2000 ft below: 6.19 nm slant.
    EXPECT_NEAR(vars.number(pv::kNav1Dme), 6.19, 0.05);
    EXPECT_GE(vars.number(pv::kNav2Signal), 1);
    EXPECT_NEAR(vars.number(pv::kNav2Bearing), 0, 0.2);
    EXPECT_NEAR(vars.number(pv::kAdfBearing), 360 - std::atan2(0.5, 0.03 + 6 / kDegreeNm) / kDeg, 0.3);
    EXPECT_EQ(vars.number(pv::kMarker), 0);
    // Tuned away: no signal, the flag says so, and the needles lie on their
    // stops (never centred, where the mode annunciator would read them as
    // beams captured).
    vars.set_word(pv::kNav1Frequency, 0x1010);
    radios.step();
    EXPECT_EQ(vars.number(pv::kNav1Signal), 0);
    EXPECT_EQ(vars.word(pv::kNav1Flags), 0x08u);
    EXPECT_EQ(vars.number(pv::kNav1Localizer), 0);
    EXPECT_EQ(vars.number(pv::kNav1Deviation), 127);
    EXPECT_EQ(vars.number(pv::kGlideSlopeDeviation), 127);
    // Off: the variables keep what is set.
    radios.set_enabled(false);
    vars.set(pv::kNav1Signal, 7);
    radios.step();
    EXPECT_EQ(vars.number(pv::kNav1Signal), 7);
}

TEST(RadioFile, RoundTripAndDamage) {
    const std::vector<FileRecord> s = ils(true);
    const std::vector<char> bytes = encode_radio_file(s);
    const auto back = decode_radio_file(std::string_view(bytes.data(), bytes.size()));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), s.size());
    EXPECT_EQ(text_of((*back)[0].ident), "ITST");
    EXPECT_FALSE(decode_radio_file(std::string_view(bytes.data(), bytes.size() - 1)));
    EXPECT_FALSE(decode_radio_file("AVRADIO2"));

    // A record whose numbers no station has is refused with its number, not
    // carried into the table's arithmetic.
    const struct {
        const char* what;
        void (*damage)(FileRecord&);
    } damaged[] = {
        {"latitude beyond the pole", [](FileRecord& r) { r.lat = 1e300; }},
        {"longitude not a number", [](FileRecord& r) { r.lon = std::nan(""); }},
        {"threshold beyond the globe", [](FileRecord& r) { r.threshold_lon = -720; }},
        {"infinite range", [](FileRecord& r) { r.range_nm = INFINITY; }},
        {"negative range", [](FileRecord& r) { r.range_nm = -1; }},
        {"elevation out of the air", [](FileRecord& r) { r.elevation_ft = 3e38f; }},
        {"unknown kind", [](FileRecord& r) { r.kind = static_cast<Kind>(200); }},
    };
    for (const auto& d : damaged) {
        std::vector<FileRecord> bad = s;
        d.damage(bad.back());
        const std::vector<char> b = encode_radio_file(bad);
        std::string why;
        EXPECT_FALSE(decode_radio_file(std::string_view(b.data(), b.size()), &why)) << d.what;
        EXPECT_EQ(why, "is damaged: station record " + std::to_string(bad.size() - 1) + " is out of range") << d.what;
    }
}

// A folder or a FIFO where the file should be loads no stations, without
// blocking or throwing.
TEST(RadioFile, FolderOrFifoInItsPlace) {
    const auto dir = std::filesystem::temp_directory_path() / ("radio_unusual_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "folder.bin");
    ASSERT_EQ(::mkfifo((dir / "fifo.bin").c_str(), 0600), 0);
    EXPECT_EQ(StationTable::load((dir / "folder.bin").string()), nullptr);
    EXPECT_EQ(StationTable::load((dir / "fifo.bin").string()), nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace simhost::radio
