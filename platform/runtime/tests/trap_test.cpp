#include "platform/runtime/trap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/checked_int.h"
#include "platform/runtime/fixed_array.h"

namespace {

// Records every message and restores the previous sink afterwards.
class TrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = rt::set_message_sink([this](std::string_view text, std::string_view title) {
            messages_.emplace_back(text);
            titles_.emplace_back(title);
        });
    }
    void TearDown() override { rt::set_message_sink(previous_); }

    std::vector<std::string> messages_;
    std::vector<std::string> titles_;

private:
    rt::MessageSink previous_;
};

[[noreturn]] void overflow() {
    rt::Int16 a = 32767;
    a += 1;
    throw std::logic_error("not reached");
}
[[noreturn]] void subscript() {
    rt::FixedArray<int, 100> a;
    (void)a[100];
    throw std::logic_error("not reached");
}

TEST_F(TrapTest, EachTrapShowsItsOwnText) {
    struct Case {
        const char* helper;
        int error;  // 6 or 9
        const char* expected;  // "" when nothing is shown
    };
    const Case cases[] = {
        {"leave", 6, ""},
        {"leave", 9, ""},
        {"overflow", 6, "Runtime Error 6 in Sub update_eta"},
        {"overflow", 9, ""},
        {"except_overflow", 6, ""},
        {"except_overflow", 9, "Runtime Error 9 in Sub dist_time_climb"},
        {"error_number", 9, "Error Number 9 in Sub get_sids"},
        {"error_number", 6, "Error Number 6 in Sub get_sids"},
    };
    for (const Case& c : cases) {
        messages_.clear();
        titles_.clear();
        bool after_error = false;
        auto body = [&] {
            if (c.error == 6) overflow();
            subscript();
            after_error = true;
        };
        const std::string helper = c.helper;
        bool completed = true;
        if (helper == "leave") completed = rt::trap_and_leave(body);
        else if (helper == "overflow") completed = rt::trap_overflow_report("update_eta", body);
        else if (helper == "except_overflow") completed = rt::trap_report_except_overflow("dist_time_climb", body);
        else completed = rt::trap_error_number("get_sids", body);
        EXPECT_FALSE(completed) << helper;
        EXPECT_FALSE(after_error) << helper;
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(messages_.empty()) << helper << " " << c.error;
        } else {
            ASSERT_EQ(messages_.size(), 1u) << helper << " " << c.error;
            EXPECT_EQ(messages_[0], c.expected);
            EXPECT_EQ(titles_[0], "");
        }
    }
}

TEST_F(TrapTest, CompletedBodyReturnsTrueAndStateWrittenBeforeAnErrorStays) {
    int written = 0;
    EXPECT_TRUE(rt::trap_overflow_report("x", [&] { written = 1; }));
    EXPECT_FALSE(rt::trap_and_leave([&] {
        written = 2;
        rt::raise(13);
    }));
    EXPECT_EQ(written, 2);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(TrapTest, StandardExceptionsMapToClassicNumbers) {
    EXPECT_EQ(rt::run_trapped([] { throw std::out_of_range("at"); }), 9);
    EXPECT_EQ(rt::run_trapped([] { throw std::overflow_error("x"); }), 6);
    EXPECT_EQ(rt::run_trapped([] { (void)std::stoi("abc"); }), 13);
    EXPECT_EQ(rt::run_trapped([] {}), std::nullopt);
    EXPECT_THROW(rt::trap_and_leave([] { throw std::logic_error("not ours"); }), std::logic_error);
}

TEST_F(TrapTest, SinkCanBeReplacedAndRestored) {
    std::vector<std::string> other;
    auto mine = rt::set_message_sink([&](std::string_view t, std::string_view) { other.emplace_back(t); });
    rt::show_message("hello", "DEBUG");
    EXPECT_EQ(other, std::vector<std::string>{"hello"});
    rt::set_message_sink(mine);  // back to the fixture's recorder
    rt::show_message("again", "DEBUG");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(titles_[0], "DEBUG");
}

TEST(RuntimeError, CarriesNumberAndDescription) {
    const rt::RuntimeError e(9);
    EXPECT_EQ(e.number(), 9);
    EXPECT_EQ(rt::error_description(6), "Overflow");
    EXPECT_NE(std::string(e.what()).find("Subscript out of range"), std::string::npos);
}

}  // namespace
