// Every sound file that the programs load is in the laid-out simulator root
// and is a wave they can play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sound/wave_file.h"

namespace {

namespace fs = std::filesystem;

// An AV_SIMROOT that is set but empty counts as unset, so the directory compiled in as
// AV_SIMROOT_DIR applies.
fs::path simroot() {
  const char* env = std::getenv("AV_SIMROOT");
  return env && *env ? fs::path(env) : fs::path(AV_SIMROOT_DIR);
}

struct Expect {
  fs::path path;
  // Lower bound on the playing time of this one file; the upper bound of 4 seconds is the same for
  // all.
  double min_seconds;
};

std::vector<Expect> expected_files() {
  std::vector<Expect> out;
  const fs::path res = simroot() / AV_GAUGE_RESOURCES_DIR / "WAVE";
  for (int id = 31000; id <= 31140; id += 10) out.push_back({res / (std::to_string(id) + ".wav"), 0.01});
  const fs::path zelta = simroot() / "Sound" / "Zelta";
  for (const char* gpws : {"SINKRATE", "PULLUP", "TERRAIN", "DONT_SINK", "TOO_LOW_TERRAIN", "TOO_LOW_GEAR",
                           "TOO_LOW_FLAPS", "GLIDESLOPE", "MINIMUMS"})
    out.push_back({zelta / (std::string("Zelta_A319_") + gpws + ".wav"), 0.3});
  // The empty prefix adds a fourth set with no accent in the name, such as ZELTA_v1.wav, so 4
  // prefixes times 13 calls give 52 paths.
  for (const char* accent : {"dt_", "us_", "uk_", ""})
    for (const char* call : {"flapsUP", "flaps15", "flaps25", "flaps30", "flaps35", "flaps45", "70", "v1", "rotate",
                             "v2", "posclmb", "clbseq", "appr"})
      out.push_back({zelta / (std::string("ZELTA_") + accent + call + ".wav"), 0.3});
  return out;
}

TEST(ShippedSounds, EveryNamedFileIsAPlayableAudibleWave) {
  const auto files = expected_files();
  // Catches an entry dropped from or added to the lists above, which the loop below could not
  // notice by itself.
  EXPECT_EQ(files.size(), 15u + 9u + 52u);
  for (const Expect& e : files) {
    SCOPED_TRACE(e.path.string());
    ASSERT_TRUE(fs::exists(e.path)) << "missing";
    const auto w = snd::read_wave_file(e.path);
    ASSERT_TRUE(w) << "not a wave";
    EXPECT_TRUE(w->format.playable());
    EXPECT_EQ(w->format.channels, 1);
    EXPECT_EQ(w->format.bits_per_sample, 16);
    // Bytes divided by bytes per second: 44100 bytes of 16-bit mono at 22050 samples a second last
    // 1 second.
    const double seconds = double(w->data.size()) / (w->format.samples_per_sec * w->format.frame_bytes());
    EXPECT_GE(seconds, e.min_seconds);
    EXPECT_LE(seconds, 4.0);
    int peak = 0;
    for (std::size_t i = 0; i + 1 < w->data.size(); i += 2) {
      // The low byte comes first, and the cast brings back the sign: bytes FF FF give -1, not
      // 65535.
      const auto s = static_cast<std::int16_t>(std::uint16_t(w->data[i]) | std::uint16_t(w->data[i + 1]) << 8);
      // Widening to int first lets -32768 become 32768, which 16 bits cannot hold.
      peak = std::max(peak, std::abs(int(s)));
    }
    EXPECT_GT(peak, 3000) << "silent";
  }
}

TEST(ShippedSounds, WarningLoopsJoinWithoutAClick) {
  // A loop's last sample must sit close to its first, else every pass clicks.
  for (int id : {31050, 31060, 31070}) {
    const auto w = snd::read_wave_file(simroot() / AV_GAUGE_RESOURCES_DIR / "WAVE" / (std::to_string(id) + ".wav"));
    ASSERT_TRUE(w) << id;
    const auto sample = [&](std::size_t i) {
      return static_cast<std::int16_t>(std::uint16_t(w->data[i]) | std::uint16_t(w->data[i + 1]) << 8);
    };
    // Samples are two bytes wide, so the last one starts at size minus 2.
    EXPECT_LT(std::abs(sample(w->data.size() - 2) - sample(0)), 3000) << id;
  }
}

}  // namespace
