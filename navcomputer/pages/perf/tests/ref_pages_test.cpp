// TAKEOFF REF, N1 LIMIT and APPROACH REF on a recording CDU, with a fake
// performance model that records its arguments.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/input/exec_key.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/tests/cdu_fixture.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/navdata/nav_database.h"
#include "navcomputer/pages/perf/ref/ref_pages.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/recompute.h"
#include "platform/runtime/message_sink.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace nc::test {
namespace {

namespace pn = blocks::panel;
namespace pf = blocks::performance;
namespace fs = blocks::fs2k;
using namespace line_pos;

struct N1Call {
  std::string kind;
  float a = 0, b = 0, c = 0;
  int code = 0;
};

class RefPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cdu_ = std::make_unique<Cdu>();
    register_ref_pages();
    cdu_services().route_destination_ident = [] { return std::string(g_plan.destination.icao.view()); };
    g_changes.clear();
    g_plan = {};
    g_panel_export = {};
    g_performance_export = {};
    nav_database().vspeeds = {};
    nav_database().arrival_runways.clear();
    g_fmc.tr_alt = 1500;
    g_flags.to_rating_confirmed = kTrue;
    g_flags.clb_rating_confirmed = kTrue;
    g_fmc.route_status = 0;
    calls_.clear();
    auto& s = route_services();
    saved_ = s;
    s.calc_takeoff_n1 = [this](float t, float alt, std::int32_t code) {
      calls_.push_back({"takeoff", t, alt, 0, code});
      return code == 24 && t == 15 ? 93.3f : 90.0f + t / 100;
    };
    s.calc_assumed_temp_n1 = [this](float oat, float sel, float alt, std::int32_t code) {
      calls_.push_back({"assumed", oat, sel, alt, code});
      return 88.8f;
    };
    s.calc_go_around_n1 = [this](float t, float alt, std::int32_t code) {
      calls_.push_back({"ga", t, alt, 0, code});
      return 95.5f;
    };
    s.calc_climb_n1 = [this](float t, float alt, std::int32_t r) {
      calls_.push_back({"climb", t, alt, 0, r});
      return 90.0f + static_cast<float>(r);
    };
    s.calc_continuous_n1 = [this](float t, float alt) {
      calls_.push_back({"con", t, alt, 0, 0});
      return 93.2f;
    };
    rt::set_message_sink([this](std::string_view text, std::string_view) { messages_.emplace_back(text); });
  }
  void TearDown() override {
    route_services() = saved_;
    rt::set_message_sink({});
    cdu_.reset();
  }

  void draw(std::int16_t page) {
    g_frame.current_page = page;
    cdu_->text.clear_records();
    draw_current_page(768);
  }
  std::string text(int position) const { return cdu_->text_at(position); }
  const TextItem* item(int position) const {
    const LinePosition p = cdu_->text.position(position);
    for (const TextItem& t : cdu_->text.texts())
      if (t.x == p.x && t.y == p.y) return &t;
    return nullptr;
  }
  std::vector<std::string> queued() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < g_changes.size(); ++i) out.push_back(g_changes.at(i).section + " " + g_changes.at(i).field);
    return out;
  }
  // Types a text and presses a key on a page.
  void press(std::int16_t page, const std::string& pad, const char* key) {
    g_frame.current_page = page;
    g_frame.scratchpad = pad;
    dispatch_lsk(key);
  }
  void enter_gw(float gw) {
    g_fmc.gross_weight = gw;
    g_flags.gw_entered = kTrue;
  }
  void enter_oat(std::int16_t c) {
    g_fmc.oat = c;
    g_flags.oat_entered = kTrue;
  }

  std::unique_ptr<Cdu> cdu_;
  std::vector<N1Call> calls_;
  std::vector<std::string> messages_;
  RouteServices saved_;
};

// ---- TAKEOFF REF ---------------------------------------------------------

