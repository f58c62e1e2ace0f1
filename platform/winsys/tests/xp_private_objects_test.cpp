// Objects of another user planted under our names are refused with the
// reason, and a namespace leaves nothing behind: its last process removes
// it, a signal ends a process through the same road, and what a killed
// process left goes at the next start.
#include "platform/winsys/atoms.h"
#include "platform/winsys/instance.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/program.h"
#include "platform/winsys/shared_clock.h"
#include "platform/winsys/shared_memory.h"
#include "unprivileged.h"
#include "xp_test_support.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using PrivateObjects = xptest::Isolated;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The runtime folder of a namespace, as the library places it.
fs::path folderOf(const std::string& ns) { return ws::runtimeBase() / ("av-" + ns); }

bool shmExists(const std::string& object) { return fs::exists("/dev/shm" + object); }

// Polls (real time) up to 10 s.
bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The header our shared memory starts with, naming a creator.
struct Header {
    std::uint32_t magic, size;
    std::int32_t pid;
    std::uint32_t pad;
    std::uint64_t start;
};

// True once the object has its header (its creator named in it).
bool blockMade(const std::string& object) {
    std::ifstream in("/dev/shm" + object, std::ios::binary);
    Header h{};
    return in.read(reinterpret_cast<char*>(&h), sizeof h) && h.magic == 0x4D535641 && h.pid != 0;
}

// Another user makes an object under our name, mode `mode`; with a header
// naming a live process (this test) when `header`.
bool plant(const std::string& object, mode_t mode, bool header) {
    const pid_t victim = getpid();
    return ws::testing::run_unprivileged([&] {
        const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
        if (fd < 0 || fchmod(fd, mode) != 0) return false;
        if (header) {
            const ws::ProcessId live = ws::processOf(victim);
            const Header h{0x4D535641, 6156, live.pid, 0, live.start};
            if (ftruncate(fd, 4096 + 8192) != 0 || pwrite(fd, &h, sizeof h, 0) != sizeof h) return false;
        }
        close(fd);
        return true;
    }) == ws::testing::Unprivileged::passed;
}

TEST_F(PrivateObjects, AnotherUsersBlockIsRefusedWithTheReasonOnce) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root to start as";
    struct Case {
        const char* block;
        mode_t mode;
        bool header;
    } cases[] = {
        {"FM_Flight_Plan", 0666, true},  // open to all, naming a live creator
        {"FM_Change", 0600, false},      // empty and closed to us
    };
    for (const Case& c : cases) {
        const std::string object = ws::posixObjectName("shm", c.block);
        ASSERT_TRUE(plant(object, c.mode, c.header)) << c.block;
        CaptureStderr();
        ws::TakeMappingFailures();
        EXPECT_EQ(ws::CreateFileMapping(c.block, 6156), 0u) << c.block;
        EXPECT_EQ(ws::GetLastError(), ws::ERROR_ACCESS_DENIED);
        // Asked for again (the gauge's start and its link both make it): one
        // block, counted once.
        EXPECT_EQ(ws::CreateFileMapping(c.block, 6156), 0u) << c.block;
        EXPECT_EQ(ws::TakeMappingFailures(), std::vector<std::string>{c.block});
        EXPECT_EQ(ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, c.block), 0u);
        EXPECT_EQ(ws::GetLastError(), ws::ERROR_ACCESS_DENIED);
        const std::string told = GetCapturedStderr();
        EXPECT_NE(told.find("refusing shared memory \"" + std::string(c.block) + "\" (/dev/shm" + object + "): " +
                            "it belongs to user " + std::to_string(ws::testing::unprivileged_uid())),
                  std::string::npos)
            << told;
        EXPECT_EQ(told.find("refusing", told.find("refusing") + 1), std::string::npos) << "told twice: " << told;
        EXPECT_TRUE(shmExists(object)) << "another user's object is not ours to remove";
        shm_unlink(object.c_str());
    }
}

