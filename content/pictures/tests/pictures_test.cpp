// Every picture of the table is in the simulator root at its size.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "content/pictures/main_panel_layout.h"
#include "platform/gfx/element_pictures.h"

namespace {

namespace fs = std::filesystem;

fs::path bitmap_dir() {
  const char* env = std::getenv("AV_SIMROOT");
  const fs::path root = env && *env ? fs::path(env) : fs::path(AV_SIMROOT_DIR);
  return root / AV_GAUGE_RESOURCES_DIR / "BITMAP";
}

TEST(GaugePictures, EveryListedPictureExistsAtItsSize) {
  std::ifstream table(AV_PICTURE_TABLE);
  ASSERT_TRUE(table);
  gfx::PictureStore store(bitmap_dir());
  std::string line;
  int rows = 0;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    int id = 0, w = 0, h = 0;
    std::string kind;
    in >> id >> w >> h >> kind;
    const QImage* img = store.find(id);
    ASSERT_NE(img, nullptr) << id;
    EXPECT_EQ(img->size(), QSize(w, h)) << id;
    if (kind == "blank") {
      EXPECT_EQ(img->pixel(w / 2, h / 2) & 0xFFFFFFu, 0u) << id;  // all colour 0
    }
    ++rows;
  }
  EXPECT_GT(rows, 0);
  // The glass-display backgrounds keep the exact size the displays scale by.
  ASSERT_NE(store.find(1070), nullptr);
  EXPECT_EQ(store.find(1070)->size(), QSize(174, 140));
  EXPECT_EQ(store.find(1080)->size(), QSize(174, 140));
}

// The lit stand, overhead, pedestal, display control and pushback faces
// under integral lighting: their paint darker than by day and as cool, not
// flooded olive.
TEST(GaugePictures, LitPanelsStayDark) {
  gfx::PictureStore store(bitmap_dir());
  struct Pair {
    int unlit_id, lit_id;
    QPoint paint;
  };
  for (const Pair& c : {Pair{1050, 1051, {200, 400}}, Pair{1056, 1057, {200, 400}}, Pair{12200, 12210, {30, 60}},
                        Pair{24100, 24130, {20, 100}}}) {
    const QImage* unlit = store.find(c.unlit_id);
    const QImage* lit = store.find(c.lit_id);
    ASSERT_TRUE(unlit && lit) << c.unlit_id;
    const QRgb day = unlit->pixel(c.paint), night = lit->pixel(c.paint);
    EXPECT_LT(qGray(night), qGray(day) - 20) << c.lit_id;
    EXPECT_LE(qRed(night), qBlue(night)) << c.lit_id << ": the cool grey, not an olive tint";
  }
  for (int lit_id : {1040, 1060}) {
    const QImage* lit = store.find(lit_id);
    ASSERT_TRUE(lit) << lit_id;
    EXPECT_LT(qGray(lit->pixel(100, 100)), 40) << lit_id;
  }
}

// The main panel by day and lit at night: the same cut-outs and frames; at
// night the paint stays dark and the engraved legends glow.
TEST(GaugePictures, MainPanelKeepsItsStructureAndLightsItsLegends) {
  gfx::PictureStore store(bitmap_dir());
  const QImage* day = store.find(1020);
  ASSERT_TRUE(day);
  const main_panel::Box pfd = main_panel::at("PFD"), rmi = main_panel::at("RMI");
  for (int lit_id : {1030, 1033, 1036}) {
    SCOPED_TRACE(lit_id);
    const QImage* lit = store.find(lit_id);
    ASSERT_TRUE(lit);
    for (const QImage* img : {day, lit}) {
      EXPECT_LT(qGray(img->pixel(pfd.x + 80, pfd.y + 70)), 30) << "the display's cut-out";
      EXPECT_LT(qGray(img->pixel(pfd.x - 1, pfd.y + 70)), 30) << "its rim";
    }
    const QPoint plain(400, 700);  // bare captain's panel
    EXPECT_GT(qGray(day->pixel(plain)), 50);
    EXPECT_LT(qGray(lit->pixel(plain)), qGray(day->pixel(plain)) - 20) << "the panel stays dark at night";
    int glow = 0;
    for (int y = 770; y < 783; ++y)
      for (int x = rmi.x + 20; x < rmi.x + rmi.w - 20; ++x) glow = std::max(glow, qGray(lit->pixel(x, y)));
    EXPECT_GT(glow, 180) << "the CAPTAIN legend glows";
  }
  // Each window link is marked where its hot spot lies: the legend's
  // bright pixels inside the link's box.
  for (const auto& l : main_panel::kLinks) {
    int bright = 0;
    for (int y = l.y; y < l.y + l.h; ++y)
      for (int x = l.x; x < l.x + l.w; ++x) bright += qGray(day->pixel(x, y)) > 200;
    EXPECT_GT(bright, 8) << l.legend;
  }
}

}  // namespace
