// The host among processes: FSUIPC on both paths, and a second process
// sharing a block, an atom and a window with it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <gmock/gmock.h>

#include "platform/fsuipc/inproc_client.h"
#include "platform/fsuipc/protocol.h"
#include "platform/winsys/atoms.h"
#include "platform/winsys/shared_memory.h"
#include "simhost/tests/fixture.h"

// Tests simhost through an in-process FSUIPC client, and through separate peer processes that talk
// to its FSUIPC window or share winsys objects with this process. Child spawns SIMHOST_PEER and
// keeps its standard output in a temporary file; Child::wait and wait_for_window pump this
// process's messages between polls. HostFixture sets a fresh namespace before each test body, so
// it is in place before a host or peer starts.
extern char** environ;

namespace simhost {
namespace {

using ::testing::HasSubstr;

// A child process whose output goes to a file; the parent keeps pumping its
// messages while it waits, so that the child's sends are answered.
class Child {
public:
    // The pid and the counter keep the output files of several children, and of test runs side by
    // side, apart. A failed spawn leaves pid_ at 0, and wait then gives -1 at once.
    explicit Child(std::vector<std::string> args) {
        out_ = std::filesystem::temp_directory_path() / ("simhost-peer-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Only descriptor 1 is redirected, so what the peer writes to standard error still shows
        // among the test's own messages.
        posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(SIMHOST_PEER));
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, SIMHOST_PEER, &fa, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&fa);
    }
    // A failed ASSERT returns from the test early; a peer still running then is killed and reaped
    // here, so neither it nor a zombie stays behind.
    ~Child() {
        if (pid_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove(out_);
    }
    pid_t pid() const { return pid_; }
    // Exit status after pumping up to timeout; -1 when still running.
    int wait(int timeout_ms = 10000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (pid_ && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once reaped, the pid may be given to another process, so it is forgotten before
                // the destructor could signal it.
                pid_ = 0;
                // A death by signal is told apart from a clean exit as shells do it: SIGKILL, 9,
                // gives 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ws::WaitMessages(10);
        }
        return -1;
    }
    void kill_now() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    // Reads the file afresh at each call; the text is sure to be complete only after the peer has
    // ended.
    std::string output() const {
        std::ifstream in(out_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    pid_t pid_ = 0;
    std::filesystem::path out_;
    static inline int counter_ = 0;
};

// Looks by title alone, since a peer's window appears some time after its spawn. Gives 0 on
// timeout, so callers check the handle before using it.
ws::HWND wait_for_window(const char* title, int timeout_ms = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
        if (ws::HWND w = ws::FindWindow(std::nullopt, title)) return w;
        ws::WaitMessages(10);
    }
    return 0;
}

class CrossProcess : public testing::HostFixture {};

TEST_F(CrossProcess, InProcessFsuipcRoundTripAndFullBuffer) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    std::vector<std::byte> buffer(fsuipc::kMaxUsable);
    fsuipc::InProcClient client;
    std::uint32_t r = 99;
    ASSERT_TRUE(client.open(0, r, buffer.data(), static_cast<std::uint32_t>(buffer.size()))) << r;
    EXPECT_EQ(client.window(), host->fsuipc_window());
    const std::uint8_t three = 3;
    ASSERT_TRUE(client.write(fsuipc::kOffControlStand, 1, &three, r));
    std::uint32_t version = 0;
    ASSERT_TRUE(client.read(fsuipc::kOffFsuipcVersion, 4, &version, r));
    // Read and write only queue requests, as in the FSUIPC library; this call carries both to the
    // host, so the results are looked at after it.
    ASSERT_TRUE(client.process(r)) << r;
    EXPECT_EQ(host->fsuipc().get<std::uint8_t>(fsuipc::kOffControlStand), 3);
    EXPECT_EQ(version, host->fsuipc().get<std::uint32_t>(fsuipc::kOffFsuipcVersion));

    // 32492 bytes fit in one read; 32493 do not.
    std::vector<std::byte> big(32493);
    EXPECT_TRUE(client.read(0, 32492, big.data(), r)) << r;
    EXPECT_TRUE(client.process(r)) << r;
    // The size is refused while queueing, so no process call follows.
    EXPECT_FALSE(client.read(0, 32493, big.data(), r));
    EXPECT_EQ(r, fsuipc::kErrSize);
    client.close();
}

TEST_F(CrossProcess, InProcessClientRefusesAServerThatRewritesRecordHeaders) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    std::vector<std::byte> buffer(fsuipc::kMaxUsable);
    // The server answers, then the first record's offset is changed.
    fsuipc::InProcClient client([](ws::HWND w, ws::UINT m, ws::WPARAM wp, ws::LPARAM lp) {
        const ws::LRESULT answer = ws::SendMessage(w, m, wp, lp);
        // The message parameter can be used as a pointer because client and host share one address
        // space here.
        auto* records = reinterpret_cast<std::byte*>(lp);
        std::uint32_t offset = 0;
        std::memcpy(&offset, records + 4, 4);
        offset += 4;
        std::memcpy(records + 4, &offset, 4);
        return answer;
    });
    std::uint32_t r = 0;
    // The handshake itself goes through the hostile sender and is refused.
    EXPECT_FALSE(client.open(0, r, buffer.data(), static_cast<std::uint32_t>(buffer.size())));
    EXPECT_EQ(r, fsuipc::kErrData);
}

TEST_F(CrossProcess, InterprocessFsuipcRoundTrip) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    host->fsuipc().set<std::uint32_t>(0x0264, 0x01020304);
    Child reader({"fsuipc-read", "0x0264", "4"});
    // The host's window lives in this process, so the peer's request is answered by the pumping
    // inside wait.
    ASSERT_EQ(reader.wait(), 0) << reader.output();
    // Bytes come in memory order, lowest first on a little-endian machine: 0x01020304 reads as 04
    // 03 02 01.
    EXPECT_THAT(reader.output(), HasSubstr("result 0 04 03 02 01"));
    Child writer({"fsuipc-write", "0x05DC", "1"});
    ASSERT_EQ(writer.wait(), 0) << writer.output();
    EXPECT_EQ(host->fsuipc().get<std::uint32_t>(0x05DC), 1u);
}

