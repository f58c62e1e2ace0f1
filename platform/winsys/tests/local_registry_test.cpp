// The file-backed registry store.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/winsys/paths.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/registry.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFs9 = "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0";
constexpr const char* kOwn = "Software\\Norvelle\\Aerovane Professional\\2.0";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ws_registry_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(RegistryTest, ValuesRoundTripUnderTheirKey) {
    ws::RegistryStore store(dir_ / "registry.ini");
    EXPECT_FALSE(store.key_exists(ws::RegRoot::local_machine, kFs9));
    EXPECT_EQ(store.get_string(ws::RegRoot::local_machine, kFs9, "Exe Path"), std::nullopt);

    ASSERT_TRUE(store.set_string(ws::RegRoot::local_machine, kFs9, "Exe Path", "  C:\\FS9\\ \"quoted\" "));
    EXPECT_EQ(store.get_string(ws::RegRoot::local_machine, kFs9, "Exe Path"), "  C:\\FS9\\ \"quoted\" ");
    // Key paths and value names ignore case; empty levels do not count.
    EXPECT_EQ(store.get_string(ws::RegRoot::local_machine,
                               "\\software\\MICROSOFT\\\\microsoft games\\flight simulator\\9.0\\", "exe path"),
              "  C:\\FS9\\ \"quoted\" ");
    // The two roots are apart.
    EXPECT_EQ(store.get_string(ws::RegRoot::current_user, kFs9, "Exe Path"), std::nullopt);
    // A parent of an existing key exists; a sibling does not.
    EXPECT_TRUE(store.key_exists(ws::RegRoot::local_machine, "Software\\Microsoft"));
    EXPECT_FALSE(store.key_exists(ws::RegRoot::local_machine, "Software\\Micro"));
    EXPECT_FALSE(store.key_exists(ws::RegRoot::local_machine, "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\8.0"));

    ASSERT_TRUE(store.set_string(ws::RegRoot::local_machine, kFs9, "Exe Path", "D:\\FS9"));
    EXPECT_EQ(store.get_string(ws::RegRoot::local_machine, kFs9, "Exe Path"), "D:\\FS9");
    EXPECT_TRUE(store.delete_value(ws::RegRoot::local_machine, kFs9, "Exe Path"));
    EXPECT_EQ(store.get_string(ws::RegRoot::local_machine, kFs9, "Exe Path"), std::nullopt);
    EXPECT_TRUE(store.key_exists(ws::RegRoot::local_machine, kFs9));
}

TEST_F(RegistryTest, CreateKeyMakesAnEmptyKey) {
    ws::RegistryStore store(dir_ / "registry.ini");
    const std::string general = std::string(kOwn) + "\\General";
    ASSERT_TRUE(store.create_key(ws::RegRoot::current_user, kOwn));
    EXPECT_TRUE(store.key_exists(ws::RegRoot::current_user, kOwn));
    EXPECT_FALSE(store.key_exists(ws::RegRoot::current_user, general));
    EXPECT_EQ(store.get_string(ws::RegRoot::current_user, general, "FSPath"), std::nullopt);
    ASSERT_TRUE(store.set_string(ws::RegRoot::current_user, general, "FSPath", "/sim/"));
    EXPECT_TRUE(store.create_key(ws::RegRoot::current_user, kOwn));  // exists already: no change
    EXPECT_EQ(ws::profile_sections((dir_ / "registry.ini").string()).size(), 2u);
}

TEST_F(RegistryTest, RefusesWhatTheStoreCannotHold) {
    ws::RegistryStore store(dir_ / "registry.ini");
    EXPECT_FALSE(store.set_string(ws::RegRoot::current_user, kOwn, "", "x"));
    EXPECT_FALSE(store.set_string(ws::RegRoot::current_user, kOwn, "a=b", "x"));
    EXPECT_FALSE(store.set_string(ws::RegRoot::current_user, kOwn, " pad", "x"));
    EXPECT_FALSE(store.set_string(ws::RegRoot::current_user, kOwn, "v", "line\nbreak"));
    EXPECT_FALSE(store.set_string(ws::RegRoot::current_user, "Soft]ware", "v", "x"));
    EXPECT_FALSE(store.create_key(ws::RegRoot::current_user, "a\nb"));
    // The store's folder must exist.
    ws::RegistryStore nowhere(dir_ / "missing" / "registry.ini");
    EXPECT_FALSE(nowhere.set_string(ws::RegRoot::current_user, kOwn, "v", "x"));
}

TEST_F(RegistryTest, LocationIsASetting) {
    std::vector<std::string> storage = {"prog", "--registry", (dir_ / "r.ini").string()};
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    int argc = 3;
    ws::set_registry_file({});
    ::setenv("AV_REGISTRY", (dir_ / "env.ini").c_str(), 1);
    EXPECT_EQ(ws::registry_file(), dir_ / "env.ini");
    ::unsetenv("AV_REGISTRY");
    ws::set_sim_root(dir_);
    EXPECT_EQ(ws::registry_file(), dir_ / "registry.ini");
    ws::init_registry(argc, argv.data());
    EXPECT_EQ(argc, 1);
    EXPECT_EQ(ws::registry_file(), dir_ / "r.ini");
    ASSERT_TRUE(ws::registry().set_string(ws::RegRoot::current_user, kOwn, "v", "x"));
    EXPECT_TRUE(fs::exists(dir_ / "r.ini"));
    ws::set_registry_file({});
    ws::set_sim_root({});
}

// Paths inside the store's folder follow the folder: a root copied with its
// store names the copy; paths elsewhere stay as written.
TEST_F(RegistryTest, PathsInsideTheRootFollowACopiedRoot) {
    const fs::path original = dir_ / "original";
    const fs::path copy = dir_ / "copy";
    fs::create_directories(original);
    ws::RegistryStore store(original / "registry.ini");
    const struct {
        const char* name;
        std::string value;        // as written in the original
        std::string in_the_copy;  // as read from the copy
    } cases[] = {
        {"root", original.string() + "/", copy.string() + "/"},
        {"root without separator", original.string(), copy.string()},
        {"inside, Windows form", original.string() + "\\Aircraft\\ATR\\", copy.string() + "\\Aircraft\\ATR\\"},
        {"a sibling that shares the prefix", original.string() + "2/", original.string() + "2/"},
        {"elsewhere", "C:\\FS9\\", "C:\\FS9\\"},
        {"relative", "Aircraft", "Aircraft"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(store.set_string(ws::RegRoot::local_machine, kFs9, c.name, c.value)) << c.name;
        EXPECT_EQ(store.get_string(ws::RegRoot::local_machine, kFs9, c.name), c.value) << c.name;
    }
    const std::string bytes = ws::read_file_bytes(original / "registry.ini").value_or("");
    EXPECT_EQ(bytes.find(original.string() + "/"), std::string::npos) << bytes;
    fs::copy(original, copy, fs::copy_options::recursive);
    const ws::RegistryStore copied(copy / "registry.ini");
    for (const auto& c : cases)
        EXPECT_EQ(copied.get_string(ws::RegRoot::local_machine, kFs9, c.name), c.in_the_copy) << c.name;
}

}  // namespace
