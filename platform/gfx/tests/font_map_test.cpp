#include "platform/gfx/font_map.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include "platform/gfx/gui_app.h"

namespace gfx {
namespace {

TEST(FontMap, MapsEachRequestedFamilyToAnInstalledFace) {
  ensure_gui_app();
  const struct {
    const char* requested;
    const char* face;
  } cases[] = {{"Arial", "Liberation Sans"}, {"arial", "Liberation Sans"}, {"Quartz", "DSEG7 Classic"},
               {"Dedoz Iziru", "Inconsolata"}, {"MS Sans Serif", "Liberation Sans"}};
  for (const auto& c : cases) {
    EXPECT_EQ(mapped_family(c.requested), c.face) << c.requested;
    const QFontInfo info(make_font(c.requested, 10, style_regular));
    EXPECT_EQ(info.family().toStdString(), c.face) << "face not installed for " << c.requested;
  }
  EXPECT_EQ(mapped_family("Courier New"), "Courier New");
  EXPECT_EQ(font_table().size(), 4u);
}

TEST(FontMap, SizesArePointsAtNinetySixDotsPerInch) {
  ensure_gui_app();
  const QFont f = make_font("Arial", 12, style_bold | style_italic, 72);
  EXPECT_DOUBLE_EQ(f.pointSizeF(), 16.0);  // 16 points at 72 dpi = 16 pixels = 12 points at 96 dpi
  EXPECT_TRUE(f.bold());
  EXPECT_TRUE(f.italic());
}

}  // namespace
}  // namespace gfx
