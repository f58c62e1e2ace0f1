// The user's link secret in every name in /dev/shm: names no other user can
// work out and take first, one secret for every program of the user
// wherever it was started from, and a secret file that is not ours alone or
// not a secret refused with the reason.
#include "platform/winsys/instance.h"
#include "platform/winsys/link_secret.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/program.h"
#include "platform/winsys/shared_memory.h"
#include "unprivileged.h"
#include "xp_test_support.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <regex>
#include <set>
#include <signal.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using xptest::EnvSetting;

const std::string kGoodSecret = "0123456789abcdef0123456789abcdef\n";

fs::path privateFolder() {
    std::string t = "/tmp/xpsecretXXXXXX";
    if (!mkdtemp(t.data())) return {};
    chmod(t.c_str(), 0700);
    return t;
}

void writeFile(const fs::path& file, const std::string& bytes, mode_t mode) {
    std::ofstream(file, std::ios::binary) << bytes;
    chmod(file.c_str(), mode);
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test keeps its secret in a folder of its own unless it asks for the
// user's.
class LinkSecret : public xptest::Isolated {
protected:
    void SetUp() override {
        xptest::Isolated::SetUp();
        folder_ = privateFolder();
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        xptest::Isolated::TearDown();
        ws::setLinkSecretFolder({});
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    fs::path folder_;
};

TEST_F(LinkSecret, NamesCarryTheSecretAndTwoSecretsGiveTwoNames) {
    const fs::path other = privateFolder();
    ws::setLinkSecretFolder(folder_);
    const std::string block = ws::posixObjectName("shm", "FM_Panel"), lock = ws::posixObjectName("lock", "simhost");
    const std::string secret = ws::linkSecret();
    const std::regex form("/av-[0-9a-f]{32}\\." + ws::currentNamespace() + "\\.shm\\.FM_Panel");
    EXPECT_TRUE(std::regex_match(block, form)) << block;
    EXPECT_EQ(block, "/av-" + secret + "." + ws::currentNamespace() + ".shm.FM_Panel");
    // Made once, kept: 32 digits and a line end, this user's alone.
    EXPECT_EQ(fileText(folder_ / "link-secret"), secret + "\n");
    struct stat st {};
    ASSERT_EQ(stat((folder_ / "link-secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder_), {}), std::vector<fs::path>{folder_ / "link-secret"})
        << "nothing left aside";

    ws::setLinkSecretFolder(other);
    EXPECT_NE(ws::linkSecret(), secret);
    EXPECT_NE(ws::posixObjectName("shm", "FM_Panel"), block);
    EXPECT_NE(ws::posixObjectName("lock", "simhost"), lock);
    ws::setLinkSecretFolder(folder_);
    EXPECT_EQ(ws::posixObjectName("shm", "FM_Panel"), block) << "a folder keeps its secret";
    std::error_code ec;
    fs::remove_all(other, ec);
}

// Several programs that start at once where there is no secret yet agree on
// one.
TEST_F(LinkSecret, FirstStartsAtOnceAgreeOnOneSecret) {
    constexpr int kStarts = 8;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kStarts; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            std::string why;
            const std::string secret = ws::loadLinkSecret(folder_, &why).value_or("refused: " + why);
            const std::string line = secret + "\n";
            (void)!write(out[1], line.data(), line.size());
            _exit(0);
        }
        children.push_back(pid);
    }
    close(out[1]);
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    std::string all;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    std::set<std::string> secrets;
    std::size_t lines = 0;
    for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1, ++lines)
        secrets.insert(all.substr(at, end - at));
    EXPECT_EQ(lines, static_cast<std::size_t>(kStarts)) << all;
    ASSERT_EQ(secrets.size(), 1u) << all;
    EXPECT_EQ(*secrets.begin() + "\n", fileText(folder_ / "link-secret"));
}

TEST_F(LinkSecret, ASecretFileNotOursAloneOrNotASecretIsRefusedWithTheReason) {
    fs::path folder, file;  // each case's own: a refusal is told once for each file
    const struct {
        const char* what;
        std::string reason;
        std::function<bool()> plant;
    } plants[] = {
        {"a link to a secret of ours", "it is a symbolic link",
         [&] {
             writeFile(folder / "mine", kGoodSecret, 0600);
             return symlink((folder / "mine").c_str(), file.c_str()) == 0;
         }},
        {"open to others", "other users have access to it (mode 0644)",
         [&] { return writeFile(file, kGoodSecret, 0644), true; }},
        {"another user's",
         "it belongs to user " + std::to_string(ws::testing::unprivileged_uid()) + ", not to this user (" +
             std::to_string(geteuid()) + ")",
         [&] {
             writeFile(file, kGoodSecret, 0600);
             return geteuid() == 0 &&
                    chown(file.c_str(), ws::testing::unprivileged_uid(), ws::testing::unprivileged_gid()) == 0;
         }},
        {"cut short", "it holds 5 bytes, not 33 (32 hexadecimal digits and a line end)",
         [&] { return writeFile(file, "0123\n", 0600), true; }},
        {"empty", "it holds 0 bytes, not 33 (32 hexadecimal digits and a line end)",
         [&] { return writeFile(file, "", 0600), true; }},
        {"too long", "it is too large (66 bytes, at most 33)",
         [&] { return writeFile(file, kGoodSecret + kGoodSecret, 0600), true; }},
        {"capitals", "it is not 32 hexadecimal digits (0-9, a-f) and a line end",
         [&] { return writeFile(file, "0123456789ABCDEF0123456789ABCDEF\n", 0600), true; }},
        {"no line end", "it is not 32 hexadecimal digits (0-9, a-f) and a line end",
         [&] { return writeFile(file, "0123456789abcdef0123456789abcdef0", 0600), true; }},
        {"a FIFO", "it is not a regular file", [&] { return mkfifo(file.c_str(), 0600) == 0; }},
        {"a folder", "it is a folder", [&] { return mkdir(file.c_str(), 0700) == 0; }},
    };
    int n = 0;
    for (const auto& p : plants) {
        SCOPED_TRACE(p.what);
        folder = folder_ / std::to_string(n++);
        file = folder / "link-secret";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        if (!p.plant()) {
            EXPECT_NE(geteuid(), 0u) << "could not plant it";
            continue;
        }
        std::string why;
        EXPECT_EQ(ws::loadLinkSecret(folder, &why), std::nullopt);
        EXPECT_EQ(why, file.string() + ": " + p.reason);

        // What the programs do without it: nothing is named, each use fails
        // with the reason told.
        ws::setLinkSecretFolder(folder);
        CaptureStderr();
        EXPECT_EQ(ws::posixObjectName("shm", "FM_Panel"), "");
        ws::TakeMappingFailures();
        EXPECT_EQ(ws::CreateFileMapping("FM_Panel", 108), 0u);
        EXPECT_EQ(ws::GetLastError(), ws::ERROR_ACCESS_DENIED);
        EXPECT_EQ(ws::TakeMappingFailures(), std::vector<std::string>{"FM_Panel"});
        EXPECT_EQ(ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, "FM_Panel"), 0u);
        ws::InstanceLock lock;
        EXPECT_FALSE(lock.acquire("XP_Secret.exe"));
        EXPECT_EQ(lock.error(), "the instance lock of \"xp_secret\" cannot be named: the link secret " + file.string() +
                                    ": " + p.reason);
        const std::string told = GetCapturedStderr();
        EXPECT_NE(told.find("refusing the link secret " + file.string() + ": " + p.reason +
                            "; no shared memory or instance lock can be named without it"),
                  std::string::npos)
            << told;
        EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << "what is there is not ours to replace";
    }
    // A folder others may use is no place for it.
    chmod(folder_.c_str(), 0755);
    std::string why;
    EXPECT_EQ(ws::loadLinkSecret(folder_, &why), std::nullopt);
    EXPECT_EQ(why, folder_.string() + ": other users have access to it (mode 0755)");
    EXPECT_FALSE(fs::exists(folder_ / "link-secret"));
}

// The user's own secret lies under the home the password database names:
// a program started with another $HOME finds the same one, and meets the
// others.
TEST_F(LinkSecret, EveryProgramOfTheUserFindsTheSameSecretWhateverItsHome) {
    ws::setLinkSecretFolder({});
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    const fs::path own = fs::path(pw->pw_dir) / ".local" / "state" / "av";
    const std::string secret = ws::linkSecret();
    ASSERT_FALSE(secret.empty()) << ws::linkSecretRefusal();
    EXPECT_EQ(ws::linkSecretFile(), own / "link-secret");
    EXPECT_EQ(fileText(own / "link-secret"), secret + "\n");
    struct stat st {};
    ASSERT_EQ(stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // A peer with a home of its own (the runtime folder kept, which the home
    // would otherwise move) makes a block this process opens.
    const fs::path elsewhere = privateFolder();
    const std::string base = ws::runtimeBase().string();
    ASSERT_FALSE(ws::runtimeFolder().empty());
    ws::ProgramStart peer;
    {
        EnvSetting home("HOME", elsewhere.c_str()), runtime("XDG_RUNTIME_DIR", base.c_str());
        EXPECT_EQ(ws::linkSecretFile(), own / "link-secret");
        peer = ws::ShellExecuteOpen(".\\XP_Peer.exe", "linger T FM_Meet", XP_PEER_DIR);
    }
    ASSERT_GT(peer.code, 32);
    ws::HANDLE h = 0;
    for (int i = 0; i < 1000 && h == 0; ++i) {
        h = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, "FM_Meet");
        if (h == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(h, 0u) << "the peer's block is found under the same name";
    if (h != 0) ws::CloseHandle(h);
    ::kill(peer.pid, SIGTERM);
    EXPECT_EQ(ws::WaitProgram(peer.pid, 10000), 0);
    std::error_code ec;
    fs::remove_all(elsewhere, ec);
}

// What anyone could name before (the namespace and the program, or the
// FSUIPC client's process id) is no longer ours: objects planted there, by
// another user or open to others, stand in no one's way.
TEST_F(LinkSecret, ObjectsPlantedUnderTheNamesWithoutTheSecretNoLongerBlock) {
    ws::setLinkSecretFolder({});
    const std::string ns = ws::currentNamespace();
    char pid[16];
    std::snprintf(pid, sizeof pid, "%X", static_cast<unsigned>(getpid()));
    const std::string fsuipc = "FSASMLIB:IPC:" + std::string(pid) + ":1";  // as the client names its area
    const std::vector<std::string> planted = {"/av." + ns + ".lock.xp_old", "/av." + ns + ".shm.FM_Old",
                                              "/av." + ns + ".shm.FSASMLIB=3AIPC=3A" + pid + "=3A1"};
    for (const std::string& object : planted) {
        const auto plant = [&] {
            const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
            return fd >= 0 && fchmod(fd, 0644) == 0 && close(fd) == 0;
        };
        // Another user's where there is one to be (root starts it), else one
        // of ours that others may use: either was refused under its name.
        ASSERT_TRUE(geteuid() == 0 ? ws::testing::run_unprivileged(plant) == ws::testing::Unprivileged::passed : plant())
            << object;
    }
    CaptureStderr();
    ws::InstanceLock lock;
    EXPECT_TRUE(lock.acquire("XP_Old.exe")) << lock.error();
    const ws::HANDLE block = ws::CreateFileMapping("FM_Old", 64);
    EXPECT_NE(block, 0u);
    const ws::HANDLE link = ws::CreateFileMapping(fsuipc, 64);
    EXPECT_NE(link, 0u);
    EXPECT_EQ(ws::GetLastError(), ws::ERROR_SUCCESS);
    const std::string told = GetCapturedStderr();
    EXPECT_EQ(told.find("refusing"), std::string::npos) << told;
    if (block) ws::CloseHandle(block);
    if (link) ws::CloseHandle(link);
    lock.release();
    for (const std::string& object : planted) {
        EXPECT_TRUE(fs::exists("/dev/shm" + object)) << "not ours to remove: " << object;
        shm_unlink(object.c_str());
    }
}

} // namespace
