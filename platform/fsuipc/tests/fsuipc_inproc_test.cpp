/*
 * Drives the in-process client against a real server in the same process, with requests and
 * answers sharing one caller-supplied buffer. The fixture gives each test a served window. A test
 * opens a link, queues reads and writes, and calls process, which sends the buffer in one message
 * and then delivers the answers to the destinations. Result codes come back through r, and the
 * tests pin them by number. Two tests put a spy between client and window to count messages,
 * replace the answer or alter the buffer.
 */
#include "platform/fsuipc/inproc_client.h"
#include "platform/fsuipc/server.h"
#include "platform/winsys/tests/xp_test_support.h"

#include <array>
#include <vector>

namespace {

using fsuipc::InProcClient;

class InProc : public xptest::Isolated {
protected:
    void SetUp() override {
        Isolated::SetUp();
        window = ws::CreateWindow({.className = "UIPCMAIN", .title = "FS"});
        // A fatal failure here keeps the test body from running, so the tests can rely on an
        // attached server.
        ASSERT_TRUE(server.attach(window));
    }
    // A client whose messages pass through a spy that counts them and may
    // tamper with the buffer after the server has answered.
    InProcClient spyClient() {
        // The lambda holds this, so a client made here must not outlive the fixture. The count
        // includes the messages open sends for its handshake.
        return InProcClient([this](ws::HWND h, ws::UINT m, ws::WPARAM w, ws::LPARAM l) {
            ++sends;
            // With forcedAnswer set the server never sees the message, so the buffer keeps the
            // requests as queued.
            const ws::LRESULT r = forcedAnswer ? *forcedAnswer : ws::SendMessage(h, m, w, l);
            if (tamper) tamper(reinterpret_cast<std::byte*>(l));
            return r;
        });
    }
    fsuipc::Server server;
    ws::HWND window = 0;
    // Larger than the 32512 bytes a link uses, so that passing the full size to open shows the
    // cap.
    std::vector<std::byte> buffer = std::vector<std::byte>(40000);
    int sends = 0;
    std::optional<ws::LRESULT> forcedAnswer;
    std::function<void(std::byte*)> tamper;
};

TEST_F(InProc, OpenChecksVersionsAndRoundTripsPushbackStandAndTraffic) {
    InProcClient c;
    std::uint32_t r = 99;
    ASSERT_TRUE(c.open(0, r, buffer.data(), 40000));
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(c.usable(), 32512u);
    EXPECT_EQ(c.fsuipcVersion(), 0x34010000u);
    EXPECT_EQ(c.simVersion(), 8u);  // high word dropped
    EXPECT_EQ(server.libraryVersion(), 1100);
    // The library version goes to 0x330A, the high half of the value at 0x3308. The server keeps
    // it apart, so the simulator version still reads back whole.
    EXPECT_EQ(server.get<std::uint32_t>(0x3308), 0xFADE0008u);

    server.set<std::uint32_t>(fsuipc::kOffPushbackState, 1);
    for (std::uint32_t i = 0; i < fsuipc::kTrafficRecords; ++i)
        server.set<std::uint32_t>(fsuipc::kOffTraffic + i * fsuipc::kTrafficRecordSize, 1000 + i);
    std::uint32_t pushState = 0;
    // 960 words are 0xF00 bytes, which is 96 records of 40 bytes. A record is 10 words, so record
    // 95 starts at word 950.
    std::array<std::uint32_t, 960> traffic{};
    const std::uint32_t command = 2;
    const std::uint8_t stand = 3;
    ASSERT_TRUE(c.read(fsuipc::kOffPushbackState, 4, &pushState, r));
    ASSERT_TRUE(c.write(fsuipc::kOffPushbackCommand, 4, &command, r));
    ASSERT_TRUE(c.write(fsuipc::kOffControlStand, 1, &stand, r));
    ASSERT_TRUE(c.read(fsuipc::kOffTraffic, 0xF00, traffic.data(), r));
    ASSERT_TRUE(c.process(r));
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(pushState, 1u);
    EXPECT_EQ(traffic[0], 1000u);
    EXPECT_EQ(traffic[95 * 10], 1095u);
    EXPECT_EQ(server.get<std::uint32_t>(fsuipc::kOffPushbackCommand), 2u);
    EXPECT_EQ(server.get<std::uint8_t>(fsuipc::kOffControlStand), 3);
}

TEST_F(InProc, RequestsMustFitTheUsableBuffer) {
    struct Case {
        bool isRead;
        std::uint32_t size;
        bool fits;
    };
    // A read costs a 16-byte header plus its data, a write 12 plus its data, and 4 bytes stay
    // reserved for the end word: 32492 + 16 + 4 = 32512 and 32496 + 12 + 4 = 32512. For
    // 0xFFFFFFF0, adding 16 in 32 bits gives 0, so a wrapped sum would seem to fit.
    const Case cases[] = {{true, 32492, true}, {true, 32493, false}, {false, 32496, true},
                          {false, 32497, false}, {true, 0xFFFFFFF0u, false}};
    std::vector<std::byte> data(32500);
    for (const auto& k : cases) {
        InProcClient c;
        std::uint32_t r = 0;
        ASSERT_TRUE(c.open(0, r, buffer.data(), 32512)) << r;
        const bool ok = k.isRead ? c.read(0x4000, k.size, nullptr, r) : c.write(0x4000, k.size, data.data(), r);
        EXPECT_EQ(ok, k.fits) << k.size;
        EXPECT_EQ(r, k.fits ? 0u : 15u) << k.size;
        if (ok) {
            EXPECT_TRUE(c.process(r));
        }
    }
}

TEST_F(InProc, OpenErrors) {
    struct Case {
        std::uint32_t fsuipcVersion, simVersion, demanded, expected;
    };
    // 0x19980005 is the lowest version accepted here, and the simulator word must carry 0xFADE in
    // its high half. A demanded simulator of 0 takes whichever is running, while 7 against a
    // running 8 gives result 8.
    const Case cases[] = {{0x19980004, 0xFADE0008, 0, 7}, {0x19980005, 0xFADE0008, 0, 0},
                          {0x34010000, 0x12340008, 0, 7}, {0x34010000, 0xFADE0008, 7, 8},
                          {0x34010000, 0xFADE0008, 8, 0}};
    for (const auto& k : cases) {
        server.set(fsuipc::kOffFsuipcVersion, k.fsuipcVersion);
        server.set(fsuipc::kOffSimVersion, k.simVersion);
        InProcClient c;
        std::uint32_t r = 99;
        EXPECT_EQ(c.open(k.demanded, r, buffer.data(), 32512), k.expected == 0);
        EXPECT_EQ(r, k.expected);
        EXPECT_EQ(c.isOpen(), k.expected == 0);
    }
    InProcClient c;
    std::uint32_t r = 0;
    EXPECT_FALSE(c.open(0, r, nullptr, 32512));
    EXPECT_EQ(r, 6u);
    EXPECT_FALSE(c.open(0, r, buffer.data(), 31));
    EXPECT_EQ(r, 6u);
    // 32 bytes pass the argument check that 31 fails, so the refusal comes later and with another
    // code. It leaves the link closed, which the next open depends on.
    EXPECT_FALSE(c.open(0, r, buffer.data(), 32));  // the handshake needs 58 bytes
    EXPECT_EQ(r, 15u);
    ASSERT_TRUE(c.open(0, r, buffer.data(), 58));
    EXPECT_FALSE(c.open(0, r, buffer.data(), 32512));
    EXPECT_EQ(r, 1u);
    EXPECT_TRUE(c.isOpen());  // the first link stays

    ws::DestroyWindow(window);
    InProcClient none;
    EXPECT_FALSE(none.open(0, r, buffer.data(), 32512));
    EXPECT_EQ(r, 2u);
}

TEST_F(InProc, ClosedLinkAndEmptyQueue) {
    InProcClient c = spyClient();
    std::uint32_t r = 0, dest = 0xDEAD;
    EXPECT_FALSE(c.read(0x3304, 4, &dest, r));
    EXPECT_EQ(r, 9u);
    EXPECT_FALSE(c.write(0x3304, 4, &dest, r));
    EXPECT_EQ(r, 9u);
    EXPECT_FALSE(c.process(r));
    EXPECT_EQ(r, 9u);
    ASSERT_TRUE(c.open(0, r, buffer.data(), 32512));
    // Drops the messages sent by open, so the count below covers process alone.
    sends = 0;
    EXPECT_FALSE(c.process(r));
    EXPECT_EQ(r, 10u);
    EXPECT_EQ(sends, 0);
    c.close();
    EXPECT_FALSE(c.read(0x3304, 4, &dest, r));
    EXPECT_EQ(r, 9u);
    // The refused reads never touched their destination.
    EXPECT_EQ(dest, 0xDEADu);
}

TEST_F(InProc, DestinationsAreHandlesNotAddresses) {
    InProcClient c;
    std::uint32_t r = 0, a = 0, b = 0;
    ASSERT_TRUE(c.open(0, r, buffer.data(), 32512));
    ASSERT_TRUE(c.read(0x3304, 4, nullptr, r));  // answer dropped
    ASSERT_TRUE(c.read(0x3308, 4, &a, r));
    ASSERT_TRUE(c.read(0x3304, 4, &b, r));
    // Word 3 of a read header, at byte 12, names the destination. A 4-byte read takes 16 + 4 = 20
    // bytes, so the headers start at 0, 20 and 40. The value is the request's position counted
    // from 1, with 0 for a dropped answer, and the dropped one still uses up position 1.
    auto word = [&](std::size_t at) { return fsuipc::loadU32(buffer.data() + at); };
    EXPECT_EQ(word(12), 0u);
    EXPECT_EQ(word(20 + 12), 2u);
    EXPECT_EQ(word(40 + 12), 3u);
    ASSERT_TRUE(c.process(r));
    EXPECT_EQ(a, 0xFADE0008u);
    EXPECT_EQ(b, 0x34010000u);
}

TEST_F(InProc, AHostileServerCannotRedirectOrResizeAnswers) {
    InProcClient c = spyClient();
    std::uint32_t r = 0;
    ASSERT_TRUE(c.open(0, r, buffer.data(), 32512));
    std::uint32_t first = 0;
    std::array<std::uint32_t, 2> second{7, 7};
    std::uint32_t guard = 0x600D;
    tamper = [](std::byte* buf) {
        // The second record claims 64 bytes and another destination.
        fsuipc::storeU32(buf + 20 + 8, 64);
        fsuipc::storeU32(buf + 20 + 12, 1);
    };
    ASSERT_TRUE(c.read(0x3304, 4, &first, r));
    ASSERT_TRUE(c.read(0x3308, 8, second.data(), r));
    // Answers are delivered in record order up to the first header that differs from what was
    // queued, so a failed process can still have filled some destinations.
    EXPECT_FALSE(c.process(r));
    EXPECT_EQ(r, 13u);
    EXPECT_EQ(first, 0x34010000u);                         // before the altered record
    EXPECT_EQ(second, (std::array<std::uint32_t, 2>{7, 7}));  // not delivered
    EXPECT_EQ(guard, 0x600Du);

    // An answer other than 1 delivers nothing.
    tamper = nullptr;
    forcedAnswer = 0;
    first = 0;
    ASSERT_TRUE(c.read(0x3304, 4, &first, r));
    EXPECT_FALSE(c.process(r));
    EXPECT_EQ(r, 13u);
    EXPECT_EQ(first, 0u);
    EXPECT_FALSE(c.process(r));  // the queue was dropped
    EXPECT_EQ(r, 10u);
}

} // namespace
