// The annunciator light test in the built module: every window of the
// 72-500's panel, the aircraft parked on ground power with the battery on,
// the ANN LT selector at OFF and then at TEST.  A lamp is an icon that shows nothing (hidden) at OFF or whose
// picture the test changes (a switch's picture shows at OFF as at TEST).
// At TEST every lamp shows, and the picture it shows lights every segment
// any picture of its own lights (a pushbutton's FAULT and OFF halves alike);
// the window's picture at the lamp's place shows those lit segments (nothing
// drawn over them).  A table of every lamp is written to the test's output,
// and a picture of every window at TEST is kept (lamp_test_screenshots).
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
struct IconState {
  bool evaluated = false;
  int picture = -1;  // the picture's index among the icon's own
};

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
        const bool lamp = o->second.picture < 0 || o->second.picture != t->second.picture;
        if (!lamp) continue;
        ++lamps;
        std::ostringstream name;
        name << pl.gauge->gauge_name << " element " << depth << " (picture " << r.element->resource_id << ")";
        const auto* icon = panel::as<panel::ElementIcon>(r.element);
        std::string fault;
        if (t->second.picture < 0) {
          fault = "dark";
        } else {
          // Every segment any of its pictures lights, lit in the test's.
          const auto at_test = lit_pixels(r.element, t->second.picture);
          const std::set<std::pair<int, int>> test_lit = [&] {
            std::set<std::pair<int, int>> s;
            for (const QPoint& p : at_test) s.insert({p.x(), p.y()});
            return s;
          }();
          for (int k = 0; k < icon->picture_count && fault.empty(); ++k) {
            const auto other = lit_pixels(r.element, k);
            int missing = 0;
            for (const QPoint& p : other) missing += test_lit.count({p.x(), p.y()}) == 0;
            if (!other.empty() && missing > static_cast<int>(other.size()) / 10)
              fault = "picture " + std::to_string(t->second.picture) + " leaves dark " + std::to_string(missing) +
                      " of the " + std::to_string(other.size()) + " lit pixels of its picture " + std::to_string(k);
          }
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