TEST_F(PrivateObjects, AFolderNotOursAloneIsRefusedWithTheReason) {
    struct Case {
        const char* what;
        const char* reason;
        std::function<bool(const fs::path&)> plant;
    } cases[] = {
        {"ours, open to others", "other users have access to it (mode 0755)",
         [](const fs::path& f) { return mkdir(f.c_str(), 0700) == 0 && chmod(f.c_str(), 0755) == 0; }},
        {"a link to a folder of ours", "it is not a folder",
         [](const fs::path& f) { return symlink("/tmp", f.c_str()) == 0; }},
        {"another user's", "it belongs to user",
         [](const fs::path& f) {
             // Only root can put it in our private base folder (given to the user).
             return geteuid() == 0 && mkdir(f.c_str(), 0777) == 0 && chmod(f.c_str(), 0777) == 0 &&
                    chown(f.c_str(), ws::testing::unprivileged_uid(), ws::testing::unprivileged_uid()) == 0;
         }},
    };
    for (const Case& c : cases) {
        ws::setNamespace(xptest::uniqueNamespace());
        const fs::path folder = folderOf(ws::currentNamespace());
        if (!c.plant(folder)) {
            EXPECT_EQ(geteuid() == 0, false) << c.what << ": could not plant it";
            continue;
        }
        CaptureStderr();
        EXPECT_TRUE(ws::runtimeFolder().empty()) << c.what;
        EXPECT_EQ(ws::GlobalAddAtom("QNVLINKFMC"), 0) << c.what << ": no shared state without the folder";
        const std::string told = GetCapturedStderr();
        EXPECT_NE(told.find("refusing " + folder.string() + ": " + c.reason), std::string::npos) << c.what << ": " << told;
        std::error_code ec;
        fs::remove(folder, ec);  // the link itself, or the empty folder
    }
}

ws::ProgramStart lingerIn(const std::string& ns, const char* block);

using xptest::EnvSetting;

