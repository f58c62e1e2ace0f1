// Every control is taken where it is drawn, in each of its positions: the
// built module on the 72-500's panel, every window opened and every hot spot
// of every gauge clicked in turn with each button it takes (a few times, so
// that switches, selectors, the parking brake and the flap lever go through
// their positions).  A control is an icon or slider of the gauge whose
// picture or place a click changed and that was drawn over the clicked spot
// before or after the click.  In each position it is drawn in, its picture's
// own pixels (the opaque ones, where the window shows them) are probed
// against the gauge's mouse areas: the middle of what is drawn lies on a hot
// spot that takes the button, and so does at least half of it.  A table of
// every control and position is written to the test's output.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gaugepack/gauges/tests/panels_in_host.h"
#include "platform/panel/panel.h"
#include "simhost/mouse.h"
#include "simhost/panel_view.h"

namespace {

namespace m = panel::mouse;

// What an element shows: its picture and where (gauge pixels), or nothing.
struct Look {
  bool visible = false;
  std::int32_t picture = -1;
  double x = 0, y = 0;
  bool transparent = false;
  bool operator==(const Look& o) const {
    return visible == o.visible && (!visible || (picture == o.picture && x == o.x && y == o.y));
  }
};

Look look_of(const simhost::EvaluatedElement& r) {
  Look l;
  l.visible = r.visible && r.resource_id >= 0;
  l.picture = r.resource_id;
  l.x = r.position.x + (r.kind == panel::kElementSlider ? r.offset_x : 0);
  l.y = r.position.y + (r.kind == panel::kElementSlider ? r.offset_y : 0);
  l.transparent = r.transparent;
  return l;
}

// Every element's look by its place in the chain (icons and sliders only:
// the controls' pictures).
std::map<const panel::ElementHeader*, Look> looks(const std::vector<simhost::EvaluatedElement>& frame) {
  std::map<const panel::ElementHeader*, Look> out;
  for (const auto& r : frame)
    if (r.kind == panel::kElementIcon || r.kind == panel::kElementSlider) out[r.element] = look_of(r);
  return out;
}

// How a drawn picture lies on the hot spots: the share of its opaque pixels
// on a spot that takes the button, and whether the middle of them does.
struct OnSpots {
  int pixels = 0;
  double share = 0;
  bool middle = false;
  double mx = 0, my = 0;  // the middle (gauge pixels)
};

class HotSpotsInHost : public gp_test::PanelsInHost {
 protected:
  HotSpotsInHost() : PanelsInHost("gpspots") {}

  simhost::PanelView& view() { return *panels_->view(); }

  // The opaque pixels of a look, gauge pixels (their centres).
  std::vector<QPointF> drawn(const Look& l) {
    std::vector<QPointF> out;
    const QImage* p = view().pictures().find(l.picture, l.transparent);
    if (p == nullptr) return out;
    for (int j = 0; j < p->height(); ++j)
      for (int i = 0; i < p->width(); ++i)
        if (qAlpha(p->pixel(i, j)) > 0) out.emplace_back(l.x + i + 0.5, l.y + j + 0.5);
    return out;
  }

