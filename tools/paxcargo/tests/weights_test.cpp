// Weights, their label texts and colours, and the station loads of a save.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/paxcargo/load.h"
#include "tools/paxcargo/model_table.h"

namespace paxcargo {
namespace {

TACConfig loaded(int model, double empty_pounds) {
    TACConfig c;
    ApplyModelDefaults(c, *find_model(model));
    c.DOW = PoundsToKilograms(empty_pounds);
    return c;
}

TEST(Weights, ConversionsRoundToWholeNumbers) {
    const struct {
        long double pounds;
        double kg;
    } to_kg[] = {{24690.0L, 11199}, {0, 0}, {1, 0}, {2, 1}, {185, 84}, {-24690.0L, -11199}};
    for (const auto& c : to_kg) EXPECT_EQ(PoundsToKilograms(c.pounds), c.kg) << static_cast<double>(c.pounds);
    const struct {
        long double kg;
        double pounds;
    } to_lb[] = {{84, 185}, {168, 370}, {720, 1587}, {540, 1191}, {336, 741}, {20126, 44370}, {-1, -2}};
    for (const auto& c : to_lb) EXPECT_EQ(KilogramsToPounds(c.kg), c.pounds) << static_cast<double>(c.kg);
}

TEST(Weights, LabelsOfAnAtrWithItsDefaults) {
    TACConfig c = loaded(0, 24690.0);
    FillFull(c, *find_model(0));
    const WeightTexts t = UpdateWeights(c, *find_model(0));
    EXPECT_EQ(t.lDOWLbs, "(= 24690 lbs)");
    EXPECT_EQ(t.lPax, "(= 185 lbs)");
    EXPECT_EQ(t.lFwd, "(= 1587 lbs)");
    EXPECT_EQ(t.lAft2, "(= 0 lbs)");
    EXPECT_EQ(t.lCrew, "= 168 kg / 370 lbs");
    EXPECT_EQ(t.lFAFront, "= 84 kg / 185 lbs");
    EXPECT_EQ(t.lPaxe, "46 Passengers on board");
    // 11199 + 168 + 84 + 84 + 720 + 540 + 46 x 84
    EXPECT_EQ(t.lDOW, "11199 kg / 24690 lbs");
    EXPECT_EQ(t.lPCW, "5460 kg / 12037 lbs");
    EXPECT_EQ(t.lZFW, "16659 kg / 36727 lbs");
    EXPECT_EQ(t.lMTOW, "16900 kg / 37258 lbs");
    EXPECT_EQ(t.lMFW, "241 kg / 531 lbs");
    EXPECT_EQ(t.zfw, Tint::green);
    EXPECT_EQ(t.mfw, Tint::green);
    // The pounds of three people are those of one, times three.
    c.Crew = 3;
    c.PaxWeight = 85;  // 187.39 lb each
    EXPECT_EQ(UpdateWeights(c, *find_model(0)).lCrew, "= 255 kg / 561 lbs");
}

TEST(Weights, OverTheLimitTurnsZfwRedAndFuelNegative) {
    TACConfig c = loaded(0, 24690.0);
    FillFull(c, *find_model(0));
    c.PaxWeight = 150;
    const WeightTexts t = UpdateWeights(c, *find_model(0));
    EXPECT_EQ(t.zfw, Tint::red);
    EXPECT_EQ(t.mfw, Tint::red);
    EXPECT_EQ(t.lMFW.substr(0, 1), "-");
    EXPECT_LT(c.MFW, 0);
    // Exactly at the limit: no fuel left, not over.
    c.DOW += c.MFW;
    const WeightTexts at = UpdateWeights(c, *find_model(0));
    EXPECT_EQ(at.zfw, Tint::green);
    EXPECT_EQ(at.mfw, Tint::green);
    EXPECT_EQ(at.lMFW, "0 kg / 0 lbs");
}

// On every model, a load a kilogram past the MTOW asks before it is saved,
// naming both weights, and the limit itself or under it does not; the
// question and the red labels agree.
TEST(Weights, ASaveAsksFirstExactlyWhenTheLoadIsPastTheLimit) {
    for (int model = 0; model < 12; ++model) {
        const ModelSpec& m = *find_model(model);
        for (const double past : {-1000.0, -1.0, 0.0, 1.0, 2469.0}) {
            TACConfig c = loaded(model, 20000.0);
            FillFull(c, m);
            UpdateWeights(c, m);
            c.DOW += c.MTOW - c.ZFW + past;  // the zero-fuel weight `past` kg beyond the MTOW
            const WeightTexts t = UpdateWeights(c, m);
            const std::string question = OverLimitQuestion(c);
            EXPECT_EQ(!question.empty(), past > 0) << model << " " << past;
            EXPECT_EQ(t.zfw == Tint::red, past > 0) << model << " " << past;
            if (past > 0) {
                EXPECT_NE(question.find("(ZFW) of " + std::to_string(static_cast<long long>(c.ZFW)) + " kg"),
                          std::string::npos) << question;
                EXPECT_NE(question.find("(MTOW) of " + std::to_string(static_cast<long long>(c.MTOW)) + " kg"),
                          std::string::npos) << question;
            }
        }
    }
}

TEST(Weights, CargoModelsWeighTheirCrewAtEightyFourAndCountCargo) {
    for (int model : {kFreighter, kQuietTrader}) {
        const ModelSpec& m = *find_model(model);
        TACConfig c = loaded(model, 26455.0);
        FillFull(c, m);
        const WeightTexts t = UpdateWeights(c, m);
        EXPECT_EQ(t.lCrew, "= 168 kg / 370 lbs") << m.item;
        EXPECT_EQ(t.lPaxe, std::to_string(m.usable * m.unit_default) + "kg cargo on board");
        EXPECT_EQ(c.PCW, 168 + m.usable * m.unit_default);
        EXPECT_EQ(SaveStations(c, m).front().pounds, 370);
    }
}

// station -> pounds of the final value (later writes replace earlier ones)
std::map<int, double> final_stations(const TACConfig& c, const ModelSpec& m) {
    std::map<int, double> out;
    for (const StationLoad& s : SaveStations(c, m)) out[s.station] = s.pounds;
    return out;
}

TEST(Stations, OneStationPerSeatRowAfterCrewAttendantsAndHolds) {
    const struct {
        int model;
        int count;      // stations 0 .. count - 1
        int first_row;  // station of row 1
    } cases[] = {{0, 17, 5}, {3, 25, 5}, {4, 15, 5}, {9, 13, 1}, {10, 30, 6}, {11, 31, 6}};
    for (const auto& k : cases) {
        const ModelSpec& m = *find_model(k.model);
        SCOPED_TRACE(m.item);
        TACConfig c = loaded(k.model, 30000);
        FillFull(c, m);
        UpdateWeights(c, m);
        const auto st = final_stations(c, m);
        ASSERT_EQ(st.size(), static_cast<std::size_t>(k.count));
        EXPECT_EQ(st.rbegin()->first, k.count - 1);
        EXPECT_EQ(st.at(k.first_row), KilogramsToPounds(c.PaxWeight * static_cast<long double>(OccupiedInRow(c, m, 1))));
        EXPECT_EQ(st.at(k.first_row + m.rows - 1),
                  KilogramsToPounds(c.PaxWeight * static_cast<long double>(OccupiedInRow(c, m, m.rows))));
    }
    // ATR 42-300 full with its defaults.
    TACConfig atr = loaded(0, 24690);
    FillFull(atr, *find_model(0));
    UpdateWeights(atr, *find_model(0));
    std::vector<double> pounds;
    for (const auto& [station, lb] : final_stations(atr, *find_model(0))) pounds.push_back(lb);
    std::vector<double> expected = {370, 185, 185, 1587, 1191};
    expected.insert(expected.end(), 11, 741);
    expected.push_back(370);
    EXPECT_EQ(pounds, expected);
    // A319: the third hold at 5.
    TACConfig a319 = loaded(10, 89950);
    EXPECT_EQ(final_stations(a319, *find_model(10)).at(5), KilogramsToPounds(375));
    // 72-200/72: row 20 holds two seats and reaches station 24.
    TACConfig atr72 = loaded(3, 27337);
    atr72.seat(20, 1) = atr72.seat(20, 2) = true;
    EXPECT_EQ(final_stations(atr72, *find_model(3)).at(24), 370);
}

TEST(Loads, ClampingBringsEveryValueIntoItsCounter) {
    TACConfig c;
    ApplyModelDefaults(c, *find_model(kFreighter));
    c.PaxWeight = 5000;
    c.Crew = 9;
    c.FAFront = 3;  // cargo models carry no attendants
    c.FARear = -1;
    c.CargoFwd = 100;
    c.CargoAft2 = 7;
    ClampToCounters(c, *find_model(kFreighter));
    EXPECT_EQ(c.PaxWeight, 790);
    EXPECT_EQ(c.Crew, 3);
    EXPECT_EQ(c.FAFront, 0);
    EXPECT_EQ(c.FARear, 0);
    EXPECT_EQ(c.CargoFwd, 0);
    EXPECT_EQ(c.CargoAft2, 0);
    ApplyModelDefaults(c, *find_model(11));
    c.PaxWeight = 10;
    c.FAFront = 0;
    c.Crew = 4;
    c.CargoAft2 = 2500;
    ClampToCounters(c, *find_model(11));
    EXPECT_EQ(c.PaxWeight, 60);
    EXPECT_EQ(c.FAFront, 1);
    EXPECT_EQ(c.Crew, 4);
    EXPECT_EQ(c.CargoAft2, 2000);
}

}  // namespace
}  // namespace paxcargo
