// The selection page: the candidate list, gate positions, simulator plans
// and saved plans, paging, and what a pick does in each mode.
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/pages/route/import_export_page.h"
#include "navcomputer/pages/route/selection_page.h"
#include "navcomputer/pages/route/tests/route_pages_fixture.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/saved_plan_file.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/tests/unprivileged.h"
#include "sharedblocks/change.h"

namespace nc::test {
namespace {

namespace fs = std::filesystem;
using namespace line_pos;

class SelectionPage : public RoutePagesTest {
 protected:
  void SetUp() override {
    RoutePagesTest::SetUp();
    root_ = folder_->path() / "sim";
    program_ = root_ / "Skyrail Software" / "Waypoint Navigator";
    fs::create_directories(program_);
    g_frame.fs_folder = program_.string() + "\\..\\..";
    g_frame.fs2002_present = 0;
    selection_hooks() = {};
    g_page_counts = {};
  }
  void show(std::int16_t page) {
    g_frame.current_page = page;
    cdu().text.clear_records();
    draw_selection_page();
  }
  void pick(int row) {
    static void (*const keys[])() = {selection_lsk_1l, selection_lsk_2l, selection_lsk_3l,
                                     selection_lsk_4l, selection_lsk_5l, selection_lsk_6l};
    keys[row - 1]();
  }
  void saved_plan(const std::string& file, const std::string& first, const std::string& description,
                  std::size_t size = 100) {
    fs::create_directories(program_ / "Saved Plans");
    std::string bytes = rt::fixed_text(first, 30) + rt::fixed_text(description, 30);
    bytes.resize(size, '\0');
    std::ofstream(program_ / "Saved Plans" / file, std::ios::binary) << bytes;
  }
  void simulator_plan(const std::string& file) {
    fs::create_directories(root_ / "Pilots");
    std::ofstream(root_ / "Pilots" / file) << "x";
  }
  static std::string gate_record(const std::string& icao, const std::string& name, float lat, float lon, float hdg) {
    std::string r = rt::fixed_text(icao, 4) + rt::fixed_text(name, 36);
    for (float v : {lat, lon, hdg}) r.append(reinterpret_cast<const char*>(&v), 4);
    return r;
  }
  void gate_file(const std::string& icao, const std::string& bytes) {
    fs::create_directories(root_ / "SnapIT" / "Positions");
    std::ofstream(root_ / "SnapIT" / "Positions" / (icao + ".pf2"), std::ios::binary) << bytes;
  }
  fs::path root_, program_;
};

TEST_F(SelectionPage, CandidatesWithTheirKinds) {
  g_waypoint_candidates.reset();
  g_waypoint_candidates.entries = {{1, candidate_vor}, {0, candidate_ndb}, {2, candidate_intersection}, {0, 7}};
  g_waypoint_candidates.candidate_count = 3;
  g_selection_mode = "Waypoint";
  show(700);
  EXPECT_EQ(text(title), "SELECT DESIRED WAYPOINT");
  EXPECT_EQ(text(page_number), "1 / 1");
  EXPECT_EQ(text(label_left(1)), "FUL - (VOR) FULDA");
  EXPECT_EQ(text(data_left(1)), "116.70");
  EXPECT_EQ(text(data_right(1)), "N50\xB0" "30.0     E009\xB0" "36.0");
  EXPECT_EQ(text(label_left(2)), "FW - (NDB) FRANKFURT WEST");
  EXPECT_EQ(text(label_left(3)), "CHARL");
  EXPECT_EQ(text(data_left(3)), "---.--");
  EXPECT_EQ(text(label_left(4)), "");  // a kind the page does not show
  EXPECT_EQ(text(data_right(4)), "");
  EXPECT_EQ(cdu().text.texts().size(), 27u);
}

TEST_F(SelectionPage, WaypointAndFixPicks) {
  run("route EDDF FFM ALPHA EDDH");
  g_waypoint_candidates.entries = {{1, candidate_vor}, {4, candidate_vor}};
  g_waypoint_candidates.candidate_count = 1;
  g_insert_index = 2;
  g_return_page = 200;
  g_selection_mode = "Waypoint";
  g_frame.current_page = 700;
  pick(3);  // not listed
  EXPECT_EQ(g_frame.current_page, 700);
  pick(2);
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "FFM", "FUL", "ALPHA", "EDDH"}));
  EXPECT_FLOAT_EQ(g_plan.wpt_lat[2], 10.0f);
  EXPECT_EQ(g_frame.current_page, 200);

  g_selection_mode = "Fix";
  g_frame.current_page = 700;
  g_frame.scratchpad = "FUL";
  int computed = 0;
  g_calc_fix_rad_dis = [&] { ++computed; };
  g_changes.clear();
  pick(1);
  g_calc_fix_rad_dis = nullptr;
  EXPECT_EQ(g_fix_info.ident.view(), "FUL  ");
  EXPECT_FLOAT_EQ(g_fix_info.lat, 50.5f);
  EXPECT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(computed, 1);
  EXPECT_EQ(g_change_export.get(blocks::change::fix_type), 1);
  EXPECT_EQ(g_change_export.get(blocks::change::fltplan_change), 2);
  EXPECT_EQ(queued(), (std::vector<std::string>{"CHNG fix_type", "CHNG fltplan_change", "FLTP fix_info"}));
  EXPECT_EQ(g_frame.current_page, 1200);
}

