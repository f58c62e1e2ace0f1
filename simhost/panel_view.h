#pragma once
// What the panel windows of a host show: each window's gauges composed from
// their evaluated elements by the element rules (static pictures, needles
// turned about their centre, sliders, icons by index, strings in the mapped
// fonts, moving images and drums, sprites, the image flags, and the drawing
// surfaces of 0x20 elements as the module last handed them over), the mouse
// of a window passed to the hot spots under it, the cursor and tooltip under
// a point, and screenshots of the open windows.
//
// Coordinates: window pixels of the window's configured size.  A placement
// shows its gauge scaled by the placement's width over the gauge's design
// width, and by its height over the background picture's height.

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "simhost/host.h"
#include "simhost/panel_config.h"
#include "simhost/panel_view_pictures.h"

namespace simhost {

struct PlacementView {
    panel::GAUGEHDR* gauge = nullptr;
    int x = 0, y = 0;           // top-left in window pixels
    int width = 0, height = 0;  // window pixels; height 0: unbounded
    double scale_x = 1, scale_y = 1;  // window pixels per gauge pixel
    bool contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && (height <= 0 || py < y + height);
    }
};

struct WindowView {
    std::uint32_t ident = 0;
    std::string title;
    int width = 0, height = 0;
    bool open = false;
    std::vector<PlacementView> placements;  // bottom first
};

// Cursor kinds of the hot spots, as the windows show them.
enum class CursorLook { arrow, up_arrow, down_arrow, left_arrow, right_arrow, hand, crosshair, grab };
CursorLook cursor_look(std::int32_t cursor);

// What lies under a point of a window.
struct PointInfo {
    std::string tooltip;              // formatted, empty when none
    CursorLook cursor = CursorLook::arrow;
    const PlacementView* placement = nullptr;  // topmost placement there
};

class PanelView {
public:
    // `config` is the configuration the host was made with.
    PanelView(Host& host, PanelConfig config, PanelPictures& pictures);

    // The windows of the configuration with their placements, open as the
    // host has them now.
    const std::vector<WindowView>& windows();
    const WindowView* window(std::uint32_t ident);

    // Takes up the drawing surfaces the module handed over in the last frame
    // (cleared the 0x80000000 bit).  Call after every frame to keep each
    // handed-over picture; render() calls it too.
    void take_surfaces();

    // Night darkening of elements that are not bright: 0 day to 1 dark.
    // The host keeps it (scenarios set it with "night F").
    void set_night(double night) { host_.set_night(night); }

    // The window's picture at its configured size (a closed window is drawn
    // too); an empty image for an unknown ident.
    QImage render(std::uint32_t ident);

    // Writes "window-<ident>.png" for every open window into `dir` (made when
    // missing).  Returns the files written; on a failure `error` tells which.
    std::vector<std::filesystem::path> save_screenshots(const std::filesystem::path& dir, std::string* error = nullptr);

    // The mouse on a window: the topmost placement under the point whose hot
    // spots take the button gets the press; moves go to the pressed gauge in
    // its pixels.  False when nothing took the press.
    bool press(std::uint32_t ident, int x, int y, std::uint32_t button);
    void move(int x, int y);
    void release();
    // Tooltip text and cursor under a point.
    PointInfo at(std::uint32_t ident, int x, int y);

    Host& host() { return host_; }
    PanelPictures& pictures() { return pictures_; }

private:
    void layout();
    void draw_placement(QPainter& p, const PlacementView& pl);
    void draw_element(QPainter& p, const EvaluatedElement& rec);
    void draw_string(QPainter& p, const EvaluatedElement& rec);
    void draw_moving(QPainter& p, const EvaluatedElement& rec, const QImage& picture);
    void draw_sprite(QPainter& p, const EvaluatedElement& rec, const QImage& picture);
    void draw_surface(QPainter& p, const EvaluatedElement& rec);

    Host& host_;
    PanelConfig config_;
    PanelPictures& pictures_;
    double night_ = 0;  // the host's darkening while a picture is drawn
    bool panel_lights_ = false;  // the simulator's panel lights: legends lit at night
    std::vector<WindowView> windows_;
    bool laid_out_ = false;
    const void* laid_out_for_ = nullptr;  // the module's gauge table the layout was made with

    // Surfaces as last handed over, by element.
    struct Shown {
        const void* surface = nullptr;  // the ElementSurface it was taken from
        QImage picture;  // colour 0 keyed out for transparent elements
    };
    std::map<const panel::ElementHeader*, Shown> shown_;
    std::uint64_t taken_frame_ = 0;

    // The pressed placement while a button is held.
    std::optional<PlacementView> pressed_;
};

}  // namespace simhost
