/*
 * Feeds flight file text to fly::parse_flight and compares the Flight and the error list that come
 * back. A complete file must fill the flight's fields with no errors. A bad line must yield one
 * error carrying its line number, while a statement absent from the whole file is reported without
 * one. The tests share no state: each parses its own text, and several append lines to a short
 * base that is already valid.
 */
#include <gtest/gtest.h>

#include "simhost/fly/flight_file.h"

namespace {

// Wind and end stand twice because both collect into lists in file order. The comments, one on a
// line of its own and one after a statement, must be skipped, and the quotes keep the spaces in
// the aircraft's name.
constexpr const char* kGood = R"(# a flight
aircraft "ATR 42-500 Aerovane Pro"
model 42-500
keys short.cdu
start 53.6182 9.9637 50 53
fuel 40
wind 0 5000 270 15
wind 5000 20000 280 35.5
autopilot 500
end distance 50.98 10.96 8   # the runway
end time 7200
limit 9000
stall 240
expect sequenced ALL
expect xtk 0.3
expect cruise 100
expect tod 2
expect constraints 100 10
expect floors 150
expect vmo off
expect vfe 10
)";

TEST(FlightFile, ReadsEveryStatement) {
    const auto p = fly::parse_flight(kGood);
    // Stops the test on a failed parse. The message is evaluated only on failure, so front() is
    // never called on an empty error list here.
    ASSERT_TRUE(p.ok()) << p.errors.front();
    const fly::Flight& f = p.flight;
    EXPECT_EQ(f.aircraft, "ATR 42-500 Aerovane Pro");
    EXPECT_EQ(f.model, "42-500");
    EXPECT_EQ(f.keys, "short.cdu");
    EXPECT_DOUBLE_EQ(f.start_lat, 53.6182);
    EXPECT_DOUBLE_EQ(f.start_heading, 50);
    EXPECT_DOUBLE_EQ(f.fuel_percent, 40);
    ASSERT_EQ(f.winds.size(), 2u);
    EXPECT_DOUBLE_EQ(f.winds[1].speed_kt, 35.5);
    EXPECT_DOUBLE_EQ(f.autopilot_height, 500);
    ASSERT_EQ(f.ends.size(), 2u);
    EXPECT_EQ(f.ends[0].kind, fly::EndCondition::Kind::Distance);
    // The distance end takes a latitude, a longitude and then the distance, so 50.98 10.96 8 gives
    // the value 8.
    EXPECT_DOUBLE_EQ(f.ends[0].value, 8);
    EXPECT_EQ(f.ends[1].kind, fly::EndCondition::Kind::Time);
    EXPECT_DOUBLE_EQ(f.limit_s, 9000);
    EXPECT_DOUBLE_EQ(f.stall_s, 240);
    EXPECT_TRUE(f.checks.all_sequenced);
    EXPECT_DOUBLE_EQ(*f.checks.xtk_nm, 0.3);
    EXPECT_DOUBLE_EQ(*f.checks.tod_nm, 2);
    // Of constraints 100 10, the second number is the speed tolerance.
    EXPECT_DOUBLE_EQ(*f.checks.constraint_kt, 10);
    EXPECT_DOUBLE_EQ(*f.checks.floor_ft, 150);
    EXPECT_FALSE(f.checks.speed_limits);
    EXPECT_DOUBLE_EQ(*f.checks.vfe_margin_kt, 10);
    // The speed limits are checked unless a flight turns them off.
    EXPECT_TRUE(fly::parse_flight("keys k.cdu\nstart 1 2 3 4\nend time 60\n").flight.checks.speed_limits);
}

