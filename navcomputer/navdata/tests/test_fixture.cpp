/*
 * Builds a small navigation database in memory, encodes it into the files of a database folder and
 * loads it back through the global nav_database(). fixture_data fills the record lists first and
 * derives the runway positions and ident indexes from them, so an added record carries through to
 * both. write_database turns that structure into one file per table, and load_fixture_database
 * chains the two inside a TempFolder before it calls load_all. The values are picked for their
 * edge cases: duplicate idents, idents that are prefixes of others, and airways split over several
 * records.
 */
#include "navcomputer/navdata/tests/test_fixture.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>

#include "navcomputer/navdata/nav_database.h"
#include "navcomputer/navdata/nav_globals.h"

namespace nc::test {

// mkdtemp overwrites the X characters in place with the name it chose, so it needs a writable
// buffer, and path_ may be taken from tmpl only after the call. If it fails, the constructor
// throws and no destructor runs.
TempFolder::TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "navdata-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    path_ = tmpl;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing out of the
    // destructor.
    std::filesystem::remove_all(path_, ec);
}

void load_fixture_database() {
    // Being static, the folder is made on the first call and shared by later ones, which write the
    // same files over again.
    static const TempFolder scratch;
    const std::filesystem::path folder = scratch.path() / "Data";
    write_database(folder, fixture_data());
    // The global is replaced by a new object before load_all, so a repeated call starts from a
    // database bound to this folder.
    nav_database() = NavDatabase(folder);
    nav_database().load_all();
}

// Binary mode keeps the bytes free of newline translation, and trunc drops an older, longer file's
// tail. The parent folder must already exist, which write_database sees to.
void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// An empty ils yields a runway with no_ils_ident and zero course and frequency. Otherwise the
// front course equals the heading: runway("27", "IFNW", 270) gets course 270 and 110.55.
RunwayRecord runway(std::string_view ident, std::string_view ils, float heading) {
    RunwayRecord r;
    r.ident = ident;
    r.lat = 50.0f;
    r.lon = 8.5f;
    r.heading = heading;
    r.front_course = ils.empty() ? 0.0f : heading;
    r.length = 13123;
    r.ils_ident = ils.empty() ? no_ils_ident : FixedText<7>(ils);
    r.ils_freq = ils.empty() ? 0.0f : 110.55f;
    return r;
}

// The two axes weigh differently, so swapped arguments show up: lat 50, lon 8 gives 5000 + 8 - 180
// = 4828, while lat 8, lon 50 gives 670. For latitudes of -90 to 90 and longitudes of 0 to 359 the
// result stays within -9180 to 9179, which fits 16 bits.
std::int16_t fixture_magvar_counts(int lat, int lon_east) {
    return static_cast<std::int16_t>(lat * 100 + lon_east - 180);
}

namespace {

NavaidRecord navaid(std::string_view ident, std::string_view name, float lat, float lon, std::string_view freq) {
    NavaidRecord n;
    n.ident = ident;
    n.name = name;
    n.lat = lat;
    n.lon = lon;
    n.freq = freq;
    return n;
}

IntersectionRecord fix(std::string_view ident, float lat, float lon) {
    IntersectionRecord x;
    x.ident = ident;
    x.lat = lat;
    x.lon = lon;
    return x;
}

// The longitude mirrors the latitude, so equal arguments give an identical fix, as with the two P
// entries of Q1.
AirwayFixEntry awy_fix(std::string_view ident, float lat) {
    AirwayFixEntry f;
    f.ident = ident;
    f.lat = lat;
    f.lon = -lat;
    return f;
}

AirportRecord airport(std::string_view icao, float lat, float lon, std::int32_t elevation) {
    AirportRecord a;
    a.icao = icao;
    a.lat = lat;
    a.lon = lon;
    a.elevation = elevation;
    return a;
}

}  // namespace

