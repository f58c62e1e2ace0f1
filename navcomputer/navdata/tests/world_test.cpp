// The world database that the build lays out, checked against the world
// data it was made from and the magnetic model.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "content/navdb/wmm.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/lookup.h"

namespace nc {
namespace {

// The test environment names the folders; the build's own are the fallback.
std::filesystem::path env_path(const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset.
    if (v && *v) return v;
    // Any name other than AV_SIMROOT falls back to the source folder, so a further variable with
    // its own default needs a case here.
    return std::string_view(name) == "AV_SIMROOT" ? NAVDATA_SIMROOT : NAVDATA_SOURCE_DIR;
}

std::filesystem::path world_folder() { return env_path("AV_SOURCE_DIR") / "content" / "navdb" / "worlddata"; }

// A file that can't be opened gives an empty string, not an exception, so callers have to check
// that they got data. The loop ends when gzread returns 0 at the end of the data or a negative
// number on an error.
std::string read_gz(const std::filesystem::path& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return {};
    std::string out;
    char buf[1 << 16];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    gzclose(f);
    return out;
}

// Runs of blanks count as one separator, so field numbers don't depend on column alignment. A
// blank line gives an empty list, which callers must test before they use f[0].
std::vector<std::string> split(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    return f;
}

// The land runways of one airport in the source, as field lists.
std::vector<std::vector<std::string>> source_runways(const std::string& apt, const std::string& icao) {
    std::vector<std::vector<std::string>> out;
    std::istringstream in(apt);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        const auto f = split(line);
        if (f.empty()) continue;
        // A row with one of these codes opens a new airport, and its fifth field is compared with
        // the wanted ident. The flag is set afresh at each such row, so the runways of the
        // following airport are not collected. The size test comes first because a short row has
        // no f[4].
        if (f[0] == "1" || f[0] == "16" || f[0] == "17") inside = f.size() > 4 && f[4] == icao;
        else if (inside && f[0] == "100") out.push_back(f);
    }
    return out;
}

// The database and the source text are read once for the suite and shared through static pointers,
// since loading whole tables for each test would be slow. The tests are not fully independent:
// load_arrival_runways and load_departure_runways refill lists inside the shared database, so a
// test must load its own airport before it reads them.
class World : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto root = env_path("AV_SIMROOT");
        db = new NavDatabase(root / "Skyrail Software" / "Waypoint Navigator" / "Data");
        db->load_all();
        apt = new std::string(read_gz(world_folder() / "apt-runways.dat.gz"));
    }
    static void TearDownTestSuite() {
        delete db;
        delete apt;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests don't run on
    // tables that failed to load.
    void SetUp() override {
        // The key table is another generator's; every other file must load.
        for (const auto& e : db->errors) ASSERT_NE(e.find("mouse_list"), std::string::npos) << e;
        ASSERT_FALSE(apt->empty());
    }
    static NavDatabase* db;
    static std::string* apt;
};
NavDatabase* World::db = nullptr;
std::string* World::apt = nullptr;

TEST_F(World, TablesAndIndexesAgree) {
    EXPECT_GT(db->airports.size(), 20000u);
    EXPECT_GT(db->intersections.size(), 100000u);
    EXPECT_GT(db->vors.size(), 3000u);
    EXPECT_GT(db->ndbs.size(), 5000u);
    // Each record owns one fixed-width index entry: 5 characters for an airport, 6 for an
    // intersection and 4 for a navaid. A missing or extra entry would shift all those after it and
    // break the product.
    EXPECT_EQ(db->ids.airport_index.size(), db->airports.size() * 5);
    EXPECT_EQ(db->ids.intersection_index.size(), db->intersections.size() * 6);
    EXPECT_EQ(db->ids.vor_index.size(), db->vors.size() * 4);
    EXPECT_EQ(db->ids.ndb_index.size(), db->ndbs.size() * 4);
    EXPECT_EQ(db->ids.nav_data_name.view(), "WORLD1310 ");
    // Every takeoff region code is A to F and V2 lies in a twin-turboprop's range.
    for (const auto& row : db->vspeeds.region_table)
        for (auto code : row) EXPECT_TRUE(code >= 0 && code <= 5);
    // Slot 2 holds the V2 whose range is checked, and slot 0 must lie strictly below it.
    for (const auto& region : db->vspeeds.speed_table)
        for (const auto& cell : region) {
            EXPECT_GE(cell[2], 100);
            EXPECT_LE(cell[2], 130);
            EXPECT_LT(cell[0], cell[2]);
        }
}

