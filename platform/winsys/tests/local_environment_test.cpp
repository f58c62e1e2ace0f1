// Environment variables as the saved state of the gauge module uses them.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/winsys/environment.h"

namespace {

TEST(Environment, BufferSizedReadsOfEmptiedBuffers) {
    ASSERT_TRUE(ws::env_set("ATR_TEST_VALUE", "0.800000"));
    EXPECT_EQ(ws::env_get("ATR_TEST_VALUE", 20), "0.800000");
    EXPECT_EQ(ws::env_get("ATR_TEST_VALUE", 9), "0.800000");  // 8 bytes and the NUL fit
    EXPECT_EQ(ws::env_get("ATR_TEST_VALUE", 8), "");          // too long: the buffer stays empty
    EXPECT_EQ(ws::env_get("ATR_TEST_MISSING", 20), "");
    EXPECT_EQ(ws::env_value("ATR_TEST_MISSING"), std::nullopt);
    ASSERT_TRUE(ws::env_set("ATR_TEST_EMPTY", ""));
    EXPECT_EQ(ws::env_value("ATR_TEST_EMPTY"), "");
}

TEST(Environment, NamesIgnoreCaseAndKeepTheirSpelling) {
    ASSERT_TRUE(ws::env_set("ATR_RMI.INIT", "X"));
    EXPECT_EQ(ws::env_get("atr_rmi.init", 4), "X");
    ASSERT_TRUE(ws::env_set("Atr_Rmi.Init", "0"));
    EXPECT_STREQ(std::getenv("ATR_RMI.INIT"), "0");
    EXPECT_EQ(std::getenv("Atr_Rmi.Init"), nullptr);
    EXPECT_TRUE(ws::env_remove("atr_rmi.INIT"));
    EXPECT_EQ(ws::env_value("ATR_RMI.INIT"), std::nullopt);
    EXPECT_TRUE(ws::env_remove("ATR_RMI.INIT"));  // removing what is gone succeeds
}

TEST(Environment, RefusesNamesThatCannotExist) {
    EXPECT_FALSE(ws::env_set("", "1"));
    EXPECT_FALSE(ws::env_set("A=B", "1"));
    EXPECT_FALSE(ws::env_set(std::string_view("A\0B", 3), "1"));
    EXPECT_FALSE(ws::env_set("ATR_OK", std::string_view("1\0" "2", 3)));
    EXPECT_EQ(ws::env_get("A=B", 20), "");
}

}  // namespace
