#pragma once
// The simulator stand-in: loads one gauge module, places its gauges in the
// panel windows of a panel configuration, and drives them as the simulator
// does: the main window "FS98MAIN" and the FSUIPC window "UIPCMAIN" first,
// then connect (14) to every placed gauge, post-install (3, with the
// resource handle) in slot order, post-initialize (5), and panel open (16)
// for the windows open at start; every frame pre-update (6), element
// evaluation, pre-draw (10) and post-update (7) for the gauges of open
// windows; at the end pre-kill (12), disconnect (15) and unload.
//
// Element pictures come from the module's bitmap resources when present:
// they give the elements' picture sizes (ImageData) and the gauges' heights.
// An element with image flag 0x20 gets a drawing surface (a
// gfx::ElementSurface, as ImageData::dc) of its picture's size at the
// placement's scale, or of the placement's size without a picture.
//
// FSUIPC offsets follow the host's variables: position (0x0560, 0x0568)
// and heading (0x0580) are read from and written to variables 71, 72, 86
// and 81; a write of the pushback command (0x31F4) becomes the pushback
// state (0x31F0); a write to 0x0264 pauses or resumes.
//
// The module reaches the host through PANELS.  One host is active per
// process at a time (PANELS has no context argument).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/fsuipc/server.h"
#include "platform/gfx/element_pictures.h"
#include "platform/panel/panel.h"
#include "platform/sound/recording_device.h"
#include "platform/winsys/services.h"
#include "platform/winsys/windows.h"
#include "simhost/aircraft_model.h"
#include "simhost/airports.h"
#include "simhost/elements.h"
#include "simhost/key_events.h"
#include "simhost/module_loader.h"
#include "simhost/mouse.h"
#include "simhost/panel_config.h"
#include "simhost/radio/receivers.h"
#include "simhost/variables.h"

namespace simhost {

// One service call the host made (for tests and the trace).
// The window of the simulator's own GPS, which the stand-in draws itself,
// and the close mark at its top right corner (window pixels) that closes it.
inline constexpr std::uint32_t kGpsWindow = 23;
struct WindowSpot {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};
inline WindowSpot gps_close_mark(int window_width) { return {window_width - 26, 2, 22, 16}; }

struct ServiceCall {
    std::string gauge;
    std::int32_t service = 0;
    std::uint32_t extra = 0;
};

struct HostOptions {
    std::filesystem::path module;  // the gauge module to load; empty: none (windows, FSUIPC and variables only)
    PanelConfig panel;             // windows and placements
    int frame_ms = 50;             // one frame every frame_ms of host time
    bool virtual_clock = true;     // run on the virtual clock (headless)
    // Be the master of the namespace's shared clock (platform/winsys/
    // shared_clock.h): the programs the module starts follow this host's
    // time in lockstep.  Implies the virtual clock.
    bool shared_clock = false;
    bool trace_services = false;   // keep every service call in services()
    // Keep every key event (keys().log()) and sound event (sound_recorder())
    // for a scenario or test to read back.  Off for a host that serves for
    // hours: no key events and only the latest sound events are kept.
    bool keep_records = true;
    bool aircraft_model = false;   // run the aircraft and autopilot model each frame (off: variables move only when set)
    bool flight_model = false;     // with it: the point-mass flight model flies (aircraft_model.h)
    PictureSizer picture_size;     // picture sizes; empty: from the module's bitmap resources
    // Headless: the module's sound device is a recording device that follows
    // the host clock (sound_recorder()), and its message boxes are answered
    // at once and printed to stderr (boxes()).  Otherwise the module opens
    // the default output and shows real boxes.
    bool headless = true;
};

class Host {
public:
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Creates the windows, loads the module and runs the start services.
    // False (with error()) when the module cannot be loaded.
    bool start();
    // Runs the end services and unloads the module (windows stay).
    void stop();
    // stop() then start() in the same process.
    bool reload();
    // The panels rebuilt while the module stays loaded (its static data
    // stays), as when the same aircraft is loaded again: pre-kill (12) to
    // every placed gauge, then with `reconnect` disconnect (15) and connect
    // (14), then post-install (3, with the resource handle) and
    // post-initialize (5), each in slot order.  Windows keep their open
    // state.  `env` (name, value) pairs go into the process environment
    // after the pre-kill (and the connect) and before the post-install, as
    // if the saved state had held them.  False when nothing is running or
    // no module is loaded.
    bool rebuild_panels(bool reconnect, const std::vector<std::pair<std::string, std::string>>& env = {});
    bool running() const { return running_; }
    const std::string& error() const { return error_; }

