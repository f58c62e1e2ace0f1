// The start-up readers and the runway tables over a fixture database, and
// their answers to damaged or missing files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <fstream>

#include "navcomputer/navdata/nav_database.h"
#include "navcomputer/navdata/tests/test_fixture.h"

namespace nc {
namespace {

// Writes an intact database into a Data folder and leaves loading to each test, so that files can
// be damaged, removed or replaced before a NavDatabase reads them. The fixture data stays in
// memory as the expected content. Tests then compare the loaded tables with it, or check that a
// refused file leaves its table empty and adds a message to errors. The MagvarCopy tests stand
// apart and build their own folders.
class Readers : public ::testing::Test {
protected:
    void SetUp() override { test::write_database(data(), fixture); }
    std::filesystem::path data() const { return folder.path() / "Data"; }
    // Cuts bytes off the end, so what remains is still correct from the start. The drop must not
    // exceed the file's size, or the unsigned subtraction wraps.
    void truncate(std::string_view name, std::size_t drop) {
        const auto p = data() / name;
        std::filesystem::resize_file(p, std::filesystem::file_size(p) - drop);
    }

    test::TempFolder folder;
    test::FixtureData fixture = test::fixture_data();
};

// Keeps the padding, so expected idents are written with all five characters.
std::vector<std::string> idents(const std::vector<RunwayRecord>& rs) {
    std::vector<std::string> out;
    for (const auto& r : rs) out.push_back(r.ident.str());
    return out;
}

TEST_F(Readers, LoadAllFillsEveryTable) {
    NavDatabase db(data());
    db.load_all();
    EXPECT_TRUE(db.errors.empty());
    EXPECT_EQ(db.airports, fixture.airports);
    EXPECT_EQ(db.vors, fixture.vors);
    EXPECT_EQ(db.ndbs, fixture.ndbs);
    EXPECT_EQ(db.intersections, fixture.intersections);
    EXPECT_EQ(db.cdu_keys, fixture.keys);
    // The _last functions give the index of the last record, not the number of records: four
    // airports give 3 and a single key gives 0. An empty table gives -1.
    EXPECT_EQ(db.airport_last(), 3);
    EXPECT_EQ(db.vor_last(), 3);
    EXPECT_EQ(db.cdu_key_last(), 0);
    EXPECT_EQ(db.vspeeds.region_table, fixture.vspeeds.region_table);
    EXPECT_EQ(db.vspeeds.speed_table, fixture.vspeeds.speed_table);
    EXPECT_EQ(db.ids.nav_data_name.view(), "TESTDATA  ");
    EXPECT_EQ(db.airway_header.airway_index.size(), db.airway_header.airway_index_length + 0u);
    // Entry k of each index names record k.
    for (std::size_t k = 0; k < db.airports.size(); ++k)
        EXPECT_EQ(db.ids.airport_index.substr(k * 5, 5), index_entry(trimmed(db.airports[k].icao), 5));
    for (std::size_t k = 0; k < db.intersections.size(); ++k)
        EXPECT_EQ(db.ids.intersection_index.substr(k * 6, 6), index_entry(trimmed(db.intersections[k].ident), 6));
}

TEST_F(Readers, RunwaysAreSortedBySelection) {
    NavDatabase db(data());
    db.load_airports();
    const AirportRecord& eddf = db.airports[0];
    db.load_departure_runways(eddf.runway_record, eddf.runway_count);
    // A blank sorts before the letters, so the plain 09 comes ahead of 09C, 09L and 09R.
    EXPECT_EQ(idents(db.departure_runways), (std::vector<std::string>{"09   ", "09C  ", "09L  ", "09R  ", "27   "}));
    EXPECT_EQ(db.departure_runways[1].ils_ident.view(), "IFCE   ");
    EXPECT_EQ(db.departure_runways[2].ils_ident.view(), "NO ILS ");

    // B(ILS1), B(ILS2), A: A first, then the second B, then the first.
    const AirportRecord& kxyz = db.airports[1];
    // The order of equal idents follows from exchanging elements. From B1, B2, A the smallest, A,
    // changes places with B1, giving A, B2, B1, and the two equal Bs are then left as they are. A
    // stable sort would put ILS1 ahead of ILS2 and fail here.
    db.load_arrival_runways(kxyz.runway_record, kxyz.runway_count);
    ASSERT_EQ(db.arrival_runways.size(), 3u);
    EXPECT_EQ(db.arrival_runways[0].ident.view(), "A    ");
    EXPECT_EQ(db.arrival_runways[1].ils_ident.view(), "ILS2   ");
    EXPECT_EQ(db.arrival_runways[2].ils_ident.view(), "ILS1   ");
    EXPECT_TRUE(db.errors.empty());
}

TEST_F(Readers, RunwayRequestsOutsideTheFileAreErrors) {
    NavDatabase db(data());
    const std::int32_t size = static_cast<std::int32_t>(fixture.runways.size() * RunwayRecord::size);
    struct Case {
        std::int32_t position, count;
        bool error;
    };
    // A runway record is 40 bytes and positions start at 1, so the last one begins at size - 39.
    // One byte further, or a second record from there, runs past the end. In the last case
    // position plus count times 40 does not fit 32 bits, so the bounds have to be worked out in a
    // wider type.
    const Case cases[] = {
        {1, 0, false},                   // no runways: empty table, no message
        {1, -3, false},
        {0, 1, true},                    // positions are 1-based
        {-100, 1, true},
        {size - 39, 2, true},            // second record past the end
        {size - 38, 1, true},            // record straddles the end
        {1, 1000000, true},
        {2147483647, 2147483647, true},
    };
    for (const Case& c : cases) {
        db.errors.clear();
        // Filled beforehand so that an empty table afterwards proves the request cleared it.
        // Otherwise runways of the previous airport could remain behind a failed request.
        db.departure_runways.assign(2, RunwayRecord{});
        db.load_departure_runways(c.position, c.count);
        EXPECT_TRUE(db.departure_runways.empty()) << c.position << " " << c.count;
        EXPECT_EQ(db.errors.size(), c.error ? 1u : 0u) << c.position << " " << c.count;
    }
    db.load_departure_runways(size - 39, 1);  // the last record exactly
    EXPECT_EQ(db.departure_runways.size(), 1u);
}

TEST_F(Readers, DamagedOrMissingFilesLeaveEmptyTablesAndMessages) {
    // Five files are damaged in different ways before a single load, to show that one refusal does
    // not stop the readers after it.
    truncate(dbfile::airports, 1);
    truncate(dbfile::ident_indexes, 3);
    truncate(dbfile::vspeeds, 8);
    std::filesystem::remove(data() / dbfile::intersections);
    test::write_bytes(data() / dbfile::airways, {1, 0, 0});
    NavDatabase db(data());
    db.load_all();
    EXPECT_TRUE(db.airports.empty());
    EXPECT_EQ(db.airport_last(), -1);
    EXPECT_TRUE(db.intersections.empty());
    // Three bytes missing at the end of the index file empty all its indexes, including the
    // airport index, whose own bytes were still there.
    EXPECT_TRUE(db.ids.airport_index.empty());
    EXPECT_TRUE(db.ids.vor_index.empty());
    EXPECT_EQ(db.vspeeds.speed_table[0][0][2], 0);
    EXPECT_TRUE(db.airway_header.airway_index.empty());
    EXPECT_EQ(db.vors.size(), fixture.vors.size());  // undamaged files still load
    ASSERT_EQ(db.errors.size(), 5u);
    // Messages stand in the order in which load_all reads: the take-off speeds come before the
    // airports.
    EXPECT_NE(db.errors[0].find("fmcvspd.fmc"), std::string::npos);
    EXPECT_NE(db.errors[1].find("fmcapt1.fmc"), std::string::npos);
}

// A folder or a FIFO where a database file (the key table among them) should
// be: the start-up neither blocks nor throws, and the message names the file
// and what lies there.
TEST_F(Readers, FoldersAndFifosInPlaceOfFilesAreNamed) {
    const struct {
        std::string_view file;
        bool fifo;
        const char* why;
    } cases[] = {
        {dbfile::airports, false, ": is a folder"},
        {dbfile::vors, true, ": is not a regular file"},
        {dbfile::cdu_keys, true, ": is not a regular file"},
        {dbfile::intersections, false, ": is a folder"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(data() / c.file);
        // The path has to be free first, since mkfifo fails on an existing name. Opening a FIFO
        // for reading normally waits for a writer, and none comes here, so a reader that opened it
        // in the plain way would hang the test.
        if (c.fifo) ASSERT_EQ(::mkfifo((data() / c.file).c_str(), 0600), 0);
        else std::filesystem::create_directories(data() / c.file);
    }
    NavDatabase db(data());
    db.load_all();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Searched by file name because all four faults are loaded together and the order of their
        // messages is not what is tested.
        const auto named = std::find_if(db.errors.begin(), db.errors.end(), [&](const std::string& e) {
            return e.find(c.file) != std::string::npos;
        });
        ASSERT_NE(named, db.errors.end());
        EXPECT_NE(named->find(c.why), std::string::npos) << *named;
    }
}

// Random bytes, the same at every run.
std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) {
        // Unsigned arithmetic wraps at 32 bits, which is the modulus this generator needs. The
        // byte is taken from the top because the low bits of such a generator repeat after short
        // periods.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return out;
}

// Every start-up reader against what a damaged or planted file may be: each
// either loads soundly or is refused with a message naming the file and why,
// and a refused table stays empty.
TEST_F(Readers, HostileFilesAreRefusedByNameOrLoadSoundly) {
    // These enumerators hide the fixture's member folder inside this test, so the name folder
    // means the kind here. The names below are picked by enumerator value, so both lists must keep
    // the same order.
    enum Kind { folder, fifo, link_to_zero, empty, truncated, random, oversized, sparse };
    const char* kind_names[] = {"folder", "FIFO", "link to /dev/zero", "empty", "truncated", "random", "oversized",
                                "sparse, 100 million records"};
    struct Reader {
        std::string_view file;
        std::size_t record;  // 0: a whole-file format
        // Tells whether the reader left its table unfilled. Formats without a vector of records
        // are judged by one cell that has to stay 0; for the region letters it is the last of the
        // 10 by 14 cells, which only a complete read would reach.
        std::function<bool(const NavDatabase&)> empty_table;
    };
    const Reader readers[] = {
        {dbfile::cdu_keys, CduKeyRecord::size, [](const NavDatabase& db) { return db.cdu_keys.empty(); }},
        {dbfile::airports, AirportRecord::size, [](const NavDatabase& db) { return db.airports.empty(); }},
        {dbfile::intersections, IntersectionRecord::size, [](const NavDatabase& db) { return db.intersections.empty(); }},
        {dbfile::vors, NavaidRecord::size, [](const NavDatabase& db) { return db.vors.empty(); }},
        {dbfile::ndbs, NavaidRecord::size, [](const NavDatabase& db) { return db.ndbs.empty(); }},
        {dbfile::vspeeds, 0, [](const NavDatabase& db) { return db.vspeeds.speed_table[0][0][2] == 0; }},
        {dbfile::region_letters, 0, [](const NavDatabase& db) { return db.vspeeds.region_table[9][13] == 0; }},
        {dbfile::magvar, 0, [](const NavDatabase& db) { return db.magvar().at(10.5f, 20.5f) == 0.0f; }},
    };
    for (const Reader& r : readers)
        for (const Kind k : {folder, fifo, link_to_zero, empty, truncated, random, oversized, sparse}) {
            SCOPED_TRACE(std::string(r.file) + ", " + kind_names[k]);
            // Each of the 64 pairs of reader and kind gets its own intact database with just one
            // file replaced, so exactly one message may appear.
            test::TempFolder root;
            const auto data = root.path() / "Data";
            test::write_database(data, fixture);
            const auto path = data / r.file;
            // Taken before the file is removed, because the truncated and random kinds are sized
            // from it.
            const std::size_t size = std::filesystem::file_size(path);
            std::filesystem::remove(path);
            switch (k) {
                case folder: std::filesystem::create_directories(path); break;
                case fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
                // Reading this device never comes to an end, so a reader that simply read until
                // the end of the file would not return.
                case link_to_zero: std::filesystem::create_symlink("/dev/zero", path); break;
                case empty: test::write_bytes(path, {}); break;  // no records is named too
                case truncated: test::write_bytes(path, random_bytes(size - 1, 7)); break;
                // The length is whole records, or the original size for a whole-file format, so no
                // check for a partial record can refuse it. The content itself has to be judged,
                // and the fixed seed keeps the outcome the same at each run.
                case random: test::write_bytes(path, random_bytes(r.record ? r.record * 4000 : size, 11)); break;
                // One byte more than 100000 records, so the length does not divide evenly;
                // whole-file formats get 2 MiB instead.
                case oversized: test::write_bytes(path, random_bytes(r.record ? r.record * 100000 + 1 : 2 << 20, 13)); break;
                case sparse:  // never allocated: refused by its size before a table is made
                    // resize_file works only on an existing file, so an empty one is made first
                    // and then stretched.
                    test::write_bytes(path, {});
                    std::filesystem::resize_file(path, (r.record ? r.record : 30) * std::uintmax_t{100000000});
                    break;
            }
            NavDatabase db(data);
            db.load_all();
            EXPECT_TRUE(r.empty_table(db));
            const auto named = std::find_if(db.errors.begin(), db.errors.end(), [&](const std::string& e) {
                // The folder before the name and the colon after it make the match exact, so a
                // message that merely mentions the file elsewhere does not count.
                return e.find("\\Data\\" + std::string(r.file) + ": ") != std::string::npos;
            });
            ASSERT_NE(named, db.errors.end());
            EXPECT_EQ(db.errors.size(), 1u) << db.errors.back();
            if (k == sparse) {
                EXPECT_NE(named->find(": is too large ("), std::string::npos) << *named;
            }
        }
}

// A runway file read on demand is checked record by record: runways of
// random bytes are refused by name and the table stays empty.
TEST_F(Readers, RunwayRecordsOfNoRunwayAreRefused) {
    const struct {
        const char* what;
        // The random file keeps the original length, so the airport's position and count still lie
        // inside it and only the record check can refuse it. With the empty file the position
        // check refuses first.
        std::vector<std::uint8_t> bytes;
        const char* told;
    } cases[] = {
        {"random", random_bytes(fixture.runways.size() * RunwayRecord::size, 5), "fmcapt3.fmc: runway record"},
        {"empty", {}, "fmcapt3.fmc: runway position or count outside the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::write_bytes(data() / dbfile::runways, c.bytes);
        NavDatabase db(data());
        // Loaded before the capture starts, for the runway position and count; anything printed
        // here would otherwise mix with the runway message.
        db.load_airports();
        ::testing::internal::CaptureStderr();
        db.load_departure_runways(db.airports[0].runway_record, db.airports[0].runway_count);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(db.departure_runways.empty());
        ASSERT_EQ(db.errors.size(), 1u);
        EXPECT_NE(db.errors[0].find(c.told), std::string::npos) << db.errors[0];
        // The stored message and the printed line must be the same text, printed during the call
        // and not held back until errors is read.
        EXPECT_EQ(printed, db.errors[0] + "\n") << "told when it happens";
    }
}

TEST(MagvarCopy, CopiesOnceAndHonoursAnyLetterCase) {
    test::TempFolder root;
    // The first argument is the folder that receives the grid, the second the root under which
    // Scenery is searched.
    const auto data = root.path() / "prog" / "Data";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(root.path() / "Scenery");
    test::write_text(root.path() / "Scenery" / "MAGDEC.BGL", "grid");

    EXPECT_TRUE(check_magvar_file(data, root.path()));
    std::ifstream in(data / "magdec.fmc");
    std::string copied;
    in >> copied;
    EXPECT_EQ(copied, "grid");

    // Present under another letter case: nothing is copied.
    std::filesystem::remove(data / "magdec.fmc");
    test::write_text(data / "MagDec.FMC", "old");
    test::write_text(root.path() / "Scenery" / "MAGDEC.BGL", "new");
    // True means that a grid is present, whether or not it was copied by this call.
    EXPECT_TRUE(check_magvar_file(data, root.path()));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(data)) ++entries;
    EXPECT_EQ(entries, 1u);
    std::ifstream kept(data / "MagDec.FMC");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "old");

