// Lesson files: whole records only, at most 199 steps, every field at its
// offset.
#include <gtest/gtest.h>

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
