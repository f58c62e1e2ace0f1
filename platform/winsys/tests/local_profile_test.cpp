// Reading profile files: the rules that real files written by other programs
// depend on, as a table of cases over one document each.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/winsys/profile.h"
#include "platform/winsys/profile_cache.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/value_report.h"

namespace {

struct ReadCase {
    const char* what;
    const char* file;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

const ReadCase kReadCases[] = {
    {"plain key", "[General]\r\nGPWS=1\r\n", "General", "GPWS", "1"},
    {"section and key ignore case", "[General]\nColdDark=1\n", "GENERAL", "colddark", "1"},
    {"accented letters fold too", "[\xC4RGER]\n\xE9T\xC9=x\n", "\xE4rger", "\xC9T\xE9", "x"},
    {"blanks around names and value", "  [ General ]  \n  GPWS  =  1  \n", "General", "GPWS", "1"},
    {"name with inner blank", "[General]\nAltitude Accent = 2\n", "General", "Altitude Accent", "2"},
    {"lookup names are trimmed", "[General]\nTCAS=1\n", " General ", " TCAS ", "1"},
    {"double quotes removed",
     "[WEIGHT_AND_BALANCE]\nstation_load.0 = \"150.00, 49.00, -1.50, 0.00, Pilot\"\n",
     "weight_and_balance", "station_load.0", "150.00, 49.00, -1.50, 0.00, Pilot"},
    {"single quotes removed", "[s]\nk='a b'\n", "s", "k", "a b"},
    {"blanks inside quotes kept", "[s]\nk=\"  a  \"\n", "s", "k", "  a  "},
    {"only one pair removed", "[s]\nk=\"\"x\"\"\n", "s", "k", "\"x\""},
    {"unmatched quotes kept", "[s]\nk=\"abc'\n", "s", "k", "\"abc'"},
    {"a lone quote kept", "[s]\nk=\"\n", "s", "k", "\""},
    {"slashes stay in the value", "[WEIGHT_AND_BALANCE]\nempty_weight = 24690.0 // basic\n",
     "WEIGHT_AND_BALANCE", "empty_weight", "24690.0 // basic"},
    {"hash stays in the value", "[s]\nk = 5 # five\n", "s", "k", "5 # five"},
    {"inline semicolon stays in the value", "[s]\nk = 5 ; five\n", "s", "k", "5 ; five"},
    {"semicolon line is a comment", "[s]\n;k=1\n  ; k=2\nk=3\n", "s", "k", "3"},
    {"hash line is a key", "[s]\n#k=1\n", "s", "#k", "1"},
    {"slash line is a key", "[s]\n//k=1\n", "s", "//k", "1"},
    {"text after ] ignored", "[WEIGHT_AND_BALANCE] // do not edit\nempty_weight=1\n",
     "WEIGHT_AND_BALANCE", "empty_weight", "1"},
    {"missing ] names the rest", "[WEIGHT_AND_BALANCE\nempty_weight=1\n", "WEIGHT_AND_BALANCE",
     "empty_weight", "1"},
    {"first matching section only", "[s]\na=1\n[t]\nb=2\n[S]\na=9\nc=3\n", "s", "c", std::nullopt},
    {"first matching section wins", "[s]\na=1\n[S]\na=9\n", "s", "a", "1"},
    {"first matching key wins", "[s]\nK=1\nk=2\n", "s", "k", "1"},
    {"first '=' splits", "[s]\nk=a=b\n", "s", "k", "a=b"},
    {"empty value", "[s]\nk=\n", "s", "k", ""},
    {"line without '=' is no key", "[s]\nk\n", "s", "k", std::nullopt},
    {"keys before any section belong to none", "k=1\n[s]\n", "s", "k", std::nullopt},
    {"key of another section", "[s]\na=1\n[t]\nk=2\n", "s", "k", std::nullopt},
    {"missing section", "[s]\nk=1\n", "t", "k", std::nullopt},
    {"CRLF ends are not part of the value", "[s]\r\nk=v\r\n", "s", "k", "v"},
    {"last line without line end", "[s]\nk=v", "s", "k", "v"},
    {"UTF-8 byte-order mark skipped", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "v"},
    {"bytes pass through", "[s]\nk=M\xFCnchen \x80\n", "s", "k", "M\xFCnchen \x80"},
    {"pln waypoint line",
     "[flightplan]\nwaypoint.0=, EDDF, , EDDF, A, N50* 1' 59.99\", E8* 34' 14.00\", +000364.00,\n",
     "flightplan", "waypoint.0", ", EDDF, , EDDF, A, N50* 1' 59.99\", E8* 34' 14.00\", +000364.00,"},
    {"empty key never matches", "[s]\n=1\n", "s", "", std::nullopt},
};

TEST(ProfileRead, RulesOfTheWindowsReader) {
    for (const ReadCase& c : kReadCases) {
        const ws::IniDocument doc{std::string(c.file)};
        EXPECT_EQ(doc.get(c.section, c.key), c.expected) << c.what;
        // The parsed copy the file functions read from says the same.
        EXPECT_EQ(ws::ParsedProfile(doc).get(c.section, c.key), c.expected) << c.what;
    }
}

TEST(ProfileRead, SectionAndKeyLists) {
    const ws::IniDocument doc{std::string(
        "top=1\n[General]\nVSI.1=0\n; note\nvsi.1=1\nGPWS=1\nnot a key\n[Other]\nx=1\n[general]\ny=2\n")};
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"General", "Other"}));
    EXPECT_EQ(doc.keys("GENERAL"), (std::vector<std::string>{"VSI.1", "GPWS"}));
    EXPECT_TRUE(doc.keys("missing").empty());
    EXPECT_TRUE(doc.has_section("other"));
    EXPECT_FALSE(doc.has_section("Top"));
    const ws::ParsedProfile parsed(doc);
    EXPECT_EQ(parsed.sections(), doc.sections());
    EXPECT_EQ(parsed.keys("GENERAL"), doc.keys("GENERAL"));
    EXPECT_TRUE(parsed.keys("Top").empty());
}

