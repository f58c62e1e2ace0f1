// The limits of the machine under the namespace: a full /dev/shm or a full
// runtime folder, a file-size limit, a path too long for a socket address, a
// home whose folders were planted, and a lock that cannot be taken.  Each
// fails at the named step, never as a signal later.
#include "platform/winsys/atoms.h"
#include "platform/winsys/instance.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/process_start.h"
#include "platform/winsys/program.h"
#include "platform/winsys/shared_clock.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/windows.h"
#include "small_fs.h"
#include "unprivileged.h"
#include "xp_test_support.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Limits = xptest::Isolated;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

using test_fs::ChildEnd;
using test_fs::fill;
using test_fs::smallTmpfs;

// Runs body in a child process that leaves its namespaces at its end.
ChildEnd inChild(const std::function<int()>& body) {
    return test_fs::inChild([&] {
        const int rc = body();
        std::fflush(nullptr);
        ws::leaveNamespaces();
        return rc;
    });
}

TEST_F(Limits, BlocksOnAFullDevShmFailAtTheirCreationNamedNeverBySigbus) {
    const struct {
        const char* block;
        std::uint32_t size;
    } blocks[] = {{"FM_Panel", 108}, {"FM_Change", 472}, {"FM_Flight_Plan", 60000}, {"FM_Big", 4u << 20}};
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.block);
        const ChildEnd end = inChild([&] {
            if (!smallTmpfs("/dev/shm")) return 77;
            fill("/dev/shm");
            const ws::HANDLE h = ws::CreateFileMapping(b.block, b.size);
            if (h != 0) {
                // Had it been made, the pages would be ours: write them all.
                auto* p = static_cast<char*>(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
                if (p) std::memset(p, 1, b.size);
                return 1;
            }
            if (ws::GetLastError() != ws::ERROR_NOT_ENOUGH_MEMORY) return 2;
            // The program that needs its blocks learns which it could not make.
            return ws::TakeMappingFailures() == std::vector<std::string>{b.block} ? 0 : 3;
        });
        if (end.exited && end.code == 77) GTEST_SKIP() << "no private tmpfs for /dev/shm (needs root)";
        ASSERT_TRUE(end.exited) << "ended by signal " << end.code << ": " << end.err;
        EXPECT_EQ(end.code, 0) << end.err;
        EXPECT_NE(end.err.find(std::string("cannot make shared memory \"") + b.block + "\""), std::string::npos) << end.err;
        EXPECT_NE(end.err.find("No space left on device"), std::string::npos) << end.err;
    }
}

TEST_F(Limits, AFullRuntimeFolderFailsItsMappedFilesNamedNeverBySigbus) {
    const struct {
        const char* what;
        const char* file;
        std::function<bool()> use;  // true when the use worked
    } uses[] = {
        {"the window registry", "state", [] { return ws::GlobalAddAtom("QNVLINKFMC") != 0; }},
        {"the shared clock", "clock", [] { return ws::useSharedClockMaster() != nullptr; }},
    };
    for (const auto& u : uses) {
        SCOPED_TRACE(u.what);
        const ChildEnd end = inChild([&] {
            const fs::path runtime = fs::temp_directory_path() / ("xpfull" + std::to_string(getpid()));
            fs::create_directories(runtime);
            if (!smallTmpfs(runtime.c_str())) return 77;
            chmod(runtime.c_str(), 0700);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            if (ws::runtimeFolder().empty()) return 3;  // an empty folder and file still fit
            fill(runtime);
            return u.use() ? 1 : 0;
        });
        if (end.exited && end.code == 77) GTEST_SKIP() << "no private tmpfs (needs root)";
        ASSERT_TRUE(end.exited) << "ended by signal " << end.code << ": " << end.err;
        EXPECT_EQ(end.code, 0) << end.err;
        EXPECT_NE(end.err.find(std::string("cannot use ")), std::string::npos) << end.err;
        EXPECT_NE(end.err.find(std::string("/") + u.file + ": no room for its"), std::string::npos) << end.err;
    }
}

// Under a file-size limit (ulimit -f) the same steps fail with "File too
// large" and the program goes on to say so, instead of SIGXFSZ ending it.
TEST_F(Limits, AFileSizeLimitFailsTheWriteNamedInsteadOfEndingTheProgram) {
    const struct {
        const char* what;
        std::function<bool()> use;
    } uses[] = {
        {"a block", [] { return ws::CreateFileMapping("FM_Flight_Plan", 60000) != 0; }},
        {"a file", [] {
             std::ofstream out(fs::temp_directory_path() / ("xpfsize" + std::to_string(getpid())));
             out << std::string(100000, 'x');
             out.close();
             fs::remove(fs::temp_directory_path() / ("xpfsize" + std::to_string(getpid())));
             return !out.fail();
         }},
    };
    for (const auto& u : uses) {
        SCOPED_TRACE(u.what);
        const ChildEnd end = inChild([&] {
            ws::prepareProcess();
            const rlimit small{16384, 16384};
            if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 3;
            return u.use() ? 1 : 0;
        });
        ASSERT_TRUE(end.exited) << "ended by signal " << end.code << ": " << end.err;
        EXPECT_EQ(end.code, 0) << end.err;
    }
}

