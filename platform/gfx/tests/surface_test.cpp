#include "platform/gfx/surface.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <filesystem>

#include "platform/gfx/font_map.h"
#include "platform/gfx/gui_app.h"

namespace gfx {
namespace {

class SurfaceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensure_gui_app(); }
  std::shared_ptr<Surface> make(int w, int h) {
    std::shared_ptr<Surface> s;
    EXPECT_EQ(dev.create_surface(w, h, Memory::system, s), DdResult::ok);
    return s;
  }
  DrawDevice dev;
};

TEST_F(SurfaceTest, StretchBlitScalesASourceRectangleIntoTheDestination) {
  auto src = make(2, 2);
  ASSERT_EQ(src->fill({0, 0, 1, 1}, rgb(255, 0, 0)), DdResult::ok);
  ASSERT_EQ(src->fill({1, 1, 2, 2}, rgb(0, 0, 255)), DdResult::ok);
  auto dst = make(10, 10);
  ASSERT_EQ(dst->blt({1, 1, 9, 9}, *src, src->rect()), DdResult::ok);
  EXPECT_EQ(dst->pixel(0, 0), rgb(0, 0, 0));
  EXPECT_EQ(dst->pixel(1, 1), rgb(255, 0, 0));
  EXPECT_EQ(dst->pixel(4, 4), rgb(255, 0, 0));
  EXPECT_EQ(dst->pixel(5, 5), rgb(0, 0, 255));
  EXPECT_EQ(dst->pixel(8, 8), rgb(0, 0, 255));
  EXPECT_EQ(dst->pixel(9, 9), rgb(0, 0, 0));
  // Within one surface: the top-left quarter copied over the bottom-right.
  ASSERT_EQ(dst->blt({5, 5, 10, 10}, *dst, {0, 0, 5, 5}), DdResult::ok);
  EXPECT_EQ(dst->pixel(6, 6), rgb(255, 0, 0));

  const Rect bad[] = {{0, 0, 3, 2}, {1, 1, 1, 2}, {-1, 0, 1, 1}};
  for (const Rect& r : bad) EXPECT_EQ(dst->blt({0, 0, 2, 2}, *src, r), DdResult::invalid_rect);
  EXPECT_EQ(dst->blt({0, 0, 11, 2}, *src, src->rect()), DdResult::invalid_rect);
}

TEST_F(SurfaceTest, TextIsMeasuredWithTheMappedArial) {
  // Arial's digits advance 0.556 em; 10 points make a 13-pixel em at 96 dpi.
  const TextExtent digits = measure_text(DdFont{"Arial", 10}, "0000000000");
  EXPECT_NEAR(digits.width, 72, 1);
  EXPECT_NEAR(digits.height, 15, 1);
  EXPECT_GT(measure_text(DdFont{"Arial", 14}, "INVALID ENTRY").width,
            measure_text(DdFont{"Arial", 10}, "INVALID ENTRY").width);
  EXPECT_EQ(measure_text(DdFont{"Arial", 10}, "").width, 0);
}

TEST_F(SurfaceTest, OpaqueTextFillsItsCellTransparentTextDoesNot) {
  auto s = make(120, 40);
  s->set_font(DdFont{"Arial", 14});
  s->set_fore_color(rgb(13, 255, 13));
  s->set_font_back_color(rgb(13, 96, 13));
  s->set_font_transparency(false);
  ASSERT_EQ(s->draw_text(2, 2, "A"), DdResult::ok);
  EXPECT_EQ(s->pixel(2, 2), rgb(13, 96, 13));  // cell corner in the back colour
  int lit = 0;
  for (int y = 2; y < 22; ++y)
    for (int x = 2; x < 16; ++x) lit += s->pixel(x, y) == rgb(13, 255, 13);
  EXPECT_GT(lit, 5);

  s->set_font_transparency(true);
  ASSERT_EQ(s->draw_text(60, 2, "A"), DdResult::ok);
  EXPECT_EQ(s->pixel(60, 2), rgb(0, 0, 0));
}

