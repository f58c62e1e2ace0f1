// The annunciator light test in the built module: every window of the
// 72-500's panel, the aircraft parked on ground power with the battery on,
// the ANN LT selector at OFF and then at TEST.  A lamp is an icon that shows
// nothing (hidden) at OFF, whose picture the test changes, or that is drawn
// bright, a light of its own (a switch's picture shows at OFF as at TEST),
// but for the few the table below names.  At TEST every lamp shows, and the
// picture it shows lights every segment and every colour any picture of its
// own lights for the same switch position (a pushbutton's FAULT and OFF
// halves, the gear's red UNLK and green DN alike); the window's picture at
// the lamp's place shows those lit segments (nothing drawn over them).  A
// table of every lamp is written to the test's output, and a picture of
// every window at TEST is kept (lamp_test_screenshots).
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gaugepack/gauges/tests/panels_in_host.h"
#include "platform/panel/panel.h"
#include "simhost/panel_view.h"
#include "simhost/scenario.h"

namespace {

// A pixel of a lamp's picture that glows: bright in some channel (a lit
// legend or segment of any colour, white included).
bool lit(QRgb px) { return qAlpha(px) > 0 && std::max({qRed(px), qGreen(px), qBlue(px)}) > 170; }

// An icon as a frame evaluated it: the picture its value chose (-1: none,
// the icon hidden by its value), or not evaluated (hidden with its tree or
// by its own flag: a lit copy by day, another model's picture).
// The colour a lit pixel shows: white, red, amber, green or blue.
int colour_class(QRgb px) {
  const QColor c = QColor::fromRgb(px);
  if (c.hsvSaturation() < 80) return 0;
  const int h = c.hsvHue();
  if (h < 18 || h >= 330) return 1;
  if (h < 65) return 2;
  if (h < 170) return 3;
  return 4;
}
constexpr const char* kColourNames[] = {"white", "red", "amber", "green", "blue"};

bool near_colour(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 64 && std::abs(qGreen(a) - qGreen(b)) <= 64 && std::abs(qBlue(a) - qBlue(b)) <= 64;
}

// What picture `t` of a lamp leaves dark of its picture `k`, or nothing: k
// is judged where it shows the same switch as t (their unlit pixels alike:
// a pulled fire handle or a lifted guard is another switch position, not a
// lamp's), and t lights where k does (nine tenths of k's lit pixels) and
// every colour k lights.
std::string leaves_dark(const QImage& t, const QImage& k) {
  if (t.size() != k.size()) return {};
  int unlit = 0, alike = 0, lit_k = 0, lit_both = 0;
  int colours_k[5] = {}, colours_t[5] = {};
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) {
      const QRgb a = t.pixel(x, y), b = k.pixel(x, y);
      if (lit(a)) ++colours_t[colour_class(a)];
      if (lit(b)) {
        ++lit_k;
        ++colours_k[colour_class(b)];
        lit_both += lit(a);
      } else if (!lit(a)) {
        ++unlit;
        alike += near_colour(a, b) || (qAlpha(a) == 0 && qAlpha(b) == 0);
      }
    }
  if (unlit > 0 && alike < unlit * 0.97) return {};  // another position of the switch
  if (lit_k > 0 && lit_both < lit_k * 0.9)
    return "leaves dark " + std::to_string(lit_k - lit_both) + " of the " + std::to_string(lit_k) + " lit pixels";
  for (int c = 0; c < 5; ++c)
    if (colours_k[c] >= 8 && colours_t[c] < colours_k[c] / 4)
      return std::string("shows none of its ") + kColourNames[c] + " (" + std::to_string(colours_k[c]) + " pixels)";
  return {};
}

struct IconState {
  bool evaluated = false;
  int picture = -1;  // the picture's index among the icon's own
};

// Icons that are no lamps with a test light: the altimeters' negative-
// altitude flags, the engine display's ITT exceedance lights (no test of
// their own), the pushback panel's pictures (one for each model), the ANN
// LT selector itself (the switch the test is set with).
bool no_test_light(const std::string& gauge, std::int32_t picture) {
  static const std::set<std::pair<std::string, std::int32_t>> kNone = {
      {"ALT", 1175},    {"ALTA", 1175},   {"SALT", 1390},   {"ENG1", 1207},  {"PUSH", 24110},
      {"PUSH", 24120},  {"PUSH", 24130},  {"ABLD", 21200},
  };
  return kNone.count({gauge, picture}) != 0;
}

class LampTestInHost : public gp_test::PanelsInHost {
 protected:
  LampTestInHost() : PanelsInHost("gplamps") {}

  simhost::PanelView& view() { return *panels_->view(); }

  void run(const std::string& script) {
    std::ostringstream out;
    const auto result = simhost::run_scenario(*host_, script, out);
    ASSERT_TRUE(result.ok) << out.str();
  }

  // Every icon of every gauge (each at its first placement) as the last
  // frame evaluated it.
  std::map<const panel::ElementHeader*, IconState> icons() {
    std::map<const panel::ElementHeader*, IconState> out;
    for (const simhost::WindowView& w : view().windows())
      for (const simhost::PlacementView& pl : w.placements) {
        const auto* frame = host_->elements().last(pl.gauge);
        if (frame == nullptr) continue;
        for (const auto& r : *frame) {
          if (r.kind != panel::kElementIcon || out.count(r.element)) continue;
          out[r.element] = {r.visible || r.picture_index < 0, r.visible ? r.picture_index : -1};
        }
      }
    return out;
  }

