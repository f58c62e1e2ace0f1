// Writing profile files: edits keep every other byte, the file is replaced
// atomically, and failures leave the old file intact.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/winsys/profile.h"
#include "platform/winsys/registry.h"
#include "platform/winsys/tests/unprivileged.h"

namespace {

struct EditCase {
    const char* what;
    const char* before;
    enum class Op { set, remove_key, remove_section } op;
    const char* section;
    const char* key;
    const char* value;
    const char* after;  // nullptr: the edit is refused and nothing changes
};

using Op = EditCase::Op;

const EditCase kEditCases[] = {
    {"replace in place keeps layout", "; options\r\n[General]\r\nGPWS = 0 \r\nTCAS=1\r\n", Op::set, "general",
     "gpws", "1", "; options\r\n[General]\r\nGPWS = 1\r\nTCAS=1\r\n"},
    {"replace keeps the old key's spelling", "[s]\n  Key=old\n", Op::set, "S", "KEY", "new", "[s]\n  Key=new\n"},
    {"replace the first of duplicate keys", "[s]\nk=1\nk=2\n", Op::set, "s", "k", "9", "[s]\nk=9\nk=2\n"},
    {"replace in the first of duplicate sections", "[s]\nk=1\n[s]\nk=2\n", Op::set, "s", "k", "9",
     "[s]\nk=9\n[s]\nk=2\n"},
    {"replace a value with comment text", "[W]\nempty_weight = 24690.0 // basic\n", Op::set, "W",
     "empty_weight", "25000", "[W]\nempty_weight = 25000\n"},
    {"new key after the section's last entry", "[a]\nx=1\n\n; about b\n[b]\ny=2\n", Op::set, "a", "z", "3",
     "[a]\nx=1\nz=3\n\n; about b\n[b]\ny=2\n"},
    {"new key in an empty section", "[a]\n[b]\n", Op::set, "a", "z", "3", "[a]\nz=3\n[b]\n"},
    {"new key takes CRLF", "[a]\r\nx=1\r\n", Op::set, "a", "y", "2", "[a]\r\nx=1\r\ny=2\r\n"},
    {"new key after a last line without line end", "[a]\nx=1", Op::set, "a", "y", "2", "[a]\nx=1\ny=2\n"},
    {"new section at the end", "[a]\nx=1\n", Op::set, "b", "y", "2", "[a]\nx=1\n[b]\ny=2\n"},
    {"new section in an empty file uses CRLF", "", Op::set, "General", "GPWS", "1", "[General]\r\nGPWS=1\r\n"},
    {"new section after text without line end", "; c", Op::set, "s", "k", "v", "; c\r\n[s]\r\nk=v\r\n"},
    {"header with comment and missing ]", "[W] // x\nk=1\n[V\n", Op::set, "v", "k", "2",
     "[W] // x\nk=1\n[V\nk=2\n"},
    {"value bytes pass through", "[s]\n", Op::set, "s", "k", "\"M\xFCnchen\" ; x", "[s]\nk=\"M\xFCnchen\" ; x\n"},
    {"unknown lines kept", "junk\n[s]\nnot a key\nk=1\n", Op::set, "s", "k", "2", "junk\n[s]\nnot a key\nk=2\n"},
    {"refuse line break in value", "[s]\nk=1\n", Op::set, "s", "k", "a\nb", nullptr},
    {"refuse carriage return in key", "[s]\n", Op::set, "s", "k\rx", "1", nullptr},
    {"refuse = in key", "[s]\n", Op::set, "s", "a=b", "1", nullptr},
    {"refuse ; at key start", "[s]\n", Op::set, "s", ";k", "1", nullptr},
    {"refuse [ at key start", "[s]\n", Op::set, "s", "[k", "1", nullptr},
    {"refuse ] in section", "", Op::set, "a]b", "k", "1", nullptr},
    {"refuse empty names", "", Op::set, " ", "k", "1", nullptr},
    {"delete key", "[s]\r\na=1\r\nb=2\r\n", Op::remove_key, "S", "A", nullptr, "[s]\r\nb=2\r\n"},
    {"delete last key without line end", "[s]\na=1\nb=2", Op::remove_key, "s", "b", nullptr, "[s]\na=1\n"},
    {"delete missing key changes nothing", "[s]\na=1\n", Op::remove_key, "s", "b", nullptr, "[s]\na=1\n"},
    {"delete section up to the next", "; top\n[a]\nx=1\n; in a\n\n[b]\ny=2\n", Op::remove_section, "A", nullptr,
     nullptr, "; top\n[b]\ny=2\n"},
    {"delete last section", "[a]\nx=1\n[b]\ny=2\n", Op::remove_section, "b", nullptr, nullptr, "[a]\nx=1\n"},
    {"delete section keeps byte-order mark", "\xEF\xBB\xBF[a]\nx=1\n[b]\n", Op::remove_section, "a", nullptr,
     nullptr, "\xEF\xBB\xBF[b]\n"},
};

TEST(ProfileEdit, EditsKeepEveryOtherByte) {
    for (const EditCase& c : kEditCases) {
        ws::IniDocument doc{std::string(c.before)};
        bool ok = false;
        switch (c.op) {
            case Op::set: ok = doc.set(c.section, c.key, c.value); break;
            case Op::remove_key: ok = doc.remove_key(c.section, c.key); break;
            case Op::remove_section: ok = doc.remove_section(c.section); break;
        }
        if (c.after == nullptr) {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_EQ(doc.bytes(), c.before) << c.what;
        } else {
            EXPECT_EQ(doc.bytes(), c.after) << c.what;
        }
    }
}

TEST(ProfileEdit, WrittenValuesReadBack) {
    ws::IniDocument doc;
    const char* values[] = {"", "x", "a=b", "5 ; five", "// c", "'q'", "M\xFC\x80"};
    int n = 0;
    for (const char* v : values) {
        const std::string key = "k" + std::to_string(n++);
        ASSERT_TRUE(doc.set("s", key, v));
        EXPECT_EQ(doc.get("s", key), (std::string(v) == "'q'" ? std::string("q") : std::string(v))) << v;
    }
}

class ProfileWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("ws_profile_write_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        ws::inject_write_fault(ws::WriteFault::none);
        std::filesystem::remove_all(dir_);
    }

