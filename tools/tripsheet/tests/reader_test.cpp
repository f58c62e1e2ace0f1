// The readers over whole files: primitives bounded by the bytes left, damaged
// files that keep what came before the damage and never hide the next file,
// the load report, and the merge of the airport names.
#include <gtest/gtest.h>

#include "platform/winsys/tests/special_files.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tools/tripsheet/log_files.h"
#include "tools/tripsheet/log_writer.h"
#include "tools/tripsheet/stream_utils.h"
#include "tools/tripsheet/tests/fixture.h"

namespace tripsheet {
namespace {

std::string le(std::int32_t v) {
    StreamWriter w;
    w.integer(v);
    return w.bytes();
}

TEST(StreamRead, StringsAndCountsAreBoundedByTheBytesLeft) {
    struct Case {
        const char* what;
        std::string bytes;
        StreamFault fault;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"L = 0", le(0) + "rest", StreamFault::none, ""},
        {"no NUL among the L bytes", le(3) + "ABC", StreamFault::none, "ABC"},
        {"text ends at the first NUL", le(5) + std::string("AB\0CD", 5), StreamFault::none, "AB"},
        {"negative L", le(-1) + "ABCD", StreamFault::bad_length, ""},
        {"L past the end", le(100) + "ABC", StreamFault::bad_length, ""},
        {"L of INT_MAX", le(INT_MAX), StreamFault::bad_length, ""},
        {"length cut off", std::string("\x03\x00", 2), StreamFault::truncated, ""},
    };
    for (const Case& c : cases) {
        Stream s(c.bytes);
        std::string text = "unchanged";
        const bool ok = ReadStreamString(s, text);
        EXPECT_EQ(ok, c.fault == StreamFault::none) << c.what;
        EXPECT_EQ(s.fault(), c.fault) << c.what;
        if (ok) EXPECT_EQ(text, c.text) << c.what;
        else {
            EXPECT_EQ(text, "unchanged") << c.what;
            EXPECT_EQ(s.fault_offset(), 0u) << c.what;
            // A failed stream stays failed where it failed.
            std::int32_t v = 0;
            EXPECT_FALSE(ReadStreamInteger(s, v)) << c.what;
            EXPECT_EQ(s.fault_offset(), 0u) << c.what;
        }
    }

    Stream counts(le(INT_MAX) + std::string(100, '\0'));
    std::int32_t n = 0;
    EXPECT_FALSE(ReadStreamCount(counts, kWaypointMinBytes, n));
    EXPECT_EQ(counts.fault(), StreamFault::bad_count);
    Stream one(le(1) + std::string(kWaypointMinBytes, '\0'));
    EXPECT_TRUE(ReadStreamCount(one, kWaypointMinBytes, n));
    EXPECT_EQ(n, 1);
}

TEST(StreamRead, WrittenLogReadsBackWhole) {
    const TFlightLog log = test::MakeLog();
    const std::string bytes = FlightLogBytes(log);
    Stream s(bytes);
    TFlightLog back;
    ASSERT_TRUE(back.LoadFromStream(s));
    EXPECT_EQ(s.left(), 0u);
    EXPECT_EQ(FlightLogBytes(back), bytes);
}

// The offset of `what` inside log number `n` (from 0) of a file of logs.
std::size_t offset_in_log(const std::vector<TFlightLog>& logs, std::size_t n, const std::string& what) {
    std::size_t at = 13;
    for (std::size_t i = 0; i < n; ++i) at += FlightLogBytes(logs[i]).size();
    return FlightLogFileBytes(logs).find(what, at);
}

TEST(LoadFlightLogs, DamageKeepsTheLogsBeforeItAndNeverHidesTheNextFile) {
    const std::vector<TFlightLog> four = {test::MakeLog("EDLW"), test::MakeLog("EDDL"), test::MakeLog("EDDK"),
                                          test::MakeLog("EDDG")};
    const std::string good = FlightLogFileBytes(four);
    const std::string next = FlightLogFileBytes({test::MakeLog("EDDF")});

    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> kept;  // departures of the damaged file's logs that stay
        StreamFault fault;
    };
    std::string truncated = good.substr(0, good.size() - 10);
    std::string wrong_tag = good;
    wrong_tag.replace(offset_in_log(four, 2, "ALTN"), 4, "ALTX");
    std::string negative = good;
    negative.replace(offset_in_log(four, 1, "EDDL") - 4, 4, le(-5));
    std::string huge_count = good;
    // The waypoint count of log 1: the first DOR's WPNT tag follows it.
    huge_count.replace(offset_in_log(four, 0, std::string("WPNT", 5)) - 4, 4, le(INT_MAX));
    std::string bad_magic = good;
    bad_magic[0] = 'X';
    std::string huge_file_count = good;
    huge_file_count.replace(9, 4, le(INT_MAX));

