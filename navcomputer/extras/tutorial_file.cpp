#include "navcomputer/extras/tutorial_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/winsys/file_read.h"

namespace nc::extras {

namespace {

std::string text_at(std::span<const std::byte> r, std::size_t offset, std::size_t width) {
  std::string s(width, ' ');
  for (std::size_t i = 0; i < width; ++i) s[i] = static_cast<char>(r[offset + i]);
  return s;
}

std::int16_t int16_at(std::span<const std::byte> r, std::size_t offset) {
  const auto lo = static_cast<std::uint16_t>(r[offset]);
  const auto hi = static_cast<std::uint16_t>(r[offset + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
}

void put_text(std::vector<std::byte>& out, const std::string& s, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::byte>(i < s.size() ? s[i] : ' '));
}

void put_int16(std::vector<std::byte>& out, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  out.push_back(static_cast<std::byte>(u & 0xFF));
  out.push_back(static_cast<std::byte>(u >> 8));
}

}  // namespace

std::vector<TutorialStep> parse_tutorial_steps(std::span<const std::byte> image) {
  const std::size_t count = std::min(image.size() / kTutorialRecordSize, kMaxTutorialSteps);
  std::vector<TutorialStep> steps;
  steps.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto r = image.subspan(i * kTutorialRecordSize, kTutorialRecordSize);
    TutorialStep s;
    s.key = text_at(r, 0, kTutorialKeyWidth);
    s.unused = {int16_at(r, 8), int16_at(r, 10), int16_at(r, 12)};
    s.page = int16_at(r, 14);
    s.instruction = text_at(r, 16, kTutorialTextWidth);
    s.voice = text_at(r, 41, kTutorialTextWidth);
    steps.push_back(std::move(s));
  }
  return steps;
}

std::string tutorial_fault(std::span<const TutorialStep> steps) {
  const auto is_text = [](const std::string& t) {
    return std::none_of(t.begin(), t.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return (u < 0x20 && u != 0) || u == 0x7F;
    });
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const TutorialStep& s = steps[i];
    const std::string step = "step " + std::to_string(i + 1);
    if (!is_text(s.key) || !is_text(s.instruction) || !is_text(s.voice)) return step + " holds control characters";
    if (s.page < -1 || s.page > kMaxTutorialPage) return step + " names no page (" + std::to_string(s.page) + ")";
  }
  return {};
}

std::vector<TutorialStep> read_tutorial_file(const std::string& path, std::string* why) {
  std::string reason;
  auto bytes = ws::read_file_image(path, &reason, kMaxTutorialFileSize);
  std::vector<TutorialStep> steps;
  if (bytes) {
    // Only what the step table can take is read.
    bytes->resize(std::min(bytes->size(), kTutorialRecordSize * kMaxTutorialSteps));
    steps = parse_tutorial_steps(*bytes);
    reason = tutorial_fault(steps);
    if (!reason.empty()) steps.clear();
  }
  if (why != nullptr) *why = reason;
  return steps;
}

std::vector<std::byte> encode_tutorial_steps(std::span<const TutorialStep> steps) {
  std::vector<std::byte> out;
  out.reserve(steps.size() * kTutorialRecordSize);
  for (const TutorialStep& s : steps) {
    put_text(out, s.key, kTutorialKeyWidth);
    for (std::int16_t v : s.unused) put_int16(out, v);
    put_int16(out, s.page);
    put_text(out, s.instruction, kTutorialTextWidth);
    put_text(out, s.voice, kTutorialTextWidth);
  }
  return out;
}

}  // namespace nc::extras