TEST_F(SelectionPage, SavedPlansPageByPage) {
  g_selection_mode = "FMCPLANS";
  for (int n : {0, 6, 7}) {
    fs::remove_all(program_ / "Saved Plans");
    fs::create_directories(program_ / "Saved Plans");
    for (int i = 0; i < n; ++i) saved_plan("P" + std::to_string(i) + ".fmc", "", "PLAN " + std::to_string(i));
    show(700);
    EXPECT_EQ(text(title), "SELECT FMC FILE");
    EXPECT_EQ(text(page_number), n == 7 ? "1 / 2" : "1 / 1") << n;
    EXPECT_EQ(text(data_left(1)), n ? "< P0" : "") << n;
  }
  show(701);
  EXPECT_EQ(text(label_left(1)), rt::fixed_text("PLAN 6", 30));
  EXPECT_EQ(text(data_left(1)), "< P6");
  EXPECT_EQ(text(data_left(2)), "");
  fs::path loaded;
  selection_hooks().load_fmc_file = [&](const fs::path& file) { loaded = file; };
  g_frame.current_page = 701;
  pick(2);
  EXPECT_EQ(g_frame.current_page, 701);
  pick(1);
  EXPECT_EQ(loaded, program_ / "Saved Plans" / "P6.fmc");
  EXPECT_EQ(g_frame.current_page, 100);
}

TEST_F(SelectionPage, SavedPlansThatCannotBeOfferedAreSkipped) {
  g_selection_mode = "FMCPLANS";
  // A missing folder: an empty list, the page still drawn.
  g_frame.scratchpad = "ABC";
  show(700);
  EXPECT_EQ(text(title), "SELECT FMC FILE");
  EXPECT_EQ(text(page_number), "1 / 1");
  EXPECT_EQ(text(scratchpad), "ABC");
  pick(1);
  EXPECT_EQ(g_frame.current_page, 700);

  saved_plan("A.fmc", "", "FIRST");
  saved_plan("B.fmc", "IMPORTED", "NOT OFFERED");
  saved_plan("C.fmc", "", "SHORT", 59);
  saved_plan(" D.fmc", "", "OUTER BLANK");
  saved_plan(std::string(45, 'L') + ".fmc", "", "LONG NAME");
  saved_plan("e.FMC", "", "LAST");
  show(700);
  EXPECT_EQ(text(data_left(1)), "< A");
  EXPECT_EQ(text(data_left(2)), "< e");
  EXPECT_EQ(text(data_left(3)), "");
  // A file that changes shows changed at the next draw.
  saved_plan("A.fmc", "", "CHANGED", 120);
  show(700);
  EXPECT_EQ(rt::trim(text(label_left(1))), "CHANGED");
}