    const std::vector<Case> cases = {
        {"truncated last log", truncated, {"EDLW", "EDDL", "EDDK"}, StreamFault::truncated},
        {"tag mismatch in the third log", wrong_tag, {"EDLW", "EDDL"}, StreamFault::wrong_tag},
        {"negative text length", negative, {"EDLW"}, StreamFault::bad_length},
        {"waypoint count 2^31 - 1", huge_count, {}, StreamFault::bad_count},
        {"log count 2^31 - 1", huge_file_count, {}, StreamFault::bad_count},
        {"bad magic in the first of two files", bad_magic, {}, StreamFault::none},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        folder.write("a.flg", c.bytes);
        folder.write("b.flg", next);
        FlightLogList logs;
        LoadReport report;
        LoadFlightLogs(folder.path, logs, report);

        std::vector<std::string> departures;
        for (const TFlightLog& log : logs) departures.push_back(log.departure.icao);
        std::vector<std::string> expected = c.kept;
        expected.push_back("EDDF");
        EXPECT_EQ(departures, expected) << c.what;
        ASSERT_EQ(report.files.size(), 1u) << c.what;
        EXPECT_EQ(report.files[0].name, "a.flg") << c.what;
        EXPECT_EQ(report.files[0].kept, c.kept.size()) << c.what;
        EXPECT_NE(report.message().find("a.flg"), std::string::npos) << c.what;
        EXPECT_EQ(report.message().find("b.flg"), std::string::npos) << c.what;
    }
}

