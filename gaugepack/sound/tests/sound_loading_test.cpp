// Loading: accents, the callout option, a missing file, and the RIFF reader.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/sound/sound_player.h"
#include "gaugepack/sound/tests/sound_fixture.h"
#include "platform/sound/wave_file.h"

namespace gp {
namespace {

TEST(SoundLoading, AccentChoosesTheCalloutFiles) {
  const struct {
    int accent;
    const char* path;
  } cases[] = {
      {0, "Sound\\Zelta\\ZELTA_dt_70.wav"}, {1, "Sound\\Zelta\\ZELTA_us_70.wav"}, {2, "Sound\\Zelta\\ZELTA_uk_70.wav"},
      {3, "Sound\\Zelta\\ZELTA_70.wav"},    {7, "Sound\\Zelta\\ZELTA_70.wav"},
  };
  // Options 0 to 2 have a prefix of their own; 3 and 7 both fall back to the name without one.
  for (const auto& c : cases) {
    EXPECT_EQ(callout_path(kSndSeventyKnots, c.accent), c.path);
    test::SoundRig s;
    s.open_all_gates();
    // Set before init, since the files are picked while loading.
    state.opt_callout_accent = c.accent;
    s.init();
    ASSERT_NE(sound_slot(kSndSeventyKnots), nullptr) << c.accent;
    // Cutting the 12 characters of the folder part leaves the file name, which the buffers carry
    // as their label, such as ZELTA_us_70.wav for option 1.
    EXPECT_EQ(sound_slot(kSndSeventyKnots)->buffers[0]->label(), std::string(c.path).substr(12));
    EXPECT_NE(sound_slot(kSndApproach), nullptr);
  }
}

TEST(SoundLoading, CalloutsOffLoadsNoCallout) {
  test::SoundRig s;
  s.open_all_gates();
  state.opt_altitude_callouts = false;
  s.init();
  // The callouts fill the slots from kSndFlapsUp to the end, so each slot below it must be loaded
  // and each one from there on empty. No box appears, as leaving them out is no failure.
  for (int slot = 0; slot < kSoundSlotCount; ++slot)
    EXPECT_EQ(sound_slot(slot) != nullptr, slot < kSndFlapsUp) << slot;
  EXPECT_TRUE(s.box_texts().empty());
}

TEST(SoundLoading, MissingFileStopsLoadingThereWithTwoBoxes) {
  test::SoundRig s;
  s.open_all_gates();
  s.remove("sim/Sound/Zelta/Zelta_A319_DONT_SINK.wav");
  s.init();
  EXPECT_EQ(s.box_texts(),
            (std::vector<std::string>{"DirectSound Object Not Found", "DirectSound: Zelta_A319_DONT_SINK failed"}));
  // Loading goes in slot order and ends at the first failure: slots 0 to 12 stay usable, while 13
  // and all later ones, callouts included, are empty.
  for (int slot = 0; slot < kSoundSlotCount; ++slot) EXPECT_EQ(sound_slot(slot) != nullptr, slot < 13) << slot;
  request_sound(kSndTerrain);
  request_sound(kSndDontSink);
  s.step();
  EXPECT_EQ(s.starts("Zelta_A319_TERRAIN.wav"), 1);
  // A request for an empty slot is still used up, so it cannot pile up behind a sound that will
  // never play.
  EXPECT_EQ(sound_requests[kSndDontSink], 0u);
}

// A short mono wave written to `p`: the data chunk's size replaced by
// `data_size` (0 keeps it), `cut` bytes left off its end, `channels` in its
// header (0 keeps it).
void write_wave(const std::filesystem::path& p, std::uint32_t data_size, std::size_t cut, std::uint16_t channels) {
  std::vector<std::byte> pcm(64, std::byte{0});
  // make_wave puts the channel count at byte 22 and the data size at byte 40, both little-endian,
  // and the edits below rely on these places.
  auto image = snd::make_wave(snd::WaveFormat::pcm(1, 22050, 16), pcm);
  if (data_size != 0)
    for (int i = 0; i < 4; ++i) image[40 + static_cast<std::size_t>(i)] = static_cast<std::byte>(data_size >> (8 * i));
  if (channels != 0) image[22] = static_cast<std::byte>(channels), image[23] = static_cast<std::byte>(channels >> 8);
  // Cut last and without correcting the sizes, so the header promises more bytes than the file
  // holds.
  image.resize(image.size() - cut);
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                           static_cast<std::streamsize>(image.size()));
}

// Whatever lies where a sound should be (an empty file, a folder, a FIFO,
// a link to a device, bytes that are no wave, a wave cut short or with
// counts no sound has, a file past any sound's size)
// is a sound not found: the same boxes as a missing file, without blocking,
// throwing or reading past what is there, and the file named with the reason.
TEST(SoundLoading, UnusualFilesAreSoundsNotFound) {
  // The oversized file is the 4 characters of RIFF plus as many zeros as the limit, hence limit +
  // 4. The table keeps only a pointer to this text, so it must outlive the loop.
  const std::string too_large = "is too large (" + std::to_string(kWaveFileLimit + 4) + " bytes, at most " +
                                std::to_string(kWaveFileLimit) + ")";
  const struct {
    const char* what;
    void (*put)(const std::filesystem::path&);
    // Part of the message expected on stderr; the boxes are the same in every case and cannot tell
    // the reasons apart.
    const char* why;
  } cases[] = {
      {"empty file", [](const std::filesystem::path& p) { std::ofstream(p, std::ios::binary); }, "is no wave file"},
      {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p); }, "is a folder"},
      {"FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
      {"link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "is not a regular file"},
      {"no wave", [](const std::filesystem::path& p) { std::ofstream(p, std::ios::binary) << "RIFF\x04\0\0\0WAVE"; },
       "is no wave file"},
      {"cut short", [](const std::filesystem::path& p) { write_wave(p, 0, 1, 0); }, "is cut short: its header gives"},
      {"65535 channels", [](const std::filesystem::path& p) { write_wave(p, 0, 0, 65535); }, "gives 65535 channels"},
      {"data size 4 GB", [](const std::filesystem::path& p) { write_wave(p, 0xFFFFFFFFu, 0, 0); },
       "is cut short: its \"data\" chunk gives 4294967295 bytes"},
      {"random", [](const std::filesystem::path& p) {
         std::ofstream out(p, std::ios::binary);
         // A fixed starting value gives the same bytes on each run, so a failure can be repeated.
         for (std::uint32_t i = 0, x = 7; i < 20000; ++i) out.put(static_cast<char>((x = x * 1664525u + 1013904223u) >> 24));
       }, "is no wave file"},
      {"oversized", [](const std::filesystem::path& p) {
         std::ofstream(p, std::ios::binary) << "RIFF" << std::string(kWaveFileLimit, '\0');
       }, too_large.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::SoundRig s;
    s.open_all_gates();
    // The good wave goes first, because a folder, FIFO or link cannot be created under a name
    // already taken.
    s.remove("sim/Sound/Zelta/Zelta_A319_DONT_SINK.wav");
    c.put(s.root / "sim/Sound/Zelta/Zelta_A319_DONT_SINK.wav");
    ::testing::internal::CaptureStderr();
    // stderr is captured around the loading alone, so the text checked below comes from it.
    s.init();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.box_texts(),
              (std::vector<std::string>{"DirectSound Object Not Found", "DirectSound: Zelta_A319_DONT_SINK failed"}));
    EXPECT_EQ(sound_slot(kSndDontSink), nullptr);
    EXPECT_NE(told.find("Zelta_A319_DONT_SINK.wav"), std::string::npos) << told;
    EXPECT_NE(told.find(c.why), std::string::npos) << told;
  }
}

TEST(SoundLoading, MissingResourceAndCalloutBoxes) {
  {
    test::SoundRig s;
    s.open_all_gates();
    s.remove("res/WAVE/31130.wav");
    s.init();
    // A resource is named in the box by its label in the slot table, a callout by its whole path
    // with the accent in it.
    EXPECT_EQ(s.box_texts(),
              (std::vector<std::string>{"DirectSound Object Not Found", "DirectSound: IDR_TCAS_DESCEND failed"}));
  }
  {
    test::SoundRig s;
    s.open_all_gates();
    state.opt_callout_accent = 1;
    s.remove("sim/Sound/Zelta/ZELTA_us_v2.wav");
    s.init();
    EXPECT_EQ(s.box_texts(), (std::vector<std::string>{"DirectSound Object Not Found",
                                                       "DirectSound: Sound\\Zelta\\ZELTA_us_v2.wav failed"}));
    // Rotate comes before V2 in the loading order, so it is already in place when V2 fails.
    EXPECT_NE(sound_slot(kSndRotate), nullptr);
    EXPECT_EQ(sound_slot(kSndV2), nullptr);
  }
}

TEST(SoundLoading, FileNamesMatchWhateverTheirLetterCase) {
  test::SoundRig s;
  s.open_all_gates();
  // The file is renamed before its folder, as both paths here still use the folder's old spelling.
  // Changing both shows that letter case is ignored in folders as well as in file names.
  std::filesystem::rename(s.root / "sim/Sound/Zelta/Zelta_A319_PULLUP.wav", s.root / "sim/Sound/Zelta/zelta_a319_pullup.WAV");
  std::filesystem::rename(s.root / "sim/Sound", s.root / "sim/SOUND");
  s.init();
  EXPECT_TRUE(s.box_texts().empty());
  EXPECT_NE(sound_slot(kSndPullUp), nullptr);
}

// RIFF images built chunk by chunk.
struct Riff {
  std::vector<std::byte> b;
  // The building methods return the object itself, so an image reads as a chain of chunks in file
  // order.
  Riff& tag(const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::byte>(t[i]));
    return *this;
  }
  Riff& u32(std::uint32_t v) {
    // Lowest byte first, as RIFF stores its numbers.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::byte>(v >> (8 * i)));
    return *this;
  }
  Riff& bytes(std::size_t n, int value = 0) {
    b.insert(b.end(), n, static_cast<std::byte>(value));
    return *this;
  }
  Riff& fmt(std::uint32_t size = 16) {
    tag("fmt ").u32(size);
    const std::uint8_t f[16] = {1, 0, 1, 0, 0x10, 0x27, 0, 0, 0x20, 0x4E, 0, 0, 2, 0, 16, 0};
    // A size under 16 cuts the fields short, a larger one fills up with zeros.
    for (std::uint32_t i = 0; i < size; ++i) b.push_back(static_cast<std::byte>(i < 16 ? f[i] : 0));
    // RIFF chunks start at even offsets, so an odd size is followed by a pad byte that the size
    // does not count: fmt(13) writes 14 bytes after its header.
    if (size & 1) b.push_back(std::byte{0});
    return *this;
  }
  // The stated size and the bytes present are separate, so a chunk can claim more than it has. No
  // pad byte is added, so an odd count needs one from the caller.
  Riff& data(std::uint32_t size, std::uint32_t present) {
    tag("data").u32(size);
    return bytes(present, 0x55);
  }
  std::vector<std::byte> done() {
    auto v = b;
    // The RIFF size leaves out its own 8-byte header: 12 bytes of start, 24 of fmt and 16 of
    // data(8, 8) make 52, stored as 44. It is written into a copy, so the builder itself keeps its
    // zero.
    const auto riff = static_cast<std::uint32_t>(v.size() - 8);
    std::memcpy(v.data() + 4, &riff, 4);
    return v;
  }
  static Riff start() {
    Riff r;
    r.tag("RIFF").u32(0).tag("WAVE");
    return r;
  }
};

