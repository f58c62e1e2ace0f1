#pragma once
// The panel windows on screen (or offscreen): one Qt widget per panel window
// of the configuration, shown while the host has the window open, drawing
// the window's picture scaled to the widget, passing clicks, holds, drags
// and releases to the hot spots, showing the hot spot's cursor and the
// area's tooltip.  And the program's front end for windows and screenshots.

#include <QWidget>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "simhost/panel_view.h"

class QCursor;

namespace simhost {

// The Qt cursor of a cursor kind.
QCursor qt_cursor(CursorLook look);

class PanelWindow : public QWidget {
public:
    PanelWindow(PanelView& view, std::uint32_t ident, QWidget* parent = nullptr);
    std::uint32_t ident() const { return ident_; }
    // Window pixels of a widget point (the picture is stretched to the widget).
    QPoint to_window(QPointF widget_point) const;
    // True once the user closed the window (the host closed it too).
    bool closed_by_user() const { return closed_by_user_; }
    void reset_closed() { closed_by_user_ = false; }
    // Where the keys that reach the window are written, one line each (null:
    // nowhere).
    void set_key_log(std::ostream* log) { key_log_ = log; }
    // Called at each press of a mouse button in the window.
    void set_on_press(std::function<void()> on_press) { on_press_ = std::move(on_press); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The simulator's keyboard: the select mode's keys (Host::type_key),
    // and the key log.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The registry's windows at this window's place and size: the panel
    // window (whose size tells Navcomputer the main panel's scale), and for
    // the main one the simulator's main window too.
    void follow_registry();

    PanelView& view_;
    std::uint32_t ident_;
    QSize size_;  // the window's configured size
    bool closed_by_user_ = false;
    std::ostream* key_log_ = nullptr;
    std::function<void()> on_press_;
};

// Pictures, view and windows for the simhost program.
class PanelViewSession {
public:
    // The bitmaps are the module's resources ("<module>.res/BITMAP").
    PanelViewSession(const std::filesystem::path& module, PanelConfig config);
    ~PanelViewSession();
    // Gives the host options the picture sizes (shipped and stand-ins).
    void prepare(HostOptions& options);
    // Connects to the host made with those options.
    void attach(Host& host);

    // Writes the open windows' PNGs into dir (one frame first when none has
    // run); reports each file or failure on `log`.  False on a failure.
    bool screenshots(const std::filesystem::path& dir, std::ostream& log);
    // Shows the windows and runs the host on the Qt event loop until the user
    // closes the main window (the panel file's first), or the last open one,
    // or the host's main window is gone; a non-zero `*stop` (set by a signal
    // handler) ends it too.  0 then; 1, with the cause in `*error`, when the
    // windows cannot open (no display, no module, the main window not open).
    // Makes the process's QApplication when it has no application yet.
    int run_windows(const volatile std::sig_atomic_t* stop = nullptr, std::string* error = nullptr);

    // Writes every key that reaches a panel window to `log` (--keys).
    void set_key_log(std::ostream* log) { key_log_ = log; }

    PanelView* view() { return view_.get(); }
    PanelPictures& pictures() { return pictures_; }

private:
    PanelConfig config_;
    PanelPictures pictures_;
    std::unique_ptr<PanelView> view_;
    std::ostream* key_log_ = nullptr;
};

}  // namespace simhost
