#include "platform/gfx/element_pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <type_traits>
#include <vector>

#include "platform/gfx/gui_app.h"
#include "platform/gfx/picture_file.h"
#include "platform/gfx/surface.h"
#include "platform/winsys/tests/special_files.h"

namespace gfx {
namespace {

class ElementPicturesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensure_gui_app(); }
  QImage gauge() {
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0, 0, 80));
    return img;
  }
};

TEST_F(ElementPicturesTest, NeedleTurnsClockwiseAboutItsCentre) {
  const QImage needle = make_stand_in({StandIn::needle, QSize(40, 4), 0, 1, false, ""});
  QImage g = gauge();
  {
    QPainter p(&g);
    draw_needle(p, needle, QPointF(50, 50), QPointF(0, 2), 90, picture_bilinear);
  }
  EXPECT_GT(qRed(g.pixel(49, 80)) + qRed(g.pixel(50, 80)), 200);  // pointing down after a quarter turn clockwise
  EXPECT_EQ(g.pixel(80, 50), qRgb(0, 0, 80));
}

TEST_F(ElementPicturesTest, TransparencyBrightnessAndNightDarkening) {
  QImage pic(10, 10, QImage::Format_RGB32);
  pic.fill(Qt::black);
  QPainter(&pic).fillRect(0, 0, 5, 10, QColor(255, 0, 0));
  EXPECT_EQ(qAlpha(key_out_black(pic).pixel(7, 5)), 0);
  EXPECT_EQ(qAlpha(key_out_black(pic).pixel(2, 5)), 255);

  QImage g = gauge();
  {
    QPainter p(&g);
    draw_picture(p, pic, QPointF(0, 0), picture_transparent, 1.0);
    draw_picture(p, pic, QPointF(20, 0), picture_transparent | picture_bright, 1.0);
    draw_picture(p, pic, QPointF(40, 0), 0, 0.0);
  }
  EXPECT_LT(qRed(g.pixel(2, 5)), 100);            // darkened at night
  EXPECT_EQ(g.pixel(7, 5), qRgb(0, 0, 80));       // colour 0 shows the gauge
  EXPECT_EQ(qRed(g.pixel(22, 5)), 255);           // bright ignores the night
  EXPECT_EQ(g.pixel(47, 5), qRgb(0, 0, 0));       // opaque black without the flag
}

// At night with the panel lights on: white legend paint glows warm, grey
// paint and coloured paint darken as without them, colour 0 stays
// see-through.
TEST_F(ElementPicturesTest, PanelLightsLightTheLegendsAtNight) {
  QImage pic(40, 10, QImage::Format_RGB32);
  pic.fill(Qt::black);
  {
    QPainter p(&pic);
    p.fillRect(0, 0, 10, 10, QColor(236, 236, 230));  // legend
    p.fillRect(10, 0, 10, 10, QColor(62, 72, 82));    // panel paint
    p.fillRect(20, 0, 10, 10, QColor(255, 168, 32));  // amber paint
  }
  QImage lit = gauge(), dark = gauge();
  {
    QPainter p(&lit), q(&dark);
    draw_picture(p, pic, QPointF(0, 0), picture_transparent, 1.0, true);
    draw_picture(q, pic, QPointF(0, 0), picture_transparent, 1.0, false);
  }
  EXPECT_EQ(lit.pixel(5, 5), kLegendGlow);
  EXPECT_LT(qGray(dark.pixel(5, 5)), 70) << "unlit legends darken";
  for (int x : {15, 25}) {
    const QRgb a = lit.pixel(x, 5), b = dark.pixel(x, 5);
    EXPECT_NEAR(qRed(a), qRed(b), 2) << x;
    EXPECT_NEAR(qGreen(a), qGreen(b), 2) << x;
    EXPECT_NEAR(qBlue(a), qBlue(b), 2) << x;
  }
  EXPECT_LT(qRed(lit.pixel(25, 5)), 70);
  EXPECT_EQ(lit.pixel(35, 5), qRgb(0, 0, 80));
  // Drawn again (the host keeps the prepared pictures) after the picture
  // changed and with the lights on again: the new picture, lit.
  QPainter(&pic).fillRect(0, 0, 10, 10, QColor(62, 72, 82));
  QImage again = gauge();
  {
    QPainter p(&again);
    draw_picture(p, pic, QPointF(0, 0), picture_transparent, 1.0, true);
  }
  EXPECT_LT(qGray(again.pixel(5, 5)), 40) << "not the legend drawn before";
}

TEST(ResourceFolder, LiesBesideTheModule) {
  EXPECT_EQ(resource_folder_of("/sim/Gauges/Gaugepack.so"), std::filesystem::path("/sim/Gauges/Gaugepack.res"));
  EXPECT_EQ(bitmap_resource("/sim/Gauges/Gaugepack.so", 1070),
            std::filesystem::path("/sim/Gauges/Gaugepack.res/BITMAP/1070.bmp"));
  EXPECT_EQ(wave_resource("/sim/Gauges/Gaugepack.dll", 31000),
            std::filesystem::path("/sim/Gauges/Gaugepack.res/WAVE/31000.wav"));
}