// Saved plans under a user folder with accents, named with accents and with
// letters outside Windows-1252: the list shows each name as text (the latter
// by its nearest letters), a pick opens that very file, and SAVE writes a
// typed name into a file of the same name.
TEST_F(SelectionPage, SavedPlansWithAccentedNames) {
  root_ = folder_->path() / "J\xC3\xB6rg" / "sim";  // Jörg
  program_ = root_ / "Skyrail Software" / "Waypoint Navigator";
  fs::create_directories(program_);
  g_frame.fs_folder = program_.string() + "\\..\\..";
  g_selection_mode = "FMCPLANS";
  saved_plan("M\xC3\x9CNCHEN.fmc", "", "MUC");              // MÜNCHEN
  saved_plan("\xC5\x81\xC3\x93" "D\xC5\xB9.fmc", "", "EPLL");  // ŁÓDŹ
  show(700);
  EXPECT_EQ(text(data_left(1)), "< L\xD3" "DZ");
  EXPECT_EQ(text(data_left(2)), "< M\xDCNCHEN");
  EXPECT_EQ(rt::trim(text(label_left(1))), "EPLL");
  fs::path loaded;
  selection_hooks().load_fmc_file = [&](const fs::path& file) { loaded = file; };
  g_frame.current_page = 700;
  pick(1);
  EXPECT_EQ(loaded, program_ / "Saved Plans" / "\xC5\x81\xC3\x93" "D\xC5\xB9.fmc");

  ASSERT_TRUE(save_fmc_file(program_folder() + "\\Saved Plans\\K\xD6LN.fmc", true));  // KÖLN typed
  EXPECT_TRUE(fs::is_regular_file(program_ / "Saved Plans" / "K\xC3\x96LN.fmc"));
  show(700);
  EXPECT_EQ(text(data_left(1)), "< K\xD6LN");

  // A typed name that only folds onto a plan there is refused and the plan
  // kept; one that differs in letter case names its plan, as on Windows.
  const fs::path lodz = program_ / "Saved Plans" / "\xC5\x81\xC3\x93" "D\xC5\xB9.fmc";
  const std::string before = ws::read_file_bytes(lodz).value_or("");
  EXPECT_FALSE(save_fmc_file(program_folder() + "\\Saved Plans\\L\xD3" "DZ.fmc", true));
  EXPECT_FALSE(save_fmc_file(program_folder() + "\\Saved Plans\\l\xF3" "dz.fmc", true));
  EXPECT_EQ(ws::read_file_bytes(lodz), before);
  EXPECT_TRUE(save_fmc_file(program_folder() + "\\Saved Plans\\m\xFCnchen.fmc", true));
  EXPECT_TRUE(fs::is_regular_file(program_ / "Saved Plans" / "M\xC3\x9CNCHEN.fmc"));
  EXPECT_EQ(list_saved_plans().size(), 3u);
}

// Names on disk are names, never paths: a list entry loads the very file it
// shows, whatever separators, ".." or folded letters its name holds; two
// names that read alike are listed twice and each loads its own file.
TEST_F(SelectionPage, EveryListedNameLoadsItsOwnFile) {
  const struct {
    const char* on_disk;  // UTF-8
    const char* shown;    // program text
  } kNames[] = {
      {"..\\x", "..\\x"},
      {"..\\..\\..\\..\\outside", "..\\..\\..\\..\\outside"},
      {"a\\b", "a\\b"},
      {"\xD0\x94\xD0\xBE\xD0\xBC", "???"},  // two Cyrillic names that read alike
      {"\xD0\x9C\xD0\xB8\xD1\x80", "???"},
      {"\xCE\xA9\xCE\xB1", "??"},  // Greek
  };
  // The files the odd names would reach if they were taken as paths.
  fs::create_directories(root_ / "Pilots");
  saved_plan("x.fmc", "", "DECOY");
  fs::rename(program_ / "Saved Plans" / "x.fmc", program_ / "x.fmc");
  for (const auto& n : kNames) {
    saved_plan(std::string(n.on_disk) + ".fmc", "", std::string("PLAN ") + n.on_disk);
    simulator_plan(std::string(n.on_disk) + ".pln");
  }
  fs::path loaded;
  selection_hooks().load_fmc_file = [&](const fs::path& file) { loaded = file; };
  fs::path imported;
  selection_hooks().import_fs_plan = [&](const fs::path& file) {
    imported = file;
    return true;
  };
  const std::vector<SavedPlanEntry> plans = list_saved_plans();
  const std::vector<ws::FolderEntry> routes = list_simulator_plans();
  ASSERT_EQ(plans.size(), std::size(kNames));
  ASSERT_EQ(routes.size(), std::size(kNames));
  for (std::size_t k = 0; k < plans.size(); ++k) {
    SCOPED_TRACE(plans[k].file.string());
    // Shown with its own description, loaded from its own file.
    const std::string on_disk = plans[k].file.stem().string();
    EXPECT_EQ(rt::trim(plans[k].description), "PLAN " + on_disk);
    EXPECT_EQ(plans[k].file.parent_path(), program_ / "Saved Plans");
    g_selection_mode = "FMCPLANS";
    show(static_cast<std::int16_t>(700 + k / kSelectionRows));
    EXPECT_EQ(text(data_left(static_cast<int>(k % kSelectionRows + 1))), "< " + plans[k].name);
    pick(static_cast<int>(k % kSelectionRows + 1));
    EXPECT_EQ(loaded, plans[k].file);
    g_selection_mode = "FS2000";
    show(static_cast<std::int16_t>(700 + k / kSelectionRows));
    pick(static_cast<int>(k % kSelectionRows + 1));
    EXPECT_EQ(imported, routes[k].file);
    EXPECT_EQ(imported.parent_path(), root_ / "Pilots");
  }
  std::set<fs::path> distinct;
  for (const auto& p : plans) distinct.insert(p.file);
  EXPECT_EQ(distinct.size(), plans.size());
}

