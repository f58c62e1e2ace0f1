// ALTERNATE DESTS and NEAREST ARPTS on the route fixture (EDDF, EDDH, YSSY):
// entries and refusals, the page's rows, the ETA and distance formats and
// the nearest search against a brute-force sort.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/tests/cdu_fixture.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/nav_database.h"
#include "navcomputer/pages/terminal/alternates/alternates.h"
#include "navcomputer/route/tests/route_fixture.h"
#include "sharedblocks/fs2k.h"

namespace nc::test {
namespace {

using namespace line_pos;
namespace f = blocks::fs2k;
namespace fsys = std::filesystem;

// Fixture with an aircraft at EDDF at 10:20, empty lists and the list page current. The pages keep
// their state in globals, so whatever a test leaves in the lists or the simulator block is reset
// before the next one.
class Alternates : public RouteTest {
 protected:
  void SetUp() override {
    // Created before the base fixture is set up and released after it is torn down, so the display
    // outlives whatever the route fixture holds.
    cdu_ = std::make_unique<Cdu>();
    RouteTest::SetUp();
    alternate_list = {};
    nearest_list = {};
    alternate_count = 0;
    g_read.fs2k = {};
    aircraft(50.0333f, 8.5706f);  // at EDDF
    clock(10, 20);
    register_alternate_pages();
    g_frame.current_page = kAlternatesPage;
  }
  void TearDown() override {
    // A test may install a hook that captures its own locals by reference; it must not be called
    // once that test has ended.
    hooks().render_cdu = nullptr;
    RouteTest::TearDown();
    cdu_.reset();
  }
  void aircraft(float lat, float lon) {
    g_read.fs2k.set(f::sim_latitude, lat);
    g_read.fs2k.set(f::sim_longitude, lon);
  }
  void clock(int h, int m) {
    g_read.fs2k.set(f::sim_hour, h);
    g_read.fs2k.set(f::sim_minute, m);
  }
  // Calls the handler directly instead of going through dispatch_lsk, so a key can also be tried
  // where the page would not offer it. n must be 1 to 5.
  void press(int n, const std::string& entry) {
    static void (*const keys[])() = {alternate_dests_lsk_1l, alternate_dests_lsk_2l, alternate_dests_lsk_3l,
                                     alternate_dests_lsk_4l, alternate_dests_lsk_5l};
    g_frame.scratchpad = entry;
    keys[n - 1]();
  }
  void draw() {
    // Texts of an earlier draw would otherwise still be found by text().
    cdu_->text.clear_records();
    if (g_frame.current_page == kAlternatesPage) draw_alternate_dests_page();
    else draw_alternate_page();
  }
  std::string text(int position, int x = -1) const { return cdu_->text_at(position, x); }
  std::unique_ptr<Cdu> cdu_;
};

TEST_F(Alternates, EmptyListShowsOnePageAndDashes) {
  draw();
  EXPECT_EQ(text(title), "ALTERNATE DESTS");
  EXPECT_EQ(text(page_number), "1 / 1");
  EXPECT_EQ(text(data_left(1)), "- - - -");
  EXPECT_EQ(text(data_left(2)), "<none>");
  EXPECT_EQ(text(data_right(6)), "NEAREST ARPTS >");
  // Without an alternate there is no sub-page, so Next stays on the list page.
  turn_page("Next");
  EXPECT_EQ(g_frame.current_page, kAlternatesPage);
}

// An entry on a listed row replaces that row only; DELETE removes one row
// and the rows below move up; the next empty row takes a new one.
TEST_F(Alternates, EntriesReplaceOneRowAndDeleteRemovesOne) {
  press(1, "EDDF");
  // Blanks around an entry are ignored.
  press(2, " EDDH ");
  press(3, "YSSY");
  ASSERT_EQ(alternate_count, 3);
  EXPECT_EQ(g_frame.scratchpad, "");
  // With three alternates listed only row 4 can take a new one; row 5 would leave a gap. The
  // refused entry is kept aside while the message stands in the scratchpad.
  press(5, "EDDF");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(g_cdu.saved_scratchpad, "EDDF");
  EXPECT_EQ(alternate_count, 3);
  press(4, "EDDF");
  EXPECT_EQ(alternate_count, 4);
  // Every ident is followed by a blank, so the expected lists end in one and an empty list is an
  // empty string.
  const auto idents = [] {
    std::string s;
    for (int i = 0; i < alternate_count; ++i) s += std::string(alternate_list[static_cast<std::size_t>(i)].icao.view()) + " ";
    return s;
  };
  struct Step {
    int key;
    const char* entry;
    const char* after;  // the list, or the message
  };
  // Each step works on the list the one before left, starting from EDDF EDDH YSSY EDDF. The same
  // airport may stand on several rows.
  const Step steps[] = {
      {1, "EDDH", "EDDH EDDH YSSY EDDF "},  // the first changed, the others kept
      {2, "YSSY", "EDDH YSSY YSSY EDDF "},
      {3, "DELETE", "EDDH YSSY EDDF "},
      {1, "DELETE", "YSSY EDDF "},
      {4, "DELETE", "INVALID ENTRY"},  // no alternate on that row
      {3, "DELETE", "INVALID ENTRY"},
      {3, "EDDH", "YSSY EDDF EDDH "},
      {3, " DELETE ", "YSSY EDDF "},
      {2, "DELETE", "YSSY "},
      {1, "DELETE", ""},
      {1, "DELETE", "INVALID ENTRY"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(std::to_string(st.key) + " " + st.entry);
    press(st.key, st.entry);
    // A refusal checks the message only. That the list was left alone shows in the next accepted
    // step: after two refusals, EDDH joins YSSY EDDF on row 3.
    if (std::string(st.after) == "INVALID ENTRY") {
      EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
      g_frame.scratchpad.clear();
    } else {
      EXPECT_EQ(g_frame.scratchpad, "");
      EXPECT_EQ(idents(), st.after);
    }
  }
  press(1, "EDDF");
  press(2, "YSSY");
  draw();
  // The list page and one sub-page for each of the two alternates.
  EXPECT_EQ(text(page_number), "1 / 3");
  EXPECT_EQ(text(data_left(1)), "EDDF");
  EXPECT_EQ(text(data_left(2)), "YSSY");
  EXPECT_EQ(text(data_left(3)), "- - - -");
  EXPECT_EQ(text(data_centre(2), 157), "D");
  EXPECT_EQ(text(data_centre(1)), ".0");  // at the airport
  // The third Next stays on 1602: the pages do not wrap round.
  for (auto want : {1601, 1602, 1602}) {
    turn_page("Next");
    EXPECT_EQ(g_frame.current_page, want);
  }
  draw();
  EXPECT_EQ(text(page_number), "3 / 3");
  EXPECT_EQ(text(data_left(1)), "YSSY");
  EXPECT_EQ(text(data_centre(1)), "DIRECT");
  // A sub-page offers only what works: no missed approach, the INDEX and
  // the search (or the way back) as on the list page.
  EXPECT_EQ(text(data_left(5)), "<none>");
  EXPECT_EQ(text(data_left(6)), "< INDEX");
  EXPECT_EQ(text(data_right(6)), "NEAREST ARPTS >");
  // From a sub-page 6R starts the search and goes to the list page; pressed again in nearest mode
  // it returns to the alternates.
  dispatch_lsk("6R");
  EXPECT_EQ(g_frame.current_page, kAlternatesPage);
  EXPECT_EQ(g_fmc.nearest_mode, 1);
  g_frame.current_page = 1601;
  draw();
  EXPECT_EQ(text(data_right(6)), "PREVIOUS >");
  dispatch_lsk("6R");
  EXPECT_EQ(g_frame.current_page, kAlternatesPage);
  EXPECT_EQ(g_fmc.nearest_mode, 0);
  g_frame.current_page = 1602;
  dispatch_lsk("6L");
  EXPECT_EQ(g_frame.current_page, 0);
}

TEST_F(Alternates, PageWithThreeAlternatesAsDrawn) {
  press(1, "EDDF");
  press(2, "EDDH");
  press(3, "YSSY");
  cdu_->renderer.render_cdu(true);
  ASSERT_TRUE(cdu_->renderer.last_frame_complete());
  // The picture is saved for viewing only; the checks below read the rendered display itself.
  std::filesystem::create_directories(ALTERNATES_PNG_DIR);
  cdu_->picture.image().save(QString(ALTERNATES_PNG_DIR) + "/alternates_three.png");
  // Text colour in each filled row's ident, VIA and ETA columns and the
  // dashes of the fourth; nothing in the fifth.
  for (double y : {95.0, 133.0, 171.0, 210.0}) EXPECT_TRUE(cdu_->has_text(60, y - 8, 110, y + 8)) << y;
  for (double y : {95.0, 133.0, 171.0}) {
    EXPECT_TRUE(cdu_->has_text(150, y - 8, 165, y + 8)) << y;
    EXPECT_TRUE(cdu_->has_text(330, y - 8, 372, y + 8)) << y;
  }
  // The rows are about 38 apart, so a fifth would lie near 248, inside this band.
  EXPECT_FALSE(cdu_->has_text(60, 240, 450, 256));
}

TEST_F(Alternates, OnlyWholeIdentsAreFound) {
  // Parts of idents, an empty entry and strings such as DFED and EDDFE, which occur only where
  // EDDF and EDDH are written one after the other: a plain text search over joined idents would
  // accept them.
  for (const char* entry : {"EDD", "DDF", "", "DFED", "EDDFE", "FBO"}) {
    press(1, entry);
    EXPECT_EQ(g_frame.scratchpad, "DATA NOT FOUND") << entry;
    EXPECT_EQ(g_cdu.saved_scratchpad, entry);
    EXPECT_EQ(alternate_count, 0) << entry;
  }
  press(1, "EDDH");
  EXPECT_EQ(alternate_list[0].icao, "EDDH");
  EXPECT_NEAR(alternate_list[0].distance, calc_dist_course(50.0333f, 8.5706f, 53.6304f, 9.9882f), 1e-3);
}

TEST_F(Alternates, EntryKeysRefusedInNearestModeAndOffThePage) {
  // The handlers themselves must refuse, since press goes round the dispatcher: first on the list
  // page in nearest mode, then on a sub-page in the normal mode.
  g_fmc.nearest_mode = 1;
  press(1, "EDDF");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  g_fmc.nearest_mode = 0;
  g_frame.current_page = 1601;
  press(1, "EDDF");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(alternate_count, 0);
}

TEST_F(Alternates, EtaWithFallbackSpeeds) {
  // 150 NM north of EDDF: the ETA helpers' distance is the great circle.
  const float d = calc_dist_course(50.0333f, 8.5706f, 53.6304f, 9.9882f);
  // No ground speed, so each helper falls back on its own figure: 300 kt for alternates, 400 kt
  // for the nearest airports.
  g_read.fs2k.set(f::sim_ground_speed, 0.0f);
  clock(10, 0);
  // The first argument picks the airport, here EDDH, and the second the row that receives the ETA.
  calc_alternate_eta(1, 0);
  calc_nearest_airport_eta(1, 0);
  EXPECT_FLOAT_EQ(alternate_list[0].eta, compose_eta(d, 300, 300, 10, 0));
  EXPECT_FLOAT_EQ(nearest_list[0].eta, compose_eta(d, 400, 400, 10, 0));
  // Shows that the two fallbacks really lead to different times.
  EXPECT_NE(alternate_list[0].eta, nearest_list[0].eta);
}

TEST(AlternateFormats, EtaComposition) {
  const struct {
    float distance, speed, fallback;
    int hour, minute;
    const char* want;
  } cases[] = {
      {150, 0, 300, 10, 0, "1030z"},          // 300 kt fallback
      {150, -5, 400, 10, 0, "1023z"},         // 400 kt: 22.5 min, rounded
      {150, NAN, 300, 10, 0, "1030z"},
      {375, 300, 300, 23, 50, "0105z"},       // 75 min over midnight
      {150, 300, 300, 10, 20, "1050z"},
      {3.5f, 300, 300, 12, 59, "1300z"},      // 12:59.7
      {3.5f, 300, 300, 23, 59, "0000z"},      // 23:59.7
      {150, 1e-20f, 300, 10, 0, nullptr},     // any time of day, at once
      {0, 300, 300, 0, 0, "0000z"},
  };
  for (const auto& c : cases) {
    const float eta = compose_eta(c.distance, c.speed, c.fallback, c.hour, c.minute);
    const std::string s = format_alternate_eta(eta);
    if (c.want) {
      EXPECT_EQ(s, c.want) << c.distance << " " << c.speed;
    }
    // An ETA is hours times 100 plus minutes, 10:30 being 1030, so the part below 100 must stay
    // under 60. This is the only check where no time is given.
    EXPECT_TRUE(eta >= 0 && eta < 2400 && std::fmod(eta, 100.0f) < 60) << eta;
  }
}

TEST(AlternateFormats, Distance) {
  const struct {
    float d;
    const char* want;
  } cases[] = {{99.96f, "100.0"}, {100, "100"}, {0.4f, ".4"}, {12.34f, "12.3"}, {1234.6f, "1235"}, {0, ".0"}};
  // The decimal depends on the unrounded distance: 99.96 is below 100 and keeps one, giving 100.0,
  // while 100 has none. Below 1 the leading zero is dropped.
  for (const auto& c : cases) EXPECT_EQ(format_alternate_distance(c.d), c.want) << c.d;
}

AirportRecord at(const char* icao, float lat, float lon) {
  AirportRecord a;
  a.icao = icao;
  a.lat = lat;
  a.lon = lon;
  return a;
}

TEST(NearestScan, MatchesBruteForceWithTiesAndTheLastRecord) {
  // Two at the same distance (the later first), and the nearest last.
  const std::vector<AirportRecord> table = {at("AAAA", 1, 0), at("BBBB", 0, 1),  at("CCCC", 3, 0), at("DDDD", 0, -1),
                                            at("EEEE", 5, 5), at("FFFF", -2, 0), at("GGGG", 9, 9), at("LAST", 0.1f, 0)};
  std::array<AlternateEntry, 5> rows{};
  const auto index = scan_nearest(table, 0, 0, rows);
  std::vector<int> order(table.size());
  std::iota(order.begin(), order.end(), 0);
  // Equal distances put the later record first. AAAA, BBBB and DDDD all lie one degree from 0/0,
  // so the order is LAST, DDDD, BBBB, AAAA, FFFF. LAST ends the table to catch a scan that stops
  // one short.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const float da = calc_dist_course(0, 0, table[a].lat, table[a].lon);
    const float db = calc_dist_course(0, 0, table[b].lat, table[b].lon);
    return da < db || (da == db && a > b);
  });
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(index[i], order[i]) << i;
    EXPECT_EQ(rows[i].icao, table[order[i]].icao.view());
    EXPECT_EQ(rows[i].via, "D");
  }
  EXPECT_EQ(rows[0].icao, "LAST");
  EXPECT_EQ(rows[1].icao, "DDDD");  // ties with AAAA and BBBB
}