TEST_F(RefPagesTest, TemperatureEntriesTellTheirUnitByLength) {
  struct Case {
    const char* entry;
    bool valid;
    int c, f;
  };
  const Case cases[] = {{"15", true, 15, 59},  {"059", true, 15, 59},   {"-05", true, -5, 23}, {"+100", true, 38, 100},
                        {"000", true, -18, 0}, {"-5", false, 0, 0},     {"1", false, 0, 0},    {"1234", false, 0, 0},
                        {"ABC", false, 0, 0},  {"DELETE", false, 0, 0}, {"", false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    g_fmc = {};
    g_flags = {};
    g_changes.clear();
    press(60, c.entry, "1L");
    if (c.valid) {
      EXPECT_EQ(g_fmc.oat, c.c);
      EXPECT_EQ(g_fmc.oat_f, c.f);
      EXPECT_EQ(g_flags.oat_entered, kTrue);
      EXPECT_EQ(g_performance_export.get(pf::oat), c.c);
      EXPECT_EQ(queued(), std::vector<std::string>{"PERF oat"});
      EXPECT_EQ(g_frame.scratchpad, "");
    } else {
      EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
      EXPECT_EQ(g_cdu.saved_scratchpad, c.entry);
      EXPECT_EQ(g_flags.oat_entered, kFalse);
      EXPECT_TRUE(queued().empty());
    }
  }
  g_fmc = {};
  g_flags = {};
  press(60, "15", "1L");
  press(60, "025", "2L");
  draw(60);
  EXPECT_EQ(text(data_left(1)), "15\xB0" "C 059\xB0" "F");
  EXPECT_EQ(text(data_left(2)), "---\xB0" "C ----\xB0" "F") << "025 F (-4 C) lies below the OAT";
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  // An assumed temperature lies above the OAT: at or below it, on either
  // page, it is refused and nothing changes or is sent.
  for (const char* entry : {"15", "-05", "14", "-15"}) {
    SCOPED_TRACE(entry);
    g_flags.sel_temp_entered = kFalse;
    g_changes.clear();
    press(60, entry, "2L");
    EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
    EXPECT_EQ(g_flags.sel_temp_entered, kFalse);
    EXPECT_TRUE(queued().empty());
    press(1400, entry, "1L");
    EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
    EXPECT_EQ(g_flags.sel_temp_entered, kFalse);
    EXPECT_TRUE(queued().empty());
  }
  press(60, "25", "2L");
  draw(60);
  EXPECT_EQ(text(data_left(2)), "25\xB0" "C 077\xB0" "F");
  EXPECT_EQ(g_performance_export.get(pf::sel), 25);
  // An OAT that reaches the SEL TEMP leaves it no assumed temperature: it
  // goes, on the pages and for the gauge.
  g_changes.clear();
  press(60, "25", "1L");
  EXPECT_EQ(g_flags.sel_temp_entered, kFalse);
  EXPECT_EQ(g_performance_export.get(pf::sel), 999);
  EXPECT_EQ(queued(), (std::vector<std::string>{"PERF oat", "PERF sel"}));
}

TEST_F(RefPagesTest, SpeedEntriesStoreConfirmOrAreRefused) {
  struct Case {
    const char* entry;
    int stored;
    const char* pad_after;
  };
  const Case cases[] = {{"200", 200, ""},          {"201", 0, "INVALID ENTRY"}, {"-1", 0, "INVALID ENTRY"},
                        {"0", 0, "INVALID ENTRY"}, {"135.9", 135, ""},        {"DELETE", 0, "INVALID ENTRY"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    g_fmc.takeoff_v1 = 0;
    g_flags.v1_entered = kFalse;
    g_changes.clear();
    press(60, c.entry, "1R");
    EXPECT_EQ(g_fmc.takeoff_v1, c.stored);
    EXPECT_EQ(g_frame.scratchpad, c.pad_after);
    EXPECT_EQ(g_flags.v1_entered, c.stored ? kTrue : kFalse);
    EXPECT_EQ(queued().size(), c.stored ? 1u : 0u);
  }
  // An empty scratchpad confirms the speed shown, also 0.
  g_fmc.takeoff_v1 = 0;
  g_flags.v1_entered = kFalse;
  g_panel_export.set(pn::v1, 77);
  g_changes.clear();
  press(60, "", "1R");
  EXPECT_EQ(g_flags.v1_entered, kTrue);
  EXPECT_EQ(g_panel_export.get(pn::v1), 0);
  EXPECT_EQ(queued(), std::vector<std::string>{"PANL v1"});

  // The three keep V1 <= VR <= V2 with the others entered.
  g_fmc.takeoff_v1 = 0, g_fmc.takeoff_vr = 104, g_fmc.takeoff_v2 = 0;
  press(60, "150", "1R");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(g_fmc.takeoff_v1, 0);
  press(60, "110", "3R");
  EXPECT_EQ(g_fmc.takeoff_v2, 110);
  press(60, "111", "2R");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(g_fmc.takeoff_vr, 104);
  press(60, "104", "1R");
  EXPECT_EQ(g_fmc.takeoff_v1, 104);
  g_fmc.takeoff_v2 = 0;

  // An unconfirmed speed stands on the highlight.
  g_fmc.takeoff_vr = 140;
  g_flags.vr_entered = kFalse;
  draw(60);
  ASSERT_NE(item(data_right(2)), nullptr);
  EXPECT_EQ(item(data_right(2))->text, "140 KT");
  EXPECT_FALSE(item(data_right(2))->transparent);
  EXPECT_EQ(text(data_right(3)), "--- KT");
}

TEST_F(RefPagesTest, TakeoffN1UsesRatingSelTempAndAircraftAltitude) {
  enter_oat(15);
  draw(60);
  EXPECT_EQ(text(data_left(3)), "") << "no gross weight, no N1";
  EXPECT_TRUE(calls_.empty());

  enter_gw(120);
  g_read.fs2k.set(fs::sim_altitude, 0.0f);
  draw(60);
  EXPECT_EQ(text(data_left(3)), "93.3 / 93.3%");

  // A SEL TEMP not above the OAT (as a loaded plan may hold) is no assumed
  // temperature: the takeoff N1 at the OAT.
  enter_oat(20);
  g_fmc.sel_temp = 10;
  g_flags.sel_temp_entered = kTrue;
  g_fmc.to_rating = 1;
  g_plan.origin.elevation = 3000;
  g_read.fs2k.set(fs::sim_altitude, 1234.0f);
  calls_.clear();
  draw(60);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].kind, "takeoff");
  EXPECT_EQ(calls_[0].a, 20);
  EXPECT_EQ(calls_[0].b, 1234.0f) << "on the ground, the aircraft's altitude";
  EXPECT_EQ(calls_[0].code, 22);

  // Above the OAT: the assumed-temperature N1, never more than the OAT's.
  g_fmc.sel_temp = 40;
  calls_.clear();
  draw(60);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1].kind, "assumed");
  EXPECT_EQ(calls_[1].a, 20);
  EXPECT_EQ(calls_[1].b, 40);
  EXPECT_EQ(text(data_left(3)), "88.8 / 88.8%");
  g_fmc.to_rating = 0;  // the fake's OAT N1 for 20 C is 90.2: 88.8 reduces it
  draw(60);
  EXPECT_EQ(text(data_left(3)), "88.8 / 88.8%");
  route_services().calc_assumed_temp_n1 = [](float, float, float, std::int32_t) { return 96.0f; };
  draw(60);
  EXPECT_EQ(text(data_left(3)), "90.2 / 90.2%") << "an assumed temperature never raises N1";

  // In flight the takeoff figures stay those of the takeoff: worked out at
  // the origin's elevation, wherever the aircraft is (50 ft is the ground).
  for (const float height : {50.0f, 50.1f, 18600.0f}) {
    SCOPED_TRACE(height);
    g_read.fs2k.set(fs::sim_height_agl, height);
    g_read.fs2k.set(fs::sim_altitude, 1400.0f + height);
    calls_.clear();
    draw(60);
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_[0].b, height > 50.0f ? 3000.0f : 1450.0f);
  }
  g_read.fs2k.set(fs::sim_height_agl, 0.0f);

  // An unknown rating computes nothing but copies the value.
  g_fmc.to_rating = 5;
  g_fmc.to_n1_1 = 77.0f;
  calls_.clear();
  draw(60);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(g_fmc.to_n1_2, 77.0f);
}