TEST_F(ElementPicturesTest, StoreFindsShippedPicturesById) {
  const auto dir = std::filesystem::temp_directory_path() / "av_gfx_pictures";
  std::filesystem::create_directories(dir);
  QImage bmp(12, 8, QImage::Format_RGB32);
  bmp.fill(Qt::white);
  ASSERT_TRUE(bmp.save(QString::fromStdString((dir / "1070.bmp").string()), "BMP"));
  PictureStore store(dir);
  ASSERT_NE(store.find(1070), nullptr);
  EXPECT_EQ(store.find(1070)->size(), QSize(12, 8));
  EXPECT_EQ(store.find(1080), nullptr);
  ASSERT_NE(store.find_keyed(1070), nullptr);
  EXPECT_TRUE(store.find_keyed(1070)->hasAlphaChannel());
  EXPECT_EQ(store.find_keyed(1080), nullptr);
  // A folder or a FIFO where a picture should be is a missing picture; the
  // FIFO must not block the load.
  std::filesystem::create_directories(dir / "1090.bmp");
  ASSERT_EQ(::mkfifo((dir / "1100.bmp").c_str(), 0600), 0);
  EXPECT_EQ(store.find(1090), nullptr);
  EXPECT_EQ(store.find(1100), nullptr);
  std::filesystem::remove_all(dir);
  EXPECT_NE(store.find(1070), nullptr);  // kept once loaded
}

// Whatever lies where a picture should be, the store and the surfaces either
// load a picture or take it as missing; a file that is there but holds no
// picture is named once with the reason, and nothing blocks or reads on.
TEST_F(ElementPicturesTest, HostilePictureFilesAreNamedAndTakenAsMissing) {
  const auto dir = std::filesystem::temp_directory_path() / ("av_gfx_hostile" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QByteArray good;
  {
    QBuffer buffer(&good);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "BMP"));
  }
  const auto write = [](const std::filesystem::path& file, const QByteArray& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
  };
  QByteArray random(4096, '\0');
  for (int i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251);
  // The same picture with its pixels read through bit fields (32 bits, three
  // masks after the header), and coded in runs of 8 bits.
  const auto bitmap = [](std::uint32_t bits, std::uint32_t compression, const QByteArray& extra,
                         const QByteArray& pixels) {
    const auto le = [](QByteArray& b, std::uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) b.append(static_cast<char>(v >> (8 * i) & 0xFF));
    };
    QByteArray b("BM");
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(extra.size());
    le(b, offset + static_cast<std::uint32_t>(pixels.size()), 4), le(b, 0, 4), le(b, offset, 4);
    le(b, 40, 4), le(b, 40, 4), le(b, 30, 4), le(b, 1, 2), le(b, bits, 2), le(b, compression, 4);
    le(b, static_cast<std::uint32_t>(pixels.size()), 4), le(b, 2835, 4), le(b, 2835, 4);
    le(b, bits == 8 ? 2 : 0, 4), le(b, 0, 4);
    return b + extra + pixels;
  };
  const QByteArray masks = QByteArray::fromHex("0000ff0000ff0000ff000000");
  const QByteArray fields = bitmap(32, 3, masks, QByteArray(40 * 30 * 4, '\xFF'));
  QByteArray runs;
  for (int row = 0; row < 30; ++row) runs += QByteArray::fromHex("28010000");  // 40 of colour 1, end of line
  runs += QByteArray::fromHex("0001");                                          // end of the bitmap
  const QByteArray coded = bitmap(8, 1, QByteArray::fromHex("00000000ffffff00"), runs);
  for (const QByteArray* whole : {&fields, &coded}) {
    QImage read;
    ASSERT_TRUE(read.loadFromData(*whole, "BMP")) << "a picture the decoder takes whole";
    ASSERT_EQ(read.size(), QSize(40, 30));
  }
  QByteArray huge = good;
  huge.append(QByteArray(static_cast<qsizetype>(kPictureFileLimit), '\0'));
  const std::string too_large = "is too large (" + std::to_string(static_cast<std::uint64_t>(huge.size())) +
                                " bytes, at most " + std::to_string(kPictureFileLimit) + ")";
  const struct {
    const char* kind;
    std::function<void(const std::filesystem::path&)> plant;
    const char* reason;
  } contents[] = {
      {"empty", [&](const auto& f) { write(f, {}); }, "is empty"},
      {"random", [&](const auto& f) { write(f, random); }, "holds no picture"},
      {"cut to its header", [&](const auto& f) { write(f, good.left(20)); }, "holds no picture"},
      {"cut in its pixels", [&](const auto& f) { write(f, good.left(good.size() / 2)); }, "is cut short"},
      {"one byte short", [&](const auto& f) { write(f, good.left(good.size() - 1)); }, "is cut short"},
      {"bit fields cut in half", [&](const auto& f) { write(f, fields.left(fields.size() / 2)); }, "is cut short"},
      {"runs cut in half", [&](const auto& f) { write(f, coded.left(coded.size() / 2)); }, "is cut short"},
      {"runs without their end", [&](const auto& f) { write(f, coded.left(coded.size() - 2)); }, "is cut short"},
      {"oversized", [&](const auto& f) { write(f, huge); }, too_large.c_str()},
  };
  std::vector<std::remove_cvref_t<decltype(contents[0])>> cases;
  for (const auto& c : test_files::kSpecialCases)
    cases.push_back({c.kind, [&c](const auto& f) { ASSERT_TRUE(test_files::plant(c.special, f)); }, c.reason});
  cases.insert(cases.end(), std::begin(contents), std::end(contents));
  int id = 2000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto file = dir / (std::to_string(++id) + ".bmp");
    c.plant(file);
    PictureStore store(dir);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(store.find(id), nullptr);
    EXPECT_EQ(store.find(id), nullptr);  // named once
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(file.filename().string() + "\": " + c.reason), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    DrawDevice device;
    std::shared_ptr<Surface> surface;
    EXPECT_EQ(device.create_surface_from_file(file, Memory::system, surface), DdResult::not_found);
  }
  // A picture not shipped is missing without a word; a whole one loads.
  write(dir / "3000.bmp", good);
  write(dir / "3001.bmp", fields);
  write(dir / "3002.bmp", coded);
  PictureStore store(dir);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(store.find(2999), nullptr);
  for (const int whole : {3000, 3001, 3002}) {
    ASSERT_NE(store.find(whole), nullptr) << whole;
    EXPECT_EQ(store.find(whole)->size(), QSize(40, 30));
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  std::filesystem::remove_all(dir);
}

