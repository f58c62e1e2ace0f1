#include "navcomputer/core/fmc_state.h"

#include <cstring>

namespace nc {

FmcState g_fmc;
EntryFlags g_flags;
FmcState g_fmc_active;
EntryFlags g_flags_active;

namespace {

using K = StateField::Kind;

constexpr StateField kFmcFields[] = {
#define FMC_I16(n, s) {#n, K::I16, 2, s},
#define FMC_I32(n, s) {#n, K::I32, 4, s},
#define FMC_F32(n, s) {#n, K::F32, 4, s},
#define FMC_BOOL(n, s) {#n, K::Bool, 2, s},
#define FMC_TEXT(n, w) {#n, K::Text, w, 0},
#include "navcomputer/core/fmc_state_fields.def"
#undef FMC_I16
#undef FMC_I32
#undef FMC_F32
#undef FMC_BOOL
#undef FMC_TEXT
};

constexpr StateField kFlagFields[] = {
#define FLAG(n, s) {#n, K::Bool, 2, s},
#include "navcomputer/core/entry_flags_fields.def"
#undef FLAG
};

constexpr std::size_t packed_size(std::span<const StateField> t) {
  std::size_t n = 0;
  for (const auto& f : t) n += f.width;
  return n;
}
static_assert(packed_size(kFmcFields) == kFmcStateFileSize);
static_assert(packed_size(kFlagFields) == kEntryFlagsFileSize);

// Little-endian byte writer and reader over a fixed buffer.
class Writer {
 public:
  explicit Writer(std::span<std::byte> out) : out_(out) {}
  void put(std::uint32_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out_[at_++] = std::byte((v >> (8 * i)) & 0xFF);
  }
  void i16(std::int16_t v) { put(static_cast<std::uint16_t>(v), 2); }
  void i32(std::int32_t v) { put(static_cast<std::uint32_t>(v), 4); }
  void f32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    put(u, 4);
  }
  template <std::size_t N> void text(const rt::FixedString<N>& t) {
    for (std::size_t i = 0; i < N; ++i) out_[at_++] = std::byte(static_cast<unsigned char>(t[i]));
  }
  std::size_t at() const { return at_; }

 private:
  std::span<std::byte> out_;
  std::size_t at_ = 0;
};

class Reader {
 public:
  explicit Reader(std::span<const std::byte> in) : in_(in) {}
  std::uint32_t get(std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint32_t(std::to_integer<std::uint8_t>(in_[at_++])) << (8 * i);
    return v;
  }
  void i16(std::int16_t& v) { v = static_cast<std::int16_t>(get(2)); }
  void i32(std::int32_t& v) { v = static_cast<std::int32_t>(get(4)); }
  void f32(float& v) {
    const std::uint32_t u = get(4);
    std::memcpy(&v, &u, 4);
  }
  template <std::size_t N> void text(rt::FixedString<N>& t) {
    for (std::size_t i = 0; i < N; ++i) t[i] = static_cast<char>(in_[at_++]);
  }

 private:
  std::span<const std::byte> in_;
  std::size_t at_ = 0;
};

}  // namespace

std::span<const StateField> fmc_state_fields() { return kFmcFields; }
std::span<const StateField> entry_flag_fields() { return kFlagFields; }

std::array<std::byte, kFmcStateFileSize> pack(const FmcState& s) {
  std::array<std::byte, kFmcStateFileSize> out{};
  Writer w(out);
#define FMC_I16(n, v) w.i16(s.n);
#define FMC_I32(n, v) w.i32(s.n);
#define FMC_F32(n, v) w.f32(s.n);
#define FMC_BOOL(n, v) w.i16(s.n);
#define FMC_TEXT(n, v) w.text(s.n);
#include "navcomputer/core/fmc_state_fields.def"
#undef FMC_I16
#undef FMC_I32
#undef FMC_F32
#undef FMC_BOOL
#undef FMC_TEXT
  return out;
}

FmcState unpack_fmc_state(std::span<const std::byte, kFmcStateFileSize> bytes) {
  FmcState s;
  Reader r(bytes);
#define FMC_I16(n, v) r.i16(s.n);
#define FMC_I32(n, v) r.i32(s.n);
#define FMC_F32(n, v) r.f32(s.n);
#define FMC_BOOL(n, v) r.i16(s.n);
#define FMC_TEXT(n, v) r.text(s.n);
#include "navcomputer/core/fmc_state_fields.def"
#undef FMC_I16
#undef FMC_I32
#undef FMC_F32
#undef FMC_BOOL
#undef FMC_TEXT
  return s;
}

std::array<std::byte, kEntryFlagsFileSize> pack(const EntryFlags& f) {
  std::array<std::byte, kEntryFlagsFileSize> out{};
  Writer w(out);
#define FLAG(n, v) w.i16(f.n);
#include "navcomputer/core/entry_flags_fields.def"
#undef FLAG
  return out;
}

EntryFlags unpack_entry_flags(std::span<const std::byte, kEntryFlagsFileSize> bytes) {
  EntryFlags f;
  Reader r(bytes);
#define FLAG(n, v) r.i16(f.n);
#include "navcomputer/core/entry_flags_fields.def"
#undef FLAG
  return f;
}

void apply_start_values(FmcState& s) {
  const std::int32_t keep_trans_alt = s.trans_alt;
#define FMC_I16(n, v) if constexpr ((v) != 0) s.n = static_cast<std::int16_t>(v);
#define FMC_I32(n, v) if constexpr ((v) != 0) s.n = static_cast<std::int32_t>(v);
#define FMC_F32(n, v) if constexpr ((v) != 0) s.n = static_cast<float>(v);
#define FMC_BOOL(n, v) if constexpr ((v) != 0) s.n = static_cast<std::int16_t>(v);
#define FMC_TEXT(n, w)
#include "navcomputer/core/fmc_state_fields.def"
#undef FMC_I16
#undef FMC_I32
#undef FMC_F32
#undef FMC_BOOL
#undef FMC_TEXT
  s.trans_alt = keep_trans_alt;
}

void apply_start_values(EntryFlags& f) {
#define FLAG(n, v) if constexpr ((v) != 0) f.n = static_cast<std::int16_t>(v);
#include "navcomputer/core/entry_flags_fields.def"
#undef FLAG
}

void copy_working_to_active() {
  g_fmc_active = g_fmc;
  g_flags_active = g_flags;
}

void restore_working_from_active() {
  g_fmc = g_fmc_active;
  g_flags = g_flags_active;
}

namespace {

// A limit of 0 is none (a record without its start values).
template <class T>
void keep_within(T& value, T low, T high) {
  if (value <= 0) return;
  if (high > 0 && value > high) value = high;
  if (low > 0 && value < low) value = low;
}

}  // namespace

void keep_within_limits(SpeedPhase phase, std::int16_t& cas, float& mach) {
  const FmcState& f = g_fmc;
  switch (phase) {
    case SpeedPhase::climb:
      keep_within(cas, f.min_clb_spd, f.max_clb_spd);
      keep_within(mach, f.min_clb_mach, f.max_clb_mach);
      break;
    case SpeedPhase::cruise:
      keep_within(cas, f.min_crz_spd, f.max_crz_spd);
      keep_within(mach, f.min_crz_mach, f.max_crz_mach);
      break;
    case SpeedPhase::descent:
      keep_within(cas, f.min_des_spd, f.max_des_spd);
      keep_within(mach, f.min_des_mach, f.max_des_mach);
      break;
  }
}

}  // namespace nc
