/*
 * Shows the map window on the fixture route, grabs it once in each view, and saves the two images
 * when a folder is given.
 */
#include "navcomputer/extras/tests/map_pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPixmap>

#include "navcomputer/extras/map_window.h"
#include "navcomputer/extras/tests/map_fixture.h"

namespace nc::test {

MapPictures write_map_pictures(const std::string& folder) {
  MapRoute route;
  build_map_fixture(route, {.waypoints = 8, .holds = 2, .fix_rows = 3});
  FakeMapLink gauge;
  MapPictures out;
  {
    // The inner block destroys the window before clear_map_fixture takes the route away from under
    // it.
    MapForm form(gauge.link());
    form.show();
    QCoreApplication::processEvents();
    form.form_activate();
    // Row 0 is the origin, so row 3 picks the third waypoint.
    form.list()->setCurrentRow(3);
    QCoreApplication::processEvents();
    out.route = form.grab().toImage();
    form.set_mode(MapMode::Live);
    QCoreApplication::processEvents();
    out.live = form.grab().toImage();
  }
  if (!folder.empty()) {
    const QDir dir(QString::fromStdString(folder));
    dir.mkpath(QStringLiteral("."));
    out.saved = out.route.save(dir.filePath(QStringLiteral("map_route.png"))) &&
                out.live.save(dir.filePath(QStringLiteral("map_live.png")));
  }
  clear_map_fixture();
  return out;
}

}  // namespace nc::test