TEST_F(World, AirportsAndRunwaysMatchTheSource) {
    for (const std::string icao : {"EDDF", "KJFK", "YSSY", "LOWI"}) {
        SCOPED_TRACE(icao);
        const auto index = find_airport(*db, icao);
        ASSERT_TRUE(index.has_value());
        const AirportRecord& a = db->airports[static_cast<std::size_t>(*index)];
        EXPECT_EQ(a.icao.view(), icao);
        const auto src = source_runways(*apt, icao);
        ASSERT_FALSE(src.empty());
        double lat = 0, lon = 0;
        std::set<std::string> src_idents;
        std::map<std::string, std::pair<double, double>> src_ends;
        std::map<std::string, double> src_displaced;  // metres
        // One source row describes both ends of a runway: ident, latitude, longitude and
        // displacement are fields 8 to 11 for one end and 17 to 20 for the other. Both ends go
        // into the same maps under their own idents.
        for (const auto& f : src) {
            lat += std::stod(f[9]) + std::stod(f[18]);
            lon += std::stod(f[10]) + std::stod(f[19]);
            src_idents.insert(f[8]);
            src_idents.insert(f[17]);
            src_ends[f[8]] = {std::stod(f[9]), std::stod(f[10])};
            src_ends[f[17]] = {std::stod(f[18]), std::stod(f[19])};
            src_displaced[f[8]] = std::stod(f[11]);
            src_displaced[f[17]] = std::stod(f[20]);
        }
        // The airport's position is expected at the mean of all its runway ends. Each row adds two
        // ends to the sums, hence the divisor: 4 rows give 8 ends.
        EXPECT_NEAR(a.lat, lat / static_cast<double>(2 * src.size()), 0.01);
        EXPECT_NEAR(a.lon, lon / static_cast<double>(2 * src.size()), 0.01);

        // The airport record only tells where its runways start and how many there are; this call
        // brings them into arrival_runways. Two entries are due for each source row, one per
        // landing direction.
        db->load_arrival_runways(a.runway_record, a.runway_count);
        ASSERT_EQ(db->arrival_runways.size(), 2 * src.size());
        std::set<std::string> got;
        for (std::size_t i = 0; i < db->arrival_runways.size(); ++i) {
            const RunwayRecord& r = db->arrival_runways[i];
            const std::string id(trimmed(r.ident));
            got.insert(id);
            // The list must be ordered by ident, with equal neighbours allowed. The first entry
            // has no predecessor to compare with.
            if (i) {
                EXPECT_LE(db->arrival_runways[i - 1].ident.view(), r.ident.view());
            }
            // The threshold: the runway end, moved in by its displacement.
            const float moved_nm =
                calc_dist_course(r.lat, r.lon, static_cast<float>(src_ends[id].first), static_cast<float>(src_ends[id].second));
            // The distance is in nautical miles and the source displacement in metres, hence the
            // factor 1852. A threshold without displacement must lie within 5 m of the runway end.
            // An ident unknown to the source would get a default end at 0, 0 and fail here by a
            // wide margin.
            EXPECT_NEAR(moved_nm * 1852.0, src_displaced[id], 5.0) << id;
            EXPECT_GT(r.length, 1000);
        }
        // The count check above can't notice a wrong name, so the sets of idents are compared as
        // well.
        EXPECT_EQ(got, src_idents);
    }
}