TEST_F(CrossProcess, PeerSharesABlockAndAnAtomAndClosesOnWmClose) {
    Child peer({"block", "FM_SimhostTest", "QNVSIMHOSTTEST", "ATR FMC", "4242"});
    // The window also serves as the sign that the peer is ready: the atom and block are looked up
    // without further waiting, so the peer must create them first.
    const ws::HWND w = wait_for_window("ATR FMC");
    ASSERT_NE(w, 0u) << peer.output();
    EXPECT_NE(ws::GlobalFindAtom("QNVSIMHOSTTEST"), 0);
    const ws::HANDLE h = ws::OpenFileMapping(ws::FILE_MAP_READ, false, "FM_SimhostTest");
    ASSERT_NE(h, 0u);
    const auto* view = static_cast<const std::int32_t*>(ws::MapViewOfFile(h, ws::FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(*view, 4242);
    // View and handle go before the peer closes, because a mapping lasts while anyone holds it and
    // the last check expects its name gone.
    ws::UnmapViewOfFile(view);
    ws::CloseHandle(h);

    ws::SendMessage(w, ws::WM_CLOSE, 0, 0);
    EXPECT_EQ(peer.wait(), 0);
    EXPECT_EQ(ws::FindWindow(std::nullopt, "ATR FMC"), 0u);
    EXPECT_EQ(ws::GlobalFindAtom("QNVSIMHOSTTEST"), 0);
    EXPECT_EQ(ws::OpenFileMapping(ws::FILE_MAP_READ, false, "FM_SimhostTest"), 0u);
}

TEST_F(CrossProcess, DeadOwnersWindowDisappears) {
    Child peer({"block", "FM_SimhostDead", "QNVSIMHOSTDEAD", "Doomed", "1"});
    const ws::HWND w = wait_for_window("Doomed");
    ASSERT_NE(w, 0u);
    // SIGKILL leaves the peer no chance to clean up, so its window and block must vanish without
    // its help. The reaping inside kill_now makes sure it is gone before the lookups.
    peer.kill_now();
    EXPECT_EQ(ws::FindWindow(std::nullopt, "Doomed"), 0u);
    EXPECT_FALSE(ws::IsWindow(w));
    EXPECT_EQ(ws::OpenFileMapping(ws::FILE_MAP_READ, false, "FM_SimhostDead"), 0u);
    // The atom outlives its adder, as a global atom does.
    if (ws::ATOM a = ws::GlobalFindAtom("QNVSIMHOSTDEAD")) ws::GlobalDeleteAtom(a);
}

}  // namespace
}  // namespace simhost