// A saved plan marked read-only is never replaced by SAVE, whoever runs the
// program: the writer refuses it by its mode and the page shows
// "INVALID ENTRY" with the typed name kept; the file keeps bytes and mode.
TEST_F(SelectionPage, ARefusedSaveLeavesAReadOnlyPlanAlone) {
  fs::create_directories(program_ / "Saved Plans");
  fs::permissions(folder_->path(), fs::perms(0755));  // an ordinary user reaches the plans
  fs::permissions(program_ / "Saved Plans", fs::perms(0777));
  const fs::path file = program_ / "Saved Plans" / "TRIP1.fmc";
  saved_plan("TRIP1.fmc", "", "OLD PLAN");
  const std::string before = ws::read_file_bytes(file).value_or("");
  save_fmc_file_service() = [](const std::string& name) {
    return save_fmc_file(program_folder() + "\\Saved Plans\\" + name + ".fmc", true);
  };
  const auto refused = [&] {
    g_cdu.saved_scratchpad.clear();
    g_frame.scratchpad = "TRIP1";
    import_export_lsk_3r();
    return g_frame.scratchpad == "INVALID ENTRY" && g_cdu.saved_scratchpad == "TRIP1" &&
           ws::read_file_bytes(file) == before && fs::status(file).permissions() == fs::perms(0444);
  };
  fs::permissions(file, fs::perms(0444));
  EXPECT_TRUE(refused());
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(file.c_str(), ws::testing::unprivileged_uid(), ws::testing::unprivileged_gid()), 0);
  }
  AV_EXPECT_UNPRIVILEGED(refused);
  fs::permissions(file, fs::perms(0644));
  g_frame.scratchpad = "TRIP1";
  import_export_lsk_3r();
  EXPECT_EQ(g_frame.scratchpad, "SAVE COMPLETED");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));
  save_fmc_file_service() = nullptr;
}

TEST_F(SelectionPage, SimulatorPlansHundredPagesAtMost) {
  g_selection_mode = "FS2000";
  simulator_plan("X.PLN");
  simulator_plan("notes.txt");
  show(700);
  EXPECT_EQ(text(title), "SELECT FS2000 FLIGHT PLAN");
  EXPECT_EQ(text(data_left(1)), "X");
  fs::path imported;
  selection_hooks().import_fs_plan = [&](const fs::path& file) {
    imported = file;
    return true;
  };
  pick(1);
  EXPECT_EQ(imported, ws::resolve_path(g_frame.fs_folder + "\\Pilots\\X.PLN"));
  EXPECT_EQ(rt::trim(g_fmc.co_route.view()), "X");
  EXPECT_EQ(g_frame.current_page, 100);

  // A refused file: its message on RTE page 1, CO ROUTE unchanged.
  selection_hooks().import_fs_plan = [](const fs::path&) { return false; };
  g_frame.current_page = 700;
  g_frame.scratchpad = "KEEP";
  pick(1);
  EXPECT_EQ(g_frame.scratchpad, "INVALID FLT PLAN FILE");
  EXPECT_EQ(g_cdu.saved_scratchpad, "KEEP");
  EXPECT_EQ(rt::trim(g_fmc.co_route.view()), "X");
  EXPECT_EQ(g_frame.current_page, 100);

  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%03d.pln", i);
    simulator_plan(name);
  }
  show(799);
  EXPECT_EQ(text(page_number), "100 / 100");
  EXPECT_EQ(text(data_left(6)), "P599");  // X.PLN is the 601st
  turn_page("Next");
  EXPECT_EQ(g_frame.current_page, 799);
}

