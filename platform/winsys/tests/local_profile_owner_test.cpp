// Saves among users: the file replaced keeps its owner, group and mode
// whoever saves it, a link another user planted is not written through, and
// no other user's lock can hold a save; our own writer's lock holds it a
// bounded time, then the save says why it failed.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/winsys/file_replace.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/tests/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using ws::testing::unprivileged_gid;
using ws::testing::unprivileged_uid;

class ProfileOwners : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ws_profile_owner_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::permissions(dir_, fs::perms(0777));
    }
    void TearDown() override {
        ws::set_folder_lock_wait(std::chrono::milliseconds(5000));
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static std::string slurp(const fs::path& p) { return ws::read_file_bytes(p).value_or("<missing>"); }
    static void put(const fs::path& p, const std::string& bytes, mode_t mode) {
        std::ofstream(p, std::ios::binary) << bytes;
        ::chmod(p.c_str(), mode);
    }
    // Both writers a program saves with, on one file.
    static bool save(const fs::path& file, const char* value) {
        return ws::write_profile_string(file.string(), "General", "GPWS", value);
    }
    fs::path dir_;
};

// Root saves a user's file: it stays the user's (owner, group, mode), and
// the user's own next save works.
TEST_F(ProfileOwners, AFileReplacedKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "saving another user's file needs root";
    const fs::path file = dir_ / "ZELTA_ATR.CFG";
    for (const mode_t mode : {0600, 0640, 0664}) {
        SCOPED_TRACE(mode);
        put(file, "[General]\nGPWS=0\n", mode);
        ASSERT_EQ(::chown(file.c_str(), unprivileged_uid(), unprivileged_gid()), 0);
        EXPECT_TRUE(save(file, "1")) << ws::last_write_reason();
        EXPECT_TRUE(ws::write_file_atomically(file.string(), "[General]\nGPWS=2\n"));
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, unprivileged_uid());
        EXPECT_EQ(st.st_gid, unprivileged_gid());
        EXPECT_EQ(st.st_mode & 07777, mode);
        AV_EXPECT_UNPRIVILEGED([&] { return save(file, "3"); });
        EXPECT_EQ(slurp(file), "[General]\nGPWS=3\n");
        fs::remove(file);
    }
    // The owner's file in a group the owner is not in (root gave it): the
    // owner's save still works.
    put(file, "[General]\nGPWS=0\n", 0644);
    ASSERT_EQ(::chown(file.c_str(), unprivileged_uid(), 0), 0);
    AV_EXPECT_UNPRIVILEGED([&] { return save(file, "4"); });
    EXPECT_EQ(slurp(file), "[General]\nGPWS=4\n");
}

// A link another user planted under the file's name is not written through
// (the file it names stays as it was, the link stays); a link of our own is.
TEST_F(ProfileOwners, ALinkAnotherUserPlantedIsNotWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root to start as";
    const fs::path secret = dir_ / "root-only";
    put(secret, "[General]\nGPWS=secret\n", 0600);
    const struct {
        const char* what;
        fs::path link;
        fs::path to;
    } plants[] = {{"a link to a root-only file", dir_ / "ZELTA_ATR.CFG", secret},
                  {"a link to a link of ours", dir_ / "Navcomputer.cfg", dir_ / "own-link"}};
    fs::create_symlink(secret, dir_ / "own-link");
    for (const auto& p : plants) {
        SCOPED_TRACE(p.what);
        ASSERT_EQ(ws::testing::run_unprivileged([&] { return ::symlink(p.to.c_str(), p.link.c_str()) == 0; }),
                  ws::testing::Unprivileged::passed);
        EXPECT_FALSE(save(p.link, "1"));
        EXPECT_NE(ws::last_write_reason().find("it is a link that another user (" +
                                               std::to_string(unprivileged_uid()) + ") made"),
                  std::string::npos)
            << ws::last_write_reason();
        EXPECT_FALSE(ws::write_file_atomically(p.link.string(), "x"));
        EXPECT_EQ(slurp(secret), "[General]\nGPWS=secret\n");
        EXPECT_TRUE(fs::is_symlink(p.link));
    }
    EXPECT_TRUE(save(dir_ / "own-link", "2")) << "our own link is followed: " << ws::last_write_reason();
    EXPECT_EQ(slurp(secret), "[General]\nGPWS=2\n");
}

