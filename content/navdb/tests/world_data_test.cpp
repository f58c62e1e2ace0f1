// The world-data reader on small fixtures in the X-Plane text formats.

#include <gtest/gtest.h>

#include <cmath>

#include "content/navdb/world_data.h"

namespace navdb {
namespace {

std::vector<std::string> idents(const std::vector<nc::AirwayFixEntry>& fixes) {
    std::vector<std::string> out;
    for (const auto& f : fixes) out.push_back(std::string(nc::trimmed(f.ident)));
    return out;
}

TEST(WorldNavaids, VorsNdbsAndIlsByRunway) {
    const std::string nav =
        "I\r\n810 Version - header\r\n"
        "2  50.05638900  008.65111100      0   320  50    0.0 FFM  FRANKFURT NDB\r\n"
        "2  10.0  010.0      0   1750  50    0.0 LONG LONG IDENT NDB\r\n"
        "3  50.05374200  008.63709200    491 11420 130    0.0 FFM  FRANKFURT VORTAC\r\n"
        "3  50.0  008.6    491 11420 130    0.0 FM  D\xC3\xBCSSELDORF \xE2\x82\xAC VOR\r\n"
        "4  50.04621700  008.59154700    364 11055  18      69.614 IFCE EDDF 07C ILS-cat-II\r\n"
        "12  50.03880200  008.50044060    357 11175  18       0.000 IFNE EDDF 07L DME-ILS\r\n"
        "99\r\n";
    const Navaids n = read_navaids(nav);
    ASSERT_EQ(n.vors.size(), 2u);
    ASSERT_EQ(n.ndbs.size(), 1u);  // a 4-letter ident does not fit the record
    EXPECT_EQ(n.vors[0].freq.view(), "114.20");
    EXPECT_EQ(n.ndbs[0].freq.view(), "320.00");
    EXPECT_EQ(n.vors[0].name.view().substr(0, 17), "FRANKFURT VORTAC ");
    EXPECT_EQ(n.vors[1].name.view().substr(0, 16), "D\xFCSSELDORF ? VOR");  // Latin-1 kept, the rest "?"
    EXPECT_FLOAT_EQ(n.vors[0].lat, 50.053742f);
    ASSERT_EQ(n.ils.count("EDDF 07C"), 1u);
    EXPECT_EQ(n.ils.at("EDDF 07C").ident, "IFCE");
    EXPECT_NEAR(n.ils.at("EDDF 07C").freq_mhz, 110.55, 1e-9);
    EXPECT_EQ(n.ils.count("EDDF 07L"), 0u);  // a DME is no localiser
}

TEST(WorldRadios, VorDeclinationsEastPositiveWithinHalfACircle) {
    const std::string nav =
        "I\r\n810 Version - header\r\n"
        "3  38.26828384 -000.57011670    138 11380 130  360.0 ALT  ALICANTE VOR-DME\r\n"
        "3  43.30438232 -002.93588328    102 11590 130  356.7 BLV  BILBAO VOR-DME\r\n"
        "3  50.05374200  008.63709200    491 11420 130    1.0 FFM  FRANKFURT VORTAC\r\n"
        "99\r\n";
    const auto radios = read_radio_stations(nav, {});
    ASSERT_EQ(radios.size(), 3u);
    const float expected[] = {0.0f, -3.3f, 1.0f};
    for (std::size_t i = 0; i < radios.size(); ++i) {
        EXPECT_NEAR(radios[i].declination, expected[i], 1e-4) << i;
        EXPECT_TRUE(simhost::radio::valid_radio_record(radios[i])) << i;  // the simulator reads them
    }
}

TEST(WorldFixes, IdentsUpToFiveCharacters) {
    const auto f = read_fixes("I\n600 Version\n 50.1 008.2 ABCDE\r\n -33.5 151.0 XY\n 1.0 2.0 TOOLONG\n 1 2 bad!\n99\n");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].ident.view(), "ABCDE");
    EXPECT_EQ(f[1].ident.view(), "XY   ");
    EXPECT_FLOAT_EQ(f[1].lon, 151.0f);
}

