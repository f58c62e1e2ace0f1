/*
 * Tests the server's memory, hooks and record execution directly, without a window or client, and
 * the protocol's text tables. Request buffers are written out as 32-bit words: a read is 1,
 * offset, size, destination and room for the data, a write is 2, offset, size and the data, and a
 * 0 ends the list.
 */
#include "platform/fsuipc/protocol.h"
#include "platform/fsuipc/server.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<std::byte> records(std::initializer_list<std::uint32_t> words) {
    std::vector<std::byte> b(words.size() * 4);
    std::size_t at = 0;
    for (auto w : words) {
        fsuipc::storeU32(b.data() + at, w);
        at += 4;
    }
    return b;
}

TEST(Server, DefaultsAndTypedAccess) {
    fsuipc::Server s;
    EXPECT_EQ(s.get<std::uint32_t>(0x3304), 0x34010000u);
    EXPECT_EQ(s.get<std::uint32_t>(0x3308), 0xFADE0008u);
    EXPECT_EQ(s.get<std::uint32_t>(fsuipc::kOffPushbackState), 3u);
    s.set<double>(fsuipc::kOffHeading + 1, 270.5);  // unaligned
    EXPECT_EQ(s.get<double>(fsuipc::kOffHeading + 1), 270.5);
    s.set<std::uint32_t>(0xFFFE, 0xAABBCCDD);  // half falls off the end
    // Only the low two bytes, DD and CC, fit at 0xFFFE and 0xFFFF; the missing upper half reads as
    // zero.
    EXPECT_EQ(s.get<std::uint32_t>(0xFFFE), 0xCCDDu);
    EXPECT_EQ(s.get<std::uint32_t>(0x20000), 0u);
}

TEST(Server, ExecutesRecordsWithHooks) {
    fsuipc::Server s;
    int refreshed = 0;
    std::vector<std::uint32_t> written;
    s.addReadHook(fsuipc::kOffTraffic, 0xF00, [&](std::uint32_t off, std::uint32_t) {
        ++refreshed;
        // The hook runs before the bytes are copied, so 42 reaches the answer. Accessors run no
        // hooks, so setting the value here cannot call the hook again.
        s.set<std::uint32_t>(off, 42);
    });
    s.addWriteHook(fsuipc::kOffPushbackCommand, 4, [&](std::uint32_t off, std::span<const std::byte> d) {
        written.push_back(off);
        EXPECT_EQ(d.size(), 4u);
    });
    // read 0xF080 (4), write 0x31F4 = 2, read 0x1000 (4), end
    auto buf = records({1, 0xF080, 4, 1, 0, 2, 0x31F4, 4, 2, 1, 0x1000, 4, 0, 0, 0});
    EXPECT_TRUE(s.execute(buf));
    EXPECT_EQ(fsuipc::loadU32(buf.data() + 16), 42u);
    EXPECT_EQ(s.get<std::uint32_t>(0x31F4), 2u);
    // The read at 0x1000 lies outside the hooked range and does not refresh.
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(written, (std::vector<std::uint32_t>{0x31F4}));
    EXPECT_EQ(s.requestCount(), 3u);
}

TEST(Server, MalformedBuffersStopSafely) {
    fsuipc::Server s;
    struct Case {
        std::vector<std::byte> buf;
        const char* what;
    };
    // In the second case 0xFFFFFFFF + 12 wraps to 11 in 32 bits, so a size check must not rely on
    // such a sum.
    const Case cases[] = {
        {records({1, 0x3304, 100, 0}), "read running past the end"},
        {records({2, 0x3304, 0xFFFFFFFF}), "write with a huge size"},
        {records({7, 0, 0}), "unknown kind"},
        {records({1, 0x3304}), "truncated header"},
        {{}, "empty"},
    };
    // Copies each case, because execute works in place and the table is const.
    for (auto c : cases) EXPECT_FALSE(s.execute(c.buf)) << c.what;
    EXPECT_EQ(s.get<std::uint32_t>(0x3304), 0x34010000u);
}

TEST(Protocol, ResultTexts) {
    EXPECT_STREQ(fsuipc::resultText(0), "Okay");
    EXPECT_STREQ(fsuipc::resultText(15), "Read or Write request cannot be added, memory for Process is full");
    EXPECT_EQ(fsuipc::resultText(16), nullptr);
    EXPECT_STREQ(fsuipc::simulatorText(2), "FS2K");
    EXPECT_EQ(fsuipc::simulatorText(6), nullptr);
}

} // namespace