// A figure no flight can have refuses its log, named with the file, the log,
// its byte and the figure; the logs before and after it are read, and no
// sum is made of it.
TEST(LoadFlightLogs, FiguresOutOfRangeRefuseTheirLogAndAreNamed) {
    const struct {
        std::function<void(TFlightLog&)> spoil;
        const char* told;
    } cases[] = {
        {[](TFlightLog& l) { l.reserve_fuel = INT_MAX; }, "reserve fuel 2147483647 out of range 0 to 1000000"},
        {[](TFlightLog& l) { l.taxi_fuel = -100; }, "taxi fuel -100 out of range"},
        {[](TFlightLog& l) { l.trips[3].values[3] = INT_MIN; }, "trip fuel -2147483648"},
        {[](TFlightLog& l) { l.flight_level = 99999; }, "flight level 99999 out of range 0 to 1000"},
        {[](TFlightLog& l) { l.departure_elevation = 1'000'000; }, "departure elevation 1000000"},
        {[](TFlightLog& l) { l.alternates[2].heading = 9999; }, "alternate 3 heading 9999 out of range -360 to 720"},
        {[](TFlightLog& l) { l.alternates[0].time = -1; }, "alternate 1 time -1"},
        {[](TFlightLog& l) { l.waypoints[1].distance = 40'000; }, "waypoint 2 distance 40000"},
        {[](TFlightLog& l) { l.waypoints[0].fix_type = 9; }, "waypoint 1 fix type 9 out of range 0 to 3"},
        {[](TFlightLog& l) { l.waypoints[2].true_airspeed = -5; }, "waypoint 3 true airspeed -5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        std::vector<TFlightLog> three = {test::MakeLog("EDLW"), test::MakeLog("EDDL"), test::MakeLog("EDDK")};
        c.spoil(three[1]);
        test::TempFolder folder;
        folder.write("a.flg", FlightLogFileBytes(three));
        FlightLogList logs;
        LoadReport report;
        LoadFlightLogs(folder.path, logs, report);
        std::vector<std::string> departures;
        for (const TFlightLog& log : logs) departures.push_back(log.departure.icao);
        EXPECT_EQ(departures, (std::vector<std::string>{"EDLW", "EDDK"}));
        ASSERT_EQ(report.files.size(), 1u);
        EXPECT_EQ(report.files[0].kind, DamagedFile::Kind::damaged);
        EXPECT_EQ(report.files[0].kept, 2u);
        const std::string line = report.log_lines().at(0);
        EXPECT_NE(line.find("a.flg: flight log 2 at byte " + std::to_string(13 + FlightLogBytes(three[0]).size()) +
                            ": " + c.told),
                  std::string::npos)
            << line;
        EXPECT_NE(report.message().find("2 of its 3 flight logs were read."), std::string::npos) << report.message();
    }
    // The sample logs read without a word.
    test::TempFolder folder;
    folder.write("a.flg", FlightLogFileBytes({test::MakeLog(), test::MakeLog("EDDL")}));
    FlightLogList logs;
    LoadReport report;
    LoadFlightLogs(folder.path, logs, report);
    EXPECT_TRUE(report.empty());
    EXPECT_EQ(logs.size(), 2u);
}

// A text stored as UTF-8 (another tool's log) reads as the program's text, as
// one stored in Windows-1252 does; bytes that are not well-formed UTF-8 are
// Windows-1252.
TEST(LoadFlightLogs, NamesInUtf8OrWindows1252ReadAlike) {
    struct Case {
        const char* stored;
        const char* read;
    };
    const Case cases[] = {
        {"M\xC3\xBCnchen", "M\xFCnchen"},                 // UTF-8 -> 1252
        {"M\xFCnchen", "M\xFCnchen"},                      // 1252 stays
        {"S\xC3\xA3o Paulo", "S\xE3o Paulo"},
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "L\xF3" "dz"},  // outside 1252: the nearest letters
        {"Hamburg", "Hamburg"},
        {"\xC3\x28", "\xC3\x28"},                        // not UTF-8: 1252
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        TFlightLog log = test::MakeLog();
        log.aircraft = std::string("ATR ") + c.stored;
        folder.write("a.flg", FlightLogFileBytes({log}));
        FlightLogList logs;
        LoadReport report;
        LoadFlightLogs(folder.path, logs, report);
        ASSERT_EQ(logs.size(), 1u) << c.stored;
        EXPECT_EQ(logs[0].aircraft, std::string("ATR ") + c.read) << c.stored;
    }
}

TEST(LoadFlightLogs, TakesFlgFilesInNameOrderAndSkipsTheRest) {
    test::TempFolder folder;
    folder.write("b.FLG", FlightLogFileBytes({test::MakeLog("EDDB"), test::MakeLog("EDDC")}));
    folder.write("a.flg", FlightLogFileBytes({test::MakeLog("EDDA")}));
    folder.write(".hidden.flg", FlightLogFileBytes({test::MakeLog("EDXH")}));
    folder.write("c.flg.bak", FlightLogFileBytes({test::MakeLog("EDXB")}));
    folder.write("empty.flg", FlightLogFileBytes({}));
    std::filesystem::create_directory(folder.path / "d.flg");

    FlightLogList logs;
    LoadReport report;
    LoadFlightLogs(folder.path, logs, report);
    std::vector<std::string> departures;
    for (const TFlightLog& log : logs) departures.push_back(log.departure.icao);
    EXPECT_EQ(departures, (std::vector<std::string>{"EDDA", "EDDB", "EDDC"}));
    EXPECT_TRUE(report.empty());
    EXPECT_EQ(report.message(), "");

    test::TempFolder none;
    LoadFlightLogs(none.path, logs, report);
    EXPECT_EQ(logs.size(), 3u);
}

TEST(LoadAirports, MissingIsSilentDamageIsReportedAndKeepsTheAirportsBefore) {
    test::TempFolder folder;
    AirportList airports = {{"kept", {}}};
    LoadReport report;
    EXPECT_FALSE(LoadAirports(folder.path, airports, report));
    EXPECT_EQ(airports.size(), 1u);
    EXPECT_TRUE(report.empty());

    // Found in any letter case.
    std::string bytes = AirportFileBytes(test::SampleAirports());
    folder.write("tripsheet.apt", bytes);
    EXPECT_TRUE(LoadAirports(folder.path, airports, report));
    ASSERT_EQ(airports.size(), 6u);
    EXPECT_EQ(airports[0].text, "Dortmund-Wickede [EDLW]");
    EXPECT_TRUE(report.empty());

    folder.write("tripsheet.apt", bytes.substr(0, bytes.size() - 3));
    EXPECT_FALSE(LoadAirports(folder.path, airports, report));
    EXPECT_EQ(airports.size(), 5u);
    bytes[3] = 'X';
    folder.write("tripsheet.apt", bytes);
    EXPECT_FALSE(LoadAirports(folder.path, airports, report));
    EXPECT_TRUE(airports.empty());

    ASSERT_EQ(report.files.size(), 2u);
    // The box in the user's words; the reader's detail only in the log.
    const std::string message = report.message();
    EXPECT_EQ(message,
              "Nicht alle Dateien konnten vollst\xe4ndig gelesen werden.\r"
              "Not every file could be read in full.\r\r"
              "Die Datei \"tripsheet.apt\" ist besch\xe4" "digt. 5 von 6 Flugh\xe4" "fen wurden gelesen.\r"
              "The file \"tripsheet.apt\" is damaged. 5 of its 6 airports were read.\r\r"
              "Die Datei \"tripsheet.apt\" ist keine Flughafendatei. Kein Flughafen daraus wurde gelesen.\r"
              "The file \"tripsheet.apt\" is no airport file. None of its airports could be read.");
    EXPECT_EQ(message.find("byte"), std::string::npos);
    const std::vector<std::string> log = report.log_lines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], (folder.path / "tripsheet.apt").string() + ": a text length of 8 with 5 bytes left at byte " +
                          std::to_string(bytes.size() - 12) + "; 5 of 6 airports read");
}