TEST_F(PrivateObjects, WithoutARuntimeDirectoryTheFolderIsMadeInTheHomeWhereNoOtherUserCanTakeIt) {
    char homeTemplate[] = "/tmp/xphomeXXXXXX";
    ASSERT_NE(mkdtemp(homeTemplate), nullptr);
    const fs::path home = homeTemplate;
    chmod(home.c_str(), 0755);  // as homes are
    const std::string ns = ws::currentNamespace();
    const fs::path planted = fs::path("/tmp") / ("av-" + ns);
    // Another user takes the shared place's name first.
    const bool plantedByOther = geteuid() == 0 && ws::testing::run_unprivileged([&] {
        return mkdir(planted.c_str(), 0700) == 0;
    }) == ws::testing::Unprivileged::passed;
    {
        EnvSetting noRuntime("XDG_RUNTIME_DIR", nullptr), ownHome("HOME", home.c_str());
        CaptureStderr();
        const fs::path folder = ws::runtimeFolder();
        const std::string told = GetCapturedStderr();
        EXPECT_EQ(folder, home / ".local" / "run" / ("av-" + ns)) << told;
        EXPECT_EQ(ws::runtimeBase(), home / ".local" / "run");
        struct stat st {};
        ASSERT_EQ(stat((home / ".local" / "run").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_NE(ws::GlobalAddAtom("QNVLINKFMC"), 0) << "the namespace works: " << told;
        EXPECT_EQ(told.find("refusing"), std::string::npos) << told;
        // A peer started now finds the same place.
        const ws::ProgramStart p = lingerIn(ns, "FM_H");
        ASSERT_GT(p.code, 32);
        EXPECT_TRUE(eventually([] { return shmExists(ws::posixObjectName("shm", "FM_H")); }));
        ::kill(p.pid, SIGTERM);
        EXPECT_EQ(ws::WaitProgram(p.pid, 10000), 0);
        ws::ShutdownWindows();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    if (plantedByOther) {
        EXPECT_TRUE(fs::is_directory(planted)) << "another user's folder is not ours to touch";
    }
    std::error_code ec;
    fs::remove(planted, ec);
    fs::remove_all(home, ec);
}

TEST_F(PrivateObjects, EveryFileOfTheFolderPlantedAsALinkOrOtherwiseIsRefusedAloud) {
    struct Use {
        const char* file;
        std::function<bool()> works;  // the use the file serves
    } uses[] = {
        {"members", [] { return !ws::runtimeFolder().empty(); }},
        {"state", [] { return ws::GlobalAddAtom("QNVLINKFMC") != 0; }},
        {"clock", [] { return ws::useSharedClockFollower(); }},
    };
    struct Plant {
        const char* what;
        const char* reason;
        std::function<bool(const fs::path&)> make;
    } plants[] = {
        {"a link to a file of ours", "it is a symbolic link",
         [](const fs::path& f) { return symlink("/etc/passwd", f.c_str()) == 0; }},
        {"a dangling link", "it is a symbolic link",
         [](const fs::path& f) { return symlink("/nonexistent-xp", f.c_str()) == 0; }},
        {"a FIFO", "it is not a regular file", [](const fs::path& f) { return mkfifo(f.c_str(), 0600) == 0; }},
        {"a folder", "Is a directory", [](const fs::path& f) { return mkdir(f.c_str(), 0700) == 0; }},
        {"a file open to others", "other users have access to it (mode 0644)",
         [](const fs::path& f) {
             const int fd = open(f.c_str(), O_CREAT | O_WRONLY, 0600);
             return fd >= 0 && fchmod(fd, 0644) == 0 && close(fd) == 0;
         }},
    };
    for (const Use& u : uses)
        for (const Plant& p : plants) {
            ws::ShutdownWindows();
            ws::detail::leaveSharedClock();
            ws::setNamespace(xptest::uniqueNamespace());
            const fs::path folder = folderOf(ws::currentNamespace());
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            const fs::path file = folder / u.file;
            ASSERT_TRUE(p.make(file)) << u.file << ", " << p.what;
            CaptureStderr();
            EXPECT_FALSE(u.works()) << u.file << ", " << p.what;
            const std::string told = GetCapturedStderr();
            EXPECT_NE(told.find("refusing " + file.string() + ": " + p.reason), std::string::npos)
                << u.file << ", " << p.what << ": " << told;
            ws::detail::leaveSharedClock();
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
}

// A peer in a namespace of its own (the test takes no part in it).
ws::ProgramStart lingerIn(const std::string& ns, const char* block) {
    const std::string mine = ws::currentNamespace();
    setenv("AV_NAMESPACE", ns.c_str(), 1);
    const ws::ProgramStart p = ws::ShellExecuteOpen(".\\XP_Peer.exe", std::string("linger T ") + block, XP_PEER_DIR);
    setenv("AV_NAMESPACE", mine.c_str(), 1);
    return p;
}

TEST_F(PrivateObjects, TheLastProcessRemovesItsNamespaceAndAKilledOnesIsTakenBack) {
    const std::string base = ws::currentNamespace();
    const std::string ended = base + "e", killed = base + "k", next = base + "n";
    const auto objectIn = [](const std::string& ns, const char* block) { return ws::objectPrefix(ns) + "shm." + block; };
    // Up once its block is whole: a peer killed while the block had no
    // header yet leaves what is taken back only when it is old.
    const auto up = [&](const std::string& ns, const char* block) {
        return eventually([&] { return fs::exists(folderOf(ns) / "members") && blockMade(objectIn(ns, block)); });
    };

    // Ended by a signal: the same road as a normal end.
    const ws::ProgramStart a = lingerIn(ended, "FM_A");
    ASSERT_GT(a.code, 32);
    ASSERT_TRUE(up(ended, "FM_A"));
    ::kill(a.pid, SIGTERM);
    EXPECT_EQ(ws::WaitProgram(a.pid, 10000), 0);
    EXPECT_FALSE(fs::exists(folderOf(ended)));
    EXPECT_FALSE(shmExists(objectIn(ended, "FM_A")));

    // Killed: its folder and block stay until a process starts.
    const ws::ProgramStart b = lingerIn(killed, "FM_B");
    ASSERT_GT(b.code, 32);
    ASSERT_TRUE(up(killed, "FM_B"));
    ::kill(b.pid, SIGKILL);
    ws::WaitProgram(b.pid, 10000);
    const ws::ProgramStart c = lingerIn(next, "FM_C");
    ASSERT_GT(c.code, 32);
    ASSERT_TRUE(up(next, "FM_C"));
    EXPECT_TRUE(eventually([&] { return !fs::exists(folderOf(killed)) && !shmExists(objectIn(killed, "FM_B")); }));
    ::kill(c.pid, SIGHUP);
    EXPECT_EQ(ws::WaitProgram(c.pid, 10000), 0);
    EXPECT_FALSE(fs::exists(folderOf(next)));
}

TEST_F(PrivateObjects, AProcessThatStaysKeepsTheNamespaceForTheOthers) {
    // This test takes part; a peer that ends leaves the folder to it.
    ASSERT_FALSE(ws::runtimeFolder().empty());
    const ws::ProgramStart p = lingerIn(ws::currentNamespace(), "FM_D");
    ASSERT_GT(p.code, 32);
    ASSERT_TRUE(eventually([] { return shmExists(ws::posixObjectName("shm", "FM_D")); }));
    ::kill(p.pid, SIGTERM);
    EXPECT_EQ(ws::WaitProgram(p.pid, 10000), 0);
    EXPECT_TRUE(fs::exists(ws::runtimeFolder() / "state"));
    EXPECT_FALSE(shmExists(ws::posixObjectName("shm", "FM_D")));
}

} // namespace