// A link in a folder on the way is followed only where this user or root
// made it: every writer refuses another user's, whichever folder of the path
// it stands for and wherever it leads, and writes nothing there; our own
// links and root's (absolute or relative, on the way or chained) are walked.
TEST_F(ProfileOwners, ALinkOnTheWayIsFollowedOnlyWhereThisUserOrRootMadeIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root to start as";
    const uid_t other = unprivileged_uid();
    const fs::path secret = dir_ / "root-only";
    fs::create_directories(secret / "deep");
    fs::permissions(secret, fs::perms(0700));
    // A folder of the other user's, where its links lie deeper in the path.
    fs::create_directories(dir_ / "sim");
    ASSERT_EQ(::chown((dir_ / "sim").c_str(), other, unprivileged_gid()), 0);
    const auto plant = [](const fs::path& to, const fs::path& link) {
        return ws::testing::run_unprivileged([&] { return ::symlink(to.c_str(), link.c_str()) == 0; }) ==
               ws::testing::Unprivileged::passed;
    };
    ASSERT_TRUE(plant(secret, dir_ / "Saved Plans"));
    ASSERT_TRUE(plant(secret, dir_ / "sim" / "Saved Plans"));
    ASSERT_TRUE(plant("../root-only", dir_ / "sim" / "relative"));
    ASSERT_TRUE(plant(secret / "deep", dir_ / "sim" / "to-deep"));
    fs::create_symlink(dir_ / "sim" / "Saved Plans", dir_ / "ours-to-theirs");  // ours, then theirs
    using Writer = bool (*)(const fs::path&);
    const struct {
        const char* name;
        Writer write;
    } writers[] = {
        {"write_profile_string", [](const fs::path& f) { return save(f, "1"); }},
        {"write_file_atomically", [](const fs::path& f) { return ws::write_file_atomically(f.string(), "PLAN"); }},
        {"delete_profile_key", [](const fs::path& f) { return ws::delete_profile_key(f.string(), "General", "GPWS"); }},
        {"delete_profile_section", [](const fs::path& f) { return ws::delete_profile_section(f.string(), "General"); }},
    };
    const struct {
        fs::path file;
        std::string link;  // the link named in the reason
    } refused[] = {
        {dir_ / "Saved Plans" / "PLANX.fmc", (dir_ / "Saved Plans").string()},
        {dir_ / "sim" / "Saved Plans" / "PLANX.fmc", (dir_ / "sim" / "Saved Plans").string()},
        {dir_ / "sim" / "relative" / "Navcomputer.cfg", (dir_ / "sim" / "relative").string()},
        {dir_ / "sim" / "to-deep" / "FMC.cfg", (dir_ / "sim" / "to-deep").string()},
        {dir_ / "ours-to-theirs" / "registry.ini", (dir_ / "sim" / "Saved Plans").string()},
    };
    for (const auto& w : writers) {
        for (const auto& r : refused) {
            SCOPED_TRACE(std::string(w.name) + " " + r.file.string());
            EXPECT_FALSE(w.write(r.file));
            EXPECT_EQ(ws::last_write_reason(), "its folder " + r.link + " is a link that another user (" +
                                                   std::to_string(other) + ") made; it is not written through");
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(secret), {}), 1) << "nothing written in the root-only folder";
    EXPECT_EQ(std::distance(fs::directory_iterator(secret / "deep"), {}), 0);

    // Root's own links, absolute and relative, on the way and chained (".."
    // is taken from the path's text, as the programs' paths are).
    fs::create_symlink(secret, dir_ / "own-abs");
    fs::create_symlink("root-only/deep", dir_ / "own-rel");
    fs::create_symlink(dir_ / "own-rel", dir_ / "own-chain");
    for (const fs::path& file : {dir_ / "own-abs" / "a.cfg", dir_ / "own-rel" / "b.cfg", dir_ / "own-chain" / "c.cfg",
                                 dir_ / "own-chain" / "x" / ".." / "d.cfg"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(save(file, "2")) << ws::last_write_reason();
        EXPECT_EQ(slurp(file.lexically_normal()), "[General]\r\nGPWS=2\r\n");
    }
    EXPECT_TRUE(fs::exists(secret / "a.cfg") && fs::exists(secret / "deep" / "b.cfg") &&
                fs::exists(secret / "deep" / "c.cfg") && fs::exists(secret / "deep" / "d.cfg"));

    // The other user walks its own links and root's, and is refused nothing
    // the system lets it write.
    fs::create_directories(dir_ / "theirs");
    ASSERT_EQ(::chown((dir_ / "theirs").c_str(), other, unprivileged_gid()), 0);
    fs::create_symlink(dir_ / "theirs", dir_ / "root-link");
    ASSERT_TRUE(plant(dir_ / "theirs", dir_ / "sim" / "own-link"));
    AV_EXPECT_UNPRIVILEGED([&] {
        const bool own = save(dir_ / "sim" / "own-link" / "d.cfg", "3");
        const bool roots = save(dir_ / "root-link" / "e.cfg", "4");
        // Root's link into the root-only folder leads where the system stops it.
        const bool stopped = !save(dir_ / "own-abs" / "f.cfg", "5") && ws::last_write_error() == ws::WriteError::failed;
        if (!own || !roots || !stopped) std::fprintf(stderr, "own %d root's %d stopped %d: %s\n", own, roots, stopped,
                                                     ws::last_write_reason().c_str());
        return own && roots && stopped;
    });
    EXPECT_EQ(slurp(dir_ / "theirs" / "d.cfg"), "[General]\r\nGPWS=3\r\n");
    EXPECT_EQ(slurp(dir_ / "theirs" / "e.cfg"), "[General]\r\nGPWS=4\r\n");
}

// Locks held against a save: another user's lock on the folder (which read
// access is enough to take) holds nothing; our own writer's lock holds the
// save a bounded time, which then fails with the reason and leaves the file.
TEST_F(ProfileOwners, NoLockHoldsASaveForever) {
    const fs::path file = dir_ / "Setupdesk.cfg";
    put(file, "[General]\nGPWS=0\n", 0644);
    // A process that holds a lock until it is killed.
    const auto holder = [](const std::function<int()>& lock) {
        int ready[2];
        if (::pipe(ready) != 0) return pid_t{-1};
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = lock();
            const char ok = fd >= 0 ? 1 : 0;
            (void)!::write(ready[1], &ok, 1);
            for (;;) ::pause();
        }
        char ok = 0;
        (void)!::read(ready[0], &ok, 1);
        ::close(ready[0]);
        ::close(ready[1]);
        return ok ? pid : pid_t{-1};
    };
    const auto end = [](pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    };
    ws::set_folder_lock_wait(std::chrono::milliseconds(300));
    const std::string folder = dir_.string();
    if (::geteuid() == 0) {
        const pid_t other = holder([&] {
            if (::setgid(unprivileged_gid()) != 0 || ::setuid(unprivileged_uid()) != 0) return -1;
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            const int lockFd = ::openat(fd, ".av-write.lock", O_RDONLY);  // ours: may not be opened
            return lockFd < 0 && fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? fd : -1;
        });
        ASSERT_GT(other, 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(save(file, "1")) << ws::last_write_reason();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300)) << "not waited for";
        end(other);
    }
    const pid_t own = holder([&] {
        const int fd = ::open((folder + "/.av-write.lock").c_str(), O_RDWR | O_CREAT, 0600);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? fd : -1;
    });
    ASSERT_GT(own, 0);
    const std::string before = slurp(file);
    EXPECT_FALSE(save(file, "2"));
    EXPECT_NE(ws::last_write_reason().find("another program is writing in its folder"), std::string::npos)
        << ws::last_write_reason();
    EXPECT_EQ(slurp(file), before);
    end(own);
    EXPECT_TRUE(save(file, "3")) << "a killed holder holds nothing: " << ws::last_write_reason();
    EXPECT_EQ(slurp(file), "[General]\nGPWS=3\n");
    EXPECT_FALSE(fs::exists(dir_ / ".av-write.lock")) << "the lock goes with its holder";
}

}  // namespace
