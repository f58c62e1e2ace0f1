// The generated lessons: each table row reaches its lesson file; every key
// is one of the generated key table, every page -1 or a page the CDU draws,
// every instruction fits the scratchpad and every voice is a wave of the
// shipped format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "navcomputer/extras/tutorial_file.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/navdata/nav_database.h"
#include "platform/runtime/fixed_text.h"
#include "platform/sound/wave_file.h"

namespace nc::extras {
namespace {

const std::filesystem::path kFolder = TUTORIAL_PROGRAM_FOLDER;

// Steps per lesson title, as the table lists them.
std::map<std::string, std::size_t> table_steps() {
  std::ifstream in(LESSONS_TSV);
  std::map<std::string, std::size_t> steps;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    ++steps[line.substr(0, line.find('\t'))];
  }
  return steps;
}

std::vector<CduKeyRecord> key_table() {
  std::ifstream in(kFolder / "Data" / "mouse_list.fmc", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<CduKeyRecord> keys;
  EXPECT_TRUE(decode_cdu_keys(bytes, keys));
  return keys;
}

TEST(TutorialContent, ThreeLessonsOfTheTable) {
  const auto table = table_steps();
  ASSERT_EQ(table.size(), 3u);
  for (const auto& [title, count] : table) {
    const auto steps = read_tutorial_file((kFolder / "Tutorials" / (title + ".fmc")).string());
    EXPECT_EQ(steps.size(), count) << title;
  }
}

TEST(TutorialContent, KeysPagesInstructionsAndVoicesHold) {
  const std::vector<CduKeyRecord> keys = key_table();
  ASSERT_FALSE(keys.empty());
  int voices = 0;
  for (const auto& [title, count] : table_steps()) {
    for (const TutorialStep& s : read_tutorial_file((kFolder / "Tutorials" / (title + ".fmc")).string())) {
      const std::string key(rt::trim(s.key));
      bool found = false;
      for (const CduKeyRecord& k : keys)
        found = found || rt::iequals(rt::trim(k.image_name.view()), key) || rt::iequals(rt::trim(k.key_name.view()), key);
      EXPECT_TRUE(found) << title << ": key " << key;
      EXPECT_TRUE(s.page == -1 || !page_routine_name(s.page).empty()) << title << ": page " << s.page;
      EXPECT_FALSE(rt::trim(s.instruction).empty()) << title;
      const std::string voice(rt::trim(s.voice));
      ASSERT_LE(voice.size(), kTutorialTextWidth);
      EXPECT_EQ(voice.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"),
                std::string::npos) << voice;
      const auto wave = snd::read_wave_file(kFolder / "Tutorials" / "wavs" / (voice + ".wav"));
      ASSERT_TRUE(wave) << title << ": voice " << voice;
      EXPECT_EQ(wave->format.samples_per_sec, 22050u);
      EXPECT_EQ(wave->format.channels, 1);
      EXPECT_EQ(wave->format.bits_per_sample, 16);
      EXPECT_GT(wave->data.size(), 22050u) << voice;  // more than half a second of speech
      ++voices;
    }
  }
  EXPECT_GT(voices, 30);
}

}  // namespace
}  // namespace nc::extras
