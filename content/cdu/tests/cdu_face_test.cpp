// The generated key table and the face pictures agree: every key of the
// table lies on a key drawn on the face, entry k has key code k, and every
// picture the program asks for exists.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <set>
#include <string>

#include "content/cdu/cdu_face_art.h"
#include "navcomputer/navdata/nav_database.h"
#include "platform/gfx/gui_app.h"

namespace {

// Both macros must be defined by the build. The tests read the files found there, so the content
// has to be generated first. kImages uses kProgram and must stay below it.
const std::filesystem::path kProgram = CDU_PROGRAM_FOLDER;
const std::filesystem::path kImages = kProgram / (std::string("Images.") + CDU_IMAGE_FOLDER);

// Reads the table back through the navcomputer's own decoder, so writer and reader are checked
// against each other. A missing file gives an empty list, which the size check in the first test
// reports.
std::vector<nc::CduKeyRecord> read_table() {
  const auto bytes = nc::read_whole_file(kProgram / "Data" / "mouse_list.fmc");
  std::vector<nc::CduKeyRecord> keys;
  if (bytes) nc::decode_cdu_keys(*bytes, keys);
  return keys;
}

// An unreadable file gives a null image of size 0 x 0, which the size checks catch. One common
// format makes pixels of different pictures comparable.
QImage load(const std::filesystem::path& p) {
  gfx::ensure_gui_app();
  return QImage(QString::fromStdString(p.string())).convertToFormat(QImage::Format_RGB32);
}

int brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }

TEST(CduKeyTable, EntryKHasCodeKAndNullWhereNoKeyIs) {
  const auto keys = read_table();
  // ASSERT, not EXPECT: the lookups further down index up to 288 and would run past a shorter
  // table.
  ASSERT_EQ(keys.size(), 289u);  // entries 0 to 288
  int real = 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    EXPECT_EQ(keys[k].key_code, static_cast<std::int16_t>(k));
    // Texts are blank-padded to seven characters on file, so they are trimmed before comparing.
    if (nc::trimmed(keys[k].key_name) != "Null") ++real;
    else EXPECT_EQ(nc::trimmed(keys[k].image_name), "Null");
  }
  // Also proves that no two keys share a code: the second would overwrite the first's entry and
  // leave the count one short. DIM and BRT count here, as only their image name is "Null".
  EXPECT_EQ(real, static_cast<int>(cdu_face::keys().size()));
  // The keys the keyboard path looks up by fixed index.
  const std::pair<int, std::string_view> fixed[] = {
      {59, "1L"}, {88, "6R"}, {14, "CLR"}, {211, "ALPHA"}, {28, "EXEC"}, {201, "PREV"}, {209, "NEXT"},
      {259, "INITREF"}, {260, "RTE"}, {264, "DIRINIT"}, {265, "LEGS"}, {266, "DEPARR"}, {267, "HOLD"},
      {268, "PROG"}, {288, "FIX"}, {200, "BRT"}, {208, "DIM"}, {30, "ALPHA"}, {11, "NUMERIC"}};
  for (auto [k, name] : fixed) EXPECT_EQ(nc::trimmed(keys[static_cast<std::size_t>(k)].key_name), name) << k;
  EXPECT_EQ(nc::trimmed(keys[28].image_name), "exec");
  EXPECT_EQ(nc::trimmed(keys[259].image_name), "InitRef");
}

TEST(CduKeyTable, EveryKeyRectangleLiesOnItsDrawnKey) {
  const auto keys = read_table();
  for (const char* face_name : {"fmc_bg.BMP", "fmc_nt.BMP", "fmc_lt.BMP", "fmc_off.BMP"}) {
    const QImage face = load(kImages / face_name);
    ASSERT_EQ(face.size(), QSize(508, 768)) << face_name;
    for (const auto& k : keys) {
      const std::string image(nc::trimmed(k.image_name));
      // Skips the empty entries and also DIM and BRT, which lie on the round knob and have no rim
      // of their own.
      if (image == "Null") continue;
      SCOPED_TRACE(std::string(face_name) + " " + image);
      // The pressed picture is exactly the rectangle's size, at its corner.
      EXPECT_EQ(k.image_x, k.x);
      EXPECT_EQ(k.image_y, k.y);
      const QImage pressed = load(kImages / "Buttons" / (image + ".BMP"));
      EXPECT_EQ(pressed.size(), QSize(k.w, k.h));
      // The key's dark rim runs along the rectangle's edges, and just
      // outside them lies the brighter bezel.
      for (int t : {k.x + k.w / 4, k.x + k.w / 2}) {
        // Row k.y is the first inside the box and k.y - 1 the last outside; at the foot they are
        // k.y + k.h - 1 and k.y + k.h. A box one unit off would compare two pixels of the same
        // kind, or the wrong way round.
        const int inside_top = brightness(face.pixel(t, k.y));
        const int outside_top = brightness(face.pixel(t, k.y - 1));
        const int outside_bottom = brightness(face.pixel(t, k.y + k.h));
        EXPECT_LT(inside_top, outside_top);
        EXPECT_LT(brightness(face.pixel(t, k.y + k.h - 1)), outside_bottom);
      }
      const int mid = k.y + k.h / 2;
      EXPECT_LT(brightness(face.pixel(k.x, mid)), brightness(face.pixel(k.x - 1, mid)));
      EXPECT_LT(brightness(face.pixel(k.x + k.w - 1, mid)), brightness(face.pixel(k.x + k.w, mid)));
    }
  }
}

