// Pictures of panel elements and the rules a host composes them by: bitmap
// resources loaded by id, colour 0 see-through, night darkening except for
// bright elements, needles turned about their centre, strings in the mapped
// fonts, the drawable surfaces that the module paints itself, and schematic
// stand-ins for pictures that are not shipped.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/panel/module_resources.h"

class QPainter;

namespace gfx {

// Image flags that change how a picture is drawn.
inline constexpr std::uint32_t picture_transparent = 0x1;  // colour 0 (black) is see-through
inline constexpr std::uint32_t picture_bright = 0x4;       // not darkened at night
inline constexpr std::uint32_t picture_bilinear = 0x80;    // smooth rotation

// The module's resource folders (platform/panel/module_resources.h).
using panel::bitmap_resource;
using panel::resource_folder_of;
using panel::wave_resource;

// Makes every pixel of colour 0 fully transparent (ARGB32 premultiplied result).
QImage key_out_black(const QImage& picture);

// The module's bitmap resources: <dir>/<id>.bmp, loaded once and kept.
class PictureStore {
 public:
  explicit PictureStore(std::filesystem::path dir) : dir_(std::move(dir)) {}
  // The picture of a resource id, or null when no such file is shipped.
  const QImage* find(int id);
  // The same with colour 0 made see-through (for transparent elements), kept too.
  const QImage* find_keyed(int id);
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::map<int, std::unique_ptr<QImage>> cache_;  // null entries remember misses
  std::map<int, QImage> keyed_;
};

// Draws a picture at a point of the gauge by the image flags; `night` from 0
// (day) to 1 (dark) darkens pictures that are not bright.  With the panel
// lights on (`panel_lights`), integral lighting: the white legends and
// markings of a darkened picture stay lit in the lights' warm white
// (kLegendGlow) while its paint darkens.  A picture that is already keyed
// (it has an alpha channel) is not keyed again, so hosts that draw every
// frame pass find_keyed() pictures.
void draw_picture(QPainter& p, const QImage& picture, QPointF at, std::uint32_t image_flags, double night = 0.0,
                  bool panel_lights = false);

// Draws a needle picture turned by `degrees` clockwise so that its point
// `centre` (in the picture) lies on `pivot` (in the gauge).
void draw_needle(QPainter& p, const QImage& needle, QPointF pivot, QPointF centre, double degrees,
                 std::uint32_t image_flags, double night = 0.0, bool panel_lights = false);

// The colour the panel lights give a white legend.
inline constexpr QRgb kLegendGlow = 0xFFFFE2A8;  // red 255, green 226, blue 168

// Draws a string element: the text centred horizontally and vertically in
// `box` (the element's text format), in the mapped font.  A back colour with
// alpha 0 leaves the box see-through.
void draw_text_box(QPainter& p, const QRectF& box, std::string_view text, std::string_view font_family,
                   double size_pt, bool bold, QColor fore, QColor back = Qt::transparent);

// The drawable surface of an element that owns one: the host keeps it and
// hands its address to the module as the element's device context.
struct ElementSurface {
  QImage image;
  // The texts of the module's last drawing on it, in the order drawn: what
  // the picture says, for a reader that cannot read pixels.
  std::vector<std::string> texts;
  explicit ElementSurface(QSize size);
};

// A canvas on the surface behind a device-context pointer (null for null);
// the surface's texts start again with it.
std::unique_ptr<Canvas> canvas_for_dc(void* dc);

// Schematic stand-ins for pictures that are not shipped.
enum class StandIn { face, lamp, needle, knob, lever, readout };
struct StandInSpec {
  StandIn kind = StandIn::face;
  QSize size{64, 64};
  int index = 0;      // picture index of an icon
  int count = 1;      // pictures of the icon
  bool lit = false;   // a lit copy: drawn lighter
  std::string label;  // gauge name or picture id, written small on faces and lamps
};
// Faces are dark with a frame; lamps are labelled rectangles whose fill
// brightens with the picture index; needles are lines from their centre
// (the centre of the picture's left edge) to the right end; knobs show a
// pointer turned by the index; levers are handles; readouts dark boxes.
QImage make_stand_in(const StandInSpec& what);

}  // namespace gfx