TEST_F(RefPagesTest, PreflightStatusNeedsTheOatAndIsFramed) {
  g_fmc.pos_init_complete = kTrue;
  g_fmc.perf_init_complete = kTrue;
  g_fmc.route_status = 1;
  g_fmc.dep_rwy_state = 2;
  draw(60);
  EXPECT_EQ(text(label_centre(4)), "PRE-FLT STATUS");
  EXPECT_EQ(text(data_left(4)), "");
  EXPECT_EQ(text(data_right(4)), "");
  EXPECT_EQ(text(data_right(5)), "");
  enter_oat(15);
  draw(60);
  EXPECT_EQ(text(label_centre(4)), "PRE-FLT COMPLETE");
  // Two lines on the row meet the text's ends; a full divider at 6L.
  const double w = cdu_->text.text_width(cdu_->text.font_small, "PRE-FLT COMPLETE");
  const auto& lines = cdu_->text.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].x1, 55);
  EXPECT_EQ(lines[0].y1, 193);
  EXPECT_EQ(lines[0].x2, static_cast<std::int16_t>(std::nearbyint(254 - w / 2)));
  EXPECT_EQ(lines[1].x1, static_cast<std::int16_t>(std::nearbyint(254 + w / 2)));
  EXPECT_EQ(lines[1].x2, 450);
  EXPECT_EQ(lines[2].y1, 269);
}