TEST_F(SelectionPage, GatePositionsOfTheReferenceAirport) {
  std::string bytes;
  for (int i = 0; i < 8; ++i) {
    const std::string icao = i == 3 ? "EFGH" : i == 7 ? "ABCD" : i == 4 ? "abcd" : "ABCD";
    bytes += gate_record(icao, i == 7 ? "STAND 12" : "GATE " + std::to_string(i), 50.0f + i, 8.0f, 90.0f + i);
  }
  bytes += gate_record("ABCD", "CUT OFF", 0, 0, 0).substr(0, 30);  // a partial record
  gate_file("ABCD", bytes);
  g_fmc.ref_airport = "abcd";
  g_selection_mode = "SnapIT";
  show(700);
  EXPECT_EQ(text(title), "SELECT AIRCRAFT POSITION");
  EXPECT_EQ(g_gate_position_count, 8);
  EXPECT_EQ(text(page_number), "1 / 2");
  EXPECT_EQ(text(data_left(4)), "EFGH03 - " + rt::fixed_text("GATE 3", 36));
  EXPECT_EQ(text(data_left(5)), "ABCD04 - " + rt::fixed_text("GATE 4", 36));
  show(701);
  EXPECT_EQ(text(data_left(2)), "ABCD07 - " + rt::fixed_text("STAND 12", 36));
  EXPECT_EQ(text(data_left(3)), "");
  pick(2);
  EXPECT_EQ(rt::trim(g_fmc.gate.view()), "ABCD07");
  EXPECT_FLOAT_EQ(g_fmc.gate_lat, 57.0f);
  EXPECT_FLOAT_EQ(g_fmc.gate_heading, 97.0f);
  EXPECT_EQ(g_flags.gate_entered, kTrue);
  EXPECT_EQ(g_fmc.gate_confirmed, kFalse);
  EXPECT_EQ(g_frame.current_page, 20);

  // Only records of another airport: an empty list.
  gate_file("WXYZ", gate_record("EFGH", "A", 0, 0, 0));
  g_fmc.ref_airport = "WXYZ";
  show(700);
  EXPECT_EQ(g_gate_position_count, 0);
  EXPECT_EQ(text(page_number), "1 / 1");
  // A file whose records no positions file holds is refused by name and
  // lists nothing, as a missing one: POS INIT.
  const struct {
    const char* what;
    std::string record;
    const char* why;
  } refused[] = {
      {"control bytes", gate_record("WXYZ", std::string("GATE\x07") + "1", 50, 8, 90), "control characters"},
      {"latitude", gate_record("WXYZ", "A", 91, 8, 90), "off the earth"},
      {"longitude", gate_record("WXYZ", "A", 50, -180.5f, 90), "off the earth"},
      {"not a number", gate_record("WXYZ", "A", std::nanf(""), 8, 90), "off the earth"},
      {"heading", gate_record("WXYZ", "A", 50, 8, 4965.3f), "heading outside 0-360"},
  };
  char letter = 'A';
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    const std::string icao = std::string("WXY") + letter++;  // a file is named once: one of its own each
    gate_file(icao, gate_record(icao, "GATE 1", 50, 8, 90) + c.record);
    g_fmc.ref_airport = icao;
    g_frame.current_page = 700;
    ::testing::internal::CaptureStderr();
    show(700);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_frame.current_page, 20);
    EXPECT_EQ(g_gate_position_count, 0);
    EXPECT_NE(told.find(icao + ".pf2"), std::string::npos) << told;
    EXPECT_NE(told.find("record 2 with "), std::string::npos) << told;
    EXPECT_NE(told.find(c.why), std::string::npos) << told;
  }
  // A missing file, or an airport text that names no file: POS INIT.
  for (const char* airport : {"QQQQ", "..\\A"}) {
    g_fmc.ref_airport = airport;
    show(700);
    EXPECT_EQ(g_frame.current_page, 20) << airport;
    EXPECT_EQ(text(title), "<none>");
  }
}

TEST(GatePositionDecoder, BoundedByTheFile) {
  std::array<GatePositionRecord, kGatePositionRecords> out{};
  std::vector<std::byte> bytes(52 * 120, std::byte{'A'});
  EXPECT_EQ(decode_gate_positions(bytes, "AAAA", out), 100);
  EXPECT_EQ(decode_gate_positions(std::span(bytes).first(51), "AAAA", out), 0);
  EXPECT_FALSE(read_saved_plan_header(std::span(bytes).first(59)));
  EXPECT_TRUE(read_saved_plan_header(std::span(bytes).first(60)));
}

}  // namespace
}  // namespace nc::test