    static std::string slurp(const std::filesystem::path& p) {
        return ws::read_file_bytes(p).value_or("<missing>");
    }
    void put(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::size_t files_in_dir() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++n;
        return n;
    }

    std::filesystem::path dir_;
};

TEST_F(ProfileWriteTest, CreatesFileAndSectionButNotTheFolder) {
    const std::string file = (dir_ / "ZELTA_ATR.CFG").string();
    EXPECT_TRUE(ws::write_profile_string(file, "General", "VSI.1", "0"));
    EXPECT_TRUE(ws::write_profile_string(file, "General", "ColdDark", "1"));
    EXPECT_EQ(slurp(file), "[General]\r\nVSI.1=0\r\nColdDark=1\r\n");
    EXPECT_EQ(ws::get_profile_int(file, "general", "colddark", 0), 1);

    // Writing into a folder that does not exist fails and creates nothing.
    const std::string nested = (dir_ / "Aircraft" / "Zelta" / "Loadsheet.dat").string();
    EXPECT_FALSE(ws::write_profile_string(nested, "ATR 42-300", "PaxWeight", "84"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Aircraft"));

    // Deleting from a missing file succeeds without creating it.
    EXPECT_TRUE(ws::delete_profile_key((dir_ / "none.ini").string(), "s", "k"));
    EXPECT_TRUE(ws::delete_profile_section((dir_ / "none.ini").string(), "s"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "none.ini"));
    EXPECT_EQ(files_in_dir(), 1u);
}

TEST_F(ProfileWriteTest, WritesResolveTheNameAndKeepPermissions) {
    const std::filesystem::path real = dir_ / "Navcomputer.cfg";
    put(real, "[FMC_SIZE]\nWidth=7620\n");
    std::filesystem::permissions(real, std::filesystem::perms(0640));
    EXPECT_TRUE(ws::write_profile_string((dir_ / "NAVCOMPUTER.CFG").string(), "fmc_size", "width", "3810"));
    EXPECT_EQ(slurp(real), "[FMC_SIZE]\nWidth=3810\n");
    EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms(0640));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "NAVCOMPUTER.CFG"));

    // A symbolic link keeps pointing at the file it names.
    const std::filesystem::path link = dir_ / "link.cfg";
    std::filesystem::create_symlink(real, link);
    EXPECT_TRUE(ws::write_profile_string(link.string(), "FMC_SIZE", "Height", "5760"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(slurp(real), "[FMC_SIZE]\nWidth=3810\nHeight=5760\n");
}

TEST_F(ProfileWriteTest, FailedWriteLeavesOldFileIntact) {
    const std::filesystem::path file = dir_ / "aircraft.cfg";
    const std::string old = "[WEIGHT_AND_BALANCE]\r\nstation_load.0 = 170, 11, -1.5, 0.0\r\n";
    put(file, old);
    for (ws::WriteFault fault : {ws::WriteFault::short_write, ws::WriteFault::fail_sync, ws::WriteFault::fail_rename}) {
        ws::inject_write_fault(fault);
        EXPECT_FALSE(ws::write_profile_string(file.string(), "WEIGHT_AND_BALANCE", "station_load.0", "185, 11"));
        EXPECT_EQ(slurp(file), old);
        EXPECT_EQ(files_in_dir(), 1u) << "temporary file left behind";
    }
    // Refused input never reaches the file either.
    EXPECT_FALSE(ws::write_profile_string(file.string(), "WEIGHT_AND_BALANCE", "station_load.0", "1\r\n[x]"));
    EXPECT_EQ(slurp(file), old);
    EXPECT_TRUE(ws::write_profile_string(file.string(), "WEIGHT_AND_BALANCE", "station_load.0", "185, 11"));
    EXPECT_EQ(slurp(file), "[WEIGHT_AND_BALANCE]\r\nstation_load.0 = 185, 11\r\n");
}

// A writer killed at random moments never leaves a half-written file: the
// file is always one of the versions it writes, whole.
TEST_F(ProfileWriteTest, KilledWriterNeverLeavesAHalfWrittenFile) {
    const std::filesystem::path file = dir_ / "Loadsheet.dat";
    const std::string head = "; load file\r\n[ATR 42-300]\r\nPaxWeight=84\r\n";
    const std::string big_a(200000, 'a');
    const std::string big_b(200000, 'b');
    put(file, head + "Payload=" + big_a + "\r\n");
    const std::string version_a = slurp(file);
    const std::string version_b = head + "Payload=" + big_b + "\r\n";

    std::mt19937 rng(12345);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned i = 0;; ++i)
                ws::write_profile_string(file.string(), "ATR 42-300", "Payload", (i % 2) != 0u ? big_a : big_b);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = slurp(file);
        ASSERT_TRUE(now == version_a || now == version_b) << "round " << round << ": " << now.size() << " bytes";
    }
    // The next write clears the temporary files of killed writers, and
    // leaves other hidden files alone.
    put(dir_ / ".hidden.tmp", "keep");
    EXPECT_TRUE(ws::write_profile_string(file.string(), "ATR 42-300", "PaxWeight", "90"));
    EXPECT_EQ(ws::get_profile_int(file.string(), "ATR 42-300", "PaxWeight", 0), 90);
    EXPECT_EQ(files_in_dir(), 2u);
}

