// The gate jump's encodings and the CO ROUTE flight-plan path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/route/gate_jump.h"

namespace nc {
namespace {

// Headings are stored as a share of a full turn in a signed 32-bit word: 90 degrees is 2^30, and
// 270 comes out as -2^30, the same as -90. Half a turn lands on the type's minimum and 360 wraps
// to 0.
TEST(GateJumpEncoding, HeadingsLongitudesAndLatitudes) {
  constexpr std::int32_t kQuarter = 1 << 30;
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(encode_heading(270), -kQuarter);
  EXPECT_EQ(encode_heading(90), kQuarter);
  EXPECT_EQ(encode_heading(180.5), encode_heading(-179.5));
  EXPECT_EQ(encode_heading(180), kMin);
  EXPECT_EQ(encode_heading(360), 0);
  EXPECT_EQ(encode_longitude(180), kMin);
  EXPECT_EQ(encode_longitude(-180), kMin);
  EXPECT_EQ(encode_longitude(-90), -kQuarter);
  EXPECT_EQ(encode_latitude(90), 10001750);
  EXPECT_EQ(encode_latitude(-45), -5000875);
  // Longitude refuses 200 where a heading of 270 or 360 wraps, and a NaN latitude is refused too,
  // so callers must test the optional before dereferencing it.
  EXPECT_FALSE(encode_longitude(200).has_value());
  EXPECT_FALSE(encode_latitude(std::nan("")).has_value());

  const auto zero = position_bytes(*encode_latitude(0));
  for (std::byte b : zero) EXPECT_EQ(b, std::byte{0});
  const auto south = position_bytes(*encode_latitude(-45));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(south[i], std::byte{0});
  // The integer fills bytes 4 to 7 and the lower four stay zero. Byte 7 is 0xFF because the sign
  // byte of a negative value comes last in little-endian order.
  std::int32_t high = 0;
  std::memcpy(&high, south.data() + 4, 4);
  EXPECT_EQ(high, -5000875);
  EXPECT_EQ(south[7], std::byte{0xFF});
}

class CoRouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("co-route-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Pilots");
    std::filesystem::create_directories(root / "Flights" / "MyFlts");
    // The lookup asks for EDDFEDDH.pln, so on a case-sensitive file system only a search that
    // ignores case finds this file.
    std::ofstream(root / "Pilots" / "eddfeddh.PLN") << "[flightplan]\n";
    std::ofstream(root / "Flights" / "MyFlts" / "KLAXKSFO.pln") << "[flightplan]\n";
    g_frame = {};
    g_fmc = {};
    g_frame.fs_folder = root.string();
    import_fs_plan_service() = [this](const std::string& path) {
      imported.push_back(path);
      return true;
    };
  }
  void TearDown() override {
    // The stub captures the fixture, so it must not outlive it.
    import_fs_plan_service() = nullptr;
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
  std::vector<std::string> imported;
};

TEST_F(CoRouteTest, FindsThePlanCaseInsensitivelyAndStoresTheTrimmedName) {
  g_frame.scratchpad = "  EDDFEDDH ";
  g_frame.current_page = 800;
  EXPECT_EQ(import_co_route(g_frame.scratchpad), kTrue);
  ASSERT_EQ(imported.size(), 1u);
  EXPECT_EQ(imported[0], root.string() + "\\Pilots\\EDDFEDDH.pln");
  EXPECT_EQ(std::string(rt::trim(g_fmc.co_route.view())), "EDDFEDDH");
  EXPECT_EQ(g_frame.current_page, 100);
  EXPECT_EQ(g_frame.scratchpad, "");
}

TEST_F(CoRouteTest, TheOlderLayoutLooksInMyFlights) {
  // The plan lies under Flights/MyFlts and is found only once fs2002_present is set; the same
  // switch then hides the plan in Pilots.
  EXPECT_EQ(import_co_route("KLAXKSFO"), kFalse);
  g_frame.fs2002_present = 1;
  EXPECT_EQ(co_route_path("KLAXKSFO"), root.string() + "\\flights\\myflts\\KLAXKSFO.pln");
  EXPECT_EQ(import_co_route("KLAXKSFO"), kTrue);
  EXPECT_EQ(import_co_route("EDDFEDDH"), kFalse);
}

TEST_F(CoRouteTest, ARefusedPlanShowsItsMessageOnRtePageOne) {
  g_fmc.co_route = "OLD";
  import_fs_plan_service() = [](const std::string&) { return false; };
  g_frame.scratchpad = "EDDFEDDH";
  g_frame.current_page = 800;
  // A refusal still moves to page 100, but the earlier route name survives and the typed entry
  // goes to saved_scratchpad to make room for the message.
  EXPECT_EQ(import_co_route(g_frame.scratchpad), kCoRouteRefused);
  EXPECT_EQ(g_frame.scratchpad, "INVALID FLT PLAN FILE");
  EXPECT_EQ(g_cdu.saved_scratchpad, "EDDFEDDH");
  EXPECT_EQ(std::string(rt::trim(g_fmc.co_route.view())), "OLD");
  EXPECT_EQ(g_frame.current_page, 100);
}

TEST_F(CoRouteTest, NamesThatLeaveTheFolderFindNothing) {
  // This file exists one level above Pilots, so a lookup that followed ../x out of the folder
  // would succeed; kFalse therefore means the name was refused, not that the file was missing.
  std::ofstream(root / "x.pln") << "[flightplan]\n";
  g_frame.current_page = 120;
  for (const char* name : {"../x", "..\\x", "..", "   ", "Pilots/../../x"}) {
    EXPECT_EQ(import_co_route(name), kFalse) << name;
  }
  EXPECT_TRUE(imported.empty());
  EXPECT_EQ(g_frame.current_page, 120);
}

}  // namespace
}  // namespace nc