TEST(CduKeyTable, KeysNeitherOverlapNorCoverTheScreenOrLamps) {
  const auto all = cdu_face::keys();
  // Right and bottom are exclusive, so boxes that only touch do not overlap: the DIM half ends at
  // 427 and BRT starts at 428. kExecLamp is left out of the checks below because it lies inside
  // the EXEC key by design.
  auto overlaps = [](const cdu_face::Box& a, const cdu_face::Box& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_FALSE(overlaps(all[i].box, cdu_face::kScreen)) << all[i].image;
    EXPECT_FALSE(overlaps(all[i].box, cdu_face::kMsgLamp)) << all[i].image;
    EXPECT_FALSE(overlaps(all[i].box, cdu_face::kFsLamp)) << all[i].image;
    EXPECT_LE(all[i].box.right(), cdu_face::kDesignWidth);
    EXPECT_LE(all[i].box.bottom(), cdu_face::kDesignHeight);
    // Starting at i + 1 compares each pair once and no key with itself.
    for (std::size_t j = i + 1; j < all.size(); ++j)
      EXPECT_FALSE(overlaps(all[i].box, all[j].box)) << all[i].image << " " << all[j].image;
  }
}

TEST(CduPictures, EveryNameTheProgramLoadsExists) {
  std::vector<std::string> names = {"fmc_bg.BMP", "fmc_nt.BMP", "fmc_lt.BMP", "fmc_off.BMP", "help_bg.BMP",
                                    "Hand.cur", "Hand_plus.cur", "Hand_minus.cur"};
  for (std::string b : {"InitRef", "exec", "exec_lt_dn", "key_on", "key_off", "exec_lt", "MSG_lt", "FS_lt",
                        "help_prev", "help_next", "help_x"})
    names.push_back("Buttons/" + b + ".BMP");
  for (std::string p : {"nt_", "lt_", "off_"}) {
    names.push_back("Buttons/" + p + "exec.BMP");
    names.push_back("Buttons/" + p + "exec_lt_dn.BMP");
    names.push_back("Buttons/" + p + "exec_lt.BMP");
  }
  for (std::string s : {"_lt", "_nt"}) {
    names.push_back("Buttons/key_on" + s + ".BMP");
    names.push_back("Buttons/key_off" + s + ".BMP");
  }
  for (int n = 0; n < 8; ++n)
    for (std::string s : {"", "_nt", "_lt"}) names.push_back("Buttons/knob_" + std::to_string(n) + s + ".BMP");
  for (const auto& k : read_table()) {
    const std::string image(nc::trimmed(k.image_name));
    // exec takes its mode as a prefix, so the suffix loop below would ask for names that are not
    // written; its pictures are listed above.
    if (image == "Null" || image == "exec") continue;
    for (std::string s : {"", "_nt", "_lt", "_off"}) names.push_back("Buttons/" + image + s + ".BMP");
  }
  // Checks only that the files are there; their contents are left to the other tests.
  for (const auto& n : names) EXPECT_TRUE(std::filesystem::is_regular_file(kImages / n)) << n;
  // The knob images share the rectangle of image 0.
  const QSize knob = load(kImages / "Buttons/knob_0.BMP").size();
  for (int n = 1; n < 8; ++n) EXPECT_EQ(load(kImages / ("Buttons/knob_" + std::to_string(n) + ".BMP")).size(), knob);
}

TEST(CduPictures, LampsDifferLitFromTheFace) {
  const QImage face = load(kImages / "fmc_bg.BMP");
  const QImage msg = load(kImages / "Buttons/MSG_lt.BMP");
  const QImage exec = load(kImages / "Buttons/exec_lt.BMP");
  // Pixel 4, 4 lies inside the two-unit dark rim, on the fill. Lit amber sums to 255 + 178 + 28 =
  // 461 and dark amber to 70 + 50 + 18 = 138, well over the margin of 100.
  EXPECT_GT(brightness(msg.pixel(4, 4)), brightness(face.pixel(cdu_face::kMsgLamp.x + 4, cdu_face::kMsgLamp.y + 4)) + 100);
  // The bar sums to 720 lit and 256 dark, so the margin holds here too.
  EXPECT_GT(brightness(exec.pixel(3, 3)), brightness(face.pixel(cdu_face::kExecLamp.x + 3, cdu_face::kExecLamp.y + 3)) + 100);
  // The screen of the face is the CDU background.
  EXPECT_EQ(face.pixel(cdu_face::kScreen.x + 5, cdu_face::kScreen.y + 5), qRgb(13, 13, 13));
}

TEST(CduPictures, HandCursorsDecode) {
  gfx::ensure_gui_app();
  for (const char* name : {"Hand.cur", "Hand_plus.cur", "Hand_minus.cur"}) {
    const QImage cur(QString::fromStdString((kImages / name).string()));
    // The header gives a height of 64 for colour rows and mask together; the decoded picture must
    // come out at 32.
    ASSERT_EQ(cur.size(), QSize(32, 32)) << name;
    // Both sample points keep clear of the badge, which covers 19 to 31 in x and y, so they hold
    // for all three cursors.
    EXPECT_EQ(qAlpha(cur.pixel(0, 31)), 0) << name;   // transparent around the hand
    EXPECT_EQ(qAlpha(cur.pixel(11, 6)), 255) << name;  // the finger
  }
}

}  // namespace
