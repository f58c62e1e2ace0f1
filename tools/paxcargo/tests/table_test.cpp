// The model table and the seat maps: seat counts, geometry, hit test, fills.
#include <gtest/gtest.h>

#include <random>

#include "tools/paxcargo/load.h"
#include "tools/paxcargo/model_table.h"

namespace paxcargo {
namespace {

TEST(SeatMaps, FullSeatingCountsEveryUsablePositionOfEachModel) {
    const int expected[kModelCount] = {46, 48, 66, 76, 10, 68, 68, 92, 107, 12, 142, 150};
    for (int i = 0; i < kModelCount; ++i) {
        const ModelSpec& m = *find_model(i);
        SCOPED_TRACE(m.item);
        TACConfig c;
        FillFull(c, m);
        UpdateWeights(c, m);
        EXPECT_EQ(OccupiedSeats(c), expected[i]);
        EXPECT_EQ(m.usable, expected[i]);
    }
}

TEST(SeatMaps, EveryPixelHitsAtMostTheUsablePositionDrawnThere) {
    // Positions lie inside the map, do not overlap, and each is hit at every
    // one of its pixels; blank cells and gaps are never hit.
    for (const ModelSpec& m : models()) {
        SCOPED_TRACE(m.item);
        int hits = 0;
        for (int y = 0; y < 152; ++y)
            for (int x = 0; x < 602; ++x) {
                int owners = 0;
                for (int r = 1; r <= m.rows; ++r)
                    for (int s = 1; s <= m.seats; ++s) owners += !is_blank(m, r, s) && seat_rect(m, r, s).contains(x, y);
                ASSERT_LE(owners, 1) << x << "," << y;
                const auto hit = HitTestSeat(m, x, y);
                ASSERT_EQ(hit.has_value(), owners == 1) << x << "," << y;
                if (hit) {
                    EXPECT_FALSE(is_blank(m, hit->row, hit->seat));
                    ++hits;
                }
            }
        const SeatRect last = seat_rect(m, m.rows, m.seats);
        EXPECT_LE(last.right, 601);
        EXPECT_LE(last.bottom, 151);
        EXPECT_GT(hits, 0);
    }
}

TEST(SeatMaps, FreighterEdgesAndBlankCells) {
    const ModelSpec& f = *find_model(kFreighter);
    const struct {
        int x;
        int row;  // 0: nothing
    } cases[] = {{588, 10}, {589, 0}, {595, 0}, {534, 10}, {533, 0}, {12, 1}, {11, 0}};
    for (const auto& c : cases) {
        const auto hit = HitTestSeat(f, c.x, 50);
        EXPECT_EQ(hit ? hit->row : 0, c.row) << c.x;
    }
    EXPECT_FALSE(HitTestSeat(f, 300, 9));
    EXPECT_FALSE(HitTestSeat(f, 300, 140));
    // ATR 42-500: seats 3 and 4 of row 1 are blank, seat 1 is not.
    const ModelSpec& m = *find_model(1);
    EXPECT_FALSE(HitTestSeat(m, 20, 100));
    const auto seat1 = HitTestSeat(m, 20, 10);
    ASSERT_TRUE(seat1);
    EXPECT_EQ(seat1->seat, 1);
}

TEST(SeatMaps, RandomFillDrawsForEveryCellButNeverCountsBlankOnes) {
    const ModelSpec& m = *find_model(3);  // ATR 72-200/72: four blank cells
    std::mt19937 engine(42);
    int draws = 0;
    TACConfig c;
    for (int round = 0; round < 20; ++round) {
        FillRandom(c, m, [&](int n) {
            ++draws;
            return std::uniform_int_distribution<int>(0, n - 1)(engine);
        });
        UpdateWeights(c, m);
        for (const auto& b : m.blanks)
            if (b[0] != 0) {
                EXPECT_FALSE(c.seat(b[0], b[1]));
            }
        int usable = 0;
        for (int r = 1; r <= m.rows; ++r) usable += OccupiedInRow(c, m, r);
        EXPECT_EQ(OccupiedSeats(c), usable);
    }
    EXPECT_EQ(draws, 20 * 80);
    // More than 50 of 0..99 sets a flag: 49 in 100.
    TACConfig all, none;
    FillRandom(all, m, [](int) { return 51; });
    FillRandom(none, m, [](int) { return 50; });
    EXPECT_EQ(OccupiedSeats(all), 80);
    EXPECT_EQ(OccupiedSeats(none), 0);
}

}  // namespace
}  // namespace paxcargo