// The same for whole binary files: a saver killed at any moment leaves one
// of its versions whole.
TEST_F(ProfileWriteTest, KilledWholeFileWriterLeavesOneWholeVersion) {
    const std::filesystem::path file = dir_ / "TRIP1.fmc";
    std::string version_a(53647, '\0'), version_b(53647, '\xff');
    version_a.replace(60, 8, "FMCAIRAC");
    version_b.replace(60, 8, "FMCAIRAC");
    ASSERT_TRUE(ws::write_file_atomically(file.string(), version_a));
    std::mt19937 rng(4711);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned i = 0;; ++i) ws::write_file_atomically(file.string(), (i % 2) != 0u ? version_a : version_b);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 5000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = slurp(file);
        ASSERT_TRUE(now == version_a || now == version_b) << "round " << round << ": " << now.size() << " bytes";
    }
}

// Writers in several processes serialise on the folder, so no update is lost.
TEST_F(ProfileWriteTest, ConcurrentWritersLoseNoKey) {
    const std::string file = (dir_ / "shared.ini").string();
    constexpr int kWriters = 4;
    constexpr int kKeys = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            for (int k = 0; k < kKeys; ++k)
                ok = ws::write_profile_string(file, "s", "w" + std::to_string(w) + "k" + std::to_string(k), "1") && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(ws::profile_keys(file, "s").size(), static_cast<std::size_t>(kWriters * kKeys));
}

}  // namespace

