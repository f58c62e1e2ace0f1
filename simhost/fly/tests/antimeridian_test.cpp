// Longitudes across 180 and far north: the flight runner's plane about a
// point, the crew's distance beside an ILS beam and the track picture see a
// place just east of 180 as the few miles it lies from one just west of it,
// and the picture draws a leg along the great circle the aircraft flies.
#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "simhost/fly/approach.h"
#include "simhost/fly/geo.h"
#include "simhost/fly/track_png.h"

namespace fly::antimeridian_test {
namespace {

QGuiApplication& app() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "simhost_fly_tests";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QGuiApplication(argc, argv);
    return *instance;
}

// A place `east` and `north` nautical miles from (lat, lon), its longitude
// as the simulator gives it (-180 to 180).
geo::LatLon offset(double lat, double lon, double east, double north) {
    return {lat + north / 60.0, std::remainder(lon + east / 60.0 / std::cos(lat * geo::kRad), 360.0)};
}

TEST(Antimeridian, TheLocalPlaneAndTheBeamSeeAcross180AsAnywhere) {
    struct Origin {
        const char* what;
        double lat, lon;
    };
    // The same figures about a point away from 180 are the reference.
    const Origin origins[] = {{"1.4 NM west of 180", -17.9, 179.97549}, {"on 180", -17.9, 180.0},
                              {"1.4 NM east of 180", -17.9, -179.97549}, {"78 N beside 180", 78.2, -179.95}};
    const Origin away{"away from 180", -17.9, 20.0};
    const double moves[][2] = {{3, 1}, {-3, -2}, {0.5, 7}, {-6, 0.2}};
    for (const Origin& o : origins) {
        SCOPED_TRACE(o.what);
        const double lat = o.lat;
        IlsRunway ils, ref;
        ils.course_true = ref.course_true = 84;
        ils.threshold_lat = lat, ils.threshold_lon = o.lon;
        ils.antenna_lat = lat, ils.antenna_lon = o.lon;
        ref.threshold_lat = lat, ref.threshold_lon = away.lon;
        ref.antenna_lat = lat, ref.antenna_lon = away.lon;
        for (const auto& m : moves) {
            const geo::LatLon p = offset(lat, o.lon, m[0], m[1]), q = offset(lat, away.lon, m[0], m[1]);
            const geo::EastNorth en = geo::east_north_nm(lat, o.lon, p.lat, p.lon);
            EXPECT_NEAR(en.east, m[0], 1e-6);
            EXPECT_NEAR(en.north, m[1], 1e-6);
            EXPECT_NEAR(beside_beam_nm(ils, p.lat, p.lon), beside_beam_nm(ref, q.lat, q.lon), 1e-6);
            EXPECT_NEAR(beside_localiser_nm(ils, p.lat, p.lon), beside_localiser_nm(ref, q.lat, q.lon), 1e-3);
            EXPECT_LT(std::fabs(beside_beam_nm(ils, p.lat, p.lon)), 8.0);
        }
    }
    // The great circle's points lie on it, either side of 180.
    for (const double f : {0.0, 0.25, 0.5, 1.0}) {
        const geo::LatLon p = geo::along_great_circle(-18.0, 179.75, -17.7, -179.75, f);
        EXPECT_NEAR(geo::cross_track_nm(-18.0, 179.75, -17.7, -179.75, p.lat, p.lon), 0.0, 1e-6);
        EXPECT_NEAR(geo::distance_nm(-18.0, 179.75, p.lat, p.lon), f * geo::distance_nm(-18.0, 179.75, -17.7, -179.75), 1e-6);
        EXPECT_LE(std::fabs(p.lon), 180.0);
    }
}

TEST(Antimeridian, ARestrictionIsLabelledAsTheProductWritesIt) {
    const auto label = [](int kind, double a1, double a2 = 0) {
        RoutePoint p;
        p.restriction = kind, p.alt1 = a1, p.alt2 = a2;
        return restriction_label(p);
    };
    EXPECT_EQ(label(0, 7200), "");
    EXPECT_EQ(label(1, 5000), " 5000A");
    EXPECT_EQ(label(2, 9000), " 9000B");
    EXPECT_EQ(label(3, 3000), " 3000");
    // A window by both its ends, whichever the route holds first: not its
    // floor alone, which reads as an "at".
    EXPECT_EQ(label(4, 5000, 7000), " 5000A 7000B");
    EXPECT_EQ(label(4, 12000, 9000), " 9000A 12000B");
}

// The picture's map as write_track_png lays it out: its fit and projection,
// reckoned here from the route's extent.
struct Layout {
    double lat0, lon0, k, cos_lat;
    QPointF at(double lat, double lon) const {
        return {600 + geo::lon_diff_deg(lon0, lon) * cos_lat * k, (860 + 30 - 60) / 2.0 - (lat - lat0) * k};
    }
};

bool white(const QImage& img, QPointF p) { return img.pixelColor(p.toPoint()) == QColor(255, 255, 255); }
bool route_coloured(QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() > 130; }

QImage drawn(const Route& route, const std::vector<Sample>& samples, const std::string& name) {
    app();
    const auto file = std::filesystem::path(::testing::TempDir()) / name;
    EXPECT_TRUE(write_track_png(file, name, samples, route, -1));
    QImage img(QString::fromStdString(file.string()));
    std::filesystem::remove(file);
    return img;
}

TEST(Antimeridian, APictureAcross180IsLaidOutOverTheDegreesFlown) {
    // South-west to north-east across 180 and back north-west across it:
    // a V opening west, half a degree of longitude wide.
    Route route;
    route.points = {{"NFNB", -18.0, 179.75}, {"EAST", -17.7, -179.75}, {"NFFN", -17.4, 179.75}};
    std::vector<Sample> samples;
    for (std::size_t i = 1; i < route.points.size(); ++i)
        for (int j = 0; j < 100; ++j) {
            const auto& a = route.points[i - 1];
            const auto& b = route.points[i];
            const geo::LatLon p = geo::along_great_circle(a.lat, a.lon, b.lat, b.lon, j / 100.0);
            Sample s;
            s.lat = p.lat, s.lon = p.lon, s.on_ground = false;
            samples.push_back(s);
        }
    const QImage img = drawn(route, samples, "across180.png");
    ASSERT_FALSE(img.isNull());
    // Centred on 180, the half degree across most of the map's height.
    const double cos_lat = std::cos(-17.7 * geo::kRad);
    const Layout l{-17.7, 180.0, std::min(1100.0 / (0.5 * cos_lat), (860 - 100.0 - 90) / 0.6), cos_lat};
    for (const auto& p : route.points) {
        SCOPED_TRACE(p.ident);
        const QPointF at = l.at(p.lat, p.lon);
        EXPECT_TRUE(white(img, at)) << at.x() << " " << at.y();  // the point's marker, filled white
    }
    // EAST lies right of the middle, the other two left of it; the flown
    // path crosses the middle of the picture between them.
    EXPECT_GT(l.at(-17.7, -179.75).x(), 800);
    EXPECT_LT(l.at(-18.0, 179.75).x(), 400);
    bool flown_in_middle = false;
    for (int x = 590; x <= 610; ++x)
        for (int y = 415; y <= 760; ++y) {
            const QColor c = img.pixelColor(x, y);
            flown_in_middle = flown_in_middle || (c.blue() > 150 && c.red() < 60 && c.green() < 120);
        }
    EXPECT_TRUE(flown_in_middle);
}

TEST(Antimeridian, AFarNorthLegIsDrawnAlongItsGreatCircle) {
    // 250 NM along 78 N, and a leg of it across 180: the great circle
    // between the points runs some 0.18 degrees (about 11 NM) north of the
    // parallel half-way, 45 pixels on the map.
    struct Leg {
        const char* what;
        double lon1, lon2;
    };
    for (const Leg& leg : {Leg{"east of Svalbard", 10.0, 30.0}, Leg{"across 180", 170.0, -170.0}}) {
        SCOPED_TRACE(leg.what);
        Route route;
        route.points = {{"A", 78.0, leg.lon1}, {"B", 78.0, leg.lon2}};
        const QImage img = drawn(route, {}, "north.png");
        ASSERT_FALSE(img.isNull());
        const geo::LatLon mid = geo::along_great_circle(78.0, leg.lon1, 78.0, leg.lon2, 0.5);
        ASSERT_GT(mid.lat, 78.15);
        const double cos_lat = std::cos((78.0 + mid.lat) / 2 * geo::kRad);
        const double span = geo::lon_diff_deg(leg.lon1, leg.lon2);
        const double lat_span = mid.lat - 78.0;
        const Layout l{(78.0 + mid.lat) / 2, leg.lon1 + span / 2, std::min(1100.0 / (span * cos_lat), (860 - 100.0 - 90) / lat_span),
                       cos_lat};
        const QPointF on_arc = l.at(mid.lat, mid.lon), on_chord = l.at(78.0, mid.lon);
        ASSERT_GT(on_chord.y() - on_arc.y(), 30);
        bool arc = false, chord = false;
        for (int x = static_cast<int>(on_arc.x()) - 15; x <= static_cast<int>(on_arc.x()) + 15; ++x) {
            for (int dy = -4; dy <= 4; ++dy) {
                arc = arc || route_coloured(img.pixelColor(x, static_cast<int>(on_arc.y()) + dy));
                chord = chord || route_coloured(img.pixelColor(x, static_cast<int>(on_chord.y()) + dy));
            }
        }
        EXPECT_TRUE(arc);
        EXPECT_FALSE(chord);
    }
}

}  // namespace
}  // namespace fly::antimeridian_test
