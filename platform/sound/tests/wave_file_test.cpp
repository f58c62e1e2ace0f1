#include "platform/sound/wave_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace snd {
namespace {

std::vector<std::byte> bytes(std::initializer_list<int> l) {
  std::vector<std::byte> v;
  for (int x : l) v.push_back(static_cast<std::byte>(x));
  return v;
}

TEST(WaveFile, MadeImagesParseBackWithFormatAndData) {
  const auto pcm = bytes({1, 2, 3, 4, 5, 6});
  const auto image = make_wave(WaveFormat::pcm(2, 44100, 8), pcm);
  EXPECT_EQ(image.size(), 44u + 6u);
  const auto w = parse_wave(image);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->format.channels, 2);
  EXPECT_EQ(w->format.samples_per_sec, 44100u);
  EXPECT_EQ(w->format.block_align, 2);
  EXPECT_EQ(w->format.avg_bytes_per_sec, 88200u);
  EXPECT_EQ(std::vector<std::byte>(w->data.begin(), w->data.end()), pcm);
}

TEST(WaveFile, SkipsOtherChunksWithOddSizesAndCutsAnOverlongDataChunk) {
  auto image = make_wave(WaveFormat::pcm(1, 8000, 8), bytes({9, 8, 7, 6}));
  // Insert a 3-byte "LIST" chunk (padded to 4) between fmt and data.
  const auto extra = bytes({'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});
  image.insert(image.begin() + 36, extra.begin(), extra.end());
  image[4] = static_cast<std::byte>(int(image[4]) + 12);
  auto w = parse_wave(image);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->data.size(), 4u);
  EXPECT_EQ(w->data[0], std::byte{9});

  image[image.size() - 8] = std::byte{100};  // data claims 100 bytes, 4 are there
  w = parse_wave(image);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->data.size(), 4u);
}

TEST(WaveFile, RejectsBrokenImages) {
  const auto good = make_wave(WaveFormat::pcm(1, 8000, 16), bytes({0, 0}));
  auto no_riff = good;
  no_riff[0] = std::byte{'X'};
  auto no_wave = good;
  no_wave[8] = std::byte{'X'};
  auto short_fmt = good;
  short_fmt[16] = std::byte{12};
  auto no_data = good;
  no_data[36] = std::byte{'x'};
  for (const auto& img : {no_riff, no_wave, short_fmt, no_data}) EXPECT_FALSE(parse_wave(img));
  EXPECT_FALSE(parse_wave(std::span<const std::byte>(good.data(), 11)));
}

TEST(WaveFile, ReadsAFileFromDisk) {
  const auto image = make_wave(WaveFormat::pcm(1, 22050, 16), bytes({1, 0, 2, 0}));
  const auto path = std::filesystem::temp_directory_path() / "av_sound_wave_test.wav";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  const auto w = read_wave_file(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->data.size(), 4u);
  EXPECT_FALSE(read_wave_file(path));
}

}  // namespace
}  // namespace snd