// A home so long that the namespace's sockets would pass the 108 bytes of a
// socket address: messages go between processes all the same.
TEST_F(Limits, MessagesReachAProcessUnderARuntimeFolderPastTheSocketAddressLength) {
    const fs::path runtime = fs::temp_directory_path() / ("xplong" + std::to_string(getpid())) /
                             std::string(60, 'd') / std::string(60, 'e');
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ASSERT_GT((ws::runtimeFolder() / "ep.4194304").string().size(), 108u);
    const ws::ProgramStart p = ws::ShellExecuteOpen(".\\XP_Peer.exe", "window LONGPATH", XP_PEER_DIR);
    ASSERT_GT(p.code, 32);
    ws::HWND peer = 0;
    for (int i = 0; i < 500 && peer == 0; ++i) {
        peer = ws::FindWindow("XPPEER", "LONGPATH");
        if (peer == 0) usleep(10000);
    }
    ASSERT_NE(peer, 0u);
    CaptureStderr();
    EXPECT_EQ(ws::SendMessage(peer, ws::WM_USER, 0, 0), 77);
    ws::PostMessage(peer, ws::WM_CLOSE, 0, 0);
    EXPECT_EQ(ws::WaitProgram(p.pid, 10000), 0);
    const std::string told = GetCapturedStderr();
    EXPECT_EQ(told, "");
    ws::ShutdownWindows();
    old ? setenv("XDG_RUNTIME_DIR", saved.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("xplong" + std::to_string(getpid())), ec);
}

// Without a runtime directory the folders are made in the home: every
// folder on the way is checked.  A link of this user's there is followed
// once and the folder it leads to checked as the name's own: one open to
// others (a place another user chose) is refused, nothing made in it (an
// own link to a private folder is taken: RuntimeBase's link test).
TEST_F(Limits, APlantedLocalFolderOrLinkInTheHomeIsRefusedAndNotFollowed) {
    const struct {
        const char* what;
        const char* reason;  // nullptr: taken
        std::function<bool(const fs::path& home, const fs::path& elsewhere)> plant;
    } cases[] = {
        {"~/.local a link", ".local: other users may write in it",
         [](const fs::path& h, const fs::path& e) { return symlink(e.c_str(), (h / ".local").c_str()) == 0; }},
        {"~/.local/run a link", ".local/run: other users have access to it (mode 0777)",
         [](const fs::path& h, const fs::path& e) {
             return mkdir((h / ".local").c_str(), 0755) == 0 && symlink(e.c_str(), (h / ".local" / "run").c_str()) == 0;
         }},
        {"~/.local a file", ".local: it is not a folder (a link or a file)",
         [](const fs::path& h, const fs::path&) { return std::ofstream(h / ".local").good(); }},
        {"~/.local open to others' writes", ".local: other users may write in it",
         [](const fs::path& h, const fs::path&) {
             return mkdir((h / ".local").c_str(), 0700) == 0 && chmod((h / ".local").c_str(), 0777) == 0;
         }},
        {"~/.local another user's", ".local: it belongs to user",
         [](const fs::path& h, const fs::path&) {
             return geteuid() == 0 && mkdir((h / ".local").c_str(), 0755) == 0 &&
                    chown((h / ".local").c_str(), ws::testing::unprivileged_uid(), ws::testing::unprivileged_uid()) == 0;
         }},
        {"~/.local as homes have it (0755)", nullptr,
         [](const fs::path& h, const fs::path&) { return mkdir((h / ".local").c_str(), 0755) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char homeTemplate[] = "/tmp/xphomeXXXXXX", elsewhereTemplate[] = "/tmp/xpelseXXXXXX";
        ASSERT_NE(mkdtemp(homeTemplate), nullptr);
        ASSERT_NE(mkdtemp(elsewhereTemplate), nullptr);
        const fs::path home = homeTemplate, elsewhere = elsewhereTemplate;
        chmod(elsewhere.c_str(), 0777);  // a place another user chose
        if (!c.plant(home, elsewhere)) {
            EXPECT_NE(geteuid(), 0u) << "could not plant it";
        } else {
            const ChildEnd end = inChild([&] {
                unsetenv("XDG_RUNTIME_DIR");
                setenv("HOME", home.c_str(), 1);
                return ws::runtimeFolder().empty() ? 1 : 0;
            });
            ASSERT_TRUE(end.exited);
            if (c.reason) {
                EXPECT_EQ(end.code, 1) << end.err;
                EXPECT_NE(end.err.find("refusing " + home.string() + "/" + c.reason), std::string::npos) << end.err;
                EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing made where the link leads";
            } else {
                EXPECT_EQ(end.code, 0) << end.err;
                EXPECT_TRUE(fs::is_directory(home / ".local" / "run")) << end.err;
            }
        }
        std::error_code ec;
        fs::remove_all(home, ec);
        fs::remove_all(elsewhere, ec);
    }
}

// A lock that another instance holds is "already running"; one that cannot
// be taken at all says why.
TEST_F(Limits, AnInstanceLockTellsAnotherInstanceFromAnError) {
    ws::InstanceLock first;
    ASSERT_TRUE(first.acquire("Navcomputer72-500"));
    ws::InstanceLock second;
    EXPECT_FALSE(second.acquire("Navcomputer72-500"));
    EXPECT_EQ(second.error(), "") << "another instance holds it";

    ws::setNamespace(xptest::uniqueNamespace());
    const fs::path folder = ws::runtimeBase() / ("av-" + ws::currentNamespace());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    chmod(folder.c_str(), 0777);
    CaptureStderr();
    ws::InstanceLock refused;
    EXPECT_FALSE(refused.acquire("Navcomputer72-500"));
    const std::string told = GetCapturedStderr();
    EXPECT_NE(refused.error().find("is refused"), std::string::npos) << refused.error();
    EXPECT_NE(told.find("refusing " + folder.string()), std::string::npos) << told;
    rmdir(folder.c_str());
}

} // namespace
