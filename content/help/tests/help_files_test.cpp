// The generated help files: every one the CDU asks for exists, reads as a
// text and says something.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "navcomputer/extras/rtf_reader.h"

namespace nc {
namespace {

TEST(HelpFiles, AllFilesExistAndRead) {
  const char* names[] = {"General.rtf",  "InitRefIndex.rtf", "Ident.rtf",      "PosInit.rtf",  "PerfInit.rtf",
                         "PerfLimit.rtf", "TakeoffRef.rtf",  "ApproachRef.rtf", "Rte.rtf",      "LegsHold.rtf",
                         "RteData.rtf",  "Legs.rtf",         "DepArrIndex.rtf", "Dept.rtf",     "Arr.rtf",
                         "Prog.rtf",     "SelWaypoint.rtf",  "FltPlan.rtf",     "Clb.rtf",      "Crz.rtf",
                         "Des.rtf",      "Fix.rtf",          "N1.rtf",          "RteHold.rtf",  "Settings.rtf"};
  ASSERT_EQ(std::size(names), 25u);
  for (const char* n : names) {
    RtfDocument doc;
    ASSERT_TRUE(read_rtf_file(std::string(HELP_FOLDER) + "/" + n, doc)) << n;
    EXPECT_FALSE(doc.empty()) << n;
    // The title comes first, in bold.
    ASSERT_FALSE(doc.paragraphs.empty() || doc.paragraphs[0].runs.empty()) << n;
    EXPECT_TRUE(doc.paragraphs[0].runs[0].bold) << n;
  }
  // Each page's text explains its lines and keys, more than a sentence or two.
  for (const char* n : names) {
    RtfDocument doc;
    ASSERT_TRUE(read_rtf_file(std::string(HELP_FOLDER) + "/" + n, doc));
    EXPECT_GE(doc.plain_text().size(), 400u) << n;
  }
  RtfDocument general;
  ASSERT_TRUE(read_rtf_file(std::string(HELP_FOLDER) + "/General.rtf", general));
  EXPECT_NE(general.plain_text().find("FMC General Information"), std::string::npos);
}

}  // namespace
}  // namespace nc