TEST_F(RefPagesTest, V2Plus20PicksRowColumnAndWeightBand) {
  auto& t = nav_database().vspeeds;
  // Region by row and column: row 9 col 13 -> 5, col 0 -> 1, else 0.
  t.region_table[9][13] = 5;
  t.region_table[0][0] = 1;
  t.region_table[0][13] = 2;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c) t.speed_table[r][c][2] = static_cast<std::int16_t>(100 + 10 * r + c);

  struct Case {
    float gw;
    int elevation, oat;
    int expect;  // -1: nothing queued
  };
  const Case cases[] = {
      {99.0f, 0, 15, 100 + 5 + 20},  {99.1f, 0, 15, 100 + 4 + 20}, {143.0f, 0, 15, 100 + 1 + 20},
      {143.1f, 0, 15, 100 + 20},     {200.0f, 0, 15, 100 + 20},    {99.0f, 9999, 69, 150 + 5 + 20},
      {99.0f, 10000, 15, -1},        {99.0f, 0, 70, -1},           {99.0f, 0, -20, 110 + 5 + 20},
      {99.0f, 0, 69, 120 + 5 + 20},  {99.0f, -1000, 15, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gw << " " << c.elevation << " " << c.oat);
    g_changes.clear();
    g_panel_export.set(pn::v2_plus_20, -1);
    enter_gw(c.gw);
    enter_oat(static_cast<std::int16_t>(c.oat));
    g_plan.origin.elevation = c.elevation;
    get_v2_plus_20();
    if (c.expect < 0) {
      // Outside the tables no V2 + 20; the go-around N1 still goes, as
      // APPROACH REF shows it.
      EXPECT_EQ(queued(), (std::vector<std::string>{"PANL max_ga_1", "PANL max_ga_2", "CHNG panel_change"}));
      EXPECT_EQ(g_panel_export.get(pn::v2_plus_20), -1);
    } else {
      EXPECT_EQ(g_panel_export.get(pn::v2_plus_20), c.expect);
      EXPECT_EQ(queued(), (std::vector<std::string>{"PANL max_ga_1", "PANL max_ga_2", "PANL v2_plus_20", "CHNG panel_change"}));
    }
  }
  EXPECT_TRUE(messages_.empty());

  // The go-around N1 sent is APPROACH REF's: the takeoff OAT (no SEL
  // TEMP) at the destination's elevation, wherever the aircraft is.
  g_plan.origin.elevation = 0;
  g_plan.destination.elevation = 1487;
  enter_oat(20);
  g_fmc.sel_temp = 30;
  g_flags.sel_temp_entered = kTrue;
  g_fmc.to_rating = 2;
  g_read.fs2k.set(fs::sim_altitude, 20000.0f);
  calls_.clear();
  get_v2_plus_20();
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].a, 20);
  EXPECT_EQ(calls_[0].b, 1487.0f);
  EXPECT_EQ(calls_[0].code, 20);
  EXPECT_EQ(g_panel_export.get(pn::max_ga_2), 95.5f);
  g_plan.destination.icao = "EDDM";
  draw(80);
  EXPECT_EQ(text(data_left(2)), "95.5 / 95.5%");

  // Without a gross weight only the go-around N1 goes; without an OAT
  // nothing.
  g_flags.gw_entered = kFalse;
  g_changes.clear();
  get_v2_plus_20();
  EXPECT_EQ(queued(), (std::vector<std::string>{"PANL max_ga_1", "PANL max_ga_2", "CHNG panel_change"}));
  g_flags.oat_entered = kFalse;
  g_changes.clear();
  get_v2_plus_20();
  EXPECT_TRUE(queued().empty());
}

