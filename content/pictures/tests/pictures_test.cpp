// Every picture of the table is in the simulator root at its size.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "content/pictures/main_panel_layout.h"
#include "content/pictures/tests/bitmap_dir.h"
#include "content/pictures/pedestal_layout.h"
#include "platform/gfx/element_pictures.h"
#include "platform/gfx/gui_app.h"

namespace {

using content_test::bitmap_dir;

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

bool marking(const QImage& img, int x, int y) { return img.valid(x, y) && qGray(img.pixel(x, y)) > 150; }

// The altimeters' pointers turn once per thousand feet: their faces carry
// marks and numbers all round, in every tenth of the turn, and as many on
// the left half as on the right.
TEST(GaugePictures, AltimeterFacesAreMarkedAllRound) {
  gfx::PictureStore store(bitmap_dir());
  struct Face {
    int id;
    QPointF pivot;
    double inner, outer;  // the band of the marks and numbers
  };
  for (const Face& f : {Face{1150, {60, 62}, 41, 58}, Face{1365, {27, 27}, 16, 26}}) {
    SCOPED_TRACE(f.id);
    const QImage* img = store.find(f.id);
    ASSERT_TRUE(img);
    int sectors[10] = {}, left = 0, right = 0;
    for (int y = 0; y < img->height(); ++y)
      for (int x = 0; x < img->width(); ++x) {
        const double dx = x + 0.5 - f.pivot.x(), dy = y + 0.5 - f.pivot.y(), r = std::hypot(dx, dy);
        if (r < f.inner || r > f.outer || !marking(*img, x, y)) continue;
        const double deg = std::fmod(std::atan2(dx, -dy) * 180 / M_PI + 360 + 18, 360.0);
        ++sectors[static_cast<int>(deg / 36) % 10];
        (dx < 0 ? left : right) += 1;
      }
    for (int k = 0; k < 10; ++k) EXPECT_GT(sectors[k], 6) << "no number or marks round " << k;
    EXPECT_GT(left, right * 2 / 3);
    EXPECT_GT(right, left * 2 / 3);
  }
}

// Groups of pixels: pixels within `reach` of each other (8-connected at 1)
// belong to one group.
std::vector<std::vector<QPoint>> groups_of(const std::vector<QPoint>& pixels, int reach) {
  std::vector<std::vector<QPoint>> groups;
  std::vector<bool> taken(pixels.size(), false);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (taken[i]) continue;
    taken[i] = true;
    std::vector<QPoint> group{pixels[i]};
    for (std::size_t k = 0; k < group.size(); ++k)
      for (std::size_t j = 0; j < pixels.size(); ++j)
        if (!taken[j] && std::abs(pixels[j].x() - group[k].x()) <= reach &&
            std::abs(pixels[j].y() - group[k].y()) <= reach) {
          taken[j] = true;
          group.push_back(pixels[j]);
        }
    groups.push_back(std::move(group));
  }
  return groups;
}

// The numbers of the flap scales stand apart and beyond the needle's
// reach: the bright strokes that keep out of it, grouped into numbers
// (digits closer than two pixels belong to one number), give one number
// per mark of the family's scale.
TEST(GaugePictures, FlapScaleNumbersStandApart) {
  gfx::PictureStore store(bitmap_dir());
  struct Face {
    int id, numbers;
  };
  for (const Face& f : {Face{1220, 3}, Face{1225, 4}, Face{1230, 4}}) {
    SCOPED_TRACE(f.id);
    const QImage* img = store.find(f.id);
    ASSERT_TRUE(img);
    // The picture of F423 and F425 lies at 2,0 on the gauge, the pivot at
    // 18,23 of the gauge and the needle's tip 16 pixels from it; the legend
    // FLAPS stands at the top.
    const QPointF pivot(f.id == 1220 ? 18 : 16, 23);
    std::vector<QPoint> bright;
    for (int y = 14; y < 47; ++y)
      for (int x = 0; x < img->width(); ++x)
        if (marking(*img, x, y)) bright.push_back({x, y});
    // The marks reach in to the needle's tip; the numbers stand beyond.
    std::vector<QPoint> numbers;
    for (const auto& stroke : groups_of(bright, 1)) {
      double inner = 1e9;
      for (const QPoint& p : stroke) inner = std::min(inner, std::hypot(p.x() + 0.5 - pivot.x(), p.y() + 0.5 - pivot.y()));
      if (inner >= 21) numbers.insert(numbers.end(), stroke.begin(), stroke.end());
    }
    EXPECT_EQ(static_cast<int>(groups_of(numbers, 2).size()), f.numbers);
  }
}