    // Nothing to copy from.
    test::TempFolder empty;
    EXPECT_FALSE(check_magvar_file(empty.path(), empty.path() / "nowhere"));
}

// The simulator's grid is read as every file from outside: one past a
// database file's limit (a sparse file of gigabytes, say) or a FIFO in its
// place is not copied, and nothing is left in the data folder.
TEST(MagvarCopy, RefusesWhatNoReaderTakes) {
    const struct {
        const char* kind;
        // Puts the unwanted source in place. An ASSERT in one of these functions leaves only that
        // function, though the failure is still recorded for the test.
        std::function<void(const std::filesystem::path&)> plant;
    } cases[] = {
        {"past the limit",
         [](const std::filesystem::path& f) {
             test::write_text(f, "");
             // One byte over the limit, the smallest size that must be refused. The file is
             // sparse, so it takes hardly any disk space.
             std::filesystem::resize_file(f, record_file_max_size + 1);
         }},
        {"FIFO", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        test::TempFolder root;
        const auto data = root.path() / "prog" / "Data";
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(root.path() / "Scenery");
        c.plant(root.path() / "Scenery" / "magdec.bgl");
        EXPECT_FALSE(check_magvar_file(data, root.path()));
        // An empty folder shows that no partly written copy remains, which a later start would
        // take for a grid already present.
        EXPECT_TRUE(std::filesystem::is_empty(data));
    }
}

}  // namespace
}  // namespace nc
