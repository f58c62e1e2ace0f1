/*
 * Exercises the client that passes requests through a named shared memory area, with the server on
 * a window of this process or of a peer process. Opening creates the area and an atom of the same
 * name, and a registered message carries the atom to the server, which finds the area by it. The
 * tests cover the lifetime of both names, the size limits, the result codes and the retry timing.
 * Most run on a virtual clock, while those involving a second process switch to the real one. The
 * fixture's spy can fail a chosen number of sends or alter the area after an answer.
 */
#include "platform/fsuipc/ipc_client.h"
#include "platform/fsuipc/server.h"
#include "platform/winsys/atoms.h"
#include "platform/winsys/program.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/tests/xp_test_support.h"

#include <array>
#include <sys/wait.h>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using fsuipc::IpcClient;

class Ipc : public xptest::Isolated {
protected:
    void SetUp() override {
        Isolated::SetUp();
        // Lets the retry test check its waits to the millisecond.
        ws::useVirtualClock();
    }
    // Called by the tests themselves, since some need another window class or no server at all.
    void serve(const char* cls = "UIPCMAIN") {
        window = ws::CreateWindow({.className = cls, .title = "FS"});
        ASSERT_TRUE(server.attach(window));
    }
    // Sends through the real path unless told to fail; may tamper with the
    // area after the server answered.
    IpcClient::Sender spy() {
        return [this](ws::HWND h, ws::UINT m, ws::WPARAM w, ws::LPARAM l, ws::UINT f, ws::UINT t,
                      ws::LRESULT* out) -> ws::LRESULT {
            ++sends;
            EXPECT_EQ(t, 2000u);
            EXPECT_EQ(f, ws::SMTO_BLOCK);
            // Counts down, so exactly the next failures sends fail and later ones go through. The
            // error is set before returning 0 because the client picks its result code from it.
            if (failures > 0) {
                --failures;
                ws::SetLastError(failError);
                return 0;
            }
            const ws::LRESULT ok = ws::SendMessageTimeout(h, m, w, l, f, t, out);
            if (tamper) tamper();
            return ok;
        };
    }
    fsuipc::Server server;
    ws::HWND window = 0;
    int sends = 0;
    int failures = 0;
    std::uint32_t failError = 0;
    std::function<void()> tamper;
};

TEST_F(Ipc, OpenWritesGateJumpAndPauseAndReleasesOnClose) {
    serve();
    IpcClient c;
    // The other tests open without this call, so it is not a precondition of open.
    c.init();
    std::uint32_t r = 99;
    ASSERT_TRUE(c.open(0, r));
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(c.simVersion(), 8u);
    char name[40];
    // The area and the atom share this name: the process id in hexadecimal, then a number. Process
    // 4660 gives "FSASMLIB:IPC:1234:1".
    std::snprintf(name, sizeof name, "FSASMLIB:IPC:%X:1", static_cast<unsigned>(getpid()));
    EXPECT_EQ(ws::GlobalFindAtom(name), c.atom());
    EXPECT_EQ(c.messageId(), ws::RegisterWindowMessage("FSASMLIB:IPC"));

    const std::int64_t lat = 0x0000123456789ABCLL;
    const std::uint16_t pause = 1;
    ASSERT_TRUE(c.write(fsuipc::kOffLatitude, 8, &lat, r));
    ASSERT_TRUE(c.write(fsuipc::kOffPause, 2, &pause, r));
    ASSERT_TRUE(c.writeString(0x3D00, 6, "ATR", r));
    ASSERT_TRUE(c.process(r));
    EXPECT_EQ(server.get<std::int64_t>(fsuipc::kOffLatitude), lat);
    EXPECT_EQ(server.get<std::uint16_t>(fsuipc::kOffPause), 1);
    std::array<char, 6> text{};
    server.readBytes(0x3D00, 6, text.data());
    // The three letters are padded with zeros to the requested 6 bytes.
    EXPECT_EQ(text, (std::array<char, 6>{'A', 'T', 'R', 0, 0, 0}));

    c.close();
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(ws::GlobalFindAtom(name), 0);
    EXPECT_EQ(ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, name), 0u);
    EXPECT_EQ(c.simVersion(), 8u);  // kept after close
    ASSERT_TRUE(c.open(0, r));     // users reopen for every use
}