// A log is opened once, without waiting, and what was opened is looked at:
// a folder, a FIFO (no writer), a link to an endless device and a device
// are refused at once, a regular file behind a link is read.
TEST(ReadWholeFile, OnlyWhatWasOpenedIsLookedAtAndRead) {
    test::TempFolder folder;
    int n = 0;
    for (const auto& c : test_files::kSpecialCases) {
        SCOPED_TRACE(c.kind);
        const std::filesystem::path file = folder.path / ("special" + std::to_string(n++) + ".flg");
        ASSERT_TRUE(test_files::plant(c.special, file));
        std::string why;
        EXPECT_FALSE(ReadWholeFile(file, &why));
        EXPECT_EQ(why, c.reason);
    }
    std::string why;
    EXPECT_FALSE(ReadWholeFile("/dev/null", &why));
    EXPECT_EQ(why, "is not a regular file");
    folder.write("real.flg", "XLOG");
    std::filesystem::create_symlink(folder.path / "real.flg", folder.path / "link.flg");
    EXPECT_EQ(ReadWholeFile(folder.path / "link.flg", &why), std::optional<std::string>("XLOG"));
    std::filesystem::resize_file(folder.path / "real.flg", kMaxFileBytes + 1);
    EXPECT_FALSE(ReadWholeFile(folder.path / "link.flg", &why));
    EXPECT_EQ(why, "is too large (" + std::to_string(kMaxFileBytes + 1) + " bytes, at most " +
                       std::to_string(kMaxFileBytes) + ")");
}

