// Option values on a command line: every one judged wherever its option
// stands, a missing one named, the next option never taken as a value.
#include "platform/runtime/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool is_yes(std::string_view v) { return v == "yes"; }

// The refusal for a command line (words after the program's name).
std::string refusal(std::vector<std::string> words) {
    std::vector<char*> argv{const_cast<char*>("prog")};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return rt::refused_value(static_cast<int>(argv.size()) - 1, argv.data(),
                             {rt::whole_option("--frame-ms", 1, 1000, "a whole number from 1 to 1000"),
                              rt::number_option("--night", 0.0, 1.0, "a number from 0 to 1"),
                              rt::option_taking("--answer", "an answer", is_yes, "yes"),
                              {"--out", "a folder"}});
}

TEST(RefusedValue, EveryValueIsJudgedWhereverItsOptionStands) {
    const struct {
        std::vector<std::string> words;
        std::string why;
    } cases[] = {
        // Good values, alone, repeated, in the "=" form, among other words.
        {{"--frame-ms", "20"}, ""},
        {{"--frame-ms", "20", "--frame-ms", "1000"}, ""},
        {{"--night=0.5", "--trace", "--out", "x"}, ""},
        {{"--out", "-"}, ""},  // a lone dash is a value
        // A bad value before, after or instead of a good one.
        {{"--frame-ms", "0", "--frame-ms", "20"}, "--frame-ms takes a whole number from 1 to 1000, not \"0\""},
        {{"--frame-ms", "abc", "--frame-ms", "20"}, "--frame-ms takes a whole number from 1 to 1000, not \"abc\""},
        {{"--frame-ms", "20", "--frame-ms", "1001"}, "--frame-ms takes a whole number from 1 to 1000, not \"1001\""},
        {{"--night", "nan", "--night", "0.2"}, "--night takes a number from 0 to 1, not \"nan\""},
        {{"--night", "3", "--night", "0.5"}, "--night takes a number from 0 to 1, not \"3\""},
        {{"--night", "0.5", "--night", "3"}, "--night takes a number from 0 to 1, not \"3\""},
        {{"--night=inf"}, "--night takes a number from 0 to 1, not \"inf\""},
        // A negative number is a value, refused for its range.
        {{"--night", "-0.1"}, "--night takes a number from 0 to 1, not \"-0.1\""},
        {{"--frame-ms", "-3"}, "--frame-ms takes a whole number from 1 to 1000, not \"-3\""},
        {{"--answer", "no", "--answer", "yes"}, "--answer takes yes, not \"no\""},
        // No value: last, before another option, empty.
        {{"--out"}, "--out needs a folder"},
        {{"--out", "--night", "0.5"}, "--out needs a folder"},
        {{"--out", "-v"}, "--out needs a folder"},
        {{"--out", ""}, "--out needs a folder"},
        {{"--out="}, "--out needs a folder"},
        {{"--frame-ms", "20", "--answer"}, "--answer needs an answer"},
        {{"--night", "--frame-ms", "20"}, "--night needs a value"},
        // A control byte in a value is written out.
        {{"--frame-ms", "\x1b[2J"}, "--frame-ms takes a whole number from 1 to 1000, not \"\\x1B[2J\""},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        EXPECT_EQ(refusal(c.words), c.why) << line;
    }
}

TEST(OptionValues, EveryValueInOrder) {
    std::vector<std::string> words{"prog", "--airport", "EDDH", "--trace", "--airport=LFBO", "--airport", "--night"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    EXPECT_EQ(rt::option_values(static_cast<int>(words.size()), argv.data(), "--airport"),
              (std::vector<std::string>{"EDDH", "LFBO"}));
}

}  // namespace
