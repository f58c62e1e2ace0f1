// Splitting plan-file lines into fields.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navcomputer/navdata/field_parser.h"
#include "platform/runtime/errors.h"

namespace {

// Returns 0 when Field succeeds, so a missing error shows up as a wrong number; exceptions of
// other types pass through and fail the test.
int error_of(const nc::Parser& p, std::int16_t index) {
    try {
        (void)p.Field(index);
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

struct SplitCase {
    const char* what;
    // A null pointer leaves Parse uncalled, which differs from "", an empty separator that is
    // really set.
    const char* separator;  // nullptr: the default
    std::string text;
    std::vector<std::string> fields;  // 1..count
};

TEST(FieldParser, SplitsAndDropsEmptyPieces) {
    const SplitCase cases[] = {
        {"no separator: the whole text", nullptr, "EDDF", {"EDDF"}},
        {"empty text", nullptr, "", {}},
        {"only separators", nullptr, ",,,", {}},
        {"leading, doubled and trailing separators", nullptr, ",a,,b,", {"a", "b"}},
        {"blanks stay", nullptr, "BOMBI, N850 ,x", {"BOMBI", " N850 ", "x"}},
        {"empty separator", "", "a,b", {"a,b"}},
        {"first character of a longer separator", ";,", "a;b,c", {"a", "b,c"}},
        {"letter separators are case-sensitive", "x", "aXbxc", {"aXb", "c"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        nc::Parser p;
        if (c.separator != nullptr) p.Parse(c.separator);
        p.Text(c.text);
        // Stops the test on a wrong count, before the loop below asks for fields that may not
        // exist.
        ASSERT_EQ(p.NumberOfFields(), static_cast<std::int16_t>(c.fields.size()));
        EXPECT_EQ(p.Field(0), c.text);
        // Field 0 is the whole text and the pieces count from 1, hence i + 1: for ",a,,b," field 1
        // is "a" and field 2 is "b".
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(p.Field(static_cast<std::int16_t>(i + 1)), c.fields[i]);
        // One past the last field is an error; for the empty text that is already field 1, while
        // field 0 still answers.
        EXPECT_EQ(error_of(p, static_cast<std::int16_t>(c.fields.size() + 1)), rt::err_subscript);
        EXPECT_EQ(error_of(p, -1), rt::err_subscript);
    }
}

TEST(FieldParser, StateAcrossWrites) {
    nc::Parser p;
    EXPECT_EQ(p.Parse(), ",");
    EXPECT_EQ(error_of(p, 0), rt::err_subscript) << "no field list before the first text";

    p.Text("a,b,c");
    // Splitting again at once would leave a single field, "a,b,c"; the three fields expected next
    // prove that the old split stands.
    p.Parse(";");  // not split again until the next text
    EXPECT_EQ(p.NumberOfFields(), 3);
    EXPECT_EQ(p.Field(3), "c");
    p.Text("x;y");
    EXPECT_EQ(p.NumberOfFields(), 2);
    EXPECT_EQ(p.Field(2), "y");
    EXPECT_EQ(error_of(p, 3), rt::err_subscript) << "fields of the longer earlier text are gone";
    EXPECT_EQ(p.Text(), "x;y");

    // Positions are 16-bit: a separator beyond them overflows.
    std::string long_line(40000, 'a');
    // The text holds no separator, so the search runs to its end at 40000, past 32767, the largest
    // signed 16-bit value.
    EXPECT_THROW(p.Text(long_line), rt::RuntimeError);
}

}  // namespace