    // One frame now (without moving the clock).  The aircraft model moves
    // by a frame period first unless the simulator is paused.
    void frame();
    // Moves host time forward, running timers, mouse repeats and frames
    // when they fall due.  On the real clock the frames a busy machine is
    // more than kLateFramesDropped periods late for are dropped, not run
    // back to back.
    void advance(std::int64_t ms);
    static constexpr int kLateFramesDropped = 2;
    void run_frames(int count);  // advance by count frame periods
    std::uint64_t frame_count() const { return frames_; }
    std::int64_t now_ms() const;  // host clock, milliseconds since start

    // The simulator's pause (FSUIPC offset 0x0264, or set here): the
    // simulated clock (variables 4 to 7) stands still while paused; frames,
    // timers and the tick counter go on.
    void set_paused(bool paused);
    // Runs the aircraft and autopilot model on every frame from now on.
    void set_aircraft_model(bool on) { options_.aircraft_model = on; }
    // The flight model from now on (and the aircraft model with it), or the simple holds.
    void set_flight_model(bool on);
    AircraftModel& aircraft_model() { return model_; }
    // The radios (radio/receivers.h): on every frame while the simulator
    // root holds its stations ("SCENERY\radios.bin") and they are on.
    radio::Radios& radios() { return radios_; }
    // The world's airports of the simulator root's navigation database
    // (airports.h); empty without one.
    const AirportTable* airports() const { return airports_.get(); }
    bool paused() const { return paused_; }
    // Night darkening of the panel pictures (0 day to 1 dark), for windows
    // and screenshots.
    void set_night(double night) { night_ = std::isfinite(night) ? std::clamp(night, 0.0, 1.0) : 0.0; }
    double night() const { return night_; }

    // Panel windows by ident; false when no window has the ident.
    bool open_window(std::uint32_t ident);
    bool close_window(std::uint32_t ident);
    bool toggle_window(std::uint32_t ident);
    // Asked when a toggle would close an open window: true when the window
    // lay out of sight on the screen (covered whole, or minimised) and was
    // brought to the front instead, so that a pop-up's button shows a hidden
    // pop-up with one click.  None: a toggle closes an open window.
    void set_bring_to_front(std::function<bool(std::uint32_t ident)> bring) { bring_to_front_ = std::move(bring); }
    std::optional<bool> window_open(std::uint32_t ident) const;
    // The registry window of a panel window, as other programs find it: class
    // "FS98CHILD", the window's title, a child of "FS98MAIN", the configured
    // position and size, visible while open.  0 when no window has the ident.
    ws::HWND panel_window(std::uint32_t ident) const;

    // Mouse, in gauge pixels of the first placement of a gauge.  Buttons are
    // panel::mouse::kLeftSingle or kRightSingle.  press() returns false when
    // no hot spot takes the button there, or no open window shows the gauge.
    bool press(std::string_view gauge, double gx, double gy, std::uint32_t button);
    // In window pixels: finds the topmost placement under the point.
    bool press_window(std::uint32_t ident, int x, int y, std::uint32_t button);
    void move(double gx, double gy);  // gauge pixels of the pressed gauge
    void release();
    bool held() const { return mouse_.active; }
    TooltipAt tooltip(std::string_view gauge, double gx, double gy);

    // Repeat timing of a held button on a repeating hot spot.
    static constexpr int kRepeatDelayMs = 250;
    static constexpr int kRepeatPeriodMs = 100;

    // A key typed on the simulator's keyboard with a panel window active:
    // the select mode's keys (select_keys.h) choose and step the radio
    // digit groups.  False when the key means nothing to the simulator.
    bool type_key(char key);

    Variables& variables() { return vars_; }
    KeyEvents& keys() { return keys_; }
    Failures& failures() { return failures_; }
    ElementEvaluator& elements() { return elements_; }
    fsuipc::Server& fsuipc() { return fsuipc_; }
    // An FSUIPC request as a client makes it (hooks run); size up to 8.
    void fsuipc_write(std::uint32_t offset, std::uint32_t size, const void* data);
    void fsuipc_read(std::uint32_t offset, std::uint32_t size, void* out);
    GaugeModule& module() { return module_; }
    // The module's bitmap resources ("<module>.res/BITMAP/<id>.bmp"), once started.
    gfx::PictureStore* pictures() { return pictures_.get(); }
    const std::vector<ServiceCall>& services() const { return calls_; }
    void set_trace(bool on) { options_.trace_services = on; }
    void clear_services() { calls_.clear(); }
    ws::HWND main_window() const { return main_window_; }

    // Headless runs: the device the module's sounds play on, brought up to
    // the host clock (null otherwise), and the boxes shown so far.
    snd::RecordingDevice* sound_recorder();
    void clear_sounds();
    const std::vector<ws::MessageBoxRequest>& boxes() const;
    ws::HWND fsuipc_window() const { return fsuipc_window_; }

