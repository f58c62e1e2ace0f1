// Lesson files "Tutorials\<lesson>.fmc": 66-byte step records, no header,
// integers little-endian, texts blank-padded 8-bit characters.
//
//   0  8  expected key (a key table name)    14  2  required page, -1 any
//   8  2  } three values kept, not used        16 25  scratchpad instruction
//  10  2  }                                    41 25  voice file base name
//  12  2  }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nc::extras {

inline constexpr std::size_t kTutorialRecordSize = 66;
// The step table has 200 slots; a longer file gives its first 199 steps.
inline constexpr std::size_t kMaxTutorialSteps = 199;
inline constexpr std::size_t kTutorialKeyWidth = 8, kTutorialTextWidth = 25;
// Page codes lie within -1 (any page) and this.
inline constexpr std::int16_t kMaxTutorialPage = 9999;

struct TutorialStep {
  std::string key;          // as stored, blanks included
  std::array<std::int16_t, 3> unused{};
  std::int16_t page = -1;
  std::string instruction;  // 25 characters, trailing blanks kept
  std::string voice;        // 25 characters as stored

  friend bool operator==(const TutorialStep&, const TutorialStep&) = default;
};

// The whole records of a file image, at most 199; a part record at the end
// is left out.
std::vector<TutorialStep> parse_tutorial_steps(std::span<const std::byte> image);
// Why steps read from a file are no lesson ("step 3 holds control
// characters", "step 5 names no page"); empty when they are one.
std::string tutorial_fault(std::span<const TutorialStep> steps);
// Reads a lesson file; a missing or unreadable file, one larger than
// kMaxTutorialFileSize or one whose steps are no lesson gives no steps, with
// the reason in `why`.
inline constexpr std::size_t kMaxTutorialFileSize = std::size_t{1} << 20;
std::vector<TutorialStep> read_tutorial_file(const std::string& path, std::string* why = nullptr);
// The records of the steps, each text cut or padded to its width.
std::vector<std::byte> encode_tutorial_steps(std::span<const TutorialStep> steps);

}  // namespace nc::extras
