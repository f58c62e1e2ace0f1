// Ident lookup, airport look-ups, airways and the magnetic-variation cell.

#include <gtest/gtest.h>

#include <cmath>

#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/tests/test_fixture.h"

namespace nc {
namespace {

// Each test gets a freshly written fixture database on disk, loaded in full and free of errors, so
// a test may resize tables, patch headers or damage files without touching the others. The
// look-ups run on the loaded tables in db, while load_airway and the path form of read_magvar also
// depend on the files in the folder. Waypoint searches go through find, which keeps its result in
// the shared list; airport, airway and variation look-ups are called directly.
class Lookup : public ::testing::Test {
protected:
    void SetUp() override {
        test::write_database(folder.path(), test::fixture_data());
        db.load_all();
        // Stops the test here if the fixture did not load cleanly. The front() call is evaluated
        // only when the assertion fails, so it never runs on an empty vector.
        ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    }
    // Resets the shared list, searches, and returns a copy of the entries. The list itself stays
    // readable afterwards, so a test can still look at candidate_count for the last ident.
    std::vector<WaypointCandidate> find(std::string_view ident, const WaypointIdentList& created = {},
                                        const WaypointIdentList& pilot = {}) {
        list.reset();
        find_waypoint_candidates(db, ident, list, created, pilot);
        // The count is -1 for an ident that cannot be searched (blank or too long) and the entries
        // are then empty, so it is clamped to 0 before it is compared with the size.
        EXPECT_EQ(static_cast<std::int32_t>(list.entries.size()), std::max(list.candidate_count, 0));
        return list.entries;
    }