    // The evaluated elements of a gauge's last frame (null before one).
    const std::vector<EvaluatedElement>* evaluated(std::string_view gauge) const;
    // The texts the module drew on a gauge's drawing surfaces in its last
    // frame, in order (the mode annunciator, the ADU's lines).
    std::vector<std::string> drawn_texts(std::string_view gauge) const;
    panel::GAUGEHDR* gauge(std::string_view name) const { return module_.find(name); }

    // The PANELS table the module gets.
    static panel::PANELS* panels();

private:
    struct Placement {
        panel::GAUGEHDR* gauge = nullptr;
        GaugePlacement config;
        int width = 0, height = 0;  // in window pixels
    };
    struct Window {
        PanelWindowConfig config;
        bool open = false;
        std::vector<Placement> placements;
        ws::HWND hwnd = 0;  // the "FS98CHILD" window of the registry
    };
    struct MouseState {
        bool active = false;
        panel::GAUGEHDR* gauge = nullptr;
        MouseHit hit;
        std::uint32_t button = 0;
        double scale_x = 1, scale_y = 1;
        double gx = 0, gy = 0;
        std::int64_t next_repeat = 0;
    };

    void create_windows();
    void place_gauges();
    std::vector<panel::GAUGEHDR*> placed_gauges() const;    // slot order, each once
    bool connect_gauges(const std::vector<panel::GAUGEHDR*>& gauges);  // false: stopped, error_ says why
    std::vector<panel::GAUGEHDR*> open_gauges() const;      // of open windows
    std::vector<panel::GAUGEHDR*> window_gauges(const Window& w) const;
    void service(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t extra = 0);
    Window* find_window(std::uint32_t ident);
    const Placement* placement_of(const panel::GAUGEHDR* g) const;
    GaugeExtent extent_of(const panel::GAUGEHDR* g) const;
    void call_mouse(std::uint32_t flags);
    bool press_at(panel::GAUGEHDR* g, double gx, double gy, std::uint32_t button);
    std::int64_t clock_ms() const;
    void set_open(Window& w, bool open);
    void make_surfaces(panel::GAUGEHDR* g);
    void connect_fsuipc_offsets();
    void install_headless_services();
    PictureSizer sizer();

    // PANELS entries.
    static void svc_lookup_var(panel::MODULE_VAR* var);
    static void svc_initialize_var(panel::MODULE_VAR* var);
    static void svc_trigger_key_event(std::uint32_t id, std::int32_t value);
    static bool svc_window_toggle(std::uint32_t ident);
    static bool svc_window_open(std::uint32_t ident);
    static bool svc_window_close(std::uint32_t ident);
    static void svc_element_noop(panel::ElementHeader*);
    static void svc_element_noop_arg(panel::ElementHeader*, std::uint32_t);
    static bool svc_precompile(const char** code, std::uint32_t* size, const char* source);
    static bool svc_execute(const char* code, double* number, std::int32_t* integer, const char** text);

    HostOptions options_;
    Variables vars_;
    KeyEvents keys_{vars_};
    AircraftModel model_{vars_};
    radio::Radios radios_{vars_};
    std::shared_ptr<const AirportTable> airports_;
    Failures failures_;
    ElementEvaluator elements_{vars_, failures_};
    fsuipc::Server fsuipc_;
    GaugeModule module_;
    std::vector<Window> windows_;
    std::function<bool(std::uint32_t)> bring_to_front_;
    std::vector<ServiceCall> calls_;
    std::set<std::string> compiled_;  // calculator code the module got, each text once
    std::vector<std::unique_ptr<std::string>> parameters_;  // parameter strings of the placements
    std::set<std::string> texts_;  // calculator texts handed out (stable addresses)
    MouseState mouse_;
    std::unique_ptr<gfx::PictureStore> pictures_;
    std::vector<std::unique_ptr<gfx::ElementSurface>> surfaces_;  // drawing surfaces of 0x20 elements
    ws::HWND main_window_ = 0;
    ws::HWND fsuipc_window_ = 0;
    bool running_ = false;
    bool paused_ = false;
    double night_ = 0;
    std::int64_t paused_since_ = 0;  // host clock when the pause began
    std::int64_t paused_total_ = 0;  // milliseconds spent paused before
    // The simulated time of day: its start (UTC milliseconds of the day at
    // the run's start) and whether it was set for the night.
    std::int64_t clock_base_ms_ = 0;
    bool clock_set_ = false, clock_dark_ = false;
    std::uint64_t frames_ = 0;
    std::int64_t start_ms_ = 0;
    std::int64_t next_frame_ms_ = 0;
    std::string error_;
    class BoxPrinter;
    std::unique_ptr<snd::RecordingDevice> recorder_;
    std::int64_t recorder_ms_ = 0;  // host clock the recorder was last brought to
    snd::DeviceSource previous_sound_source_;
    std::unique_ptr<BoxPrinter> box_printer_;
    ws::Services* previous_services_ = nullptr;
};

}  // namespace simhost
