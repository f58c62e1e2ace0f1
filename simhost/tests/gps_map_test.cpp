// The GPS map's names: over the world's airports where they lie densest and
// at a few named places, every name the map draws is clear of every other,
// of the data strips and of the aircraft, beside its own point; a picture of
// the densest place is kept to look at.
#include "simhost/gps_map.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "simhost/airports.h"

namespace simhost {
namespace {

QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "simhost_gps_tests";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QGuiApplication(argc, argv);
    return *instance;
}

// The map as the GPS window shows it (its window's size), centred on a place.
GpsMap map_at(const AirportTable& table, double lat, double lon) {
    GpsMap m;
    m.lat = lat;
    m.lon = lon;
    for (const Airport* a : table.near(lat, lon, m.range_nm * 1.5)) {
        m.airports.push_back({a->icao, a->lat, a->lon});
        for (const Runway& r : a->runways) {
            const auto [lat2, lon2] = r.far_end();
            m.runways.push_back({r.lat, r.lon, lat2, lon2});
        }
    }
    return m;
}

TEST(GpsMap, NamesAreClearOfOneAnotherWhereAirportsLieDensest) {
    app();
    const auto table = AirportTable::load(SIMHOST_SIMROOT);
    ASSERT_TRUE(table && !table->empty());
    // The named places, then the airports with the most neighbours within
    // the map's range (every one of the world's, counted).
    struct Place {
        std::string name;
        double lat, lon;
    };
    std::vector<Place> places;
    for (const char* icao : {"EDXN", "EDDH", "EGLL", "LFPG", "KJFK", "EDDF", "KLAX", "EHAM"})
        if (const Airport* a = table->find(icao)) places.push_back({icao, a->lat, a->lon});
    // The world in cells of a fifth of a degree: an airport of each of the
    // six fullest.
    std::map<std::pair<int, int>, std::vector<const Airport*>> cells;
    for (const Airport& a : table->airports())
        cells[{static_cast<int>(std::floor(a.lat * 5)), static_cast<int>(std::floor(a.lon * 5))}].push_back(&a);
    std::vector<const std::vector<const Airport*>*> crowds;
    for (const auto& [cell, in] : cells) crowds.push_back(&in);
    const std::size_t n = std::min<std::size_t>(6, crowds.size());
    std::partial_sort(crowds.begin(), crowds.begin() + n, crowds.end(),
                      [](const auto* x, const auto* y) { return x->size() > y->size(); });
    for (std::size_t i = 0; i < n; ++i) {
        const Airport* a = crowds[i]->front();
        places.push_back({a->icao + " (" + std::to_string(crowds[i]->size()) + " in its cell)", a->lat, a->lon});
    }

    const QRectF area(0, 0, 400, 300);  // the GPS window
    const GpsMap* densest = nullptr;
    std::vector<GpsMap> maps;
    maps.reserve(places.size());
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        maps.push_back(map_at(*table, place.lat, place.lon));
        const GpsMap& m = maps.back();
        const auto labels = gps_labels(area, m);
        const QPointF centre(area.center().x(), area.height() * 0.58);
        const double px_per_nm = (centre.y() - 24) / m.range_nm;
        int on_map = 0;
        for (const GpsPoint& a : m.airports) {
            const QPointF q = centre + QPointF((a.lon - m.lon) * 60 * std::cos(m.lat * M_PI / 180) * px_per_nm,
                                               -(a.lat - m.lat) * 60 * px_per_nm);
            if (area.adjusted(0, 20, 0, -20).contains(q)) ++on_map;
            // Beside its own point: the label's box within a few pixels of it.
            for (const GpsLabel& l : labels)
                if (l.text == a.ident) {
                    const QRectF near = l.box.adjusted(-20, -18, 20, 18);
                    EXPECT_TRUE(near.contains(q)) << a.ident << " is drawn away from its airport";
                }
        }
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_TRUE(area.contains(labels[i].box)) << labels[i].text;
            EXPECT_GE(labels[i].box.top(), 20) << labels[i].text << " over the top strip";
            EXPECT_LE(labels[i].box.bottom(), area.bottom() - 20) << labels[i].text << " over the bottom strip";
            EXPECT_FALSE(labels[i].box.intersects(QRectF(centre.x() - 12, centre.y() - 12, 24, 24)))
                << labels[i].text << " over the aircraft";
            for (std::size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i].box.intersects(labels[j].box))
                    << labels[i].text << " and " << labels[j].text << " drawn over each other";
        }
        // A place with few airports names every one on the map.
        if (on_map <= 4) {
            EXPECT_GE(static_cast<int>(labels.size()), on_map);
        }
        if (!densest || m.airports.size() > densest->airports.size()) densest = &m;
    }
    ASSERT_TRUE(densest);
    QImage img(area.size().toSize(), QImage::Format_RGB32);
    QPainter p(&img);
    draw_gps_map(p, area, *densest);
    p.end();
    std::filesystem::create_directories(SIMHOST_SCREENSHOTS);
    EXPECT_TRUE(img.save(SIMHOST_SCREENSHOTS "/gps-densest.png"));
    // The airports' names are drawn in their boxes and nowhere else: every
    // cyan pixel of the picture lies in one.
    const auto labels = gps_labels(area, *densest);
    int cyan = 0, astray = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (!(c.blue() > 120 && c.green() > 100 && c.red() < c.green() - 50)) continue;
            ++cyan;
            astray += std::none_of(labels.begin(), labels.end(), [&](const GpsLabel& l) {
                return !l.route && l.box.adjusted(-1, -1, 1, 1).contains(QPointF(x + 0.5, y + 0.5));
            });
        }
    EXPECT_GT(cyan, 200) << "no airport names drawn";
    EXPECT_EQ(astray, 0) << "airport names drawn outside their places";
}

// Points crowded on one spot: each name takes the next free place around its
// point, and those with none left are left out rather than drawn over others.
TEST(GpsMap, CrowdedNamesTakeTheNextFreePlaceOrAreLeftOut) {
    app();
    GpsMap m;
    m.lat = 53.6;
    m.lon = 9.9;
    for (int i = 0; i < 24; ++i) m.airports.push_back({"ED" + std::string(1, static_cast<char>('A' + i)) + "X", 53.7, 9.75});
    const auto labels = gps_labels(QRectF(0, 0, 400, 300), m);
    EXPECT_GE(labels.size(), 4u);  // the four corners around the point at least
    EXPECT_LT(labels.size(), 24u);
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j) EXPECT_FALSE(labels[i].box.intersects(labels[j].box));
}

}  // namespace
}  // namespace simhost
