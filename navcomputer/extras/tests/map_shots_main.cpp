// Inspection aid: opens the map window headless on the fixture route and
// writes PNGs of its two views.  Usage: map_window_shots [folder]
#include <QApplication>
#include <cstdio>

#include "navcomputer/extras/tests/map_pictures.h"

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  QApplication app(argc, argv);
  const nc::test::MapPictures p = nc::test::write_map_pictures(folder);
  if (!p.saved) {
    std::fprintf(stderr, "map_window_shots: could not write the pictures into %s\n", folder.c_str());
    return 1;
  }
  std::printf("%s/map_route.png\n%s/map_live.png\n", folder.c_str(), folder.c_str());
  return 0;
}