TEST_F(Ipc, AreaLimitsAndLinkStates) {
    serve();
    IpcClient c;
    std::uint32_t r = 0;
    EXPECT_FALSE(c.process(r));
    EXPECT_EQ(r, 9u);
    ASSERT_TRUE(c.open(0, r));
    EXPECT_FALSE(c.process(r));
    EXPECT_EQ(r, 10u);
    std::vector<std::byte> big(32500);
    // 32500 + 12 bytes of header would fill 32512 exactly, but the 4 bytes of the end word no
    // longer fit.
    EXPECT_FALSE(c.write(0x1000, 32500, big.data(), r));
    EXPECT_EQ(r, 15u);
    EXPECT_FALSE(c.read(0x1000, 32493, nullptr, r));
    EXPECT_EQ(r, 15u);
    EXPECT_TRUE(c.read(0x1000, 32492, big.data(), r));
    // Even a read of no bytes needs its 16-byte header.
    EXPECT_FALSE(c.read(0x1000, 0, nullptr, r));  // full now
    EXPECT_TRUE(c.process(r));

    EXPECT_FALSE(c.open(0, r));
    EXPECT_EQ(r, 1u);
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(c.fsuipcVersion(), 0u);  // zeroed by the refused open
    std::uint32_t v = 0;
    // The refused open cleared only the client's record of the version. The first link and its
    // area go on working.
    EXPECT_TRUE(c.read(0x3304, 4, &v, r));
    EXPECT_TRUE(c.process(r));
    EXPECT_EQ(v, 0x34010000u);
}

TEST_F(Ipc, OpenErrors) {
    struct Case {
        const char* cls;
        std::uint32_t fsuipcVersion, simVersion, requested, expected;
    };
    // The same old version 0x19980004 gives 7 behind "UIPCMAIN" but 14 behind "FS98MAIN", so the
    // window class takes part in choosing the code. 0x80000000 is refused as too old although it
    // is the larger number unsigned; as a signed 32-bit value it is negative.
    const Case cases[] = {
        {"UIPCMAIN", 0x34010000, 0xFADE0008, 0, 0}, {"UIPCMAIN", 0x19980004, 0xFADE0008, 0, 7},
        {"UIPCMAIN", 0x34010000, 0xFADE0008, 7, 8}, {"FS98MAIN", 0x19980004, 0xFADE0008, 0, 14},
        {"FS98MAIN", 0x34010000, 0xFADE0008, 8, 0}, {"UIPCMAIN", 0x80000000, 0xFADE0008, 0, 7},
    };
    for (const auto& k : cases) {
        serve(k.cls);
        server.set(fsuipc::kOffFsuipcVersion, k.fsuipcVersion);
        server.set(fsuipc::kOffSimVersion, k.simVersion);
        IpcClient c;
        std::uint32_t r = 99;
        EXPECT_EQ(c.open(k.requested, r), k.expected == 0) << k.cls << " " << k.fsuipcVersion;
        EXPECT_EQ(r, k.expected) << k.cls << " " << k.fsuipcVersion;
        // The server must leave this window before the next round attaches it to a new one.
        // Destroying the window also leaves none to be found after the loop, which the result 2
        // below needs.
        server.detach();
        ws::DestroyWindow(window);
    }
    IpcClient c;
    std::uint32_t r = 0;
    EXPECT_FALSE(c.open(0, r));
    EXPECT_EQ(r, 2u);

    // An area of that name that already exists is refused.
    serve();
    char name[40];
    std::snprintf(name, sizeof name, "FSASMLIB:IPC:%X:1", static_cast<unsigned>(getpid()));
    const ws::HANDLE squatter = ws::CreateFileMapping(name, 16);
    // The server still holds the version 0x80000000 from the last case, which would give 7.
    // Getting 5 shows that the name clash is met before the version is judged.
    EXPECT_FALSE(c.open(0, r));
    EXPECT_EQ(r, 5u);
    EXPECT_EQ(ws::GlobalFindAtom(name), 0);  // its atom released again
    ws::CloseHandle(squatter);
}

TEST_F(Ipc, ElevenTriesOneHundredMillisecondsApart) {
    serve();
    struct Case {
        int failures;
        std::uint32_t error;
        bool ok;
        std::uint32_t expected;
        int sends;
    };
    // With 10 failures the eleventh and last try succeeds. Eleven failures are used up by eleven
    // tries, so none is left over to disturb the next case's open.
    const Case cases[] = {{11, 0, false, 11, 11},
                          {11, ws::ERROR_INVALID_WINDOW_HANDLE, false, 12, 11},
                          {10, 0, true, 0, 11},
                          {0, 0, true, 0, 1}};
    for (const auto& k : cases) {
        IpcClient c(spy());
        std::uint32_t r = 0;
        ASSERT_TRUE(c.open(0, r));
        std::uint32_t v = 0;
        ASSERT_TRUE(c.read(0x3308, 4, &v, r));
        // Set only after open, whose own handshake also goes through the spy.
        failures = k.failures;
        failError = k.error;
        const std::uint32_t before = ws::GetTickCount();
        EXPECT_EQ(c.process(r), k.ok);
        EXPECT_EQ(r, k.expected);
        // The fixture's sends would include the handshake, so the client's own count for the last
        // process is used.
        EXPECT_EQ(c.lastSendCount(), k.sends);
        // The wait falls between tries and not after the last: 11 sends take 10 waits, 1000 ms,
        // and a single send takes none.
        EXPECT_EQ(ws::GetTickCount() - before, 100u * (k.sends - 1));
        EXPECT_EQ(v, k.ok ? 0xFADE0008u : 0u);
    }
}

