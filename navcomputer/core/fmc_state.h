// The FMC state record and its entry flags: every pilot entry and FMC state
// that the pages share, with the packed forms that saved plans store.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace nc {

inline constexpr std::int16_t kTrue = -1;  // 16-bit Booleans
inline constexpr std::int16_t kFalse = 0;

struct FmcState {
#define FMC_I16(n, s) std::int16_t n = 0;
#define FMC_I32(n, s) std::int32_t n = 0;
#define FMC_F32(n, s) float n = 0.0f;
#define FMC_BOOL(n, s) std::int16_t n = 0;
#define FMC_TEXT(n, w) rt::FixedString<w> n;
#include "navcomputer/core/fmc_state_fields.def"
#undef FMC_I16
#undef FMC_I32
#undef FMC_F32
#undef FMC_BOOL
#undef FMC_TEXT
  bool operator==(const FmcState&) const = default;
};

struct EntryFlags {
#define FLAG(n, s) std::int16_t n = 0;
#include "navcomputer/core/entry_flags_fields.def"
#undef FLAG
  bool operator==(const EntryFlags&) const = default;
};

inline constexpr std::size_t kFmcStateFileSize = 1174;
inline constexpr std::size_t kEntryFlagsFileSize = 60;

// One field of a record as the file form holds it.
struct StateField {
  enum class Kind : std::uint8_t { I16, I32, F32, Bool, Text };
  std::string_view name;
  Kind kind;
  std::size_t width;   // bytes in the file form
  double start;        // start value (texts: none)
};

std::span<const StateField> fmc_state_fields();
std::span<const StateField> entry_flag_fields();

// The packed file forms: fields in order, no gaps, little-endian, texts as
// their single-byte characters.
std::array<std::byte, kFmcStateFileSize> pack(const FmcState& s);
FmcState unpack_fmc_state(std::span<const std::byte, kFmcStateFileSize> bytes);
std::array<std::byte, kEntryFlagsFileSize> pack(const EntryFlags& f);
EntryFlags unpack_entry_flags(std::span<const std::byte, kEntryFlagsFileSize> bytes);

// Sets every field that has a start value in the tables (trans_alt excepted:
// it comes from the configuration).
void apply_start_values(FmcState& s);
void apply_start_values(EntryFlags& f);

// The working record and flags, and the active copy that RTE 1L/1R and
// ACTIVATE fill and RTE ERASE restores.
extern FmcState g_fmc;
extern EntryFlags g_flags;
extern FmcState g_fmc_active;
extern EntryFlags g_flags_active;

void copy_working_to_active();
void restore_working_from_active();

// The PERF LIMITS of a phase applied to a speed and Mach that a page computed
// or is about to execute: above the maximum lowered to it, below the minimum
// raised to it (the minimum wins when the two cross).  0, no target yet,
// stays 0, and a limit of 0 is none.
enum class SpeedPhase : std::uint8_t { climb, cruise, descent };
void keep_within_limits(SpeedPhase phase, std::int16_t& cas, float& mach);

}  // namespace nc
