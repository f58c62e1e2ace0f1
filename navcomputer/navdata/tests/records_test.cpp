// Byte layouts: round trips through the writers and readers, field offsets,
// and the whole-file formats with their damaged forms.

#include <gtest/gtest.h>

#include "navcomputer/navdata/db_files.h"
#include "navcomputer/navdata/records.h"
#include "navcomputer/navdata/tests/test_fixture.h"

namespace nc {
namespace {

// Writes one record, reads it back, and requires that encoder, decoder and Record::size agree on
// the length, since the file readers step through tables by that size. Nothing may be left over
// and the reader may not have failed. An encoder and a decoder sharing the same wrong layout would
// still pass, so the tests after it pin single fields to byte offsets, and the later ones treat
// the whole-file formats, both intact and damaged.
template <class Record, class Decode>
void expect_round_trip(const Record& rec, Decode decode) {
    ByteWriter w;
    encode(w, rec);
    ASSERT_EQ(w.size(), Record::size);
    ByteReader r(w.bytes());
    EXPECT_EQ(decode(r), rec);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(RecordLayout, RoundTripsEveryRecordKind) {
    const auto d = test::fixture_data();
    expect_round_trip(d.keys[0], decode_cdu_key);
    expect_round_trip(d.airports[0], decode_airport);
    expect_round_trip(d.intersections[0], decode_intersection);
    expect_round_trip(d.vors[0], decode_navaid);
    expect_round_trip(d.runways[0], decode_runway);
    expect_round_trip(d.runways[2], decode_runway);  // no ILS
    expect_round_trip(d.airways[0].fixes[0], decode_airway_fix);
}

TEST(RecordLayout, FieldsSitAtTheirOffsets) {
    AirportRecord a;
    a.icao = "EDDF";
    a.lat = 1.0f;
    // Four different bytes, so that a wrong byte order shows: the lowest, 04, must come first at
    // offset 12 and 01 last at 15.
    a.runway_record = 0x01020304;
    a.runway_count = 5;
    a.elevation = -7;
    ByteWriter w;
    encode(w, a);
    const auto& b = w.bytes();
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "EDDF");
    EXPECT_EQ(b[7], 0x3F);  // 1.0f = 0x3F800000, little-endian
    EXPECT_EQ(b[12], 0x04);
    EXPECT_EQ(b[15], 0x01);
    EXPECT_EQ(b[21], 5);
    // -7 is 0xFFFFFFF9, so its low byte F9 stands first and the sign fills the rest up to offset
    // 28. Runway count and elevation start at 21 and 25, which are not multiples of four: fields
    // are packed without padding.
    EXPECT_EQ(b[25], 0xF9);
    EXPECT_EQ(b[28], 0xFF);

    RunwayRecord r = test::runway("09L", "IFSE", 90);
    ByteWriter rw;
    encode(rw, r);
    // The ident takes 5 bytes from offset 4 and the ILS ident 7 from offset 29, both filled up
    // with blanks.
    EXPECT_EQ(std::string(rw.bytes().begin() + 4, rw.bytes().begin() + 9), "09L  ");
    EXPECT_EQ(std::string(rw.bytes().begin() + 29, rw.bytes().begin() + 36), "IFSE   ");
}

TEST(RecordLayout, BlankIlsReadsAsNoIlsAndWritesAsBlanks) {
    ByteWriter w;
    encode(w, test::runway("27", {}));
    // The words NO ILS exist only in memory. The encoder stores blanks and the decoder turns
    // blanks back into the text; if only one side converted, a runway without ILS would not
    // survive a round trip.
    EXPECT_EQ(std::string(w.bytes().begin() + 29, w.bytes().begin() + 36), "       ");
    ByteReader r(w.bytes());
    EXPECT_EQ(decode_runway(r).ils_ident.view(), "NO ILS ");

    // Any non-blank character keeps the ident as stored.
    RunwayRecord odd = test::runway("27", {});
    odd.ils_ident = "     X ";
    ByteWriter w2;
    encode(w2, odd);
    ByteReader r2(w2.bytes());
    EXPECT_EQ(decode_runway(r2).ils_ident.view(), "     X ");
}

TEST(RecordLayout, ShortBufferFailsWithoutReadingPastIt) {
    const std::vector<std::uint8_t> bytes(10, 'A');
    ByteReader r(bytes);
    // Ten bytes cover the ident and the latitude, and end within the next field. The decoder still
    // returns a record, with the count at 0 and not made of stray bytes, so a caller must ask
    // failed() before using it.
    const AirportRecord a = decode_airport(r);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(a.runway_count, 0);
}

TEST(IdentIndexFile, RoundTripAndSkippedHeader) {
    const auto d = test::fixture_data();
    // The file starts with a two-byte length and a block of that many bytes, which the decoder
    // passes over. With no block the name begins at offset 2; with ten bytes everything moves by
    // ten and must still decode to the same values.
    for (std::string_view skipped : {std::string_view{}, std::string_view("0123456789")}) {
        const auto bytes = encode_ident_indexes(d.ids, skipped);
        if (skipped.empty()) {
            EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 12), "TESTDATA  ");
        }
        IdentIndexes out;
        std::string error;
        ASSERT_TRUE(decode_ident_indexes(bytes, out, error)) << error;
        EXPECT_EQ(out.nav_data_name, d.ids.nav_data_name);
        EXPECT_EQ(out.active_to_day.view(), "12");
        EXPECT_EQ(out.airport_index, "EDDF*KXYZ*ABCD*EFGH*");
        EXPECT_EQ(out.intersection_index, d.ids.intersection_index);
        EXPECT_EQ(out.vor_index, "FFM*TAU*FFM*F  *");
        EXPECT_EQ(out.ndb_index, "FM *FFM*");
    }
}

