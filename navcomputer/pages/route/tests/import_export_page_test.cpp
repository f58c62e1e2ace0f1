// FLT PLAN IMPORT/EXPORT: its face and its LOAD and SAVE keys.

#include <string>
#include <vector>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/pages/route/import_export_page.h"
#include "navcomputer/pages/route/tests/route_pages_fixture.h"

namespace nc::test {
namespace {

using namespace line_pos;

// Each test works on page 800 through the frame globals: show() draws the face for the text
// checks, while the key tests call the line key handlers directly and read back the scratchpad,
// page and selection mode.
class ImportExportPage : public RoutePagesTest {
 protected:
  // The writer installed by the SAVE test captures loop locals by reference, so it must be gone
  // before anything else could call it.
  void TearDown() override {
    save_fmc_file_service() = nullptr;
    RoutePagesTest::TearDown();
  }
  // Old text records are emptied first, so a second show() in one test is judged by its own
  // drawing.
  void show() {
    g_frame.current_page = 800;
    cdu().text.clear_records();
    draw_import_export_page();
  }
};

TEST_F(ImportExportPage, FaceAndTheSimulatorVersion) {
  g_frame.scratchpad = "TRIP1";
  show();
  EXPECT_EQ(text(title), "FLT PLAN IMPORT/EXPORT");
  EXPECT_EQ(text(page_number), "1/1");
  EXPECT_EQ(text(scratchpad), "TRIP1");
  EXPECT_EQ(text(label_left(1)), "IMPORT FLT PLAN");
  EXPECT_EQ(text(label_left(3)), "IMPORT FMC DATA");
  EXPECT_EQ(text(label_right(3)), "EXPORT FMC DATA");
  EXPECT_EQ(text(data_left(1)), "< FS2000");
  EXPECT_EQ(text(data_left(3)), "< LOAD");
  EXPECT_EQ(text(data_left(6)), "< ROUTE");
  EXPECT_EQ(text(data_right(3)), "SAVE >");
  EXPECT_EQ(item(data_right(3))->alignment, kAlignRight);
  EXPECT_EQ(text(data_right(6)), "CLEAR ROUTE >");
  EXPECT_EQ(cdu().text.lines().size(), 1u) << "the divider";
  // The simulator label is picked while drawing, so the flag shows only after another show().
  g_frame.fs2002_present = 1;
  show();
  EXPECT_EQ(text(data_left(1)), "< FS2002");
}

TEST_F(ImportExportPage, LoadListsTheSavedPlans) {
  g_frame.current_page = 800;
  import_export_lsk_3l();
  EXPECT_EQ(g_frame.current_page, 700);
  EXPECT_EQ(g_selection_mode, "FMCPLANS");
}

TEST_F(ImportExportPage, SaveTakesTheTrimmedNameAndRefusesUnsafeOnes) {
  struct Case {
    const char* what;
    const char* scratchpad;
    // Rows refused before the writer is reached leave this true, so their message cannot come from
    // a failed write.
    bool writer_succeeds;
    const char* shown;
    const char* saved_as;  // nullptr: the writer is not called
    const char* kept;      // saved_scratchpad afterwards
  };
  // Blanks are trimmed before the checks: "  TRIP1 " is saved as "TRIP1", and " a\b " is refused
  // but kept as "a\b". Blanks only leave nothing to keep.
  const Case cases[] = {
      {"a name", "  TRIP1 ", true, "SAVE COMPLETED", "TRIP1", ""},
      {"blanks only", "   ", true, "ENTER A FILENAME", nullptr, ""},
      {"a write error", "TRIP1", false, "INVALID ENTRY", "TRIP1", "TRIP1"},
      {"a name leaving the folder", "../x", true, "INVALID ENTRY", nullptr, "../x"},
      {"a nested name", " a\\b ", true, "INVALID ENTRY", nullptr, "a\\b"},
      {"dot dot", "..", true, "INVALID ENTRY", nullptr, ".."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> saved;
    save_fmc_file_service() = [&](const std::string& name) {
      saved.push_back(name);
      return c.writer_succeeds;
    };
    // Emptied for each row, so a kept name comes from this press and not from the row before.
    g_cdu.saved_scratchpad.clear();
    g_frame.current_page = 800;
    g_frame.scratchpad = c.scratchpad;
    import_export_lsk_3r();
    EXPECT_EQ(g_frame.scratchpad, c.shown);
    // Comparing the whole list checks the name and the number of calls together: one call, or none
    // for a nullptr.
    EXPECT_EQ(saved, c.saved_as ? std::vector<std::string>{c.saved_as} : std::vector<std::string>{});
    EXPECT_EQ(g_cdu.saved_scratchpad, c.kept);
    EXPECT_EQ(g_frame.current_page, 800);
  }
}

}  // namespace
}  // namespace nc::test