// The coupling arrows light beside the CPL key, not over it: placed where
// the autopilot panel places them, no pixel of either falls on the key.
TEST(GaugePictures, CouplingArrowsLeaveTheCplKeyClear) {
  gfx::PictureStore store(bitmap_dir());
  const QRect key(111, 111, 25, 15);
  for (const auto& [id, at] : {std::pair{1470, QPoint(106, 116)}, std::pair{1475, QPoint(132, 116)}}) {
    SCOPED_TRACE(id);
    const QImage* arrow = store.find(id);
    ASSERT_TRUE(arrow);
    int green = 0;
    for (int y = 0; y < arrow->height(); ++y)
      for (int x = 0; x < arrow->width(); ++x) {
        const QColor c = arrow->pixelColor(x, y);
        if ((arrow->pixel(x, y) & 0xFFFFFFu) == 0) continue;
        EXPECT_FALSE(key.contains(at + QPoint(x, y))) << x << "," << y;
        green += c.green() > 150 && c.red() < 120;
      }
    EXPECT_GT(green, 6);
  }
}

// The pitch wheel's DN and UP lie whole on the panel's paint, with a clear
// row of it above and below each: not on the advisory screen's bezel, the
// wheel or the panel's frame.
TEST(GaugePictures, PitchWheelLegendsLieOnThePanel) {
  gfx::PictureStore store(bitmap_dir());
  const QImage* face = store.find(1460);
  ASSERT_NE(face, nullptr);
  const int left = 93, right = 103;  // across the legends, inside the wheel's width
  auto ink_row = [&](int y) {
    for (int x = left; x <= right; ++x)
      if (std::min({qRed(face->pixel(x, y)), qGreen(face->pixel(x, y)), qBlue(face->pixel(x, y))}) >= 170) return true;
    return false;
  };
  auto paint_row = [&](int y) {
    if (y < 0 || y >= face->height()) return false;
    for (int x = left; x <= right; ++x) {
      const QRgb c = face->pixel(x, y);
      if (std::abs(qRed(c) - 62) > 14 || std::abs(qGreen(c) - 72) > 14 || std::abs(qBlue(c) - 82) > 14) return false;
    }
    return true;
  };
  std::vector<std::pair<int, int>> legends;  // first and last row of each
  for (int y = 0; y < face->height(); ++y) {
    if (!ink_row(y)) continue;
    if (!legends.empty() && y <= legends.back().second + 2) legends.back().second = y;
    else legends.emplace_back(y, y);
  }
  ASSERT_EQ(legends.size(), 2u) << "DN and UP";
  for (const auto& [first, last] : legends) {
    EXPECT_GE(last - first + 1, 4) << "rows " << first << "-" << last << ": the capitals whole";
    EXPECT_TRUE(paint_row(first - 1)) << "above the legend at row " << first;
    EXPECT_TRUE(paint_row(last + 1)) << "below the legend at row " << last;
  }
}

// The height of a legend in a box: the rows between its first and last
// row of legend ink (white paint, crisp enough to read).
int legend_height(const QImage& img, const QRect& box) {
  int first = -1, last = -1;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (std::min({c.red(), c.green(), c.blue()}) < 170) continue;
      if (first < 0) first = y;
      last = y;
      break;
    }
  return first < 0 ? 0 : last - first + 1;
}