TEST_F(ElementPicturesTest, ModuleDrawsOnTheSurfaceBehindTheDeviceContext) {
  EXPECT_EQ(canvas_for_dc(nullptr), nullptr);
  ElementSurface surface(QSize(174, 140));
  {
    auto c = canvas_for_dc(&surface);
    ASSERT_NE(c, nullptr);
    c->scale(0.99f, 0.99f);
    c->fill_rectangle(Brush{0xFF32CD32}, {0, 0, 10, 10});
  }
  EXPECT_EQ(surface.image.pixel(5, 5), qRgb(50, 205, 50));
  EXPECT_EQ(surface.image.pixel(20, 20), qRgb(0, 0, 0));
}

// The surface keeps what its last drawing said, in order, blanks and all;
// the next drawing starts the list again.
TEST_F(ElementPicturesTest, SurfaceKeepsTheTextsOfItsLastDrawing) {
  ElementSurface surface(QSize(120, 53));
  const auto draw = [&](std::initializer_list<const char*> texts) {
    auto c = canvas_for_dc(&surface);
    for (const char* t : texts) c->draw_string(t, Font{"Arial", 8, 0}, {2, 2}, StringFormat{}, Brush{0xFF32CD32});
  };
  draw({"LOC*", " GS*"});
  EXPECT_EQ(surface.texts, (std::vector<std::string>{"LOC*", " GS*"}));
  draw({"LOC "});
  EXPECT_EQ(surface.texts, std::vector<std::string>{"LOC "});
  draw({});
  EXPECT_TRUE(surface.texts.empty());
}

TEST_F(ElementPicturesTest, StandInsShowIndexAndLighting) {
  auto mean = [](const QImage& img) {
    long sum = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) sum += qGray(img.pixel(x, y));
    return sum / (img.width() * img.height());
  };
  const QImage off = make_stand_in({StandIn::lamp, QSize(30, 16), 0, 3, false, "LO"});
  const QImage on = make_stand_in({StandIn::lamp, QSize(30, 16), 2, 3, false, "LO"});
  EXPECT_GT(mean(on), mean(off) + 40);
  const QImage dark = make_stand_in({StandIn::face, QSize(60, 40), 0, 1, false, "ASI"});
  const QImage lit = make_stand_in({StandIn::face, QSize(60, 40), 0, 1, true, "ASI"});
  EXPECT_GT(mean(lit), mean(dark) + 30);
  EXPECT_EQ(make_stand_in({StandIn::readout, QSize(0, 0), 0, 1, false, ""}).size(), QSize(1, 1));
}

TEST_F(ElementPicturesTest, StringElementsAreCentredInTheirBox) {
  QImage g = gauge();
  {
    QPainter p(&g);
    draw_text_box(p, QRectF(0, 40, 100, 20), "888", "Quartz", 10, false, QColor(255, 160, 0), QColor(0, 0, 0));
  }
  int lit_left = 0, lit_middle = 0;
  for (int y = 40; y < 60; ++y) {
    for (int x = 0; x < 25; ++x) lit_left += qRed(g.pixel(x, y)) > 128;
    for (int x = 35; x < 65; ++x) lit_middle += qRed(g.pixel(x, y)) > 128;
  }
  EXPECT_EQ(lit_left, 0);
  EXPECT_GT(lit_middle, 20);
  EXPECT_EQ(g.pixel(2, 42), qRgb(0, 0, 0));  // the box takes the back colour
}

}  // namespace
}  // namespace gfx