  // The lit pixels of an icon's picture k (picture-relative).
  std::vector<QPoint> lit_pixels(const panel::ElementHeader* e, int k) {
    std::vector<QPoint> out;
    const QImage* p = view().pictures().find(e->resource_id + k, (e->image_flags & panel::image::kTransparent) != 0);
    if (p == nullptr) return out;
    for (int y = 0; y < p->height(); ++y)
      for (int x = 0; x < p->width(); ++x)
        if (lit(p->pixel(x, y))) out.emplace_back(x, y);
    return out;
  }
};

TEST_F(LampTestInHost, EveryLampLightsEverySegmentAtTest) {
  std::string script;
  for (const simhost::WindowView& w : view().windows())
    if (w.ident != 0) script += "open " + std::to_string(w.ident) + "\n";
  // Parked on ground power with the battery on: every bus powered.
  script += "set parking_brake 32767\nframes 2\n";
  run(script + "reinstall ATR_ELEC_BATTERY=1 ATR_ELEC_DC_EXT=1 ATR_ABLD_ANN_LT=0\nwait 1000\nframes 3\n");
  if (HasFatalFailure()) return;
  const auto off = icons();
  run("reinstall ATR_ELEC_BATTERY=1 ATR_ELEC_DC_EXT=1 ATR_ABLD_ANN_LT=2\nwait 1000\nframes 3\n");
  if (HasFatalFailure()) return;
  const auto test = icons();
  // The windows at TEST, and where each gauge lies in them.
  std::map<std::uint32_t, QImage> shown;
  // Kept for a look (lamp_test_screenshots).
  std::filesystem::create_directories(GP_SCREENSHOT_DIR);
  for (const simhost::WindowView& w : view().windows()) {
    shown[w.ident] = view().render(w.ident);
    shown[w.ident].save(QString::fromStdString(
        (std::filesystem::path(GP_SCREENSHOT_DIR) / ("window-" + std::to_string(w.ident) + ".png")).string()));
  }

  int lamps = 0, dark = 0;
  std::set<const panel::ElementHeader*> seen;
  for (const simhost::WindowView& w : view().windows())
    for (const simhost::PlacementView& pl : w.placements) {
      const auto* frame = host_->elements().last(pl.gauge);
      if (frame == nullptr || pl.gauge->gauge_name == nullptr) continue;
      int depth = -1;
      for (const auto& r : *frame) {
        ++depth;
        if (r.kind != panel::kElementIcon || !seen.insert(r.element).second) continue;
        const auto o = off.find(r.element), t = test.find(r.element);
        if (o == off.end() || t == test.end()) continue;
        if (!o->second.evaluated || !t->second.evaluated) continue;
        // A lamp: dark at OFF, changed by the test, or a light of its own
        // (drawn bright) but a light the test leaves alone.
        const bool bright = (r.element->image_flags & panel::image::kBright) != 0;
        const bool lamp = o->second.picture < 0 || o->second.picture != t->second.picture || bright;
        if (!lamp || no_test_light(pl.gauge->gauge_name, r.element->resource_id)) continue;
        ++lamps;
        std::ostringstream name;
        name << pl.gauge->gauge_name << " element " << depth << " (picture " << r.element->resource_id << ")";
        const auto* icon = panel::as<panel::ElementIcon>(r.element);
        std::string fault;
        if (t->second.picture < 0) {
          fault = "dark";
        } else {
          // Every segment any of its pictures lights, lit in the test's.
          const bool keyed = (r.element->image_flags & panel::image::kTransparent) != 0;
          const QImage* at = view().pictures().find(r.element->resource_id + t->second.picture, keyed);
          for (int k = 0; at != nullptr && k < icon->picture_count && fault.empty(); ++k) {
            const QImage* other = view().pictures().find(r.element->resource_id + k, keyed);
            if (other == nullptr || k == t->second.picture) continue;
            const std::string missing = leaves_dark(*at, *other);
            if (!missing.empty())
              fault = "picture " + std::to_string(t->second.picture) + " " + missing + " of its picture " + std::to_string(k);
          }
          const auto at_test = lit_pixels(r.element, t->second.picture);
          // On the window's picture: the test picture's lit pixels glow
          // where the lamp lies (the window drawn at TEST).
          const QImage& img = shown[w.ident];
          int glowing = 0, all = 0;
          for (const QPoint& p : at_test) {
            const int x = pl.x + static_cast<int>((r.position.x + p.x() + 0.5) * pl.scale_x);
            const int y = pl.y + static_cast<int>((r.position.y + p.y() + 0.5) * pl.scale_y);
            if (!img.valid(x, y) || !pl.contains(x, y)) continue;
            ++all;
            glowing += std::max({qRed(img.pixel(x, y)), qGreen(img.pixel(x, y)), qBlue(img.pixel(x, y))}) > 150;
          }
          if (fault.empty() && all > 0 && glowing < all * 0.8)
            fault = "drawn over: " + std::to_string(glowing) + " of its " + std::to_string(all) + " lit pixels glow";
        }
        const auto told = [](int k) { return k >= 0 ? "picture " + std::to_string(k) : std::string("dark"); };
        std::cout << (fault.empty() ? "  " : "! ") << name.str() << ": at OFF " << told(o->second.picture)
                  << ", at TEST " << told(t->second.picture)
                  << (fault.empty() ? "" : ", " + fault) << "\n";
        if (!fault.empty()) {
          ++dark;
          ADD_FAILURE() << name.str() << " at TEST: " << fault;
        }
      }
    }
  std::cout << lamps << " lamps, " << dark << " not lit whole at TEST\n";
  // The cockpit's lamps: the alerting panels', the overhead's and the
  // pedestal's.
  EXPECT_GT(lamps, 150);
}

}  // namespace
