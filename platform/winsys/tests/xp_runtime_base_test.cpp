// Where the namespaces live, whatever the environment says: one instance
// lock per namespace wherever each process's runtime folder lies, a start
// that takes back only folders it made itself (whole), and nothing made in a
// home that is not this user's.
#include "platform/winsys/instance.h"
#include "platform/winsys/link_secret.h"
#include "platform/winsys/namespace.h"
#include "small_fs.h"
#include "unprivileged.h"
#include "xp_test_support.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

namespace {

namespace fs = std::filesystem;
using RuntimeBase = xptest::Isolated;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

using xptest::EnvSetting;

fs::path tempFolder(const char* stem, mode_t mode) {
    std::string t = std::string("/tmp/") + stem + "XXXXXX";
    if (!mkdtemp(t.data())) return {};
    chmod(t.c_str(), mode);
    return t;
}

// A second process of the namespace, started from another environment, is
// another instance whatever runtime folder that environment gives it.
TEST_F(RuntimeBase, OneInstanceLockPerNamespaceWhereverTheRuntimeFolderLies) {
    const fs::path session = tempFolder("xpsess", 0700), home = tempFolder("xphome", 0755);
    const fs::path work = tempFolder("xpcwd", 0700);
    fs::create_directory(work / "rel");
    chmod((work / "rel").c_str(), 0700);
    const struct Base {
        const char* what;
        const char* xdg;  // nullptr: unset
    } bases[] = {
        {"a session folder", session.c_str()},
        {"none (the home's)", nullptr},
        {"a relative one", "rel"},
        {"the home itself", home.c_str()},
        {"/tmp", "/tmp"},
    };
    EnvSetting ownHome("HOME", home.c_str());
    const fs::path cwd = fs::current_path();
    fs::current_path(work);
    // (Told once per process: asked first, in children of their own.)
    // A relative or foreign XDG_RUNTIME_DIR is not taken: the base stays
    // where it would be without it, and the reason is told.
    const struct {
        const char* xdg;
        const char* reason;
    } ignored[] = {{"rel", "it is not an absolute path"},
                   {"/tmp", "other users may write in it"},
                   {"/nonexistent-xp", "No such file or directory"}};
    for (const auto& c : ignored) {
        SCOPED_TRACE(c.xdg);
        const test_fs::ChildEnd end = test_fs::inChild([&] {
            setenv("XDG_RUNTIME_DIR", c.xdg, 1);
            return ws::runtimeBase() == home / ".local" / "run" ? 0 : 1;
        });
        EXPECT_TRUE(end.exited && end.code == 0) << end.err;
        EXPECT_NE(end.err.find(std::string("ignoring XDG_RUNTIME_DIR \"") + c.xdg + "\": " + c.reason),
                  std::string::npos)
            << end.err;
    }
    const test_fs::ChildEnd end = test_fs::inChild([] {
        setenv("XDG_RUNTIME_DIR", "rel\x1b]0;x\x07", 1);
        return ws::runtimeBase().empty() ? 1 : 0;
    });
    EXPECT_NE(end.err.find("rel\\x1B]0;x\\x07"), std::string::npos) << "escaped: " << end.err;
    EXPECT_EQ(end.err.find('\x1b'), std::string::npos);
    for (const Base& first : bases)
        for (const Base& second : bases) {
            SCOPED_TRACE(std::string(first.what) + " then " + second.what);
            ws::InstanceLock a, b;
            {
                EnvSetting x("XDG_RUNTIME_DIR", first.xdg);
                ASSERT_TRUE(a.acquire("XP_Twice.exe")) << a.error();
            }
            {
                EnvSetting x("XDG_RUNTIME_DIR", second.xdg);
                EXPECT_FALSE(b.acquire("XP_Twice.exe"));
                EXPECT_EQ(b.error(), "") << "another instance holds it";
                EXPECT_TRUE(ws::InstanceLock::isRunning("xp_twice"));
            }
            a.release();
            EnvSetting x("XDG_RUNTIME_DIR", second.xdg);
            EXPECT_FALSE(ws::InstanceLock::isRunning("xp_twice"));
            EXPECT_TRUE(b.acquire("XP_Twice.exe")) << "free once the first let go: " << b.error();
        }
    fs::current_path(cwd);
    for (const fs::path& p : {session, home, work}) {
        std::error_code ec;
        fs::remove_all(p, ec);
    }
}

// An instance lock object that another user planted, or that is open to
// others, is refused with the reason.
TEST_F(RuntimeBase, APlantedInstanceLockIsRefusedAloud) {
    std::string object;
    const struct {
        const char* what;
        const char* reason;
        std::function<bool()> plant;
    } plants[] = {
        {"another user's", "it belongs to user",
         [&] {
             return geteuid() == 0 && ws::testing::run_unprivileged([&] {
                        const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
                        return fd >= 0 && fchmod(fd, 0644) == 0 && close(fd) == 0;
                    }) == ws::testing::Unprivileged::passed;
         }},
        {"open to others", "other users have access to it (mode 0644)",
         [&] {
             const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
             return fd >= 0 && fchmod(fd, 0644) == 0 && close(fd) == 0;
         }},
        {"a link", "Too many levels of symbolic links",
         [&] { return symlink("/etc/passwd", ("/dev/shm" + object).c_str()) == 0; }},
    };
    int n = 0;
    for (const auto& p : plants) {
        SCOPED_TRACE(p.what);
        const std::string key = "xp_plant" + std::to_string(n++);
        object = ws::posixObjectName("lock", key);
        if (!p.plant()) {
            EXPECT_NE(geteuid(), 0u) << "could not plant it";
            continue;
        }
        CaptureStderr();
        ws::InstanceLock lock;
        EXPECT_FALSE(lock.acquire(key + ".exe"));
        const std::string told = GetCapturedStderr();
        EXPECT_NE(lock.error().find("is refused"), std::string::npos) << lock.error();
        EXPECT_NE(told.find("refusing the instance lock /dev/shm" + object + ": " + p.reason), std::string::npos) << told;
        EXPECT_TRUE(fs::exists(fs::symlink_status("/dev/shm" + object))) << "not ours to remove";
        if (std::string(p.what) == "another user's") {
            // Who made it, and how it is cleared.
            const passwd* pw = getpwuid(ws::testing::unprivileged_uid());
            EXPECT_NE(told.find("; user " + std::string(pw ? pw->pw_name : "") + ", " +
                                std::to_string(ws::testing::unprivileged_uid()) +
                                " made it, and only that user or root can remove it (rm /dev/shm" + object +
                                "); until then, start in another namespace (AV_NAMESPACE)"),
                      std::string::npos)
                << told;
        }
        unlink(("/dev/shm" + object).c_str());
    }
    // Root's locks where a user starts, in the user's own default namespace.
    // Under the name the user's programs computed before their names carried
    // the user's secret (all anyone needs to know: the program and the uid),
    // it no longer holds the user out.  Under the name with the secret (which
    // root can read; no other user can) the user may not even open it, and
    // is told who made it and how it is cleared.
    if (geteuid() == 0) {
        const std::string key = "xp_plant_root" + std::to_string(getpid());  // runs beside others of the machine
        const std::string ns = "u" + std::to_string(ws::testing::unprivileged_uid());
        const fs::path runtime = tempFolder("xplockuser", 0700), secrets = tempFolder("xplocksecret", 0700);
        const std::string secret = "0123456789abcdef0123456789abcdef";
        {
            std::ofstream(secrets / "link-secret") << secret << "\n";
        }
        for (const fs::path& p : {runtime, secrets, secrets / "link-secret"})
            ASSERT_EQ(chown(p.c_str(), ws::testing::unprivileged_uid(), ws::testing::unprivileged_gid()), 0);
        chmod((secrets / "link-secret").c_str(), 0600);
        const struct {
            const char* what;
            std::string object;
            bool refused;
        } plants[] = {
            {"the name without the secret", "/av." + ns + ".lock." + key, false},
            {"the name with the secret", "/av-" + secret + "." + ns + ".lock." + key, true},
        };
        for (const auto& p : plants) {
            SCOPED_TRACE(p.what);
            object = p.object;
            const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0);
            // Held, as a running program holds it: no start of root's
            // elsewhere on the machine takes it back meanwhile.
            ASSERT_EQ(flock(fd, LOCK_SH), 0);
            int pipeFds[2];
            ASSERT_EQ(pipe(pipeFds), 0);
            const auto ran = ws::testing::run_unprivileged([&] {
                setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
                ws::setLinkSecretFolder(secrets);
                ws::setNamespace(ns);
                ws::InstanceLock lock;
                const bool took = lock.acquire(key + ".exe");
                const std::string error = lock.error();
                (void)!write(pipeFds[1], error.data(), error.size());
                return took != p.refused;
            });
            close(pipeFds[1]);
            char buf[1024] = {};
            const ssize_t n = read(pipeFds[0], buf, sizeof buf - 1);
            close(pipeFds[0]);
            const std::string error(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
            EXPECT_EQ(ran, ws::testing::Unprivileged::passed) << error;
            if (p.refused)
                EXPECT_NE(error.find("this user may not open it; user root, 0 made it, and only that user or root can "
                                     "remove it (rm /dev/shm" + object + ")"),
                          std::string::npos)
                    << error;
            else
                EXPECT_EQ(error, "");
            shm_unlink(object.c_str());
            close(fd);
        }
        std::error_code ec;
        fs::remove_all(runtime, ec);
        fs::remove_all(secrets, ec);
    }
}

// What one start finds in a base the user keeps other things in: only the
// folders of ours (name, owner, mode, mark, contents) go, and they go whole.
TEST_F(RuntimeBase, AStartTakesBackOnlyItsOwnLeftoversAndThemWhole) {
    const fs::path base = tempFolder("xpbase", 0755);
    const std::string mark = "av namespace folder\n";
    const auto file = [](const fs::path& f, const std::string& text, mode_t mode) {
        std::ofstream(f) << text;
        chmod(f.c_str(), mode);
    };
    const auto socketAt = [](const fs::path& f) {
        const int s = socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", f.c_str());
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        close(s);
    };
    const auto folder = [&](const char* name, mode_t mode) {
        const fs::path f = base / name;
        fs::create_directory(f);
        chmod(f.c_str(), mode);
        return f;
    };
    const auto age = [](const fs::path& f) {
        const utimbuf old{std::time(nullptr) - 3600, std::time(nullptr) - 3600};
        utime(f.c_str(), &old);
    };
    int heldFd = -1;
    const struct Case {
        const char* name;
        bool goes;
        std::function<void(const fs::path&)> fill;
    } cases[] = {
        {"av-club", false, [&](const fs::path& f) { file(f / "members", "alice\nbob\n", 0600), file(f / "minutes", "x", 0600); }},
        {"av-unmarked", false,
         [&](const fs::path& f) { file(f / "members", "", 0600), file(f / "state", "mine", 0600); }},
        {"av-withnotes", false,
         [&](const fs::path& f) { file(f / "members", mark, 0600), file(f / "notes.txt", "mine", 0600); }},
        {"av-subfolder", false, [&](const fs::path& f) { file(f / "members", mark, 0600), fs::create_directory(f / "ep.12"); }},
        {"av-held", false,
         [&](const fs::path& f) {
             file(f / "members", mark, 0600);
             heldFd = open((f / "members").c_str(), O_RDONLY);
             flock(heldFd, LOCK_SH);
         }},
        {"av-bad.name", false, [&](const fs::path& f) { file(f / "members", mark, 0600); }},
        {"av-emptyfresh", false, [](const fs::path&) {}},
        {"av-leftover", true,
         [&](const fs::path& f) {
             file(f / "members", mark, 0600), file(f / "state", std::string(64, '\0'), 0600);
             file(f / "clock", "", 0600), file(f / "instance.navcomputer.lock", "", 0600);
             socketAt(f / "ep.4000000"), socketAt(f / "clk.4000000");
         }},
        {"av-emptyold", true, [&](const fs::path& f) { age(f); }},
        {"av-unmarkedalone", true, [&](const fs::path& f) { file(f / "members", "", 0600); }},
    };
    for (const Case& c : cases) c.fill(folder(c.name, 0700));
    const fs::path open = folder("av-open", 0755);
    file(open / "members", mark, 0600);
    age(base / "av-emptyold");
    // Beside them in /dev/shm: objects under our names that the user made
    // stay; a block left half made by a killed process goes.
    const std::string shmNs = "/dev/shm" + ws::objectPrefix("xpshm" + std::to_string(getpid())) + "shm.";
    const struct {
        std::string object;
        std::string bytes;
        mode_t mode;
        bool goes;
    } objects[] = {
        {shmNs + "open", "", 0644, false},
        {shmNs + "notes", "my notes", 0600, false},
        {shmNs + "halfmade", "", 0600, true},
    };
    for (const auto& o : objects) {
        file(o.object, o.bytes, o.mode);
        age(o.object);
    }
    const test_fs::ChildEnd end = test_fs::inChild([&] {
        setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
        ws::setNamespace(xptest::uniqueNamespace());
        const bool ok = !ws::runtimeFolder().empty();
        ws::leaveNamespaces();
        return ok ? 0 : 1;
    });
    EXPECT_TRUE(end.exited && end.code == 0) << end.err;
    for (const Case& c : cases) EXPECT_EQ(fs::exists(base / c.name), !c.goes) << c.name;
    for (const auto& o : objects) {
        EXPECT_EQ(fs::exists(o.object), !o.goes) << o.object << " " << end.err;
        unlink(o.object.c_str());
    }
    EXPECT_TRUE(fs::exists(open / "members"));
    std::ifstream in(base / "av-club" / "members");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "alice\nbob\n");
    close(heldFd);
    std::error_code ec;
    fs::remove_all(base, ec);
}

