// Every picture of the table is in the simulator root at its size.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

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

TEST(GaugePictures, LitPanelsAreLighterThanUnlit) {
  gfx::PictureStore store(bitmap_dir());
  for (auto [unlit_id, lit_id] : {std::pair{1020, 1040}, {1050, 1051}, {1056, 1057}}) {
    const QImage* unlit = store.find(unlit_id);
    const QImage* lit = store.find(lit_id);
    ASSERT_TRUE(unlit && lit) << unlit_id;
    EXPECT_GT(qGray(lit->pixel(100, 100)), qGray(unlit->pixel(100, 100)) + 30) << lit_id;
  }
}

}  // namespace
