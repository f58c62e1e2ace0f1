#include <gtest/gtest.h>

#include "navcomputer/core/fmc_state.h"

namespace {

using namespace nc;

std::size_t offset_of(std::span<const StateField> table, std::string_view name) {
  std::size_t at = 0;
  for (const auto& f : table) {
    if (f.name == name) return at;
    at += f.width;
  }
  ADD_FAILURE() << "no field " << name;
  return 0;
}

std::int32_t le(const std::array<std::byte, kFmcStateFileSize>& b, std::size_t at, std::size_t n) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint32_t(std::to_integer<std::uint8_t>(b[at + i])) << (8 * i);
  return n == 2 ? static_cast<std::int16_t>(v) : static_cast<std::int32_t>(v);
}

TEST(FmcStateFileForm, FieldsSitInOrderWithoutGaps) {
  FmcState s;
  apply_start_values(s);
  s.link_status = kTrue;
  s.status_text = "Panel Not Active";
  s.trans_alt = 18000;
  s.ref_airport = "EDDF";
  s.app_flap = 30;
  s.start_lat = 50.5f;
  const auto bytes = pack(s);
  ASSERT_EQ(bytes.size(), 1174u);
  const auto t = fmc_state_fields();
  EXPECT_EQ(le(bytes, 0, 2), -1);
  EXPECT_EQ(static_cast<char>(bytes[2]), 'P');
  EXPECT_EQ(static_cast<char>(bytes[2 + 16]), ' ') << "texts are blank-padded";
  EXPECT_EQ(offset_of(t, "start_lat"), 258u);
  EXPECT_EQ(le(bytes, offset_of(t, "cost_index"), 2), 80);
  EXPECT_EQ(le(bytes, offset_of(t, "trans_alt"), 4), 18000);
  EXPECT_EQ(le(bytes, offset_of(t, "route_status"), 2), -1);
  EXPECT_EQ(le(bytes, offset_of(t, "speed_limit_alt"), 4), 10000);
  EXPECT_EQ(le(bytes, offset_of(t, "tr_alt"), 4), 1500);
  EXPECT_EQ(offset_of(t, "app_flap"), 1172u);
  EXPECT_EQ(le(bytes, 1172, 2), 30);
}

TEST(FmcStateFileForm, RoundTripKeepsEveryField) {
  FmcState s;
  apply_start_values(s);
  s.gate = "A12";
  s.co_route = std::string(256, 'R');
  s.dep_proc_name = "SOBRA1F";
  s.max_des_mach = 0.785f;
  s.ed_alt = -123456;
  s.reserved_mach_6 = 1.5f;
  s.vref_entry = -7;
  EXPECT_EQ(unpack_fmc_state(pack(s)), s);

  EntryFlags f;
  apply_start_values(f);
  f.gw_entered = kTrue;
  f.legs_direct_mode = 3;
  const auto fb = pack(f);
  ASSERT_EQ(fb.size(), 60u);
  EXPECT_EQ(std::to_integer<int>(fb[4]), 0xFF);  // gw_entered, word 2
  EXPECT_EQ(std::to_integer<int>(fb[38]), 3);    // legs_direct_mode, word 19
  EXPECT_EQ(unpack_entry_flags(fb), f);
}

TEST(FmcStateStart, StartValuesLeaveTheConfiguredTransitionAltitude) {
  FmcState s;
  s.trans_alt = 5000;
  apply_start_values(s);
  EXPECT_EQ(s.trans_alt, 5000);
  EXPECT_EQ(s.cost_index, 80);
  EXPECT_EQ(s.max_crz_alt, 37000);
  EXPECT_EQ(s.gate_confirmed, kTrue);
  EXPECT_EQ(s.route_status, -1);
  EXPECT_EQ(s.des_state, 1);
  EXPECT_EQ(s.reserved_11, 20);
  EXPECT_FLOAT_EQ(s.cruise_cg, 15.1f);
  EXPECT_FLOAT_EQ(s.max_des_mach, 0.78f);
  EntryFlags f;
  apply_start_values(f);
  EXPECT_EQ(f.cost_index_entered, kTrue);
  EXPECT_EQ(f.to_rating_confirmed, kTrue);
  EXPECT_EQ(f.clb_rating_confirmed, kTrue);
  EXPECT_EQ(f.reserved_22, kTrue);
  EXPECT_EQ(f.gw_entered, kFalse);
}

TEST(FmcStateCopies, ActiveCopyMovesTheWholeRecord) {
  g_fmc = {};
  g_flags = {};
  g_fmc.crz_alt = 24000;
  g_flags.crz_alt_entered = kTrue;
  copy_working_to_active();
  g_fmc.crz_alt = 17000;
  g_flags.crz_alt_entered = kFalse;
  restore_working_from_active();
  EXPECT_EQ(g_fmc.crz_alt, 24000);
  EXPECT_EQ(g_flags.crz_alt_entered, kTrue);
}

}  // namespace