// A runtime folder given through a link (XDG_RUNTIME_DIR, ~/.local or
// ~/.local/run), this user's own: taken by its real path, so the namespace's
// folder is made there and goes with its last member, and a leftover is
// taken back, as in any other.  Another user's link is refused at the start.
TEST_F(RuntimeBase, ARuntimeFolderGivenThroughALinkIsCleanedThroughIt) {
    const fs::path top = tempFolder("xplink", 0700);
    fs::create_directories(top / "private");
    chmod((top / "private").c_str(), 0700);
    fs::create_directories(top / "home");
    fs::create_directories(top / "elsewhere" / "run");
    chmod((top / "elsewhere").c_str(), 0700);
    chmod((top / "elsewhere" / "run").c_str(), 0700);
    fs::create_symlink(top / "private", top / "xdg-link");
    fs::create_symlink(top / "elsewhere", top / "home" / ".local");
    const struct {
        const char* what;
        const char* xdg;  // nullptr: unset
        fs::path real;    // where the namespaces' folders are
    } cases[] = {
        {"XDG_RUNTIME_DIR a link", "xdg-link", top / "private"},
        {"~/.local a link", nullptr, top / "elsewhere" / "run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A leftover of a namespace whose members are gone.
        const fs::path leftover = c.real / "av-leftover";
        fs::create_directories(leftover);
        chmod(leftover.c_str(), 0700);
        std::ofstream(leftover / "members") << "av namespace folder\n";
        chmod((leftover / "members").c_str(), 0600);
        const std::string ns = xptest::uniqueNamespace();
        const std::string xdg = c.xdg ? (top / c.xdg).string() : std::string();
        const test_fs::ChildEnd end = test_fs::inChild([&] {
            if (c.xdg) setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
            else unsetenv("XDG_RUNTIME_DIR");
            setenv("HOME", (top / "home").c_str(), 1);
            ws::setNamespace(ns);
            const fs::path folder = ws::runtimeFolder();
            if (folder != c.real / ("av-" + ns)) {
                std::fprintf(stderr, "folder %s\n", folder.c_str());
                return 1;
            }
            if (!fs::exists(folder / "members")) return 2;
            ws::leaveNamespaces();
            return 0;
        });
        EXPECT_TRUE(end.exited && end.code == 0) << end.code << " " << end.err;
        EXPECT_FALSE(fs::exists(c.real / ("av-" + ns))) << "the namespace's folder goes with its last member";
        EXPECT_FALSE(fs::exists(leftover)) << "the leftover is taken back through the link";
    }
    if (geteuid() == 0) {
        // Another user's link, as the runtime folder or as ~/.local: refused
        // at the start, with the reason, and nothing made where it leads.
        fs::create_directories(top / "theirs");
        chmod(top.c_str(), 0777);
        const auto plant = [](const fs::path& to, const fs::path& link) {
            return ws::testing::run_unprivileged([&] { return symlink(to.c_str(), link.c_str()) == 0; }) ==
                   ws::testing::Unprivileged::passed;
        };
        ASSERT_TRUE(plant(top / "theirs", top / "their-xdg"));
        fs::remove(top / "home" / ".local");
        chmod((top / "home").c_str(), 0777);
        ASSERT_TRUE(plant(top / "theirs", top / "home" / ".local"));
        // Their link on the way, not at the end: refused as the writers
        // refuse it, wherever it lies.
        fs::create_directories(top / "theirs" / "sub" / "home");
        chmod((top / "theirs" / "sub").c_str(), 0700);
        const std::string their = "another user (" + std::to_string(ws::testing::unprivileged_uid()) + ") made";
        const struct {
            const char* what;
            fs::path xdg;  // empty: unset
            fs::path home;
            std::string told;
        } planted[] = {
            {"XDG_RUNTIME_DIR their link", top / "their-xdg", top / "home", "it is a link that " + their},
            {"~/.local their link", {}, top / "home", "it is a link that " + their},
            {"XDG_RUNTIME_DIR through their link", top / "their-xdg" / "sub", top / "home",
             "its folder " + (top / "their-xdg").string() + " is a link that " + their + "; it is not followed"},
            {"HOME through their link", {}, top / "their-xdg" / "sub" / "home",
             "its folder " + (top / "their-xdg").string() + " is a link that " + their + "; it is not followed"},
        };
        for (const auto& c : planted) {
            SCOPED_TRACE(c.what);
            const test_fs::ChildEnd end = test_fs::inChild([&] {
                if (!c.xdg.empty()) setenv("XDG_RUNTIME_DIR", c.xdg.c_str(), 1);
                else unsetenv("XDG_RUNTIME_DIR");
                setenv("HOME", c.home.c_str(), 1);
                if (!c.xdg.empty()) return ws::sessionRuntimeFolder().empty() ? 0 : 1;
                return ws::runtimeFolder().empty() ? 0 : 1;
            });
            EXPECT_TRUE(end.exited && end.code == 0) << end.err;
            EXPECT_NE(end.err.find(c.told), std::string::npos) << end.err;
        }
        fs::remove_all(top / "theirs" / "sub");
        EXPECT_TRUE(fs::is_empty(top / "theirs")) << "nothing made where their link leads";
    }
    std::error_code ec;
    fs::remove_all(top, ec);
}

// Root started with another user's HOME and no runtime directory: nothing is
// made in that home, and its owner's own start then works.
TEST_F(RuntimeBase, NothingIsMadeInAHomeThatIsNotThisUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "a home of another user needs root to make";
    const fs::path home = tempFolder("xpother", 0755);
    ASSERT_EQ(chown(home.c_str(), ws::testing::unprivileged_uid(), ws::testing::unprivileged_gid()), 0);
    const test_fs::ChildEnd end = test_fs::inChild([&] {
        unsetenv("XDG_RUNTIME_DIR");
        setenv("HOME", home.c_str(), 1);
        return ws::runtimeFolder().empty() ? 1 : 0;
    });
    EXPECT_TRUE(end.exited && end.code == 1) << end.err;
    EXPECT_NE(end.err.find("refusing " + home.string() + ": it is not this user's home folder"), std::string::npos)
        << end.err;
    EXPECT_TRUE(fs::is_empty(home)) << "nothing made there";
    const bool ownerStarts = ws::testing::run_unprivileged([&] {
        unsetenv("XDG_RUNTIME_DIR");
        setenv("HOME", home.c_str(), 1);
        ws::setNamespace(xptest::uniqueNamespace());
        const bool ok = !ws::runtimeFolder().empty();
        ws::leaveNamespaces();
        return ok;
    }) == ws::testing::Unprivileged::passed;
    EXPECT_TRUE(ownerStarts) << "the home's owner starts as before";
    std::error_code ec;
    fs::remove_all(home, ec);
}

} // namespace