TEST(WorldAirports, RunwayEndsThresholdsAndIls) {
    Navaids nav;
    nav.ils["TEST 09"] = {"ITST", 110.3, 90.1};
    // One runway due east, 0.1 degree of longitude at the equator (about
    // 11.1 km); end 27 displaced by 300 m. A sea-plane base and an airport
    // without land runways are left out; a second TEST is a duplicate.
    const std::string apt =
        "I\n1000 Version\n"
        "1 100 1 0 TEST Test Field\n"
        "100 45 1 0 0 0 0 0 09 0.0 0.0 0 0 0 0 0 0 27 0.0 0.1 300 0 0 0 0 0\n"
        "16 0 0 0 SEAP Seaplane base\n"
        "100 45 1 0 0 0 0 0 09 5.0 5.0 0 0 0 0 0 0 27 5.0 5.1 0 0 0 0 0 0\n"
        "1 200 0 0 HELI No runways\n"
        "102 H1 1.0 1.0 0 10 10 1 0 0 0 0\n"
        "1 50 0 0 AAAA First by ident\n"
        "100 45 1 0 0 0 0 0 18 1.0 1.0 0 0 0 0 0 0 36 0.9 1.0 0 0 0 0 0 0\n"
        "1 999 0 0 TEST Duplicate\n"
        "100 45 1 0 0 0 0 0 01 9.0 9.0 0 0 0 0 0 0 19 9.1 9.0 0 0 0 0 0 0\n"
        "99\n";
    const auto airports = read_airports(apt, nav);
    ASSERT_EQ(airports.size(), 2u);
    EXPECT_EQ(airports[0].record.icao.view(), "AAAA");
    const Airport& t = airports[1];
    EXPECT_EQ(t.record.icao.view(), "TEST");
    EXPECT_EQ(t.record.elevation, 100);
    EXPECT_NEAR(t.record.lon, 0.05, 1e-6);
    ASSERT_EQ(t.runways.size(), 2u);
    const nc::RunwayRecord& r09 = t.runways[0];
    const nc::RunwayRecord& r27 = t.runways[1];
    EXPECT_EQ(r09.ident.view(), "09   ");
    EXPECT_NEAR(r09.heading, 90.0, 1e-3);
    EXPECT_NEAR(r27.heading, 270.0, 1e-3);
    EXPECT_NEAR(r09.length, 0.1 * 60 * 6076.12, 60);
    EXPECT_EQ(r09.ils_ident.view(), "ITST   ");
    EXPECT_FLOAT_EQ(r09.ils_freq, 110.3f);
    EXPECT_FLOAT_EQ(r09.front_course, 90.1f);
    EXPECT_EQ(r27.ils_ident.view(), "NO ILS ");
    EXPECT_EQ(r27.ils_freq, 0.0f);
    EXPECT_FLOAT_EQ(r09.lon, 0.0f);
    EXPECT_NEAR(r27.lon, 0.1 - 300.0 / 111195.0, 1e-5);  // moved in by its displacement
}

TEST(WorldAirways, SegmentsChainIntoOrderedRecords) {
    // A1: C-D, A-B, B-C given out of order; B1: a branch at X (X-Y, X-Z,
    // W-X), joined with A1 on one line as "A1-B1"; a name of 9 characters
    // is left out; a repeated segment counts once.
    const std::string awy =
        "I\n640 Version\n"
        "CCC 3.0 3.0 DDD 4.0 4.0 1 100 200 A1\n"
        "AAA 1.0 1.0 BBB 2.0 2.0 1 100 200 A1\n"
        "BBB 2.0 2.0 CCC 3.0 3.0 2 100 200 A1\n"
        "BBB 2.0 2.0 CCC 3.0 3.0 2 100 200 A1\n"
        "WWW 10.0 10.0 XXX 11.0 11.0 1 0 100 A1-B1\n"
        "XXX 11.0 11.0 YYY 12.0 12.0 1 0 100 B1\n"
        "XXX 11.0 11.0 ZZZ 11.0 13.0 1 0 100 B1\n"
        "AAA 1.0 1.0 BBB 2.0 2.0 1 0 100 TOOLONGNM\n"
        "99\n";
    const auto recs = read_airways(awy);
    std::vector<std::vector<std::string>> a1, b1;
    for (const auto& r : recs) {
        EXPECT_NE(r.name, "TOOLONGNM");
        if (r.name == "A1") a1.push_back(idents(r.fixes));
        if (r.name == "B1") b1.push_back(idents(r.fixes));
    }
    // A1: the chain from one end, and the separate W-X piece.
    ASSERT_EQ(a1.size(), 2u);
    EXPECT_TRUE((a1[0] == std::vector<std::string>{"DDD", "CCC", "BBB", "AAA"}) ||
                (a1[0] == std::vector<std::string>{"AAA", "BBB", "CCC", "DDD"}));
    EXPECT_EQ(a1[1].size(), 2u);
    // B1: W-X continues straight on to Y (the smaller turn); Z in a record of its own.
    ASSERT_EQ(b1.size(), 2u);
    EXPECT_EQ(b1[0], (std::vector<std::string>{"WWW", "XXX", "YYY"}));
    EXPECT_EQ(b1[1], (std::vector<std::string>{"XXX", "ZZZ"}));
}

TEST(TakeoffTablesData, RegionsRiseWithElevationAndTemperature) {
    const nc::VSpeedTables t = takeoff_tables();
    EXPECT_EQ(t.region_table[0][0], 0);
    EXPECT_EQ(t.region_table[9][13], 5);
    for (std::size_t row = 0; row < 10; ++row)
        for (std::size_t col = 1; col < 14; ++col) {
            EXPECT_GE(t.region_table[row][col], t.region_table[row][col - 1]);
            if (row) {
                EXPECT_GE(t.region_table[row][col], t.region_table[row - 1][col]);
            }
        }
    for (const auto& region : t.speed_table)
        for (const auto& cell : region) {
            EXPECT_LE(cell[0], cell[1]);  // V1 <= VR < V2
            EXPECT_LT(cell[1], cell[2]);
        }
}

}  // namespace
}  // namespace navdb