// The pedestal's legends read at design size: at least five pixels high,
// the pixel font's height, on the audio panel, the trim panel (both ends of
// each switch) and the radio heads.
TEST(GaugePictures, PedestalLegendsAreReadable) {
  gfx::PictureStore store(bitmap_dir());
  struct Legend {
    int picture;
    QRect box;
    const char* what;
  };
  const Legend legends[] = {
      {12100, {22, 18, 34, 13}, "AUDP transmit VHF 1"}, {12100, {216, 18, 34, 13}, "AUDP transmit VOICE"},
      {12100, {244, 20, 35, 13}, "AUDP INT"},            {12100, {244, 60, 35, 13}, "AUDP RAD"},
      {12100, {34, 80, 34, 13}, "AUDP listening VHF 1"}, {12100, {101, 137, 34, 13}, "AUDP DME 1"},
      {12100, {236, 137, 34, 13}, "AUDP MKR"},           {12070, {28, 87, 60, 14}, "TRMS LWD"},
      {12070, {178, 87, 60, 14}, "TRMS RWD"},            {12070, {22, 217, 72, 14}, "TRMS NOSE L"},
      {12070, {172, 217, 72, 14}, "TRMS NOSE R"},        {12070, {73, 318, 80, 14}, "TRMS NOSE DN"},
      {12070, {73, 393, 80, 14}, "TRMS NOSE UP"},        {12000, {80, 133, 18, 12}, "ADF 100"},
      {12000, {10, 98, 48, 12}, "ADF PWR"},             {12020, {80, 133, 27, 12}, "COM MHz"},
      {12060, {4, 42, 26, 12}, "ATC 1000"},
  };
  for (const Legend& l : legends) {
    const QImage* img = store.find(l.picture);
    ASSERT_NE(img, nullptr) << l.picture;
    EXPECT_GE(legend_height(*img, l.box), 5) << l.what;
  }
}

// Every overhead button and light lies whole on its panel, a label under
// it too, and the buttons once cut at an edge show their legends.
TEST(GaugePictures, OverheadControlsAndTheirLabelsLieOnTheirPanels) {
  std::ifstream art(AV_OVERHEAD_ART);
  ASSERT_TRUE(art);
  struct Row {
    int id, w, h;
    std::string kind, keys;
  };
  std::vector<Row> rows;
  std::map<int, QSize> faces;
  std::string line;
  while (std::getline(art, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    Row r;
    int count = 0;
    in >> r.id >> r.w >> r.h >> r.kind >> count;
    std::getline(in >> std::ws, r.keys);
    if (r.kind == "face") faces[r.id] = QSize(r.w, r.h);
    rows.push_back(r);
  }
  auto value = [](const std::string& keys, const std::string& key) {
    std::vector<std::string> out;
    std::istringstream in(keys);
    std::string kv;
    while (std::getline(in, kv, ';'))
      if (kv.rfind(key + "=", 0) == 0) out.push_back(kv.substr(key.size() + 1));
    return out;
  };
  int checked = 0;
  for (const Row& r : rows) {
    if (r.kind != "pb" && r.kind != "tile") continue;
    const auto face = value(r.keys, "face");
    if (face.empty() || !faces.count(std::stoi(face[0]))) continue;  // drawn on a picture of its own
    const QSize size = faces.at(std::stoi(face[0]));
    const auto lpos = value(r.keys, "lpos"), label = value(r.keys, "label"), lsize = value(r.keys, "lsize");
    for (const std::string& at : value(r.keys, "at")) {
      const int x = std::stoi(at), y = std::stoi(at.substr(at.find(',') + 1));
      QRect need(x, y, r.w, r.h);
      if (!label.empty() && !label[0].empty() && !lpos.empty() && lpos[0] == "below")
        need.setBottom(need.bottom() + 2 + (lsize.empty() ? 8 : std::stoi(lsize[0])));
      EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(need)) << r.id << " at " << at;
      ++checked;
    }
  }
  EXPECT_GT(checked, 90);
  gfx::PictureStore store(bitmap_dir());
  const struct {
    int picture;
    QRect box;
    const char* what;
  } legends[] = {
      {20385, {176, 58, 54, 9}, "SIDE WDW"},
      {21000, {38, 250, 44, 12}, "PUMP 1"},
      {21000, {206, 250, 44, 12}, "PUMP 2"},
  };
  for (const auto& l : legends) {
    const QImage* img = store.find(l.picture);
    ASSERT_NE(img, nullptr) << l.picture;
    EXPECT_GE(legend_height(*img, l.box.intersected(img->rect())), 4) << l.what;  // capitals whole
  }
}