// An N1 a fit gives outside 0 to 110 % (a curve taken beyond the heights
// and temperatures it was fitted over: -49.3 for an assumed 45 C at FL200)
// is no figure on TAKEOFF REF or N1 LIMIT, on the ground and in flight,
// with and without a SEL TEMP; the figures inside it are shown as they are.
TEST_F(RefPagesTest, NoN1OutsideWhatAnEngineGivesIsShown) {
  enter_gw(120);
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float n1;
    const char* shown;
  } values[] = {{-49.3f, ""},    {inf, ""},        {-inf, ""}, {std::nanf(""), ""}, {0.0f, ""},
                {110.1f, ""},    {2000.0f, ""},    {110.0f, "110.0 / 110.0"},       {0.1f, "00.1 / 00.1"},
                {95.2f, "95.2 / 95.2"}};
  for (const bool sel_temp : {false, true}) {
    for (const auto& v : values) {
      SCOPED_TRACE(std::to_string(v.n1) + (sel_temp ? " with SEL TEMP" : ""));
      const float n1 = v.n1;
      auto& s = route_services();
      // Every fit gives n1; with a SEL TEMP the OAT's takeoff N1 is the
      // highest figure, so that the assumed one is what TO N1 shows.
      s.calc_takeoff_n1 = [n1, sel_temp](float, float, std::int32_t) { return sel_temp ? kHighestN1 : n1; };
      s.calc_assumed_temp_n1 = [n1](float, float, float, std::int32_t) { return n1; };
      s.calc_climb_n1 = [n1](float, float, std::int32_t) { return n1; };
      s.calc_continuous_n1 = [n1](float, float) { return n1; };
      enter_oat(20);
      g_fmc.sel_temp = 45;
      g_flags.sel_temp_entered = sel_temp ? kTrue : kFalse;
      g_fmc.to_rating = 0;
      g_fmc.clb_rating = 0;
      g_fmc.crz_alt = 16000;
      g_flags.crz_alt_entered = kTrue;
      for (const float height : {0.0f, 19000.0f}) {
        SCOPED_TRACE(height);
        g_read.fs2k.set(fs::sim_height_agl, height);
        g_read.fs2k.set(fs::sim_altitude, 20000.0f);
        draw(60);
        const std::string to = v.shown[0] ? std::string(v.shown) + "%" : "";
        EXPECT_EQ(text(data_left(3)), to);
        draw(1400);
        if (height == 0.0f) {
          EXPECT_EQ(text(data_centre(1)), v.shown);
          EXPECT_EQ(text(data_centre(2)), v.shown);
        } else {
          const std::string flight = v.shown[0] ? std::string(v.shown) + "%" : "";
          for (int row : {3, 4, 5}) EXPECT_EQ(text(data_right(row)), flight) << row;
        }
      }
    }
  }
  g_read.fs2k.set(fs::sim_height_agl, 0.0f);
}

