// The programs' one reader over every kind of file that may lie where a file
// is expected: a regular file within the limit is read whole (through a link
// too), anything else is refused with the reason, opened without waiting
// and never read past the limit (a sparse file of gigabytes is not taken
// in: its size is looked at first).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/winsys/file_read.h"
#include "unprivileged.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kLimit = 64;

struct Folder {
    Folder() {
        std::string t = (fs::temp_directory_path() / "file-read-XXXXXX").string();
        path = ::mkdtemp(t.data());
        ::chmod(path.c_str(), 0755);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void write(const fs::path& f, const std::string& bytes) { std::ofstream(f, std::ios::binary) << bytes; }

std::string too_large(std::uint64_t size) {
    return "is too large (" + std::to_string(size) + " bytes, at most " + std::to_string(kLimit) + ")";
}

TEST(FileRead, EveryKindOfFileInAFilesPlace) {
    const struct {
        const char* kind;
        std::function<bool(const fs::path&)> plant;
        std::string reason;  // empty: read, giving `read`
        std::string read;
    } cases[] = {
        {"regular", [](const fs::path& f) { return write(f, "text"), true; }, "", "text"},
        {"empty", [](const fs::path& f) { return write(f, ""), true; }, "", ""},
        {"at the limit", [](const fs::path& f) { return write(f, std::string(kLimit, 'x')), true; }, "",
         std::string(kLimit, 'x')},
        {"a byte past the limit", [](const fs::path& f) { return write(f, std::string(kLimit + 1, 'x')), true; },
         too_large(kLimit + 1), ""},
        {"sparse, 3 GB",
         [](const fs::path& f) {
             write(f, "");
             fs::resize_file(f, std::uintmax_t{3} << 30);
             return true;
         },
         too_large(std::uint64_t{3} << 30), ""},
        {"folder", [](const fs::path& f) { return fs::create_directory(f); }, "is a folder", ""},
        {"FIFO", [](const fs::path& f) { return ::mkfifo(f.c_str(), 0600) == 0; }, "is not a regular file", ""},
        {"socket",
         [](const fs::path& f) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             std::snprintf(a.sun_path, sizeof a.sun_path, "%s", f.c_str());
             const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
             ::close(s);
             return ok;
         },
         "is not a regular file", ""},
        {"link to /dev/zero", [](const fs::path& f) { return ::symlink("/dev/zero", f.c_str()) == 0; },
         "is not a regular file", ""},
        {"link to /dev/tty", [](const fs::path& f) { return ::symlink("/dev/tty", f.c_str()) == 0; }, "", ""},
        {"link to a regular file",
         [](const fs::path& f) {
             write(f.string() + ".real", "behind");
             return ::symlink((f.string() + ".real").c_str(), f.c_str()) == 0;
         },
         "", "behind"},
        {"link to a folder", [](const fs::path& f) { return ::symlink("/", f.c_str()) == 0; }, "is a folder", ""},
        {"link to nothing", [](const fs::path& f) { return ::symlink("/nonexistent-av", f.c_str()) == 0; },
         "no such file", ""},
        {"missing", [](const fs::path&) { return true; }, "no such file", ""},
        {"under a file", [](const fs::path& f) { return write(f.parent_path() / "plain", ""), true; }, "no such file",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Folder folder;
        fs::path file = folder.path / "input";
        if (std::string(c.kind) == "under a file") file = folder.path / "plain" / "input";
        ASSERT_TRUE(c.plant(file));
        std::string why;
        const std::optional<std::string> bytes = ws::read_regular_file(file, &why, kLimit);
        if (std::string(c.kind) == "link to /dev/tty") {
            // No terminal here, or one that is no regular file: refused, and
            // never made this process's terminal.
            EXPECT_FALSE(bytes.has_value());
            continue;
        }
        EXPECT_EQ(bytes.has_value(), c.reason.empty()) << why;
        if (bytes) {
            EXPECT_EQ(*bytes, c.read);
        } else {
            EXPECT_EQ(why, c.reason);
        }
        EXPECT_EQ(ws::unreadable_reason(file, kLimit), c.reason);
        const auto image = ws::read_file_image(file, &why, kLimit);
        EXPECT_EQ(image.has_value(), c.reason.empty());
        std::uint64_t size = 0;
        const int fd = ws::open_regular_file(file, kLimit, size, &why);
        EXPECT_EQ(fd >= 0, c.reason.empty());
        if (fd >= 0) {
            EXPECT_EQ(size, c.read.size());
            ::close(fd);
        }
    }
}

// A file this user may not open: the system's reason, told as such.
TEST(FileRead, AFileThisUserMayNotOpenIsToldSo) {
    Folder folder;
    const fs::path file = folder.path / "secret";
    write(file, "x");
    ::chmod(file.c_str(), 0600);
    const auto ran = ws::testing::run_unprivileged([&] {
        std::string why;
        const bool refused = !ws::read_regular_file(file, &why, kLimit) && why == "cannot be opened: Permission denied";
        if (!refused) std::fprintf(stderr, "why: %s\n", why.c_str());
        return refused || (::geteuid() == ::getuid() && ::access(file.c_str(), R_OK) == 0);
    });
    EXPECT_NE(ran, ws::testing::Unprivileged::failed);
}

// The head of a file of any size: at most the bytes asked for.
TEST(FileRead, TheHeadOfAFileOfAnySize) {
    Folder folder;
    const fs::path file = folder.path / "big";
    write(file, "0123456789");
    fs::resize_file(file, std::uintmax_t{3} << 30);
    std::string why;
    EXPECT_EQ(ws::read_file_head(file, 4, &why), std::optional<std::string>("0123"));
    EXPECT_EQ(ws::read_file_head(folder.path, 4, &why), std::nullopt);
    EXPECT_EQ(why, "is a folder");
    ::mkfifo((folder.path / "fifo").c_str(), 0600);
    EXPECT_EQ(ws::read_file_head(folder.path / "fifo", 4, &why), std::nullopt);
    EXPECT_EQ(why, "is not a regular file");
}

}  // namespace