TEST_F(World, RunwayDetailsOfFrankfurt) {
    const AirportRecord& a = db->airports[static_cast<std::size_t>(*find_airport(*db, "EDDF"))];
    EXPECT_EQ(a.elevation, 355);
    db->load_departure_runways(a.runway_record, a.runway_count);
    std::map<std::string, RunwayRecord> by_id;
    // Keys are trimmed, so the lookups below use plain idents; at() throws for an absent runway
    // and thereby fails the test.
    for (const auto& r : db->departure_runways) by_id[std::string(trimmed(r.ident))] = r;
    const RunwayRecord& r07c = by_id.at("07C");
    // The view includes the padding: the field is 7 characters wide, so IFCE carries three blanks.
    EXPECT_EQ(r07c.ils_ident.view(), "IFCE   ");
    EXPECT_NEAR(r07c.ils_freq, 110.55f, 1e-4);
    EXPECT_NEAR(r07c.front_course, 69.614f, 1e-3);
    EXPECT_NEAR(r07c.heading, 69.6, 0.5);
    EXPECT_NEAR(r07c.length, 4000 * 3.28084, 150);  // about 4 km
    // The opposite end of 07C: 69.6 + 180 = 249.6.
    EXPECT_NEAR(by_id.at("25C").heading, 249.6, 0.5);
    EXPECT_EQ(by_id.at("18").ils_ident.view(), "NO ILS ");
}

// The same ident is used by several navaids around the world, so the Frankfurt ones are recognised
// by position, within 0.01 degrees, and not by their place in the list.
TEST_F(World, NavaidsNearFrankfurtAsCandidates) {
    CandidateList list;
    find_waypoint_candidates(*db, "FFM", list);
    ASSERT_GE(list.candidate_count, 2);
    bool vor_frankfurt = false, ndb_frankfurt = false, ndb_seen = false;
    for (const auto& c : list.entries) {
        // The kind decides which table candidate_record indexes; the same number means another
        // station in vors than in ndbs.
        if (c.candidate_kind == candidate_vor) {
            EXPECT_FALSE(ndb_seen);  // every VOR before the NDBs
            const NavaidRecord& v = db->vors[static_cast<std::size_t>(c.candidate_record)];
            EXPECT_EQ(v.ident.view(), "FFM");
            if (std::fabs(v.lat - 50.053742) < 0.01 && std::fabs(v.lon - 8.637092) < 0.01) {
                vor_frankfurt = true;
                EXPECT_EQ(v.freq.view(), "114.20");
            }
        } else {
            ASSERT_EQ(c.candidate_kind, candidate_ndb);
            ndb_seen = true;
            const NavaidRecord& n = db->ndbs[static_cast<std::size_t>(c.candidate_record)];
            if (std::fabs(n.lat - 50.056389) < 0.01 && std::fabs(n.lon - 8.651111) < 0.01) ndb_frankfurt = true;
        }
    }
    EXPECT_TRUE(vor_frankfurt);
    EXPECT_TRUE(ndb_frankfurt);

    // Other NDBs around Frankfurt by their 2- and 3-letter idents.
    for (const auto& [ident, lat, lon] : {std::tuple{"WBD", 50.049, 8.328667}, std::tuple{"MTR", 50.2775, 8.849722},
                                          std::tuple{"FW", 50.004956, 8.429553}}) {
        list.reset();
        find_waypoint_candidates(*db, ident, list);
        bool found = false;
        for (const auto& c : list.entries) {
            if (c.candidate_kind != candidate_ndb) continue;
            const NavaidRecord& n = db->ndbs[static_cast<std::size_t>(c.candidate_record)];
            // The hit is accumulated, so a later candidate elsewhere with the same ident can't
            // clear it.
            found |= std::fabs(n.lat - lat) < 0.01 && std::fabs(n.lon - lon) < 0.01;
        }
        EXPECT_TRUE(found) << ident;
    }
}

