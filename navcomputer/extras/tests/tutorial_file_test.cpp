// Lesson files: whole records only, at most 199 steps, every field at its
// offset.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "navcomputer/extras/tutorial_file.h"

namespace nc::extras {
namespace {

std::vector<std::byte> records(std::size_t n, std::size_t stray = 0) {
  std::vector<TutorialStep> steps(n);
  for (std::size_t i = 0; i < n; ++i) steps[i].key = "K" + std::to_string(i);
  auto bytes = encode_tutorial_steps(steps);
  bytes.resize(bytes.size() + stray, std::byte{0x41});
  return bytes;
}

TEST(TutorialFile, WholeRecordsUpTo199Steps) {
  struct Case {
    std::size_t records, stray, steps;
  } cases[] = {{0, 0, 0}, {0, 65, 0}, {3, 10, 3}, {199, 0, 199}, {250, 0, 199}};
  for (const Case& c : cases) {
    const auto steps = parse_tutorial_steps(records(c.records, c.stray));
    ASSERT_EQ(steps.size(), c.steps) << c.records << " records + " << c.stray;
    if (!steps.empty()) {
      EXPECT_EQ(steps.back().key.substr(0, steps.back().key.find(' ')), "K" + std::to_string(c.steps - 1));
    }
  }
}

// What may lie where a lesson file should: each is refused with the reason
// and gives no steps, or loads.
TEST(TutorialFile, HostileLessonFilesAreRefusedWithTheReason) {
  const auto dir = std::filesystem::temp_directory_path() / ("lesson-hostile-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto write = [](const std::filesystem::path& f, const std::vector<std::byte>& bytes) {
    std::ofstream(f, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
  };
  std::vector<std::byte> noise(66 * 20);
  std::uint32_t seed = 9;
  for (auto& b : noise) b = static_cast<std::byte>((seed = seed * 1664525u + 1013904223u) >> 24);
  auto control = records(3);
  control[66 + 16] = std::byte{0x07};  // a bell in the second instruction
  auto page = records(2);
  page[66 + 14] = std::byte{0xFE};  // page -2
  page[66 + 15] = std::byte{0xFF};
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* why;  // "" loads
    std::size_t steps;
  } cases[] = {
      {"folder", [](const std::filesystem::path& f) { std::filesystem::create_directories(f); }, "is a folder", 0},
      {"FIFO", [](const std::filesystem::path& f) { ::mkfifo(f.c_str(), 0600); }, "is not a regular file", 0},
      {"link to /dev/zero", [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); },
       "is not a regular file", 0},
      {"empty", [&](const std::filesystem::path& f) { write(f, {}); }, "", 0},
      {"truncated", [&](const std::filesystem::path& f) { write(f, records(3, 40)); }, "", 3},
      {"random", [&](const std::filesystem::path& f) { write(f, noise); }, "step 1 ", 0},
      {"control bytes", [&](const std::filesystem::path& f) { write(f, control); }, "step 2 holds control characters", 0},
      {"no page", [&](const std::filesystem::path& f) { write(f, page); }, "step 2 names no page (-2)", 0},
      {"oversized", [&](const std::filesystem::path& f) { write(f, records(20000)); }, "is too large (", 0},
      {"long", [&](const std::filesystem::path& f) { write(f, records(250)); }, "", 199},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = dir / ("lesson" + std::to_string(&c - cases) + ".fmc");
    c.make(file);
    std::string why;
    EXPECT_EQ(read_tutorial_file(file.string(), &why).size(), c.steps);
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    EXPECT_EQ(why.empty(), *c.why == '\0') << why;
  }
  std::filesystem::remove_all(dir);
}

TEST(TutorialFile, EveryFieldReadsBackAtItsOffset) {
  std::vector<std::byte> r(66, std::byte{' '});
  auto put = [&](std::size_t at, std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) r[at + i] = static_cast<std::byte>(s[i]);
  };
  put(0, "exec    ");
  r[8] = std::byte{0x01}, r[9] = std::byte{0x00};    // 1
  r[10] = std::byte{0xFF}, r[11] = std::byte{0xFF};  // -1
  r[12] = std::byte{0x34}, r[13] = std::byte{0x12};  // 0x1234
  r[14] = std::byte{0xF4}, r[15] = std::byte{0x01};  // page 500
  put(16, "Press EXEC to go on 1.5");
  put(41, "route_07");
  const auto steps = parse_tutorial_steps(r);
  ASSERT_EQ(steps.size(), 1u);
  const TutorialStep& s = steps[0];
  EXPECT_EQ(s.key, "exec    ");
  EXPECT_EQ(s.unused, (std::array<std::int16_t, 3>{1, -1, 0x1234}));
  EXPECT_EQ(s.page, 500);
  EXPECT_EQ(s.instruction, "Press EXEC to go on 1.5  ");
  EXPECT_EQ(s.voice, "route_07                 ");
  // Written back, the record is the same bytes.
  EXPECT_EQ(encode_tutorial_steps(steps), r);
}

}  // namespace
}  // namespace nc::extras