// Each kind of damage in the user's words, with what was still read.
TEST(LoadReport, SaysWhichFileWhatHappenedAndWhatWasRead) {
    using Kind = DamagedFile::Kind;
    const struct {
        DamagedFile file;
        const char* german;
        const char* english;
    } cases[] = {
        {{"Sommer.flg", Kind::cut_short, "", 3, 5, false, ""},
         "Die Datei \"Sommer.flg\" ist unvollst\xe4ndig: sie endet vorzeitig. 3 von 5 Flugpl\xe4nen wurden gelesen.",
         "The file \"Sommer.flg\" is cut short. 3 of its 5 flight logs were read."},
        {{"a.flg", Kind::damaged, "", 1, 0, false, ""}, "Die Datei \"a.flg\" ist besch\xe4" "digt. 1 Flugplan wurde gelesen.",
         "The file \"a.flg\" is damaged. 1 flight log was read."},
        {{"J\xF6rg.flg", Kind::wrong_kind, "", 0, 0, false, ""},
         "Die Datei \"J\xF6rg.flg\" ist keine Flugplandatei. Kein Flugplan daraus wurde gelesen.",
         "The file \"J\xF6rg.flg\" is no flight-log file. None of its flight logs could be read."},
        {{"b.flg", Kind::unreadable, "", 0, 0, false, ""}, "Die Datei \"b.flg\" kann nicht gelesen werden. Kein Flugplan daraus wurde gelesen.",
         "The file \"b.flg\" cannot be read. None of its flight logs could be read."},
    };
    for (const auto& c : cases) {
        LoadReport report;
        report.files.push_back(c.file);
        const std::string message = report.message();
        EXPECT_NE(message.find(std::string("\r\r") + c.german + "\r" + c.english), std::string::npos) << message;
    }
}

// A file named with accents (and with letters outside Windows-1252) is named
// in the box as the user wrote it.
TEST(LoadFlightLogs, DamagedFilesAreNamedAsTheUserWroteThem) {
    test::TempFolder folder;
    const std::string good = FlightLogFileBytes({test::MakeLog("EDDA"), test::MakeLog("EDDB")});
    folder.write("J\xC3\xB6rg.flg", good.substr(0, good.size() - 10));               // Jörg.flg
    folder.write("\xC5\x81\xC3\xB3" "d\xC5\xBA.flg", "XLOG0100");                     // Łódź.flg
    FlightLogList logs;
    LoadReport report;
    LoadFlightLogs(folder.path, logs, report);
    EXPECT_EQ(logs.size(), 1u);
    const std::string message = report.message();
    EXPECT_NE(message.find("The file \"J\xF6rg.flg\" is cut short. 1 of its 2 flight logs was read."), std::string::npos)
        << message;
    EXPECT_NE(message.find("The file \"L\xF3" "dz.flg\" is no flight-log file."), std::string::npos) << message;
}

TEST(MergeAirportNames, ByExactCodeWhateverThePosition) {
    AirportList airports;
    for (const TAirport& a : test::SampleAirports()) airports.push_back({ListedText(a), a});
    airports.push_back({"x", test::MakeAirport("edlw", "lower case")});
    FlightLogList logs = {test::MakeLog("EDLW", "EDDH"), test::MakeLog("EDXX", "EDDW")};
    MergeAirportNames(airports, logs);

    EXPECT_EQ(logs[0].departure.name, "Dortmund-Wickede");
    EXPECT_EQ(logs[0].departure.first_text, "Germany");
    EXPECT_EQ(logs[0].departure.second_text, "EU");
    EXPECT_EQ(logs[0].arrival.name, "Hamburg");
    EXPECT_EQ(logs[0].alternates[2].airport.name, "L\xfc" "beck");
    EXPECT_EQ(logs[0].alternates[3].airport.name, "");
    EXPECT_EQ(ListedText(logs[1].departure), " [EDXX]");
    EXPECT_EQ(logs[1].arrival.name, "Bremen");
}

}  // namespace
}  // namespace tripsheet