// Texts are shaped once and kept: what reaches the pixels must be what a
// painter draws for the string at that point, to the pixel, in every face,
// size and style, kerned pairs and non-ASCII characters included.
TEST_F(SurfaceTest, KeptTextsDrawExactlyAsThePainterDrawsTheString) {
  const DdFont fonts[] = {{"Arial", 7}, {"Arial", 10}, {"Arial", 12}, {"Arial", 14}, {"Arial", 21},
                          {"Arial", 14, true}, {"Arial", 12, false, true}, {"Dedoz Iziru", 8}, {"Quartz", 16},
                          {"MS Sans Serif", 9}};
  const char* texts[] = {"KLAX/24R     1200", "<CTR>", "087\u00b0 HDG", "AVATAR To Wy", " LEAD AND TRAIL ",
                         "ROUTE DISCONTINUITY", "-----", ".742", "270 / 45", "1"};
  const auto reference = [](const QImage& like, const DdFont& font, bool transparent, int x, int y, const char* text) {
    QImage img = like;
    img.fill(Qt::black);
    const QFont f = make_font(font.name, font.size_pt, (font.bold ? style_bold : 0) | (font.italic ? style_italic : 0),
                              img.logicalDpiY());
    const QFontMetricsF fm(f, &img);
    const QString s = QString::fromUtf8(text);
    QPainter p(&img);
    // The opaque background reaches under the glyphs' outlines, a pixel
    // more, where they pass the advance.
    if (!transparent) {
      const QRectF box(x, y, fm.horizontalAdvance(s), fm.height());
      // The glyphs' own boxes, laid out as one line.
      QTextLayout layout(s, f, &img);
      layout.beginLayout();
      QTextLine line = layout.createLine();
      line.setPosition(QPointF(0, 0));
      layout.endLayout();
      QRectF ink;
      for (const QGlyphRun& run : layout.glyphRuns())
        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i) {
          const QRectF g = run.rawFont().boundingRect(run.glyphIndexes()[i]);
          if (!g.isEmpty()) ink |= g.translated(run.positions()[i]);
        }
      ink.translate(x, y + fm.ascent() - line.ascent());
      p.fillRect(box, QColor(13, 96, 13));
      if (!box.contains(ink)) p.fillRect(ink.toAlignedRect().adjusted(-1, -1, 1, 1), QColor(13, 96, 13));
    }
    p.setFont(f);
    p.setPen(QColor(13, 255, 13));
    p.drawText(QPointF(x, y + fm.ascent()), s);
    return img;
  };
  auto s = make(260, 40);
  s->set_fore_color(rgb(13, 255, 13));
  s->set_font_back_color(rgb(13, 96, 13));
  int n = 0;
  for (const DdFont& font : fonts)
    for (const char* text : texts) {
      const bool transparent = n % 3 != 0;
      const int x = 3 + n % 5, y = 2 + n % 4;
      ++n;
      // Twice: the first draw shapes the text, the second takes it kept.
      for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(s->fill(s->rect(), rgb(0, 0, 0)), DdResult::ok);
        s->set_font(font);
        s->set_font_transparency(transparent);
        ASSERT_EQ(s->draw_text(x, y, text), DdResult::ok);
        EXPECT_TRUE(s->image() == reference(s->image(), font, transparent, x, y, text))
            << font.name << " " << font.size_pt << (font.bold ? " bold" : "") << " \"" << text << "\" pass " << pass;
      }
    }
  // A picture taken of the surface keeps what it showed while texts go on.
  const QImage taken = s->image();
  const QImage kept = taken.copy();
  ASSERT_EQ(s->draw_text(120, 10, "MOD RTE LEGS"), DdResult::ok);
  EXPECT_TRUE(taken == kept);
  EXPECT_FALSE(s->image() == kept);
}

// A page's text is taken away by drawing it again, opaque, in the
// background colour: not one pixel of it may stay, also where a glyph's
// antialiased edge passes its advance (a right-aligned text ending in a
// round letter, a slash).
TEST_F(SurfaceTest, OpaqueRedrawInTheBackgroundColourLeavesNothing) {
  const std::uint32_t background = rgb(13, 13, 13);
  const DdFont fonts[] = {{"Arial", 10}, {"Arial", 12}, {"Arial", 14}, {"Arial", 21}, {"Arial", 14, true}};
  const char* texts[] = {"DTG", "FUEL QTY", "3036  2207 Z", "000\u00b0/ 000", "/ 3000A", "WJ", "ALTERNATE DESTS"};
  auto s = make(260, 40);
  int n = 0;
  for (const DdFont& font : fonts)
    for (const char* text : texts) {
      const int x = 3 + n % 7, y = 2 + n % 5;
      ++n;
      ASSERT_EQ(s->fill(s->rect(), background), DdResult::ok);
      s->set_font(font);
      s->set_font_transparency(true);
      s->set_fore_color(rgb(13, 255, 13));
      ASSERT_EQ(s->draw_text(x, y, text), DdResult::ok);
      s->set_font_transparency(false);
      s->set_fore_color(background);
      s->set_font_back_color(background);
      ASSERT_EQ(s->draw_text(x, y, text), DdResult::ok);
      int left = 0;
      for (int py = 0; py < s->height(); ++py)
        for (int px = 0; px < s->width(); ++px) left += s->pixel(px, py) != background;
      EXPECT_EQ(left, 0) << font.size_pt << (font.bold ? " bold" : "") << " \"" << text << "\"";
    }
}