// The pedestal's picture in the backdrop, by day and lit: a dark recess
// round each unit, the control stand link and the close mark marked where
// their hot spots lie, the lit copy dark with glowing legends.
TEST(GaugePictures, PedestalPictureMarksItsLinksAndUnits) {
  gfx::PictureStore store(bitmap_dir());
  const QImage* day = store.find(24200);
  const QImage* lit = store.find(24210);
  ASSERT_TRUE(day && lit);
  const QPoint at(pedestal::kAtlasX, pedestal::kAtlasY);
  const auto bright = [](const QImage& img, const pedestal::Box& b, const QPoint& origin) {
    int n = 0;
    for (int y = b.y; y < b.y + b.h; ++y)
      for (int x = b.x; x < b.x + b.w; ++x) n += qGray(img.pixel(origin + QPoint(x, y))) > 180;
    return n;
  };
  for (const pedestal::Box& b : pedestal::kGauges) {
    SCOPED_TRACE(b.name);
    const std::string name = b.name;
    if (name == "CST3" || name == "APDC") {
      EXPECT_GT(bright(*day, b, at), name == "CST3" ? 60 : 12) << "the link's mark";
      EXPECT_GT(bright(*lit, b, at), name == "CST3" ? 60 : 12) << "glowing at night";
      continue;
    }
    for (const QImage* img : {day, lit}) EXPECT_LT(qGray(img->pixel(at + QPoint(b.x - 1, b.y + b.h / 2))), 30) << "recess";
  }
  const pedestal::Box& plate = pedestal::kPlates[0];
  const QPoint middle = at + QPoint(plate.x + plate.w / 2, plate.y + plate.h / 2);
  EXPECT_GT(qGray(day->pixel(middle)), 50);
  EXPECT_LT(qGray(lit->pixel(middle)), qGray(day->pixel(middle)) - 20) << "the lit plate stays dark";
}

// The RMI's compass card turns under the lubber line with the heading:
// each of its figures is printed along the card's radius, so that it reads
// upright when the card brings it to the top (at every heading, as the ND's
// rose does).  Turned as the gauge turns it for the figure's heading, the
// card shows the figure at the top as an upright print of it, and not as
// one turned over.
TEST(GaugePictures, CompassCardFiguresReadUprightAtTheTop) {
  gfx::ensure_gui_app();
  gfx::PictureStore store(bitmap_dir());
  const QImage* card = store.find(1305);
  ASSERT_TRUE(card);
  const QPointF centre(card->width() / 2.0, card->height() / 2.0);
  const QRect top(static_cast<int>(centre.x()) - 12, static_cast<int>(centre.y()) - 34, 24, 9);  // under the marks
  const auto turned = [&](const QImage& img, double degrees) {
    QImage out(img.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(centre);
    p.rotate(degrees);
    p.translate(-centre);
    p.drawImage(0, 0, img);
    return out;
  };
  // The figure printed upright at the top of a blank card.
  const auto print = [&](const char* figure) {
    QImage out(card->size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() - 60, centre.y() - 31 - 8, 120, 16), Qt::AlignCenter, QString::fromLatin1(figure));
    return out;
  };
  const auto difference = [&](const QImage& a, const QImage& b) {
    long sum = 0;
    for (int y = top.top(); y <= top.bottom(); ++y)
      for (int x = top.left(); x <= top.right(); ++x) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum;
  };
  const char* figures[12] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(figures[k]);
    const QImage shown = turned(*card, -30.0 * k), upright = print(figures[k]);
    // Turned over about the figure's own middle.
    QImage over(upright.size(), QImage::Format_RGB32);
    over.fill(Qt::black);
    {
      QPainter p(&over);
      const QPointF mid = QRectF(top).center();
      p.translate(mid);
      p.rotate(180);
      p.translate(-mid);
      p.drawImage(0, 0, upright);
    }
    if (difference(upright, over) < 400) continue;  // N and S read the same either way
    EXPECT_LT(difference(shown, upright) * 10, difference(shown, over) * 7)
        << "upright " << difference(shown, upright) << ", turned over " << difference(shown, over);
  }
}

// The bands of legend ink (light paint) in a column of a picture, top to
// bottom: first and last row of each, five clear rows or more between them
// (the lines of one legend stand closer).
std::vector<std::pair<int, int>> ink_bands(const QImage& img, int x0, int x1, int y0, int y1) {
  std::vector<std::pair<int, int>> bands;
  int clear = 99;
  for (int y = y0; y <= y1; ++y) {
    bool ink = false;
    for (int x = x0; x <= x1 && !ink; ++x) {
      const QColor c = img.pixelColor(x, y);
      ink = std::min({c.red(), c.green(), c.blue()}) >= 150;
    }
    if (!ink) {
      ++clear;
      continue;
    }
    if (clear >= 5) bands.emplace_back(y, y);
    bands.back().second = y;
    clear = 0;
  }
  return bands;
}

