#include "navcomputer/script/script_state.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <optional>

#include "navcomputer/frame/fmc_state.h"
#include "navcomputer/frame/frame_globals.h"
#include "platform/runtime/fixed_text.h"

namespace nc::script {

namespace {

// A numeric field of a packed record: where it lies and how it is stored.
struct Located {
  std::size_t offset;
  StateField::Kind kind;
};

std::optional<Located> locate(std::span<const StateField> fields, std::string_view name) {
  std::size_t at = 0;
  for (const StateField& f : fields) {
    if (f.name == name) {
      if (f.kind == StateField::Kind::Text) return std::nullopt;
      return Located{at, f.kind};
    }
    at += f.width;
  }
  return std::nullopt;
}

template <std::size_t N>
void poke(std::array<std::byte, N>& bytes, Located where, double value) {
  std::uint32_t raw = 0;
  std::size_t width = 2;
  switch (where.kind) {
    case StateField::Kind::F32:
      raw = std::bit_cast<std::uint32_t>(static_cast<float>(value)), width = 4;
      break;
    case StateField::Kind::I32:
      raw = static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), width = 4;
      break;
    default:
      raw = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
      break;
  }
  for (std::size_t i = 0; i < width; ++i) bytes[where.offset + i] = std::byte((raw >> (8 * i)) & 0xFF);
}

template <std::size_t N>
double peek(const std::array<std::byte, N>& bytes, Located where) {
  std::uint32_t raw = 0;
  const std::size_t width = where.kind == StateField::Kind::F32 || where.kind == StateField::Kind::I32 ? 4 : 2;
  for (std::size_t i = 0; i < width; ++i)
    raw |= std::uint32_t(std::to_integer<std::uint8_t>(bytes[where.offset + i])) << (8 * i);
  switch (where.kind) {
    case StateField::Kind::F32:
      return std::bit_cast<float>(raw);
    case StateField::Kind::I32:
      return static_cast<std::int32_t>(raw);
    default:
      return static_cast<std::int16_t>(raw);
  }
}

std::optional<double> number(const std::string& s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

CommandResult run_state_command(const std::vector<std::string>& w, std::ostream& out) {
  if (w.empty()) return CommandResult::Unknown;
  const std::string cmd = rt::to_lower(w[0]);
  const bool set = cmd == "state" && w.size() >= 3;
  if (!set && !(cmd == "show" && w.size() == 2)) return CommandResult::Unknown;
  const std::string& name = w[1];
  if (name == "scratchpad") {
    if (!set) {
      out << "scratchpad=" << g_frame.scratchpad << "\n";
      return CommandResult::Done;
    }
    g_frame.scratchpad.clear();
    for (std::size_t i = 2; i < w.size(); ++i) g_frame.scratchpad += (i > 2 ? " " : "") + w[i];
    return CommandResult::Done;
  }
  const std::optional<double> value = set && w.size() == 3 ? number(w[2]) : std::optional<double>(0);
  if (!value) return CommandResult::Unknown;
  if (name == "current_page") {
    if (set)
      g_frame.current_page = static_cast<std::int16_t>(*value);
    else
      out << "current_page=" << g_frame.current_page << "\n";
    return CommandResult::Done;
  }
  if (const auto at = locate(fmc_state_fields(), name)) {
    auto bytes = pack(g_fmc);
    if (!set) {
      out << name << "=" << peek(bytes, *at) << "\n";
      return CommandResult::Done;
    }
    poke(bytes, *at, *value);
    g_fmc = unpack_fmc_state(bytes);
    return CommandResult::Done;
  }
  if (const auto at = locate(entry_flag_fields(), name)) {
    auto bytes = pack(g_flags);
    if (!set) {
      out << name << "=" << peek(bytes, *at) << "\n";
      return CommandResult::Done;
    }
    poke(bytes, *at, *value);
    g_flags = unpack_entry_flags(bytes);
    return CommandResult::Done;
  }
  return CommandResult::Unknown;
}

}  // namespace nc::script
