// Where a flight may start: on a runway of the database.
#include <gtest/gtest.h>

#include <cmath>

#include "navcomputer/navdata/records.h"
#include "simhost/fly/runway_check.h"

namespace {

// Two airports: EDDH with runway 05 (3,250 m) and 23, EDDE with 28.
struct Database {
    nc::ByteWriter runways, airports;
    Database() {
        auto runway = [&](const char* ident, float lat, float lon, float heading, std::int32_t length) {
            nc::RunwayRecord r;
            r.ident = nc::FixedText<5>(ident);
            r.lat = lat, r.lon = lon, r.heading = heading, r.length = length;
            nc::encode(runways, r);
        };
        auto airport = [&](const char* icao, std::int32_t first, std::int32_t count) {
            nc::AirportRecord a;
            a.icao = nc::FixedText<4>(icao);
            a.runway_record = first * static_cast<std::int32_t>(nc::RunwayRecord::size) + 1, a.runway_count = count;
            nc::encode(airports, a);
        };
        runway("RW05", 53.61823f, 9.96371f, 50.2f, 10663);
        runway("RW23", 53.63696f, 10.0016f, 230.2f, 10663);
        runway("RW28", 50.97981f, 10.97318f, 275.0f, 8530);
        airport("EDDH", 0, 2);
        airport("EDDE", 2, 1);
    }
    std::optional<std::string> at(double lat, double lon) { return fly::runway_at(runways.bytes(), airports.bytes(), lat, lon); }
};

TEST(RunwayCheck, AStartLiesOnAThresholdOrACentreLine) {
    Database db;
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    // A point `along` NM down runway 05 and `right` NM to its right.
    auto on_05 = [](double along, double right) {
        const double h = 50.2 * kRad;
        const double north = along * std::cos(h) - right * std::sin(h);
        const double east = along * std::sin(h) + right * std::cos(h);
        return std::pair{53.61823 + north / 60.0, 9.96371 + east / 60.0 / std::cos(53.61823 * kRad)};
    };
    struct Case {
        double along, right;
        bool on;
    } cases[] = {
        {0, 0, true},        {0.5, 0.09, true},  {1.7, -0.09, true},  // on the centre line, within 0.1 NM
        {-0.09, 0, true},                                             // just short of the threshold
        {0.5, 0.12, false},  {-0.2, 0, false},   {2.2, 0, false},     // beside it, behind it, past its end
    };
    for (const Case& c : cases) {
        const auto [lat, lon] = on_05(c.along, c.right);
        const auto found = db.at(lat, lon);
        EXPECT_EQ(found.has_value(), c.on) << c.along << " along, " << c.right << " right";
        if (found && c.along < 0.2) {
            EXPECT_EQ(*found, "EDDH RW05");
        }
    }
    EXPECT_EQ(db.at(50.97981, 10.97318).value_or(""), "EDDE RW28");
    EXPECT_FALSE(db.at(0, 0));
    EXPECT_FALSE(fly::runway_at({}, {}, 53.61823, 9.96371));  // no database: no runway
}

}  // namespace