TEST(SoundLoading, RiffReaderTable) {
  // The cases pin down where the reader draws its lines: 14 bytes of fmt are enough and 13 are
  // not, unknown chunks are stepped over together with their padding, and data may come before
  // fmt.
  const struct {
    const char* name;
    std::vector<std::byte> image;
    bool ok;
    std::size_t data_size;
  } cases[] = {
      {"good", Riff::start().fmt().data(8, 8).done(), true, 8},
      {"fmt of 13 bytes", Riff::start().fmt(13).data(8, 8).done(), false, 0},
      {"fmt of 14 bytes", Riff::start().fmt(14).data(8, 8).done(), true, 8},
      {"odd chunk padded", Riff::start().tag("LIST").u32(3).bytes(4).fmt().data(4, 4).done(), true, 4},
      {"fact skipped", Riff::start().fmt().tag("fact").u32(4).bytes(4).data(6, 6).done(), true, 6},
      {"data first", Riff::start().data(4, 4).fmt().done(), true, 4},
      {"data longer than the file refused", Riff::start().fmt().data(1000, 10).done(), false, 0},
      {"fmt past the end refused", Riff::start().tag("fmt ").u32(16).bytes(6).done(), false, 0},
      {"no WAVE", [] { auto v = Riff::start().fmt().data(2, 2).done(); v[8] = std::byte{'X'}; return v; }(), false, 0},
      {"no data", Riff::start().fmt().done(), false, 0},
  };
  for (const auto& c : cases) {
    snd::WaveFormat f;
    std::span<const std::byte> data;
    EXPECT_EQ(wave_parse(c.image, f, data), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(data.size(), c.data_size) << c.name;
      EXPECT_EQ(f.samples_per_sec, 10000u) << c.name;
      // The samples are a view into the image and not a copy, so they must end within it, and the
      // image has to outlive them.
      EXPECT_LE(data.data() + data.size(), c.image.data() + c.image.size()) << c.name;
    }
  }
  // A truncated file: the RIFF size says more than there is, and the wave
  // is refused rather than played cut.
  auto truncated = Riff::start().fmt().data(100, 100).done();
  // Of 144 bytes 84 remain, while the RIFF size still says 136 and the data chunk claims 100 with
  // only 40 present.
  truncated.resize(truncated.size() - 60);
  snd::WaveFormat f;
  std::span<const std::byte> data;
  EXPECT_FALSE(wave_parse(truncated, f, data));
  // Nothing of it is handed on to be played.
  EXPECT_TRUE(data.empty());
}

}  // namespace
}  // namespace gp