FixtureData fixture_data() {
    FixtureData d;
    // EDDF: five runways in reverse order; KXYZ: B, B, A; ABCD: one runway.
    d.airports = {airport("EDDF", 50.0333f, 8.5706f, 364), airport("KXYZ", 40.0f, -75.0f, 12),
                  airport("ABCD", -33.9f, 151.2f, 21), airport("EFGH", 1.0f, 2.0f, 3)};
    // Row i belongs to d.airports[i], so both lists must keep the same order.
    const std::vector<std::vector<RunwayRecord>> per_airport = {
        {runway("27", "IFNW", 270), runway("09R", "IFSE", 90), runway("09L", {}, 90), runway("09C", "IFCE", 90),
         runway("09", {}, 90)},
        {runway("B", "ILS1", 1), runway("B", "ILS2", 2), runway("A", {}, 3)},
        {runway("16R", {}, 160)},
        {runway("18", {}, 180)}};
    // Positions count bytes from 1, not records: EDDF starts at 1, KXYZ at 1 + 5 *
    // RunwayRecord::size, and ABCD at 1 + 8 * RunwayRecord::size. This holds only while the runway
    // file is written in this order with nothing before the first record.
    std::int32_t position = 1;
    for (std::size_t i = 0; i < per_airport.size(); ++i) {
        d.airports[i].runway_record = position;
        d.airports[i].runway_count = static_cast<std::int32_t>(per_airport[i].size());
        for (const auto& r : per_airport[i]) d.runways.push_back(r);
        position += static_cast<std::int32_t>(per_airport[i].size() * RunwayRecord::size);
    }
    // FFM occurs twice here with another ident between, and once more among the NDBs, so one ident
    // leads to three navaids.
    d.vors = {navaid("FFM", "FRANKFURT", 50.0537f, 8.6371f, "114.20"),
              navaid("TAU", "TAUNUS", 50.2f, 8.4f, "116.70"),
              navaid("FFM", "FERGUS FALLS", 46.29f, -96.16f, "110.40"),
              navaid("F", "ONE LETTER", 1.0f, 1.0f, "112.00")};
    d.ndbs = {navaid("FM", "FRANKFURT MAIN", 50.0f, 8.6f, "344.00"),
              navaid("FFM", "SOMEWHERE NDB", 10.0f, 10.0f, "400.00")};
    // ABC and ABCD are prefixes of the duplicated ABCDE, and FFMXX starts with a navaid ident,
    // which tells whole matches from partial ones.
    d.intersections = {fix("ABCDE", 1, 1), fix("ABC", 2, 2), fix("ABCD", 3, 3), fix("ABCDE", 4, 4),
                       fix("FFMXX", 5, 5)};
    CduKeyRecord key;
    key.x = 10;
    key.y = 20;
    key.w = 30;
    key.h = 40;
    key.key_name = "INITREF";
    key.key_char = "I";
    key.image_x = 11;
    key.image_y = 21;
    key.image_name = "Null";
    key.key_code = 73;
    d.keys = {key};

    // UL607 in two records; DCT8NAME with an 8-character name; Q1 passing
    // fix P twice; BIG in 12 records of 25 fixes.
    d.airways.push_back({"UL607", {awy_fix("AAA", 1), awy_fix("BBB", 2), awy_fix("CCC", 3)}});
    d.airways.push_back({"ABCDEFGH", {awy_fix("X", 1), awy_fix("Y", 2)}});
    // This second UL607 record starts with the fix that ended the first, and another airway lies
    // between the two.
    d.airways.push_back({"UL607", {awy_fix("CCC", 3), awy_fix("DDD", 4), awy_fix("EEE", 5)}});
    d.airways.push_back({"Q1", {awy_fix("P", 1), awy_fix("Q", 2), awy_fix("R", 3), awy_fix("P", 1),
                                awy_fix("S", 4)}});
    for (int rec = 0; rec < 12; ++rec) {
        AirwayFileRecord big{"BIG", {}};
        // The names run on across the records, from F0 to F299 (11 * 25 + 24).
        for (int i = 0; i < 25; ++i) big.fixes.push_back(awy_fix("F" + std::to_string(rec * 25 + i), 0));
        d.airways.push_back(big);
    }

    d.ids.nav_data_name = "TESTDATA";
    d.ids.nav_data_year = "04";
    d.ids.active_from_month = "JAN";
    d.ids.active_from_day = "15";
    d.ids.active_to_month = "FEB";
    d.ids.active_to_day = "12";
    // Each index gets its entries in record order, so this must follow the filling of the lists.
    for (const auto& a : d.airports) d.ids.airport_index += index_entry(trimmed(a.icao), airport_entry_width);
    for (const auto& x : d.intersections)
        d.ids.intersection_index += index_entry(trimmed(x.ident), intersection_entry_width);
    for (const auto& x : d.vors) d.ids.vor_index += index_entry(trimmed(x.ident), navaid_entry_width);
    for (const auto& x : d.ndbs) d.ids.ndb_index += index_entry(trimmed(x.ident), navaid_entry_width);

    // The codes cycle through 0 to 5, so neighbouring cells differ: row 7, column 4 gives 11 % 6 =
    // 5.
    for (int row = 0; row < VSpeedTables::rows; ++row)
        for (int col = 0; col < VSpeedTables::columns; ++col)
            d.vspeeds.region_table[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
                static_cast<std::int16_t>((row + col) % 6);
    // Each value tells where it came from: region 2, weight column 3, speed 1 gives 100 + 20 + 3 +
    // 100 = 223.
    for (int r = 0; r < VSpeedTables::regions; ++r)
        for (int c = 0; c < VSpeedTables::weight_columns; ++c)
            for (int v = 0; v < 4; ++v)
                d.vspeeds.speed_table[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)][static_cast<std::size_t>(v)] =
                    static_cast<std::int16_t>(100 + r * 10 + c + v * 100);
    return d;
}

void write_database(const std::filesystem::path& folder, const FixtureData& d) {
    std::filesystem::create_directories(folder);
    // The record type selects the encode overload. Records go back to back into one writer, which
    // the runway positions of fixture_data rely on.
    auto write_records = [&](std::string_view name, const auto& records) {
        ByteWriter w;
        for (const auto& r : records) encode(w, r);
        write_bytes(folder / name, w.bytes());
    };
    write_records(dbfile::cdu_keys, d.keys);
    write_records(dbfile::airports, d.airports);
    write_records(dbfile::runways, d.runways);
    write_records(dbfile::vors, d.vors);
    write_records(dbfile::ndbs, d.ndbs);
    write_records(dbfile::intersections, d.intersections);
    write_bytes(folder / dbfile::ident_indexes, encode_ident_indexes(d.ids, "skipped header"));
    write_bytes(folder / dbfile::airways, encode_airway_file(d.airways));
    write_text(folder / dbfile::region_letters, encode_region_letters(d.vspeeds));
    write_bytes(folder / dbfile::vspeeds, encode_speed_table(d.vspeeds));
    // The encoder is given the counts scaled by magvar_unit, so a reader's result can be compared
    // with fixture_magvar_counts times that unit.
    write_bytes(folder / dbfile::magvar, encode_magvar_grid(
                                             [](int lat, int lon) { return fixture_magvar_counts(lat, lon) * magvar_unit; },
                                             "test grid"));
}

}  // namespace nc::test