// A go-around N1 outside what an engine gives (the fits far from their
// data) is neither sent nor shown; V2 + 20 still goes.
TEST_F(RefPagesTest, GoAroundN1OutsideItsRangeIsNotSent) {
  enter_gw(120);
  enter_oat(15);
  g_plan.destination.icao = "EDDM";
  const float inf = std::numeric_limits<float>::infinity();
  for (const float n1 : {inf, -inf, std::nanf(""), -4095.0f, 0.0f, 110.1f, 110.0f, 0.1f}) {
    SCOPED_TRACE(n1);
    route_services().calc_go_around_n1 = [n1](float, float, std::int32_t) { return n1; };
    g_panel_export.set(pn::max_ga_1, 95.0f);
    g_changes.clear();
    get_v2_plus_20();
    const bool sent = n1 == 110.0f || n1 == 0.1f;
    EXPECT_EQ(g_panel_export.get(pn::max_ga_1), sent ? n1 : 95.0f);
    const std::vector<std::string> all{"PANL max_ga_1", "PANL max_ga_2", "PANL v2_plus_20", "CHNG panel_change"};
    const std::vector<std::string> v2_only{"PANL v2_plus_20", "CHNG panel_change"};
    EXPECT_EQ(queued(), sent ? all : v2_only);
    draw(80);
    EXPECT_EQ(text(data_left(2)), sent ? ref_entry::n1_pair(n1) + "%" : "--.- / --.-%");
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(RefPagesTest, CycleAndResyncRunTheUpdates) {
  enter_gw(120);
  enter_oat(15);
  g_fmc.app_flap = 30;
  EXPECT_TRUE(run_update("update_Vref"));
  EXPECT_TRUE(run_update("get_v2_plus_20"));
  EXPECT_EQ(g_panel_export.get(pn::vref), 140);
  g_changes.clear();
  g_fmc.app_flap = 40;
  hooks().recompute_derived();
  EXPECT_EQ(queued(), (std::vector<std::string>{"PANL vref", "CHNG panel_change", "PANL max_ga_1", "PANL max_ga_2",
                                                "PANL v2_plus_20"}));
}

// ---- N1 LIMIT --------------------------------------------------------------

TEST_F(RefPagesTest, N1LimitLayoutFollowsHeightAboveGround) {
  g_read.fs2k.set(fs::sim_height_agl, 50.0f);
  draw(1400);
  EXPECT_EQ(text(label_left(1)), "SEL / OAT");
  EXPECT_EQ(text(data_left(1)), std::string("--- / ") + std::string(3, '\0') + "\xB0" "C ");
  EXPECT_EQ(text(data_left(2)), "< TO <ACT>");
  EXPECT_EQ(text(data_right(2)), "<ACT> CLB >");
  EXPECT_EQ(text(data_right(1)), "1500 FT");
  EXPECT_EQ(text(label_centre(1)), "<none>") << "no OAT, no 1C";
  EXPECT_EQ(text(label_centre(2)), "<none>");

  g_read.fs2k.set(fs::sim_height_agl, NAN);
  draw(1400);
  EXPECT_EQ(text(data_left(2)), "< TO <ACT>");

  g_read.fs2k.set(fs::sim_height_agl, 50.1f);
  draw(1400);
  EXPECT_EQ(text(data_left(1)), "AUTO");
  EXPECT_EQ(text(label_centre(6)), "REDUCED CLB");
  EXPECT_EQ(text(data_right(2)), "") << "no OAT: the GA line stays empty";
  EXPECT_EQ(text(data_right(5)), "") << "no CRZ ALT";
  // Rating keys do nothing in flight.
  for (const char* key : {"2L", "3L", "4L", "2R", "3R", "4R"}) press(1400, "", key);
  EXPECT_EQ(g_flags.to_rating_confirmed, kTrue);
  EXPECT_EQ(g_flags.clb_rating_confirmed, kTrue);
  // In flight 6R: DELETE picks CLB, anything else CLB-2.
  press(1400, "DELETE", "6R");
  EXPECT_EQ(g_fmc.clb_rating_sel, 0);
  EXPECT_EQ(g_frame.scratchpad, "");
  press(1400, "ABC", "6R");
  EXPECT_EQ(g_fmc.clb_rating_sel, 2);
  EXPECT_EQ(g_frame.scratchpad, "ABC");  // only the DELETE is used up
  press(1400, "", "6R");
  EXPECT_EQ(g_fmc.clb_rating_sel, 2);
  EXPECT_EQ(g_flags.clb_rating_confirmed, kFalse);
  draw(1400);
  EXPECT_EQ(text(data_right(6)), "<SEL> CLB-2 >");
  EXPECT_EQ(g_cdu.exec_pending & 8, 8);
}

TEST_F(RefPagesTest, N1LimitFlightValues) {
  g_read.fs2k.set(fs::sim_height_agl, 3000.0f);
  g_read.fs2k.set(fs::sim_altitude, 12500.0f);
  g_read.fs2k.set(fs::sim_temperature, -10.0f);
  enter_oat(15);
  g_fmc.clb_rating = 1;
  g_fmc.crz_alt = 25000;
  g_flags.crz_alt_entered = kTrue;
  draw(1400);
  EXPECT_EQ(text(data_right(2)), "95.5 / 95.5%") << "GA above CLB";
  EXPECT_EQ(text(data_right(3)), "90.0 / 90.0%");
  EXPECT_EQ(text(data_right(4)), "91.0 / 91.0%");
  EXPECT_EQ(text(data_right(5)), "93.2 / 93.2%");
  bool saw_con = false;
  for (const N1Call& c : calls_)
    if (c.kind == "con") {
      saw_con = true;
      EXPECT_FLOAT_EQ(c.a, standard_temperature(25.0));
      EXPECT_EQ(c.b, 25000.0f);
    } else if (c.kind == "climb") {
      EXPECT_EQ(c.a, -10.0f);
      EXPECT_EQ(c.b, 12500.0f);
    }
  EXPECT_TRUE(saw_con);
  EXPECT_NEAR(standard_temperature(1.5), 12.0839, 1e-4);
}

TEST_F(RefPagesTest, N1LimitGroundKeysAndExec) {
  g_read.fs2k.set(fs::sim_height_agl, 0.0f);
  press(1400, "ABC", "6L");
  EXPECT_EQ(g_frame.current_page, 40);
  EXPECT_EQ(g_frame.scratchpad, "ABC");  // goes along to the page shown
  press(1400, "X", "6R");
  EXPECT_EQ(g_frame.current_page, 60);
  EXPECT_EQ(g_frame.scratchpad, "X");

  // SEL / OAT.
  press(1400, "/", "1L");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  press(1400, "25", "1L");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(g_flags.sel_temp_entered, kFalse);
  g_changes.clear();
  press(1400, "/15", "1L");
  press(1400, "45", "1L");
  EXPECT_EQ(queued(), (std::vector<std::string>{"PERF oat", "PERF sel"})) << "sent as TAKEOFF REF sends them";
  EXPECT_EQ(g_performance_export.get(pf::oat), 15);
  EXPECT_EQ(g_performance_export.get(pf::sel), 45);
  enter_gw(120);
  draw(1400);
  EXPECT_EQ(text(data_left(1)), "45 / 15\xB0" "C ");
  EXPECT_EQ(text(label_centre(1)), "23.5K N1");
  EXPECT_EQ(text(label_centre(2)), "CLB N1");
  EXPECT_EQ(text(data_centre(2)), "90.0 / 90.0");
  draw(60);
  EXPECT_EQ(text(data_left(2)), "45\xB0" "C 113\xB0" "F");

  // Picks wait for EXEC.
  g_cdu.exec_pending = 0;
  press(1400, "", "3L");
  press(1400, "", "4R");
  draw(1400);
  EXPECT_EQ(text(data_left(3)), "< TO-1 <SEL>");
  EXPECT_EQ(text(data_right(4)), "<SEL> CLB-2 >");
  EXPECT_EQ(g_cdu.exec_pending, 8);
  g_changes.clear();
  handle_exec_key();
  EXPECT_EQ(g_performance_export.get(pf::eng_rating), 22);
  EXPECT_EQ(g_performance_export.get(pf::clbtype), 2);
  EXPECT_EQ(queued(), (std::vector<std::string>{"PERF eng_rating", "PERF clbtype", "PERF tr_alt", "CHNG perf_change"}));
  EXPECT_EQ(g_cdu.exec_pending, 0);
  draw(1400);
  EXPECT_EQ(text(data_left(3)), "< TO-1 <ACT>");
  EXPECT_EQ(text(data_right(4)), "<ACT> CLB-2 >");
  EXPECT_EQ(text(label_centre(1)), "22K N1");

  // EXEC with the bit clear changes nothing.
  press(1400, "", "2L");
  g_changes.clear();
  handle_exec_key();
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(g_fmc.to_rating, 1);
}

TEST_F(RefPagesTest, ThrustReductionAltitudeIsTestedAsStored) {
  struct Case {
    const char* entry;
    int stored;  // -1: refused
  };
  const Case cases[] = {{"5000", 5000}, {"5001", -1}, {"-1", -1}, {"5000.6", 5001}, {"4999.5", 5000},
                        {"0", 0},       {"ABC", -1},  {"", -1},     {"-0.9", -1}, {"-0.4", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    g_fmc.tr_alt = 1500;
    g_changes.clear();
    press(1400, c.entry, "1R");
    if (c.stored < 0) {
      EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
      EXPECT_EQ(g_fmc.tr_alt, 1500);
      EXPECT_TRUE(queued().empty());
    } else {
      EXPECT_EQ(g_fmc.tr_alt, c.stored);
      EXPECT_EQ(g_performance_export.get(pf::tr_alt), c.stored);
      EXPECT_EQ(queued(), (std::vector<std::string>{"PERF tr_alt", "CHNG perf_change"}));
    }
  }
}

// ---- APPROACH REF ----------------------------------------------------------

TEST(CalcVref, FittedQuadraticsByFlap) {
  struct Case {
    float gw;
    int v15, v30, v40;
  };
  const Case cases[] = {{154.3236f, 177, 159, 154}, {120.0f, 155, 140, 136}, {44.0f, 93, 84, 85}, {165.35f, 170, 153, 149}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gw);
    EXPECT_EQ(calc_vref(c.gw, 15), c.v15);
    EXPECT_EQ(calc_vref(c.gw, 30), c.v30);
    EXPECT_EQ(calc_vref(c.gw, 40), c.v40);
  }
  EXPECT_EQ(calc_vref(120.0f, 20), 0);
  EXPECT_EQ(calc_vref(120.0f, 0), 0);
}

TEST_F(RefPagesTest, ApproachRefFlapAndTypedVref) {
  g_plan.destination.icao = rt::FixedString<4>("EDDF");
  enter_gw(120);
  press(80, "", "2R");
  EXPECT_EQ(queued(), (std::vector<std::string>{"PANL vref_flap", "CHNG panel_change"}));
  press(80, "138", "4R");
  EXPECT_EQ(g_frame.scratchpad, "");
  draw(80);
  EXPECT_EQ(text(data_right(4)), "30\xB0/138 KT");
  EXPECT_EQ(text(label_right(4)), "FLAP / VREF");
  EXPECT_EQ(g_panel_export.get(pn::vref), 138);
  // Gaugepack holds it now: nothing more is queued.
  g_read.panel.set(pn::vref, 138);
  g_changes.clear();
  update_Vref();
  EXPECT_TRUE(queued().empty());
  // 2R again removes the typed value and sends flaps 30's, also while the
  // panel copy still shows 140 from before the 138 went out.
  g_read.panel.set(pn::vref, 140);
  press(80, "", "2R");
  g_changes.clear();
  update_Vref();
  EXPECT_EQ(g_panel_export.get(pn::vref), 140);
  EXPECT_EQ(queued(), (std::vector<std::string>{"PANL vref", "CHNG panel_change"}));

  for (const char* bad : {"300", "0", "DELETE", "-5"}) {
    SCOPED_TRACE(bad);
    press(80, bad, "4R");
    EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
    EXPECT_EQ(g_cdu.saved_scratchpad, bad);
    EXPECT_EQ(g_fmc.vref_entry, 0);
  }
  press(80, "299.9", "4R");
  EXPECT_EQ(g_fmc.vref_entry, 299);

  // A typed VREF without a flap: no 4R texts, but it is sent.
  g_fmc.app_flap = 0;
  g_fmc.vref_entry = 131;
  draw(80);
  EXPECT_EQ(text(data_right(4)), "");
  EXPECT_EQ(text(label_right(4)), "");
  EXPECT_EQ(g_panel_export.get(pn::vref), 131);
}

TEST_F(RefPagesTest, ApproachRefRunwayAndGoAround) {
  g_plan.destination.icao = rt::FixedString<4>("LFBO");
  g_plan.destination.elevation = 499;
  draw(80);
  EXPECT_EQ(text(label_left(4)), "LFBO");
  EXPECT_EQ(text(data_left(4)), "");
  EXPECT_EQ(text(data_right(5)), "");
  EXPECT_EQ(text(label_right(5)), "FRONT CRS");
  EXPECT_EQ(text(data_left(2)), "--.- / --.-%");
  EXPECT_EQ(text(data_right(1)), "--- KT");
  EXPECT_EQ(text(data_left(1)), std::string(3, '\0'));

  RunwayRecord r;
  r.ident = FixedText<5>("14r  ");
  r.front_course = 143.4f;
  r.length = 11483;
  r.ils_ident = FixedText<7>("tbn    ");
  r.ils_freq = 108.5f;
  RunwayRecord no_ils = r;
  no_ils.ils_ident = no_ils_ident;
  nav_database().arrival_runways = {r, no_ils};
  g_fmc.arr_rwy_state = 1;
  enter_oat(12);
  g_read.fs2k.set(fs::sim_altitude, 9000.0f);
  calls_.clear();
  draw(80);
  EXPECT_EQ(text(label_left(4)), "LFBO 14R");
  EXPECT_EQ(text(data_left(4)), "11483 FT");
  EXPECT_EQ(text(label_left(5)), "TBN 14R");
  EXPECT_EQ(text(data_left(5)), "108.50");
  EXPECT_EQ(text(data_right(5)), "143\xB0");
  EXPECT_EQ(text(data_left(2)), "95.5 / 95.5%");
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].b, 499.0f) << "the destination's elevation";
  g_fmc.arr_rwy_index = 1;
  draw(80);
  EXPECT_EQ(text(label_left(5)), "");
  EXPECT_EQ(text(data_left(5)), "");
  EXPECT_EQ(text(data_right(5)), "143\xB0");
}

TEST_F(RefPagesTest, ApproachRefNeedsADestination) {
  for (const std::string& dest : {std::string("    "), std::string(4, '\0')}) {
    g_plan.destination.icao = rt::FixedString<4>(dest);
    draw(80);
    EXPECT_EQ(g_frame.current_page, 0);
    EXPECT_TRUE(cdu_->text.texts().empty());
  }
  g_plan.destination.icao = rt::FixedString<4>("EDDF");
  draw(80);
  EXPECT_EQ(g_frame.current_page, 80);
  EXPECT_EQ(text(line_pos::title), "APPROACH REF");
}

}  // namespace
}  // namespace nc::test