TEST(ProfileRead, LeadingAndStrictIntegers) {
    const struct {
        const char* text;
        std::int32_t leading;
        std::optional<std::int32_t> strict;
    } cases[] = {
        {"22000.5", 22000, std::nullopt},
        {"170, -10.0", 170, std::nullopt},
        {"-1", -1, -1},
        {"+42", 42, 42},
        {"  7", 7, 7},
        {"abc", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"-", 0, std::nullopt},
        {"0x1F", 0, 31},
        {"$FF", 0, 255},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", -2147483647 - 1, -2147483647 - 1},
        {"4294967295", -1, std::nullopt},  // the reader wraps modulo 2^32
        {"2147483648", -2147483647 - 1, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ws::leading_int(c.text), c.leading) << c.text;
        EXPECT_EQ(ws::parse_int_strict(c.text), c.strict) << c.text;
    }
}

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("ws_profile_read_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "Aircraft" / "ATR 42-300 Aerovane Pro");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string put(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path p = dir_ / relative;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    std::filesystem::path dir_;
};

TEST_F(ProfileFileTest, StringReadsHonourBufferAndDefault) {
    const std::string file = put("Navcomputer.cfg", "[FMC_MAIN]\nIdentName=ATR\nLong=abcdefghij\n");
    EXPECT_EQ(ws::get_profile_string(file, "FMC_MAIN", "IdentName", "", 255), "ATR");
    EXPECT_EQ(ws::get_profile_string(file, "FMC_MAIN", "Long", "", 5), "abcd");
    EXPECT_EQ(ws::get_profile_string(file, "FMC_MAIN", "Long", "", 1), "");
    EXPECT_EQ(ws::get_profile_string(file, "FMC_MAIN", "Long", "", 0), "");
    EXPECT_EQ(ws::get_profile_string(file, "FMC_MAIN", "Missing", "def", 255), "def");
    // The default loses its trailing blanks, so a one-blank default reads as
    // an empty text.
    EXPECT_EQ(ws::get_profile_string(file, "FMC_MAIN", "Missing", " ", 255), "");
    EXPECT_EQ(ws::get_profile_string(file, "FMC_MAIN", "Missing", "abcdef", 4), "abc");
    EXPECT_EQ(ws::get_profile_string((dir_ / "none.cfg").string(), "FMC_MAIN", "IdentName", "d", 9), "d");
}