// The whole-file write replaces any bytes (NULs included) and keeps the old
// file on every failure.
TEST_F(ProfileWriteTest, WholeFileWriteReplacesOrKeepsTheOldFile) {
    const std::filesystem::path file = dir_ / "plan.bin";
    const std::string old("old\0plan\r\n", 10);
    ASSERT_TRUE(ws::write_file_atomically(file.string(), old));
    EXPECT_EQ(slurp(file), old);
    const std::string fresh(5000, '\0');
    for (ws::WriteFault fault : {ws::WriteFault::short_write, ws::WriteFault::fail_sync, ws::WriteFault::fail_rename}) {
        ws::inject_write_fault(fault);
        EXPECT_FALSE(ws::write_file_atomically(file.string(), fresh));
        EXPECT_EQ(slurp(file), old);
        EXPECT_EQ(files_in_dir(), 1u) << "temporary file left behind";
    }
    EXPECT_TRUE(ws::write_file_atomically(file.string(), fresh));
    EXPECT_EQ(slurp(file), fresh);
    EXPECT_FALSE(ws::write_file_atomically((dir_ / "missing" / "x.bin").string(), fresh));
    EXPECT_FALSE(ws::write_file_atomically(dir_.string(), fresh)) << "a folder is no file";
}

// A read-only file refuses every writer, whoever runs it: the mode decides,
// as the Windows read-only attribute does, so even root gets the refusal.
// The file keeps its bytes and its mode and no temporary file stays behind.
namespace {

struct FileWriter {
    const char* what;
    bool (*write)(const std::string& file);
};

const FileWriter kFileWriters[] = {
    {"profile value", [](const std::string& f) { return ws::write_profile_string(f, "General", "GPWS", "0"); }},
    {"key delete", [](const std::string& f) { return ws::delete_profile_key(f, "General", "TCAS"); }},
    {"section delete", [](const std::string& f) { return ws::delete_profile_section(f, "General"); }},
    {"whole file", [](const std::string& f) { return ws::write_file_atomically(f, "new bytes"); }},
    {"registry value",
     [](const std::string& f) {
         return ws::RegistryStore(f).set_string(ws::RegRoot::current_user, "Software\\Test", "FSPath", "C:\\FS9\\");
     }},
};

constexpr const char* kReadOnlyBefore = "[General]\r\nGPWS=1\r\nTCAS=1\r\n";

// Every writer against the file "ZELTA_ATR.CFG" of the folder as it stands;
// true when each was refused (or, with `expect_write`, each succeeded) and
// the file kept its mode.  Runs in the test process or in an unprivileged
// child, so it reports on stderr.
bool writers_meet_file(const std::filesystem::path& dir, bool expect_write) {
    namespace fs = std::filesystem;
    const fs::path file = dir / "ZELTA_ATR.CFG";
    const fs::perms mode = fs::status(file).permissions();
    bool ok = true;
    const auto complain = [&](const char* what, const char* why) {
        std::fprintf(stderr, "%s (mode %o, uid %d): %s\n", what, static_cast<unsigned>(mode),
                     static_cast<int>(::geteuid()), why);
        ok = false;
    };
    for (const FileWriter& w : kFileWriters) {
        if (expect_write) std::ofstream(file, std::ios::binary | std::ios::trunc) << kReadOnlyBefore;
        if (ws::is_read_only_file(file.string()) == expect_write) complain(w.what, "is_read_only_file disagrees");
        const bool written = w.write(file.string());
        const auto after = ws::read_file_bytes(file);
        if (written != expect_write) complain(w.what, written ? "written" : "refused");
        if (!expect_write && ws::last_write_error() != ws::WriteError::read_only)
            complain(w.what, "not reported as read-only");
        if (!expect_write && (!after || *after != kReadOnlyBefore)) complain(w.what, "bytes changed");
        if (fs::status(file).permissions() != mode) complain(w.what, "mode changed");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
        if (entries != 1) complain(w.what, "a temporary file stayed");
    }
    return ok;
}

void put_file(const std::filesystem::path& dir, std::filesystem::perms mode) {
    const std::filesystem::path file = dir / "ZELTA_ATR.CFG";
    std::error_code ec;
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << kReadOnlyBefore;
    std::filesystem::permissions(file, mode);
}

}  // namespace