// The control stand's quadrant names the place where the levers rest at a
// powered start: the power levers at 0 stand at GI, the last legend above
// REV, which stands at full reverse, the foot of their travel; the condition levers at MIN RPM (lever 0, NP 70 %) on the older
// models and in the AUTO notch (0.3 of the travel) on the -500s, each the
// last legend above FTR.
TEST(GaugePictures, ControlStandLegendsWhereTheLeversRest) {
  gfx::PictureStore store(bitmap_dir());
  // CSTD's place in the window and its offsets (design pixels).
  constexpr double kX = 150, kScale = 911.0 / 867.0;
  const auto power_row = [&](double v) { return (461 + 93 - 366.2463918 * v) * kScale; };
  const auto condition_row = [&](double v) { return (428 + 45 - 328.0 * v) * kScale; };
  const auto column = [&](double mid) { return std::pair{static_cast<int>((mid - 14) * kScale + kX), static_cast<int>((mid + 14) * kScale + kX)}; };
  struct Stand {
    int picture;
    const char* model;
    double condition_rest;
  } stands[] = {{1050, "42-300", 0.0}, {1052, "42-500", 0.3}, {1054, "72", 0.0}, {1056, "72-500", 0.3}};
  for (const Stand& st : stands) {
    const QImage* img = store.find(st.picture);
    ASSERT_NE(img, nullptr) << st.picture;
    // The slots' length: the quadrant's titles below them are not legends,
    // nor the fuel shut-off buttons' legend below the condition levers'
    // slots (FuelShutOffLegendClearOfTheLevers looks at that).
    struct Lever {
      const char* what;
      std::pair<int, int> x;
      double row, foot;
      double end;  // the last legend's row: full reverse, feather
    } levers[] = {{"power levers at GI", column(321.25), power_row(0), 672, power_row(-0.25)},
                  {"condition levers", column(586.5), condition_row(st.condition_rest), 570, condition_row(-0.25)}};
    for (const Lever& l : levers) {
      const auto bands = ink_bands(*img, l.x.first, l.x.second, static_cast<int>(90 * kScale),
                                   static_cast<int>(l.foot * kScale));
      const auto at = std::find_if(bands.begin(), bands.end(), [&](const std::pair<int, int>& b) {
        return b.first - 3 <= l.row && l.row <= b.second + 3;
      });
      ASSERT_NE(at, bands.end()) << st.model << ": no legend where the " << l.what << " rest";
      EXPECT_EQ(bands.end() - at, 2) << st.model << ": " << l.what << ", one legend below (REV, FTR)";
      const auto last = bands.back();
      EXPECT_TRUE(last.first - 3 <= l.end && l.end <= last.second + 3)
          << st.model << ": the last legend below the " << l.what << " (rows " << last.first << " to "
          << last.second << ") is not at the end of the levers' travel, row " << l.end;
    }
  }
}

// The fuel shut-off buttons at the foot of the condition levers' slots: a
// lever at shut-off lies over its button, so their legend stands whole
// between the two buttons and none lies on either of them.
TEST(GaugePictures, FuelShutOffLegendClearOfTheLevers) {
  gfx::PictureStore store(bitmap_dir());
  constexpr double kX = 150, kScale = 911.0 / 867.0;  // CSTD's place in the window
  const auto at = [&](double x, double y) { return QPointF(kX + x * kScale, y * kScale); };
  for (int id : {1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057}) {
    SCOPED_TRACE(id);
    const QImage* img = store.find(id);
    ASSERT_NE(img, nullptr);
    const auto ink = [&](QPoint p) {
      const QColor c = img->pixelColor(p);
      return std::min({c.red(), c.green(), c.blue()}) >= 150;
    };
    for (double button_x : {536.0, 661.0}) {
      const QPointF c = at(button_x, 592);
      int on_button = 0;
      for (int y = static_cast<int>(c.y() - 28); y <= c.y() + 28; ++y)
        for (int x = static_cast<int>(c.x() - 28); x <= c.x() + 28; ++x)
          on_button += std::hypot(x - c.x(), y - c.y()) < 28 && ink(QPoint(x, y));
      EXPECT_EQ(on_button, 0) << "a legend on the button at " << button_x;
    }
    const QPointF mid = at(598.5, 592);
    int between = 0;
    for (int y = static_cast<int>(mid.y() - 14); y <= mid.y() + 14; ++y)
      for (int x = static_cast<int>(mid.x() - 30); x <= mid.x() + 30; ++x) between += ink(QPoint(x, y));
    EXPECT_GT(between, 30) << "FUEL SO between the buttons";
  }
}

}  // namespace