TEST_F(ProfileFileTest, IntegerReadsTakeTheLeadingNumber) {
    const std::string file = put("Aircraft/ATR 42-300 Aerovane Pro/aircraft.cfg",
                                 "[WEIGHT_AND_BALANCE] // do not edit\r\n"
                                 "empty_weight = 22000.5\r\n"
                                 "station_load.0 = 170, -10.0, 0, 0\r\n"
                                 "station_load.1 = \"150.00, 49.00, -1.50, 0.00, Pilot\"\r\n"
                                 "blank =\r\n"
                                 "word = heavy\r\n");
    EXPECT_EQ(ws::get_profile_int(file, "weight_and_balance", "empty_weight", 0), 22000);
    EXPECT_EQ(ws::get_profile_int(file, "weight_and_balance", "station_load.0", 0), 170);
    EXPECT_EQ(ws::get_profile_int(file, "weight_and_balance", "station_load.1", 0), 150);
    EXPECT_EQ(ws::get_profile_int(file, "weight_and_balance", "blank", 5), 5);
    EXPECT_EQ(ws::get_profile_int(file, "weight_and_balance", "word", 5), 0);
    EXPECT_EQ(ws::get_profile_int(file, "weight_and_balance", "station_load.2", -7), -7);
    EXPECT_EQ(ws::get_profile_int(file, "other", "empty_weight", 3), 3);
    EXPECT_EQ(ws::get_profile_int_strict(file, "weight_and_balance", "empty_weight", 9), 9);
    EXPECT_EQ(ws::get_profile_int_strict(file, "weight_and_balance", "word", 9), 9);
    // Backslashes and letter case in the file name are resolved.
    EXPECT_EQ(ws::get_profile_int((dir_ / "AIRCRAFT\\atr 42-300 aerovane pro\\Aircraft.cfg").string(),
                                  "WEIGHT_AND_BALANCE", "empty_weight", 0),
              22000);
}

TEST_F(ProfileFileTest, ListsAndUnreadableFiles) {
    const std::string file = put("LOADEDITOR.INI", "[Settings]\nFS2004=C:\\FS9\\\n[ATR 42-300]\nPaxWeight=84\n");
    EXPECT_EQ(ws::profile_sections(file), (std::vector<std::string>{"Settings", "ATR 42-300"}));
    EXPECT_EQ(ws::profile_keys(file, "atr 42-300"), std::vector<std::string>{"PaxWeight"});
    EXPECT_EQ(ws::profile_value(file, "Settings", "FS2004"), "C:\\FS9\\");
    // A folder is no profile file.
    EXPECT_EQ(ws::profile_value(dir_.string(), "Settings", "FS2004"), std::nullopt);
    EXPECT_TRUE(ws::profile_sections((dir_ / "none.ini").string()).empty());
    // Neither is a pipe, which must not block the reader or the writer.
    const std::filesystem::path fifo = dir_ / "pipe.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ws::get_profile_int(fifo.string(), "s", "k", 4), 4);
    EXPECT_FALSE(ws::write_profile_string(fifo.string(), "s", "k", "1"));
}

// Reads come from a parsed copy, yet every change on disk shows at the next
// read: in place within the same clock step, by a rename, with the old times
// put back, through this layer, and by another process.
TEST_F(ProfileFileTest, ChangesOnDiskShowAtTheNextRead) {
    const std::string file = put("Navcomputer.cfg", "[FMC_MAIN]\nIdentName=ATR\n");
    const auto ident = [&] { return ws::profile_value(file, "FMC_MAIN", "IdentName"); };
    EXPECT_EQ(ident(), "ATR");
    put("Navcomputer.cfg", "[FMC_MAIN]\nIdentName=BRT\n");  // same size, in place, at once
    EXPECT_EQ(ident(), "BRT");

    // A file quiet for long enough is read from the copy; a change that
    // keeps its size and modification time still shows.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(file, old);
    ::usleep(150'000);
    EXPECT_EQ(ident(), "BRT");
    EXPECT_EQ(ident(), "BRT");
    put("Navcomputer.cfg", "[FMC_MAIN]\nIdentName=CRT\n");
    std::filesystem::last_write_time(file, old);
    EXPECT_EQ(ident(), "CRT");

    EXPECT_TRUE(ws::write_profile_string(file, "FMC_MAIN", "IdentName", "DRT"));
    EXPECT_EQ(ident(), "DRT");
    std::filesystem::rename(put("other.cfg", "[FMC_MAIN]\nIdentName=ERT\n"), file);
    EXPECT_EQ(ident(), "ERT");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(ws::write_profile_string(file, "FMC_MAIN", "IdentName", "FRT") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ident(), "FRT");

    std::filesystem::remove(file);
    EXPECT_EQ(ident(), std::nullopt);
}

// A refused value is told with every part that came from outside (the file's
// name, its section, key and value, the reason) escaped: no file and no
// file name can drive the terminal of the person who reads it.
TEST(ValueReport, EveryPartFromOutsideIsShownEscaped) {
    const std::string told = ws::bad_value_text("/tmp/x\x1b]0;t\x07.cfg", "S\x1b[2J", "k\x7f", "v\x1b[31m", "why\x08");
    EXPECT_EQ(told, "/tmp/x\\x1B]0;t\\x07.cfg: [S\\x1B[2J] k\\x7F=v\\x1B[31m: why\\x08");
    EXPECT_EQ(ws::file_failure("/tmp/a\x1b[2Jb", "no such\x07 file"), "\"/tmp/a\\x1B[2Jb\": no such\\x07 file");
}

}  // namespace