TEST_F(ProfileWriteTest, ReadOnlyFileRefusesEveryWriter) {
    using std::filesystem::perms;
    for (perms mode : {perms(0444), perms(0400), perms(0555)}) {
        put_file(dir_, mode);
        EXPECT_TRUE(writers_meet_file(dir_, false));
    }
    put_file(dir_, perms(0644));
    EXPECT_TRUE(writers_meet_file(dir_, true));
    EXPECT_EQ(ws::last_write_error(), ws::WriteError::none);

    // An edit that changes nothing writes nothing, so it is no refusal.
    const std::string file = (dir_ / "ZELTA_ATR.CFG").string();
    put_file(dir_, perms(0444));
    EXPECT_TRUE(ws::write_profile_string(file, "General", "GPWS", "1"));
    EXPECT_FALSE(ws::write_profile_string(file, "General", "GPWS", "0"));
    EXPECT_EQ(ws::last_write_error(), ws::WriteError::read_only);
    EXPECT_FALSE(ws::write_profile_string((dir_ / "none" / "x.ini").string(), "s", "k", "v"));
    EXPECT_EQ(ws::last_write_error(), ws::WriteError::no_folder);
}

// The same as an ordinary user, in a folder anyone may write: someone else's
// file that grants no write, and a read-only file of one's own, are refused
// although the folder would let a rename replace them.
TEST_F(ProfileWriteTest, ReadOnlyFileRefusesAnUnprivilegedWriter) {
    using std::filesystem::perms;
    std::filesystem::permissions(dir_, perms(0777));
    const std::filesystem::path file = dir_ / "ZELTA_ATR.CFG";
    if (::geteuid() == 0) {
        put_file(dir_, perms(0644));  // root's file
        AV_EXPECT_UNPRIVILEGED([&] { return writers_meet_file(dir_, false); });
        ASSERT_EQ(::chown(file.c_str(), ws::testing::unprivileged_uid(), ws::testing::unprivileged_gid()), 0);
    } else {
        put_file(dir_, perms(0644));
    }
    AV_EXPECT_UNPRIVILEGED([&] {
        std::filesystem::permissions(file, perms(0444));
        const bool refused = writers_meet_file(dir_, false);
        std::filesystem::permissions(file, perms(0644));
        return writers_meet_file(dir_, true) && refused;
    });
}