TEST_F(World, AirwayFixesFollowTheSourceSegments) {
    // Every segment of L607 in the source is a pair of neighbours in the
    // fix list of load_airway.
    std::set<std::pair<std::string, std::string>> segments;
    std::istringstream in(read_gz(world_folder() / "awy.dat.gz"));
    for (std::string line; std::getline(in, line);) {
        const auto f = split(line);
        if (f.size() < 10) continue;
        // One row can serve several airways, their names joined by dashes. Comparing whole names
        // after the split keeps UL607 from passing as L607. The two fix idents are stored in
        // sorted order, so the direction in which the source lists a segment doesn't matter.
        std::istringstream names(f[9]);
        for (std::string n; std::getline(names, n, '-');)
            if (n == "L607") segments.insert(std::minmax(f[0], f[3]));
    }
    // Without this check an unreadable or empty source would leave no segments, and the loop over
    // them would pass without testing anything.
    ASSERT_GT(segments.size(), 10u);
    AirwayResult r;
    // The two idents are part of the request and must be set before load_airway, which is to
    // report their places in the fix list.
    r.from_ident = "ALGOI";
    r.to_ident = "LIZUM";
    ASSERT_TRUE(load_airway(*db, "L607", r));
    std::set<std::pair<std::string, std::string>> neighbours;
    // minmax returns references to the temporary strings, which last until the end of the full
    // expression; insert copies them in time. Keeping the minmax result in an auto variable would
    // leave it dangling.
    for (std::size_t i = 1; i < r.fixes.size(); ++i)
        neighbours.insert(std::minmax(std::string(trimmed(r.fixes[i - 1].ident)), std::string(trimmed(r.fixes[i].ident))));
    // The check runs one way only: neighbours that are not segments in the source are tolerated.
    for (const auto& s : segments) EXPECT_TRUE(neighbours.count(s)) << s.first << "-" << s.second;
    ASSERT_NE(r.from_index, airway_not_found);
    ASSERT_NE(r.to_index, airway_not_found);
    // The two fixes are expected next to each other, in either order.
    EXPECT_EQ(std::abs(r.from_index - r.to_index), 1);
}

TEST_F(World, MagneticVariationFollowsTheModel) {
    std::ifstream cof(world_folder() / "WMM2025.COF");
    std::stringstream text;
    text << cof.rdbuf();
    const auto wmm = navdb::MagneticModel::parse(text.str());
    ASSERT_TRUE(wmm.has_value());
    const auto grid = env_path("AV_SIMROOT") / "SCENERY" / "magdec.bgl";
    struct Place {
        const char* name;
        float lat, lon;
        double approx;  // published declination for 2026, degrees east
    };
    const Place places[] = {
        {"Frankfurt", 50.03f, 8.57f, 4.0},   {"New York", 40.64f, -73.78f, -12.8},
        {"Sydney", -33.95f, 151.18f, 12.9},  {"Innsbruck", 47.26f, 11.34f, 4.4},
        {"London", 51.47f, -0.45f, 1.3},     {"Tokyo", 35.55f, 139.78f, -7.9},
    };
    for (const Place& p : places) {
        const float v = read_magvar(grid, p.lat, p.lon);
        EXPECT_NEAR(v, wmm->declination(p.lat, p.lon, 0.0, 2026.0), 1.0) << p.name;
        // This figure doesn't come from wmm, so an error shared by the grid and the model still
        // shows here. Negative values are west, as for New York.
        EXPECT_NEAR(v, p.approx, 1.0) << p.name;
        // The grid holds the model at the truncated whole degrees.
        const double cell_lon = std::trunc(p.lon) < 0 ? std::trunc(p.lon) + 360 : std::trunc(p.lon);
        EXPECT_NEAR(v, wmm->declination(std::trunc(p.lat), cell_lon, 0.0, 2026.0), 0.003) << p.name;
    }
}

}  // namespace
}  // namespace nc