  OnSpots on_spots(panel::GAUGEHDR& g, simhost::GaugeExtent extent, const Look& l, std::uint32_t button,
                   const QRectF& shown) {
    OnSpots s;
    int hits = 0;
    for (const QPointF& p : drawn(l)) {
      if (!shown.contains(p)) continue;  // outside the placement: not on the screen
      ++s.pixels;
      s.mx += p.x();
      s.my += p.y();
      hits += simhost::hit_test(g, extent, p.x(), p.y(), button).has_value();
    }
    if (s.pixels == 0) return s;
    s.mx /= s.pixels;
    s.my /= s.pixels;
    s.share = static_cast<double>(hits) / s.pixels;
    s.middle = simhost::hit_test(g, extent, s.mx, s.my, button).has_value();
    return s;
  }
};

bool overlaps(const std::vector<QPointF>& pixels, const panel::Pixbox& b) {
  for (const QPointF& p : pixels)
    if (p.x() >= b.x && p.y() >= b.y && p.x() < b.x + b.w && p.y() < b.y + b.h) return true;
  return false;
}

TEST_F(HotSpotsInHost, EveryControlIsTakenWhereItIsDrawnInEachPosition) {
  struct Row {
    std::string control, position;
    OnSpots on;
  };
  std::vector<Row> table;
  std::set<const panel::GAUGEHDR*> done;  // a gauge's hot spots work by its first placement
  int clicks = 0;
  const std::vector<simhost::WindowView> windows = view().windows();
  for (const simhost::WindowView& w : windows) {
    // The window alone open (but the main panel): each frame draws less.
    for (const simhost::WindowView& other : windows)
      if (other.ident != w.ident && other.ident != windows.front().ident) host_->close_window(other.ident);
    if (!host_->open_window(w.ident)) continue;
    host_->run_frames(2);
    for (const simhost::PlacementView& pl : w.placements) {
      panel::GAUGEHDR* g = pl.gauge;
      if (g == nullptr || g->gauge_name == nullptr || !done.insert(g).second) continue;
      const std::string name = g->gauge_name;
      // The FMC gauge starts Navcomputer.
      if (name == "FMC") continue;
      const simhost::GaugeExtent extent{static_cast<int>(std::lround(pl.width / pl.scale_x)),
                                        pl.height > 0 ? static_cast<int>(std::lround(pl.height / pl.scale_y)) : 0};
      const QRectF shown(0, 0, extent.width, extent.height > 0 ? extent.height : 1e6);
      const std::vector<simhost::MouseHit> spots = simhost::hot_spots(*g, extent);
      for (std::size_t s = 0; s < spots.size(); ++s) {
        const simhost::MouseHit& spot = spots[s];
        for (const std::uint32_t button : {m::kLeftSingle, m::kRightSingle}) {
          if ((spot.rect->mouse_flags & button) == 0) continue;
          for (int click = 0; click < 3; ++click) {
            const auto* before_frame = host_->elements().last(g);
            if (before_frame == nullptr) break;
            const auto before = looks(*before_frame);
            ++clicks;
            host_->press(name, spot.box.x + spot.box.w / 2.0, spot.box.y + spot.box.h / 2.0, button);
            host_->release();
            host_->run_frames(2);
            if (!host_->window_open(w.ident).value_or(false)) {
              // A link that closed the window: open again, the spot left.
              host_->open_window(w.ident);
              host_->run_frames(2);
              break;
            }
            const auto* after_frame = host_->elements().last(g);
            if (after_frame == nullptr) break;
            const auto after = looks(*after_frame);
            for (const auto& [element, now] : after) {
              const auto was = before.find(element);
              if (was == before.end() || was->second == now) continue;
              // A control under the hand: drawn over the clicked spot before
              // or after the click.
              const bool under = (was->second.visible && overlaps(drawn(was->second), spot.box)) ||
                                 (now.visible && overlaps(drawn(now), spot.box));
              if (!under) continue;
              int depth = 0;
              for (const auto& r : *after_frame) {
                if (r.element == element) break;
                ++depth;
              }
              for (const Look* l : {&was->second, &now}) {
                if (!l->visible) continue;
                std::ostringstream control, position;
                control << name << " element " << depth << " (" << (button == m::kLeftSingle ? "left" : "right")
                        << " button, spot " << s << " at " << spot.box.x << "," << spot.box.y << " " << spot.box.w
                        << "x" << spot.box.h << ")";
                position << "picture " << l->picture << " at " << l->x << "," << l->y;
                table.push_back({control.str(), position.str(), on_spots(*g, extent, *l, button, shown)});
              }
            }
          }
        }
      }
    }
  }
  // The table, and the positions a hand could not take.
  int positions = 0, failures = 0;
  std::set<std::string> seen;
  for (const Row& r : table) {
    if (!seen.insert(r.control + r.position).second || r.on.pixels == 0) continue;
    ++positions;
    const bool taken = r.on.middle && r.on.share >= 0.5;
    std::cout << (taken ? "  " : "! ") << r.control << ": " << r.position << ", " << std::lround(r.on.share * 100)
              << " % on a hot spot, middle " << std::lround(r.on.mx) << "," << std::lround(r.on.my)
              << (r.on.middle ? " on one" : " on none") << "\n";
    if (!taken) {
      ++failures;
      ADD_FAILURE() << r.control << ": " << r.position << " is drawn off its hot spots (" << std::lround(r.on.share * 100)
                    << " % of it on one, its middle " << std::lround(r.on.mx) << "," << std::lround(r.on.my)
                    << (r.on.middle ? " on one" : " on none") << ")";
    }
  }
  std::cout << clicks << " clicks, " << positions << " positions of controls, " << failures << " drawn off their hot spots\n";
  // The table covers the cockpit: the overhead's switches, the stand's
  // parking brake and flap lever, the pedestal's and the main panel's.
  EXPECT_GT(positions, 150);
}

}  // namespace