TEST_F(Ipc, AHostileServerIsCaught) {
    serve();
    IpcClient c(spy());
    std::uint32_t r = 0;
    ASSERT_TRUE(c.open(0, r));
    // Find the area through its name and rewrite the first header after the
    // server answered: a huge size with another destination.
    char name[40];
    std::snprintf(name, sizeof name, "FSASMLIB:IPC:%X:1", static_cast<unsigned>(getpid()));
    const ws::HANDLE h = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, name);
    auto* area = static_cast<std::byte*>(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(area, nullptr);
    tamper = [area] {
        fsuipc::storeU32(area + 8, 0x7FFF0000);
        fsuipc::storeU32(area + 12, 0xFFFFFFF0);
    };
    std::uint32_t v = 0;
    ASSERT_TRUE(c.read(0x3304, 4, &v, r));
    EXPECT_FALSE(c.process(r));
    EXPECT_EQ(r, 13u);
    EXPECT_EQ(v, 0u);
    // Cleared before the view is unmapped below, since the lambda writes through area.
    tamper = nullptr;
    ASSERT_TRUE(c.read(0x3304, 4, &v, r));  // the link still works
    EXPECT_TRUE(c.process(r));
    EXPECT_EQ(v, 0x34010000u);
    ws::UnmapViewOfFile(area);
    ws::CloseHandle(h);
}

TEST_F(Ipc, RoundTripWithAServerInAnotherProcess) {
    ws::useRealClock();
    const ws::ProgramStart peer = ws::ShellExecuteOpen(".\\fsuipc_peer.exe", "", FSUIPC_PEER_DIR);
    ASSERT_GT(peer.code, 32);
    ws::HWND w = 0;
    // The peer creates its window some time after the start call returns, so poll for up to 1000 x
    // 10 ms.
    for (int i = 0; i < 1000 && !(w = ws::FindWindow("UIPCMAIN", std::nullopt)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(w, 0u);

    IpcClient c;
    std::uint32_t r = 0;
    ASSERT_TRUE(c.open(0, r)) << r;
    std::array<std::byte, 0xF00> traffic{};
    const std::uint16_t pause = 1;
    ASSERT_TRUE(c.write(fsuipc::kOffPause, 2, &pause, r));
    ASSERT_TRUE(c.read(fsuipc::kOffTraffic, 0xF00, traffic.data(), r));
    std::uint16_t pauseBack = 0;
    // Queued after the write of the same offset. The server runs the records in order, so one
    // process call returns the new value.
    ASSERT_TRUE(c.read(fsuipc::kOffPause, 2, &pauseBack, r));
    ASSERT_TRUE(c.process(r)) << r;
    EXPECT_EQ(pauseBack, 1);
    EXPECT_EQ(fsuipc::loadU32(traffic.data() + 40 * 95), 1095u);  // the peer's table
    c.close();

    ws::SendMessage(w, ws::WM_CLOSE, 0, 0);
    // The peer returns 0 only if WM_CLOSE reached it, and 2 if its own 30 second limit ran out.
    EXPECT_EQ(ws::WaitProgram(peer.pid, 10000), 0);
}

} // namespace

namespace {

// A peer process may not hand the server an address (0x47F) nor make it
// execute a mapping that is not a request area.
TEST_F(Ipc, ForeignPeersCannotAimTheServerAtOtherMemory) {
    ws::useRealClock();
    serve();
    const ws::HANDLE block = ws::CreateFileMapping("FM_Flight_Plan", 64);
    auto* view = static_cast<std::byte*>(ws::MapViewOfFile(block, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    // A read request of 4 bytes at 0x3304 sitting in the block.
    fsuipc::storeU32(view, 1);
    fsuipc::storeU32(view + 4, 0x3304);
    fsuipc::storeU32(view + 8, 4);
    const ws::ATOM blockAtom = ws::GlobalAddAtom("FM_Flight_Plan");
    const ws::UINT ipc = ws::RegisterWindowMessage("FSASMLIB:IPC");
    const ws::HWND target = window;

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Both start at 9 so that a 0 must have come from the server as a refusal.
        ws::LRESULT a = 9, b = 9;
        const bool sentA = ws::SendMessageTimeout(target, 0x47F, 16, 0x1000, 0, 5000, &a);
        const bool sentB = ws::SendMessageTimeout(target, ipc, blockAtom, 0, 0, 5000, &b);
        // _exit skips the exit handlers and test teardown that the child copied from its parent.
        _exit(sentA && sentB && a == 0 && b == 0 ? 0 : 1);
    }
    int status = -1;
    // The window belongs to this process, so it must keep handling messages while the child waits
    // for its answers; a blocking waitpid would let both sends time out.
    for (int i = 0; i < 1000 && waitpid(child, &status, WNOHANG) == 0; ++i) ws::WaitMessages(10);
    // If the child never ends, status stays -1, which WIFEXITED does not take for a normal exit.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    // The data of a read follows its 16-byte header, so an executed request would have put the
    // version here.
    EXPECT_EQ(fsuipc::loadU32(view + 16), 0u);  // nothing was answered into the block
    ws::UnmapViewOfFile(view);
    ws::CloseHandle(block);
}

} // namespace