TEST(NearestScan, WorldDatabaseMatchesBruteForce) {
  const char* env = std::getenv("AV_SIMROOT");
  // An AV_SIMROOT that is set but empty counts as not set.
  const fsys::path root = env && *env ? fsys::path(env) : fsys::path(ALTERNATES_SIMROOT);
  NavDatabase db(root / "Skyrail Software" / "Waypoint Navigator" / "Data");
  db.load_airports();
  // The small fixture tables would prove little here, and the partial sort below needs at least
  // five airports.
  if (db.airports.size() < 1000) GTEST_SKIP() << "no world database laid out";
  const float lat = 50.0333f, lon = 8.5706f;
  std::array<AlternateEntry, 5> rows{};
  const auto index = scan_nearest(db.airports, lat, lon, rows);
  std::vector<std::pair<float, int>> all;
  // The index is stored negated so that, at equal distance, the pair's own ordering puts the later
  // record first, as the scan does; the comparison below turns the sign back.
  for (std::size_t k = 0; k < db.airports.size(); ++k)
    all.emplace_back(calc_dist_course(lat, lon, db.airports[k].lat, db.airports[k].lon), -static_cast<int>(k));
  std::partial_sort(all.begin(), all.begin() + 5, all.end());
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(index[i], -all[i].second) << i;
  EXPECT_EQ(rows[0].icao, "EDDF");
}