TEST(FlightFile, RefusesBadLinesWithTheirNumber) {
    const std::string base = "keys k.cdu\nstart 1 2 3 4\nend time 60\n";
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"start 91 2 3 4", "line 4: start: latitude out of range"},
        {"start 1 2 3", "line 4: start: 4 numbers expected"},
        {"fuel lots", "line 4: fuel: not a number: lots"},
        {"fuel 0", "line 4: fuel: percent out of range"},
        {"wind 5000 1000 270 10", "line 4: wind: high height out of range"},
        {"wind 0 1000 270 nan", "line 4: wind: not a number: nan"},
        {"end altitude 3000", "line 4: end: distance, height or time expected"},
        {"end distance 1 2", "line 4: end: 3 numbers expected"},
        {"expect xtk", "line 4: expect: 1 number expected"},
        {"expect nothing", "line 4: expect: sequenced, xtk, cruise, tod, constraints, floors, vmo, vfe or hold expected"},
        {"expect hold 100", "line 4: expect: 2 numbers expected"},
        {"hold 2", "line 4: hold: laps and a number expected"},
        {"hold laps 0", "line 4: hold: laps out of range"},
        {"hold laps 1.5", "line 4: hold: a whole number of laps expected"},
        {"expect vmo 250", "line 4: expect vmo: on or off expected"},
        {"expect vfe -5", "line 4: expect: speed out of range"},
        {"keys ../../etc/passwd", "line 4: keys: a file beside the flight file expected"},
        {"aircraft \"ATR 72", "line 4: unclosed quote"},
        {"fly away", "line 4: unknown statement: fly"},
        {"approach VOR EDDM 08L", "line 4: approach: ILS, an airport and a runway expected"},
        {"approach ILS EDDM", "line 4: approach: ILS, an airport and a runway expected"},
        {"approach ILS ED/M 08L", "line 4: approach: an airport (EDDM) and a runway (08L) expected"},
        {"approach ILS EDDM L08", "line 4: approach: an airport (EDDM) and a runway (08L) expected"},
    };
    for (const auto& c : cases) {
        const auto p = fly::parse_flight(base + c.line + "\n");
        // Exactly one error, so a bad line must not bring a second complaint with it. A wrong
        // count ends the whole test before errors[0] is read, leaving the later cases untried.
        ASSERT_EQ(p.errors.size(), 1u) << c.line;
        EXPECT_EQ(p.errors[0], c.error) << c.line;
    }
}

TEST(FlightFile, HoldLapsAndTheHoldsChecks) {
    const std::string base = "keys k.cdu\nstart 1 2 3 4\nend time 60\n";
    // One lap when the file says nothing; no hold judged unless asked.
    const auto none = fly::parse_flight(base);
    EXPECT_EQ(none.flight.hold_laps, 1);
    EXPECT_FALSE(none.flight.checks.hold_ft.has_value());
    const auto p = fly::parse_flight(base + "hold laps 3\nexpect hold 100 10\n");
    ASSERT_TRUE(p.ok()) << p.errors.front();
    // The statement replaces the default of 1.
    EXPECT_EQ(p.flight.hold_laps, 3);
    // The numbers are read in order, height before speed: 100 ft, then 10 kt.
    EXPECT_DOUBLE_EQ(*p.flight.checks.hold_ft, 100);
    EXPECT_DOUBLE_EQ(*p.flight.checks.hold_kt, 10);
}

TEST(FlightFile, NeedsAStartAKeyScriptAndAnEnd) {
    const auto p = fly::parse_flight("fuel 50\n");
    // The fuel line is valid, so the file does not count as empty and each missing statement is
    // named. The comparison covers the order of the messages too.
    EXPECT_EQ(p.errors, (std::vector<std::string>{"no start position", "no key script", "no end condition"}));
    // An approach ends the flight at its decision height.
    const auto a = fly::parse_flight("keys k.cdu\nstart 1 2 3 4\napproach ILS EDDM 08L\n");
    ASSERT_TRUE(a.ok()) << a.errors.front();
    ASSERT_TRUE(a.flight.approach.has_value());
    EXPECT_EQ(a.flight.approach->airport, "EDDM");
    EXPECT_EQ(a.flight.approach->runway, "08L");
    // A file without a statement says just that.
    for (const char* empty : {"", "# nothing\n\n", "\n  \n"})
        EXPECT_EQ(fly::parse_flight(empty).errors, std::vector<std::string>{"the flight file is empty"}) << empty;
}

}  // namespace
