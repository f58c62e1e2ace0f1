// Pictures of the map window on the fixture route: the route view with a
// point picked in the list, and the live view.
#pragma once

#include <QImage>
#include <string>

namespace nc::test {

struct MapPictures {
  QImage route, live;  // the whole window
  bool saved = false;
};

// Needs a QApplication.  Writes "map_route.png" and "map_live.png" into
// `folder` (created when missing; empty: nothing is written).
MapPictures write_map_pictures(const std::string& folder);

}  // namespace nc::test