    // Declared before db because members are built in this order and db takes its path from
    // folder. The files appear only later, in SetUp, so constructing db must not need them.
    test::TempFolder folder;
    NavDatabase db{folder.path()};
    CandidateList list;
};

using C = WaypointCandidate;

TEST_F(Lookup, CandidatesByKeyLengthAndKind) {
    struct Case {
        const char* ident;
        std::int32_t count;
        std::vector<C> expected;
    };
    // The trimmed length picks the tables: one to three letters search VORs and then NDBs, four or
    // five the intersections. In the VOR index "FFM*TAU*FFM*F  *" FFM is entry 0 and 2, and in the
    // NDB index "FM *FFM*" it is entry 1, which gives the three candidates. A count of 0 means
    // searched and not found; -1 means the ident was never searchable.
    const std::vector<Case> cases = {
        {"FFM", 3, {{0, candidate_vor}, {2, candidate_vor}, {1, candidate_ndb}}},  // VORs first, in index order
        {"  FFM ", 3, {{0, candidate_vor}, {2, candidate_vor}, {1, candidate_ndb}}},
        {"FM", 1, {{0, candidate_ndb}}},
        {"F", 1, {{3, candidate_vor}}},
        {"TAU", 1, {{1, candidate_vor}}},
        {"ABC", 0, {}},                                       // 3 letters search the navaids only
        {"ABCD", 1, {{2, candidate_intersection}}},
        {"ABCDE", 2, {{0, candidate_intersection}, {3, candidate_intersection}}},
        {"FFMX", 0, {}},                                      // no partial matches
        {"BCDE", 0, {}},
        {"", -1, {}},
        {"   ", -1, {}},
        {"ABCDEF", -1, {}},
    };
    for (const Case& c : cases) {
        // find must run before the count is checked, since it refills list for this ident.
        EXPECT_EQ(find(c.ident), c.expected) << c.ident;
        EXPECT_EQ(list.candidate_count, c.count) << c.ident;
    }
}

TEST_F(Lookup, CreatedThenPilotWaypointsOnlyWhenTheDatabaseHasNone) {
    // HOME stands in both lists, at 1 here and at 0 among the pilot's, so the result shows which
    // list is asked first. The blanks around WPT1 show that stored idents are trimmed before
    // comparison.
    const std::vector<std::string> created_ids = {"  WPT1 ", "HOME"};
    const std::vector<std::string> pilot_ids = {"HOME", "PLT", "UNUSED_SLOT"};
    std::size_t pilot_reads = 0;
    // The lists hand out views into the vectors above, which therefore have to outlive every
    // search.
    const WaypointIdentList created{created_ids.size(), [&](std::size_t i) { return std::string_view(created_ids.at(i)); }};
    // Two pilot waypoints in use: the third slot must never be read.
    const WaypointIdentList pilot{2, [&](std::size_t i) {
                                      ++pilot_reads;
                                      return std::string_view(pilot_ids.at(i));
                                  }};
    EXPECT_EQ(find("WPT1", created, pilot), (std::vector<C>{{0, candidate_created}}));
    EXPECT_EQ(find("HOME", created, pilot), (std::vector<C>{{1, candidate_created}}));
    EXPECT_EQ(find("PLT", created, pilot), (std::vector<C>{{1, candidate_pilot}}));
    EXPECT_EQ(find("TAU", created, pilot), (std::vector<C>{{1, candidate_vor}}));
    // The earlier searches have read pilot slots too, so the counter starts again. NONE matches
    // nowhere, which forces a complete scan: two slots in use, two reads.
    pilot_reads = 0;
    EXPECT_TRUE(find("NONE", created, pilot).empty());
    EXPECT_EQ(pilot_reads, 2u);
}

// Calls the search directly because find would reset the list first. The entry placed by hand
// stays at index 0 and TAU lands at index 1, so a caller can gather several searches in one list.
TEST_F(Lookup, CandidatesAppendBehindTheCallersCount) {
    list.reset();
    list.entries.push_back({42, candidate_vor});
    list.candidate_count = 1;
    find_waypoint_candidates(db, "TAU", list);
    EXPECT_EQ(list.candidate_count, 2);
    EXPECT_EQ(list.entries[1], (C{1, candidate_vor}));
}

TEST_F(Lookup, IndexEntriesBeyondTheTableAreSkipped) {
    // FFM still has VOR entries 0 and 2 in the index, but only record 0 exists, so candidate 2 is
    // dropped. The search then goes on to the NDBs instead of stopping at the bad entry.
    db.vors.resize(1);  // index names 4 VORs, table holds 1
    EXPECT_EQ(find("FFM"), (std::vector<C>{{0, candidate_vor}, {1, candidate_ndb}}));
}

TEST_F(Lookup, AirportsMatchWholeEntriesOnly) {
    // Index: "EDDF*KXYZ*ABCD*EFGH*"
    struct Case {
        const char* ident;
        std::optional<std::int32_t> record;
    };
    // Entries are five characters wide, so a hit counts only at an offset divisible by five: EFGH
    // at offset 15 is record 3. "D*EF" does occur in the text, at offset 13, and "F*KX" at offset
    // 3, and a plain substring search would wrongly accept both.
    const Case cases[] = {
        {"EDDF", 0}, {" KXYZ ", 1}, {"EFGH", 3},
        {"EDD", std::nullopt},    // part of an ident
        {"", std::nullopt},       // empty
        {"D*EF", std::nullopt},   // straddles two entries
        {"F*KX", std::nullopt},
        {"XYZ", std::nullopt},
        {"EDDFX", std::nullopt},
        {"eddf", std::nullopt},   // case-sensitive
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_airport(db, c.ident), c.record) << c.ident;
        EXPECT_EQ(is_known_airport(db, c.ident), c.record.has_value()) << c.ident;
    }
}

TEST_F(Lookup, AirportScanCopesWithManyAirports) {
    // Far more than a 16-bit index can count.
    const std::size_t n = 70000;
    // The table grows along with the index, so that entry 69999 has a record behind it.
    db.airports.assign(n, AirportRecord{});
    db.ids.airport_index.clear();
    for (std::size_t i = 0; i < n; ++i) {
        char id[8];
        // The letter repeats after 26000 airports, so these idents are not unique. They all end in
        // three digits, though, so none can equal LAST, and the search has to reach the final
        // entry.
        std::snprintf(id, sizeof id, "%c%03zu", 'A' + static_cast<int>(i / 1000 % 26), i % 1000);
        db.ids.airport_index += index_entry(i == n - 1 ? "LAST" : id, 5);
    }
    EXPECT_EQ(find_airport(db, "LAST"), static_cast<std::int32_t>(n - 1));
}

// Trims the stored idents so that expected lists can be written without padding.
std::vector<std::string> fix_idents(const AirwayResult& r) {
    std::vector<std::string> out;
    for (const auto& f : r.fixes) out.push_back(std::string(trimmed(f.ident)));
    return out;
}

// The airway's name stands twice in the index and the fixes of both records are joined in index
// order. CCC appears twice in the result because a repeated fix is kept, so every index after it
// counts the repeat.
TEST_F(Lookup, AirwayInTwoRecordsAppendsInIndexOrder) {
    AirwayResult r;
    r.from_ident = "EEE";
    r.to_ident = "  BBB";
    ASSERT_TRUE(load_airway(db, " UL607 ", r));
    EXPECT_EQ(fix_idents(r), (std::vector<std::string>{"AAA", "BBB", "CCC", "CCC", "DDD", "EEE"}));
    EXPECT_EQ(r.from_index, 5);  // exit before entry: the expansion runs backwards
    EXPECT_EQ(r.to_index, 1);
    // The joined list ends at index 5 while last_fix is 2, so last_fix must not be used as the end
    // of fixes.
    EXPECT_EQ(r.last_fix, 2);
    // Index 4 is DDD, behind the join, which shows that coordinates stay with their ident in the
    // second record too.
    EXPECT_FLOAT_EQ(r.fixes[4].lat, 4.0f);
    EXPECT_FLOAT_EQ(r.fixes[4].lon, -4.0f);
}

TEST_F(Lookup, AirwayFromToRules) {
    struct Case {
        const char* airway;
        const char* from;
        const char* to;
        std::int32_t from_index, to_index;
    };
    // One pass over the fixes sets each index at every match and stops when both are set. On Q1, P
    // is fix 0 and 3 and S is fix 4: from P to S the entry goes 0, then 3, then S ends the pass,
    // giving 3 and 4. On UL607 from CCC to AAA the pass ends at fix 2, so the second CCC at 3 is
    // never reached.
    const Case cases[] = {
        {"Q1", "P", "S", 3, 4},       // P twice: the one nearest before the exit
        {"Q1", "P", "Q", 0, 1},       // stops once both are set
        {"Q1", "S", "P", 4, 3},       // exit P overwritten until the entry is found
        {"Q1", "P", "ZZZ", 3, airway_not_found},
        {"UL607", "CCC", "AAA", 2, 0},
        {"ABCDEFGH", "X", "Y", 0, 1},
        {"NOPE", "X", "Y", airway_not_found, airway_not_found},
        {"ABCDEFGHI", "X", "Y", airway_not_found, airway_not_found},
        {"", "X", "Y", airway_not_found, airway_not_found},
    };
    for (const Case& c : cases) {
        AirwayResult r;
        r.from_ident = c.from;
        r.to_ident = c.to;
        // An unknown, empty or overlong airway name also returns true; only the indexes tell that
        // nothing was found. A false return is kept for records that cannot be read.
        EXPECT_TRUE(load_airway(db, c.airway, r)) << c.airway;
        EXPECT_EQ(r.from_index, c.from_index) << c.airway << " " << c.from << " " << c.to;
        EXPECT_EQ(r.to_index, c.to_index) << c.airway << " " << c.from << " " << c.to;
    }
}

TEST_F(Lookup, AirwayWithoutFixedLimits) {
    // 12 records of 25 fixes: more records than 10 and more fixes than 201.
    AirwayResult r;
    r.from_ident = "F0";
    r.to_ident = "F299";
    ASSERT_TRUE(load_airway(db, "BIG", r));
    ASSERT_EQ(r.fix_count(), 300);
    EXPECT_EQ(trimmed(r.fixes[299].ident), "F299");
    EXPECT_EQ(r.from_index, 0);
    EXPECT_EQ(r.to_index, 299);
}

TEST_F(Lookup, AirwayRecordsOutsideTheFileAreErrors) {
    AirwayResult r;
    r.from_ident = "AAA";
    r.to_ident = "BBB";
    // Changes only the header in memory. Record positions are worked out from this base, so they
    // now point far behind the end of the intact file.
    db.airway_header.airway_record_base = 1 << 30;
    EXPECT_FALSE(load_airway(db, "UL607", r));
    EXPECT_EQ(r.fix_count(), 0);
    EXPECT_EQ(r.from_index, airway_not_found);

    // A record whose fix position lies past the end: refused at the start
    // (below), and, with the index taken all the same, at the airway.
    NavDatabase other(db.data_folder());
    // One record with one fix, cut by its last byte, so the record starts inside the file but does
    // not end there.
    std::vector<AirwayFileRecord> recs = {{"BAD", {AirwayFixEntry{}}}};
    auto bytes = encode_airway_file(recs);
    bytes.resize(bytes.size() - 1);
    test::write_bytes(db.file(dbfile::airways), bytes);
    other.load_airway_index();
    EXPECT_EQ(other.errors.size(), 1u);
    // The refused index is put back by hand, to show that load_airway checks the bounds itself and
    // does not depend on the start-up check.
    other.airway_header.airway_index = index_entry("BAD", airway_entry_width);
    // Positions count from 1: the 12 header bytes and one index entry of 9 come first, so the
    // record starts at 22.
    other.airway_header.airway_record_base = 12 + 9 + 1;
    EXPECT_FALSE(load_airway(other, "BAD", r));
    EXPECT_EQ(r.fix_count(), 0);
}

// Each file's length is checked against its header at the start: an airway
// file cut anywhere or grown, and an index file grown (to 3 GB, sparse) or
// cut, give NAV DATABASE ERROR naming the file, before any route asks.
TEST_F(Lookup, DamagedLengthsAreFoundAtTheStart) {
    const auto airways = db.file(dbfile::airways), ids = db.file(dbfile::ident_indexes);
    const auto airways_size = std::filesystem::file_size(airways), ids_size = std::filesystem::file_size(ids);
    const struct {
        const char* what;
        std::filesystem::path file;
        std::uintmax_t size;
        const char* told;
    } cases[] = {
        {"airways cut in half", airways, airways_size / 2, "fmcrte.fmc: file of "},
        {"airways cut by one byte", airways, airways_size - 1, "where its header and records end at"},
        {"airways cut in the records", airways, 12 + 9 * 3, "fmcrte.fmc: "},
        {"airways grown by one byte", airways, airways_size + 1, "where its header and records end at"},
        {"index grown to 3 GB", ids, std::uintmax_t{3} << 30, "fmcids.fmc: is too large (3221225472 bytes, at most 67108864)"},
        {"index grown by one byte", ids, ids_size + 1, "1 bytes longer than its header and indexes"},
        {"index cut in half", ids, ids_size / 2, "fmcids.fmc: "},
    };
    // Both files are kept in memory because resizing destroys their content. They are written back
    // after each case, so only one file is damaged at a time and exactly one error can be
    // expected.
    const auto airways_bytes = read_whole_file(airways), ids_bytes = read_whole_file(ids);
    ASSERT_TRUE(airways_bytes && ids_bytes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::resize_file(c.file, c.size);
        NavDatabase fresh(db.data_folder());
        fresh.load_all();
        ASSERT_EQ(fresh.errors.size(), 1u) << (fresh.errors.empty() ? "" : fresh.errors[0]);
        // rfind with start position 0 can match only at the beginning, so this tests the prefix of
        // the message.
        EXPECT_EQ(fresh.errors[0].rfind("NAV DATABASE ERROR: \\Data\\", 0), 0u) << fresh.errors[0];
        EXPECT_NE(fresh.errors[0].find(c.told), std::string::npos) << fresh.errors[0];
        test::write_bytes(airways, *airways_bytes);
        test::write_bytes(ids, *ids_bytes);
    }
    // Shows that the files really were restored, so that no case was refused because of damage
    // left by the one before.
    NavDatabase whole(db.data_folder());
    whole.load_all();
    EXPECT_TRUE(whole.errors.empty()) << whole.errors.front();
}

TEST_F(Lookup, MagvarCellByTruncation) {
    struct Case {
        float lat, lon;
        int cell_lat, cell_lon;
    };
    // Each coordinate is cut toward zero first, and only then is 360 added to a negative
    // longitude. So -70.6 becomes -70 and then 290; adding first would give 289.4 and cell 289. It
    // also means that -0.9 falls in cell 0, not 359.
    const Case cases[] = {
        {50.9f, 8.7f, 50, 8},     {-33.4f, -70.6f, -33, 290}, {-0.5f, 0.5f, 0, 0},
        {0.5f, -0.5f, 0, 0},      {-1.5f, 0.0f, -1, 0},       {90.0f, 179.9f, 90, 179},
        {-90.0f, -180.0f, -90, 180}, {0.0f, -0.9f, 0, 0},
    };
    for (const Case& c : cases) {
        // Multiplied as double and narrowed once, because the comparison below is exact.
        const float expected = static_cast<float>(test::fixture_magvar_counts(c.cell_lat, c.cell_lon) * 0.0055);
        EXPECT_EQ(read_magvar(db, c.lat, c.lon), expected) << c.lat << " " << c.lon;
    }
}

TEST_F(Lookup, MagvarFailuresGiveZero) {
    // The grid is loaded here, so these zeros come from the coordinates alone: beyond the pole,
    // beyond the longitude range, and not a number.
    EXPECT_EQ(read_magvar(db, 91.0f, 0.0f), 0.0f);
    EXPECT_EQ(read_magvar(db, 0.0f, 400.0f), 0.0f);
    EXPECT_EQ(read_magvar(db, std::nanf(""), 0.0f), 0.0f);
    EXPECT_EQ(read_magvar(folder.path() / "missing.fmc", 50.0f, 8.0f), 0.0f);
    std::filesystem::resize_file(db.file(dbfile::magvar), 1000);
    EXPECT_EQ(read_magvar(db.file(dbfile::magvar), 50.0f, 8.0f), 0.0f);
    db.load_magvar();  // a short file is no grid: named, and no cell is taken from it
    EXPECT_EQ(read_magvar(db, 50.0f, 8.0f), 0.0f);
    // Cell 0, 0 sits at byte 136 + 2 * 90 = 316, inside the 1000 bytes that are left, while cell
    // 50, 8 lies beyond them. Both must read 0, so the short file is refused whole.
    EXPECT_EQ(read_magvar(db, 0.0f, 0.0f), 0.0f);
    ASSERT_EQ(db.errors.size(), 1u);
    EXPECT_EQ(db.errors[0], "NAV DATABASE ERROR: \\Data\\magdec.fmc: is 1000 bytes, shorter than a grid (130456)");
}

TEST_F(Lookup, MagvarGridIsHeldInMemoryOnceLoaded) {
    const float expected = static_cast<float>(test::fixture_magvar_counts(50, 8) * 0.0055);
    ASSERT_EQ(read_magvar(db, 50.9f, 8.7f), expected);
    // With the file gone, the same value can come only from memory. The reload that follows drops
    // the old grid before failing, so stale variation is not kept.
    std::filesystem::remove(db.file(dbfile::magvar));
    EXPECT_EQ(read_magvar(db, 50.9f, 8.7f), expected);
    db.load_magvar();
    EXPECT_EQ(read_magvar(db, 50.9f, 8.7f), 0.0f);
}

}  // namespace
}  // namespace nc