TEST_F(SurfaceTest, DottedLinesSkipEveryOtherPixelAndOnlyAtWidthOne) {
  auto s = make(20, 6);
  s->set_fore_color(rgb(0, 200, 0));
  s->set_draw_style(LineStyle::dot);
  ASSERT_EQ(s->draw_line(0, 1, 10, 1), DdResult::ok);
  EXPECT_EQ(s->pixel(0, 1), rgb(0, 200, 0));
  EXPECT_EQ(s->pixel(1, 1), rgb(0, 0, 0));
  EXPECT_EQ(s->pixel(8, 1), rgb(0, 200, 0));
  EXPECT_EQ(s->pixel(10, 1), rgb(0, 0, 0));  // the last point is not drawn
  s->set_draw_style(LineStyle::solid);
  ASSERT_EQ(s->draw_line(0, 3, 10, 3), DdResult::ok);
  EXPECT_EQ(s->pixel(5, 3), rgb(0, 200, 0));
  s->set_draw_style(LineStyle::dot);
  s->set_draw_width(3);
  ASSERT_EQ(s->draw_line(12, 3, 19, 3), DdResult::ok);
  EXPECT_EQ(s->pixel(14, 3), rgb(0, 200, 0));
  EXPECT_EQ(s->pixel(15, 3), rgb(0, 200, 0));
}

TEST_F(SurfaceTest, LostSurfacesRefuseWorkUntilRestoredAndReloaded) {
  auto face = make(4, 4);
  ASSERT_EQ(face->fill(face->rect(), rgb(9, 9, 9)), DdResult::ok);
  auto back = make(4, 4);
  dev.lose_all();
  EXPECT_TRUE(face->is_lost());
  EXPECT_TRUE(back->is_lost());
  EXPECT_EQ(back->blt(back->rect(), *face, face->rect()), DdResult::surface_lost);
  EXPECT_EQ(back->draw_text(0, 0, "X"), DdResult::surface_lost);
  ASSERT_EQ(back->restore(), DdResult::ok);
  EXPECT_EQ(back->blt(back->rect(), *face, face->rect()), DdResult::surface_lost);  // the source is still lost
  ASSERT_EQ(face->restore(), DdResult::ok);
  EXPECT_EQ(face->pixel(0, 0), rgb(0, 0, 0));  // contents gone: the caller reloads
  ASSERT_EQ(face->fill(face->rect(), rgb(9, 9, 9)), DdResult::ok);
  ASSERT_EQ(back->blt(back->rect(), *face, face->rect()), DdResult::ok);
  EXPECT_EQ(back->pixel(3, 3), rgb(9, 9, 9));
}

TEST_F(SurfaceTest, BitmapFilesLoadAtTheirOwnSizeAndCopyToAWindow) {
  const auto path = std::filesystem::temp_directory_path() / "av_gfx_surface_test.BMP";
  QImage bmp(7, 5, QImage::Format_RGB32);
  bmp.fill(qRgb(10, 20, 30));
  ASSERT_TRUE(bmp.save(QString::fromStdString(path.string()), "BMP"));
  std::shared_ptr<Surface> s;
  ASSERT_EQ(dev.create_surface_from_file(path, Memory::driver, s), DdResult::ok);
  std::filesystem::remove(path);
  EXPECT_EQ(s->rect(), (Rect{0, 0, 7, 5}));
  EXPECT_EQ(s->pixel(6, 4), rgb(10, 20, 30));
  EXPECT_EQ(dev.create_surface_from_file(path, Memory::driver, s), DdResult::not_found);

  QImage window(10, 10, QImage::Format_RGB32);
  window.fill(Qt::white);
  auto src = make(10, 10);
  ASSERT_EQ(src->fill({2, 2, 4, 4}, rgb(1, 2, 3)), DdResult::ok);
  ASSERT_EQ(src->copy_to(window, {2, 2, 4, 4}), DdResult::ok);
  EXPECT_EQ(window.pixel(3, 3), qRgb(1, 2, 3));
  EXPECT_EQ(window.pixel(4, 4), qRgb(255, 255, 255));
  src->force_lost();
  EXPECT_EQ(src->copy_to(window, {2, 2, 4, 4}), DdResult::surface_lost);
}

TEST_F(SurfaceTest, CreateRejectsSizesThatCannotBe) {
  std::shared_ptr<Surface> s;
  EXPECT_EQ(dev.create_surface(0, 10, Memory::system, s), DdResult::invalid_params);
  EXPECT_EQ(dev.create_surface(10, -1, Memory::system, s), DdResult::invalid_params);
}

}  // namespace
}  // namespace gfx