TEST(IdentIndexFile, IdentPageTexts) {
    IdentIndexes ids = test::fixture_data().ids;
    // The display name is trimmed and put in capitals; the stored name stays as it is.
    ids.nav_data_name = " world 13";
    EXPECT_EQ(nav_data_display_name(ids), "WORLD 13");
    EXPECT_EQ(nav_data_active_period(ids), "JAN15FEB12/04");
}

TEST(IdentIndexFile, DamagedFilesGiveAnErrorAndEmptyIndexes) {
    // The three-byte block puts the name at offset 5 and the airport count at 27, and the edits
    // below rely on these places.
    const auto good = encode_ident_indexes(test::fixture_data().ids, "hdr");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one byte", {3}});
    // The length reads as 32767 in a file of three bytes; the next case reads as -32768, which
    // must not move the position backwards.
    cases.push_back({"header longer than file", {0xFF, 0x7F, 'a'}});
    cases.push_back({"negative header", {0x00, 0x80}});
    auto truncated = good;
    truncated.resize(good.size() - 1);
    cases.push_back({"last entry cut", truncated});
    auto huge = good;
    // The airport count sits after the 2 + 3 + 22 header bytes.
    huge[27] = 0xFF;
    huge[28] = 0xFF;
    huge[29] = 0xFF;
    huge[30] = 0x7F;
    cases.push_back({"count past end", huge});
    auto negative = good;
    // Reads as -2, just below the lowest count that is accepted.
    negative[27] = 0xFE;
    negative[28] = negative[29] = negative[30] = 0xFF;
    cases.push_back({"count below -1", negative});
    // The name and dates (after the 2 + 3 header bytes) are shown on IDENT.
    for (const std::size_t at : {5u, 16u, 26u}) {
        auto control = good;
        control[at] = 0x07;
        cases.push_back({"control character in the name or dates", control});
    }
    for (const auto& c : cases) {
        IdentIndexes out;
        // Planted so that the test can tell a cleared index from one that was never touched.
        out.airport_index = "stale";
        std::string error;
        EXPECT_FALSE(decode_ident_indexes(c.bytes, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(out.airport_index.empty()) << c.what;
    }
}

TEST(TakeoffTables, RoundTrip) {
    const auto d = test::fixture_data();
    VSpeedTables t;
    std::string error;
    // Both decoders fill the same object, each its own table, so the second must leave the first
    // one's result alone.
    ASSERT_TRUE(decode_region_letters(encode_region_letters(d.vspeeds), t, error)) << error;
    ASSERT_TRUE(decode_speed_table(encode_speed_table(d.vspeeds), t, error)) << error;
    EXPECT_EQ(t.region_table, d.vspeeds.region_table);
    EXPECT_EQ(t.speed_table, d.vspeeds.speed_table);
    // Six regions of seven columns with 8 bytes each make 336.
    EXPECT_EQ(encode_speed_table(d.vspeeds).size(), 336u);
    // V2 of region 1, column 2 at byte offset (7 * 1 + 2) * 8 + 4.
    const auto bytes = encode_speed_table(d.vspeeds);
    // The offset is 9 * 8 + 4 = 76, and the value is put together with its low byte first.
    EXPECT_EQ(bytes[(7 * 1 + 2) * 8 + 4] | (bytes[(7 * 1 + 2) * 8 + 5] << 8), d.vspeeds.speed_table[1][2][2]);
}

TEST(TakeoffTables, LettersOtherThanAToFLeaveZero) {
    // 140 items over lines and commas; lower case and other texts stay 0.
    std::string text = "A, b ,\"C\",D,E,F,G,a,AB,,F,F,F,F\r\n";
    for (int row = 1; row < 10; ++row) text += "B,B,B,B,B,B,B,B,B,B,B,B,B,B\n";
    VSpeedTables t;
    std::string error;
    ASSERT_TRUE(decode_region_letters(text, t, error)) << error;
    // Quotes and blanks around an item are dropped, so "C" gives 2. A is 0 as well, so in the
    // table an item that was not recognised looks the same as region A.
    const std::array<std::int16_t, 14> row0 = {0, 0, 2, 3, 4, 5, 0, 0, 0, 0, 5, 5, 5, 5};
    EXPECT_EQ(t.region_table[0], row0);
    EXPECT_EQ(t.region_table[9][13], 1);

    VSpeedTables short_table;
    // Three of the 140 items are too few, and the speed table below is one byte short of 336. Its
    // bytes are all 1, so a partial read would show as a value other than 0.
    EXPECT_FALSE(decode_region_letters("A,B,C\n", short_table, error));
    EXPECT_EQ(short_table.region_table[0][0], 0);
    EXPECT_FALSE(decode_speed_table(std::vector<std::uint8_t>(335, 1), short_table, error));
    EXPECT_EQ(short_table.speed_table[0][0][0], 0);
}

TEST(AirwayFile, HeaderAndIndexLayout) {
    std::vector<AirwayFileRecord> recs = {{"ABCDEFGH", {}}, {"UL607", {}}};
    recs[0].fixes.resize(2);
    recs[1].fixes.resize(1);
    const auto bytes = encode_airway_file(recs);
    AirwayHeader h;
    std::string error;
    ASSERT_TRUE(decode_airway_header(bytes, h, error)) << error;
    EXPECT_EQ(h.airway_index, "ABCDEFGH*UL607   *");  // 8 characters directly followed by "*"
    EXPECT_EQ(h.airway_index_length, 18);
    // The first record follows 12 header bytes and two index entries of 9. The added 1 is there
    // because record positions count from 1.
    EXPECT_EQ(h.airway_record_base, 12 + 18 + 1);
    // Each record carries 14 bytes besides its fixes, and a fix takes 13: 12 + 18 + 28 + 39 = 97.
    EXPECT_EQ(bytes.size(), 12u + 18u + 2u * 14u + 3u * 13u);

    AirwayHeader bad;
    auto cut = bytes;
    // The index runs from byte 12 to 30, so this cut falls inside it. The 11 bytes below do not
    // even hold the header.
    cut.resize(20);
    EXPECT_FALSE(decode_airway_header(cut, bad, error));
    EXPECT_FALSE(decode_airway_header(std::vector<std::uint8_t>(11, 0), bad, error));
    EXPECT_TRUE(bad.airway_index.empty());
}

TEST(MagvarGrid, ValueSitsAtItsOffset) {
    const auto grid = encode_magvar_grid([](int lat, int lon) { return (lat == -33 && lon == 290) ? -1.1 : 0.0; }, "x");
    ASSERT_EQ(grid.size(), 136u + 2u * 181u * 360u);
    // Latitudes from -90 to 90 lie together for one longitude, 181 values of two bytes each. Here
    // that is 290 * 181 + 57 = 52547, so the value starts at byte 105230.
    const std::size_t at = 136 + 2 * (290 * 181 + (-33) + 90);
    // Variation is stored in steps of 0.0055 degrees, so -1.1 becomes -200. The cast to 16 bits
    // restores the sign.
    EXPECT_EQ(static_cast<std::int16_t>(grid[at] | (grid[at + 1] << 8)), -200);
}

}  // namespace
}  // namespace nc