TEST_F(Alternates, SearchThenBackWithoutSearching) {
  int frames = 0;
  std::string shown;
  // The message stands only while the search runs, so it is caught in the frame drawn then;
  // afterwards the scratchpad is back to XYZ.
  hooks().render_cdu = [&] {
    ++frames;
    shown = g_frame.scratchpad;
  };
  aircraft(53.0f, 10.0f);  // nearer EDDH
  g_frame.scratchpad = "XYZ";
  find_nearest_airports();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(shown, "FINDING ARPTS STANDBY");
  EXPECT_EQ(g_frame.scratchpad, "XYZ");  // the search takes no entry: it comes back
  ASSERT_EQ(g_fmc.nearest_mode, 1);
  EXPECT_EQ(nearest_list[0].icao, "EDDH");
  EXPECT_EQ(nearest_list[1].icao, "EDDF");
  EXPECT_EQ(nearest_list[2].icao, "YSSY");
  draw();
  EXPECT_EQ(text(title), "NEAREST ARPTS");
  // The list page and five sub-pages, one a row, although the fixture has only three airports.
  EXPECT_EQ(text(page_number), "1 / 6");
  EXPECT_EQ(text(data_left(1)), "EDDH");
  EXPECT_EQ(text(data_right(6)), "PREVIOUS >");
  // A marker that a new search would overwrite: going back must neither search nor draw a frame.
  nearest_list[0].icao = "ZZZZ";
  find_nearest_airports();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(g_fmc.nearest_mode, 0);
  EXPECT_EQ(nearest_list[0].icao, "ZZZZ");
  // A sub-page's prompt works as the list page's: the search, shown on it.
  g_frame.current_page = 1601;
  find_nearest_airports();
  EXPECT_EQ(g_frame.current_page, kAlternatesPage);
  EXPECT_EQ(g_fmc.nearest_mode, 1);
  EXPECT_EQ(frames, 2);
  // The sub-pages end at 1605, so on 1606 the call changes neither page nor mode.
  g_frame.current_page = 1606;
  find_nearest_airports();
  EXPECT_EQ(g_frame.current_page, 1606);
  EXPECT_EQ(g_fmc.nearest_mode, 1);
}

}  // namespace
}  // namespace nc::test
