// Any bytes as a lesson file: whole records only, at most 199, each field
// its full width, and written back they give the bytes read.

#include <cstddef>
#include <cstdint>
#include <span>

#include "navcomputer/extras/tutorial_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = std::as_bytes(std::span(data, size));
  const auto steps = nc::extras::parse_tutorial_steps(image);
  if (steps.size() > nc::extras::kMaxTutorialSteps || steps.size() > size / nc::extras::kTutorialRecordSize)
    __builtin_trap();
  for (const auto& s : steps)
    if (s.key.size() != nc::extras::kTutorialKeyWidth || s.instruction.size() != nc::extras::kTutorialTextWidth ||
        s.voice.size() != nc::extras::kTutorialTextWidth)
      __builtin_trap();
  const auto back = nc::extras::encode_tutorial_steps(steps);
  for (std::size_t i = 0; i < back.size(); ++i)
    if (back[i] != image[i]) __builtin_trap();
  return 0;
}
