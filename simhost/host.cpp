/*
 * Plays the simulator for a module of panel gauges: it loads the module, places its gauges in
 * windows and calls them through the phases of each frame. start() builds everything up in a fixed
 * order, advance() is the loop that runs frames and mouse repeats as they fall due, and stop()
 * takes it down before the module is unloaded. The module calls back through a table of static
 * functions, which find the running host in g_host. Gauges, the aircraft model and FSUIPC clients
 * meet in the shared variables vars_. Mouse input goes from press to move to release, with the
 * held press kept in mouse_.
 */
#include "simhost/host.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <span>

#include "platform/fsuipc/protocol.h"
#include "platform/gfx/gui_app.h"
#include "platform/panel/variables.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/locale_text.h"
#include "platform/winsys/clock.h"
#include "platform/winsys/environment.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/program.h"
#include "platform/winsys/shared_clock.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/stop_signals.h"
#include "platform/winsys/timers.h"
#include "simhost/block_fields.h"
#include "simhost/select_keys.h"

namespace simhost {

namespace {

// The module's callbacks carry no context argument, so the static services find their host here.
// start() sets it; with two hosts in one process, the one started last receives the calls.
Host* g_host = nullptr;

constexpr const char* kMainTitle = "Flight Simulator";
// The one calculator expression that is served, in its normalised spelling. Both svc_precompile
// and svc_execute compare with it, so a change here changes what the two accept.
constexpr const char* kAtcIdCode = "A:ATC ID,string";
constexpr std::size_t kServedSoundEvents = 4096;  // kept by a host that serves for hours

// "(A:ATC ID, string)" -> "A:ATC ID,string": blanks around the parts
// dropped, the unit lower-cased; nullopt for anything else.
std::optional<std::string> normalise_calculator(std::string_view src) {
    auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    };
    // "( A:ATC ID , String )" comes out as "A:ATC ID,string" and is accepted. "(a:atc id, string)"
    // is refused, because the case of the name is kept.
    src = trim(src);
    // The size test comes first because front() and back() are undefined on an empty view.
    if (src.size() < 2 || src.front() != '(' || src.back() != ')') return std::nullopt;
    src = src.substr(1, src.size() - 2);
    // The first comma divides name from unit. A second one stays in the unit and makes the final
    // comparison fail.
    const auto comma = src.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string name(trim(src.substr(0, comma)));
    std::string unit(trim(src.substr(comma + 1)));
    // tolower is undefined for negative values other than EOF, and a plain char can be negative,
    // hence the cast to unsigned char.
    for (auto& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string code = name + "," + unit;
    if (code != kAtcIdCode) return std::nullopt;
    return code;
}

}  // namespace

// The table is built on the first call and shared by all hosts, since it holds static functions
// and no host data. Its address stays valid until the program exits, so a loaded module can keep
// it.
panel::PANELS* Host::panels() {
    static panel::PANELS table = [] {
        panel::PANELS t;
        t.lookup_var = &Host::svc_lookup_var;
        t.initialize_var = &Host::svc_initialize_var;
        t.trigger_key_event = &Host::svc_trigger_key_event;
        t.panel_window_toggle = &Host::svc_window_toggle;
        t.panel_window_open_ident = &Host::svc_window_open;
        t.panel_window_close_ident = &Host::svc_window_close;
        // The element_list entries do nothing, because the host installs, evaluates and kills the
        // elements itself through elements_ in start(), frame() and stop(). They are filled in so
        // that a module calling them finds a function.
        t.element_list_query = &Host::svc_element_noop;
        t.element_list_install = &Host::svc_element_noop_arg;
        t.element_list_initialize = &Host::svc_element_noop;
        t.element_list_update = &Host::svc_element_noop;
        t.element_list_generate = &Host::svc_element_noop_arg;
        t.element_list_plot = &Host::svc_element_noop;
        t.element_list_kill = &Host::svc_element_noop;
        t.gauge_calculator_code_precompile = &Host::svc_precompile;
        t.execute_calculator_code = &Host::svc_execute;
        return t;
    }();
    return &table;
}

// Sets up all that does not need the module. The clock has to be chosen before start_ms_ is read,
// or later times would be measured against another clock. Several lambdas made here and in the
// functions it calls capture this, so the host must stay at one address for its lifetime.
Host::Host(HostOptions options) : options_(std::move(options)) {
    if (options_.shared_clock) {
        // A process that is master already keeps its role, else it tries to take it. A failure
        // only leaves a message here; start() tests the role again and refuses to run.
        if (ws::sharedClockRole() != ws::SharedClockRole::master && !ws::useSharedClockMaster())
            error_ = "another simulator runs the shared clock of this namespace\n";
        options_.virtual_clock = true;
    }
    // A virtual clock that is already installed is kept, not replaced.
    if (options_.virtual_clock && !ws::virtualClock()) ws::useVirtualClock();
    // With a frame length of 0, next_frame_ms_ would not move on and the loop in advance() would
    // not end.
    if (options_.frame_ms < 1) options_.frame_ms = 1;
    keys_.set_logging(options_.keep_records);
    connect_fsuipc_offsets();
    model_.configure(options_.panel);
    // Published once here because start() calls the gauges before the first frame() has run.
    model_.publish_air();
    radios_.set_stations(radio::StationTable::load(ws::resolve_path("SCENERY\\radios.bin").string()));
    model_.autopilot().set_radios(&radios_);
    airports_ = AirportTable::load(ws::sim_root());
    start_ms_ = ws::clock().monotonicMs();
    vars_.set_clock([this] {
        Variables::ClockReading r;
        r.elapsed_ms = now_ms();
        // The simulated time of day stands still while paused.
        const std::int64_t paused = paused_total_ + (paused_ ? clock_ms() - paused_since_ : 0);
        // Only the time of day loses the pauses; elapsed_ms runs on. At 10000 ms after
        // construction with 3000 ms paused, run_ms is 7000.
        const std::int64_t run_ms = r.elapsed_ms - paused;
        // The time of day (UTC) agrees with the daylight the pictures show,
        // as a simulator's flight sets it: noon at the aircraft by day,
        // midnight from night 0.5 on, running on from there.
        const bool dark = night_ >= 0.5;
        // The base is worked out at the first reading and again when night_ crosses 0.5. Between
        // those, a change of longitude does not make the clock jump.
        if (!clock_set_ || clock_dark_ != dark) {
            double lon = vars_.number(panel::var::kLongitude) * kLongitudeUnit;
            // remainder folds the longitude into -180 to 180. A value that is not finite counts as
            // 0, since llround could not convert it.
            lon = std::isfinite(lon) ? std::remainder(lon, 360.0) : 0.0;
            // 15 degrees make one hour. At 30 degrees east by day this gives 12 h - 2 h, 10:00
            // UTC; at 90 degrees west it gives 12 h + 6 h, 18:00. Taking run_ms off the base makes
            // the clock start from that time now.
            const std::int64_t solar = (dark ? 0 : 12) * 3600000LL - std::llround(lon / 15.0 * 3600000.0);
            clock_base_ms_ = solar - run_ms;
            clock_set_ = true;
            clock_dark_ = dark;
        }
        constexpr std::int64_t kDayMs = 86400000;
        // % keeps the sign in C++, so a day is added and the remainder taken again. At 15 degrees
        // east in the dark the sum starts at -3600000, which becomes 82800000, or 23:00.
        const std::int64_t of_day = ((clock_base_ms_ + run_ms) % kDayMs + kDayMs) % kDayMs;
        r.hour = static_cast<int>(of_day / 3600000);
        r.minute = static_cast<int>(of_day / 60000 % 60);
        r.second = static_cast<int>(of_day / 1000 % 60);
        return r;
    });
    if (options_.headless) install_headless_services();
}

// Boxes answered at once with their default button, kept and printed.
class Host::BoxPrinter final : public ws::RecordingServices {
public:
    ws::MsgAnswer message_box(const ws::MessageBoxRequest& request) override {
        std::cerr << "simhost: box \"" << ws::locale_text(rt::terminal_safe(request.title)) << "\": " << ws::locale_text(request.text)
                  << "\n";
        boxes.push_back(request);
        return ws::RecordingServices::message_box(request);
    }
    std::vector<ws::MessageBoxRequest> boxes;
};

// Puts a recording sound device and the box printer in place for the whole process, and keeps what
// was there before so that the destructor can put it back.
void Host::install_headless_services() {
    recorder_ = std::make_unique<snd::RecordingDevice>(snd::RecordingDevice::Clock::virtual_time);
    // The time up to which the recorder has been advanced. Starting at the present makes the first
    // catch-up cover only the time since now.
    recorder_ms_ = clock_ms();
    if (!options_.keep_records) recorder_->limit_events(kServedSoundEvents);
    // A request for a device gets its own forwarding device, and these all lead to the one
    // recorder_, so the sounds of several players end up in one list.
    previous_sound_source_ = snd::set_device_source(
        [this]() -> std::unique_ptr<snd::Device> { return std::make_unique<snd::ForwardingDevice>(*recorder_); });
    box_printer_ = std::make_unique<BoxPrinter>();
    previous_services_ = ws::install_services(box_printer_.get());
}

// Brings the recorder up to the host's clock before handing it out; null when the host is not
// headless. frame() calls it just for this catching up and ignores the result.
snd::RecordingDevice* Host::sound_recorder() {
    if (!recorder_) return nullptr;
    const std::int64_t now = clock_ms();
    // The comparison also guards the cast: a negative difference would turn into a huge unsigned
    // step.
    if (now > recorder_ms_) recorder_->advance_ms(static_cast<std::uint32_t>(now - recorder_ms_));
    recorder_ms_ = now;
    return recorder_.get();
}

void Host::clear_sounds() {
    if (recorder_) recorder_->clear_events();
}

// Without a box printer the reference is to a static empty list, so a caller needs no null test.
const std::vector<ws::MessageBoxRequest>& Host::boxes() const {
    static const std::vector<ws::MessageBoxRequest> none;
    return box_printer_ ? box_printer_->boxes : none;
}

// Keeps the account of paused time that the time of day is corrected by. Pausing at 1000 ms and
// resuming at 4000 ms adds 3000 to paused_total_. A repeated call with the same state has to
// return early: a second pause would move paused_since_ forward and lose the time already paused.
void Host::set_paused(bool paused) {
    if (paused == paused_) return;
    if (paused)
        paused_since_ = clock_ms();
    else
        paused_total_ += clock_ms() - paused_since_;
    paused_ = paused;
}

// Turning flight on also turns the aircraft model on, because frame() steps model_ only with that
// option set. Turning it off leaves the aircraft model as it was.
void Host::set_flight_model(bool on) {
    options_.flight_model = on;
    if (on) options_.aircraft_model = true;
    model_.set_flight(on);
}

// Ties FSUIPC offsets to the variables. A read hook fills the bytes from the current variables, so
// they need no refreshing each frame. A write hook carries the bytes over to the variables; it
// takes them from fsuipc_ and not from its span, so it relies on them being stored before it is
// called.
void Host::connect_fsuipc_offsets() {
    namespace pv = panel::var;
    constexpr double k32 = 4294967296.0;
    // Position: latitude in 1/2^32 of the variable's unit, longitude in 1/2^16.
    fsuipc_.addReadHook(fsuipc::kOffLatitude, 16, [this](std::uint32_t, std::uint32_t) {
        // A fixed-point conversion: 1.5 is stored as 6442450944 for latitude and, with the factor
        // 65536, as 98304 for longitude.
        fsuipc_.set<std::int64_t>(fsuipc::kOffLatitude, static_cast<std::int64_t>(std::llround(vars_.number(pv::kLatitude) * k32)));
        fsuipc_.set<std::int64_t>(fsuipc::kOffLongitude, static_cast<std::int64_t>(std::llround(vars_.number(pv::kLongitude) * 65536.0)));
    });
    fsuipc_.addWriteHook(fsuipc::kOffLatitude, 16, [this](std::uint32_t, std::span<const std::byte>) {
        vars_.set(pv::kLatitude, static_cast<double>(fsuipc_.get<std::int64_t>(fsuipc::kOffLatitude)) / k32);
        vars_.set(pv::kLongitude, static_cast<double>(fsuipc_.get<std::int64_t>(fsuipc::kOffLongitude)) / 65536.0);
    });
    // True heading as a fraction of a turn in 32 bits.
    fsuipc_.addReadHook(fsuipc::kOffHeading, 4, [this](std::uint32_t, std::uint32_t) {
        // The second fmod brings negative headings into range: -90 becomes 270.
        const double deg = std::fmod(std::fmod(vars_.number(pv::kHeadingTrue), 360.0) + 360.0, 360.0);
        // 90 degrees gives 0x40000000. A heading just below 360 can round up to 2^32, which needs
        // the 64-bit step and which the mask turns into 0, the same direction.
        fsuipc_.set<std::uint32_t>(fsuipc::kOffHeading, static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llround(deg / 360.0 * k32)) & 0xFFFFFFFFu));
    });
    fsuipc_.addWriteHook(fsuipc::kOffHeading, 4, [this](std::uint32_t, std::span<const std::byte>) {
        const double deg = fsuipc_.get<std::uint32_t>(fsuipc::kOffHeading) * 360.0 / k32;
        vars_.set(pv::kHeadingTrue, deg);
        // The magnetic heading is set along with the true one so that the two agree. Adding 720
        // keeps the value positive before fmod: true heading 5 with variation 10 gives 715, then
        // 355.
        vars_.set(pv::kHeadingMagnetic, std::fmod(deg - vars_.number(pv::kMagneticVariation) + 720.0, 360.0));
    });
    fsuipc_.addWriteHook(fsuipc::kOffPause, 2, [this](std::uint32_t, std::span<const std::byte>) {
        set_paused(fsuipc_.get<std::uint16_t>(fsuipc::kOffPause) != 0);
    });
    fsuipc_.addWriteHook(fsuipc::kOffPushbackCommand, 4, [this](std::uint32_t, std::span<const std::byte>) {
        const std::uint32_t cmd = fsuipc_.get<std::uint32_t>(fsuipc::kOffPushbackCommand);
        // Commands 0, 1 and 2 become the state unchanged; a larger one gives state 3.
        fsuipc_.set<std::uint32_t>(fsuipc::kOffPushbackState, cmd <= 2 ? cmd : 3u);
    });
}

// Builds a request of one write record and a zero end word in a local buffer and has fsuipc_
// execute it, so the host's own writes take the path of a request and not a direct store.
void Host::fsuipc_write(std::uint32_t offset, std::uint32_t size, const void* data) {
    // The buffer has room for 8 data bytes, so a longer write is cut to its first 8.
    size = std::min<std::uint32_t>(size, 8);
    std::byte buf[fsuipc::kWriteHeader + 8 + fsuipc::kEndWord] = {};
    const std::uint32_t head[3] = {fsuipc::kKindWrite, offset, size};
    std::memcpy(buf, head, sizeof head);
    std::memcpy(buf + fsuipc::kWriteHeader, data, size);
    fsuipc_.execute(std::span(buf, fsuipc::kWriteHeader + size + fsuipc::kEndWord));
}

// The counterpart of fsuipc_write, with a longer record header. The answer is written into the
// same buffer behind that header and copied out from there. Past 8 bytes, the rest of out stays
// untouched.
void Host::fsuipc_read(std::uint32_t offset, std::uint32_t size, void* out) {
    size = std::min<std::uint32_t>(size, 8);
    std::byte buf[fsuipc::kReadHeader + 8 + fsuipc::kEndWord] = {};
    const std::uint32_t head[4] = {fsuipc::kKindRead, offset, size, 0};
    std::memcpy(buf, head, sizeof head);
    fsuipc_.execute(std::span(buf, fsuipc::kReadHeader + size + fsuipc::kEndWord));
    std::memcpy(out, buf + fsuipc::kReadHeader, size);
}

// stop() comes first, so that the gauges get their last calls while the windows, FSUIPC and the
// sound recorder still exist. FSUIPC is detached before the window it is attached to is destroyed.
Host::~Host() {
    stop();
    // recorder_ exists only in a headless host, where both services were replaced, so it stands
    // for the pair.
    if (recorder_) {
        snd::set_device_source(std::move(previous_sound_source_));
        ws::install_services(previous_services_);
    }
    fsuipc_.detach();
    if (fsuipc_window_) ws::DestroyWindow(fsuipc_window_);
    if (main_window_) ws::DestroyWindow(main_window_);
    // Another host may have been started since; its entry is left alone.
    if (g_host == this) g_host = nullptr;
}

std::int64_t Host::clock_ms() const { return ws::clock().monotonicMs(); }
// Counted from construction, not from start(), so it runs on through a pause and a reload().
std::int64_t Host::now_ms() const { return clock_ms() - start_ms_; }

// Makes a window only where there is none. stop() leaves these two alone, so reload() keeps their
// handles and programs that hold them stay connected.
void Host::create_windows() {
    if (!main_window_) {
        ws::WindowSpec spec;
        // Programs look for the simulator and for FSUIPC by window class name, so this name and
        // UIPCMAIN below are part of the interface.
        spec.className = "FS98MAIN";
        spec.title = kMainTitle;
        spec.rect = {0, 0, 1024, 768};
        main_window_ = ws::CreateWindow(spec);
    }
    if (!fsuipc_window_) {
        ws::WindowSpec spec;
        spec.className = "UIPCMAIN";
        spec.title = "UIPCMAIN";
        spec.style = 0;  // hidden, as the FSUIPC module's window is
        fsuipc_window_ = ws::CreateWindow(spec);
        if (fsuipc_window_) fsuipc_.attach(fsuipc_window_);
    }
}

// Works out the pixel size and scale of each configured gauge, fills in the gauge's header and
// makes a hidden window per panel. It needs the module loaded, to find gauges by name, and the
// picture store made, to learn background sizes.
void Host::place_gauges() {
    windows_.clear();
    parameters_.clear();
    for (const PanelWindowConfig& wc : options_.panel.windows) {
        Window w;
        w.config = wc;
        for (const GaugePlacement& gp : wc.gauges) {
            panel::GAUGEHDR* g = module_.find(gp.gauge);
            if (!g) {
                // A missing gauge is noted in error_ and skipped; the others are still placed and
                // start() can still succeed.
                error_ += "no gauge \"" + gp.gauge + "\" in the module\n";
                continue;
            }
            Placement p;
            p.gauge = g;
            p.config = gp;
            // A gauge without a design width counts as 100 wide. extent_of() uses the same
            // fallback and has to agree, since the scale is derived from this width.
            const int design_w = g->size_x_mm > 0 ? static_cast<int>(g->size_x_mm) : 100;
            std::optional<std::pair<int, int>> picture;
            const PictureSizer size_of = sizer();
            // The picture of the first element is taken as the background. No sizer, no list or a
            // negative resource id leaves the picture empty.
            if (size_of && g->elements_list && g->elements_list[0] && g->elements_list[0]->resource_id >= 0)
                picture = size_of(g->elements_list[0]->resource_id);
            p.width = gp.w > 0 ? gp.w : design_w;
            // With a design width of 200, a configured width of 400 and a 250 x 300 picture, sx is
            // 2. The width grows to 500, because 250 * 2 is more than 400, and without a
            // configured height the height becomes 600.
            const double sx = static_cast<double>(p.width) / design_w;
            // A background wider than the design width (controls beyond
            // it) widens the gauge at the same scale.
            if (picture && picture->first * sx > p.width) p.width = static_cast<int>(std::lround(picture->first * sx));
            if (gp.h > 0)
                p.height = gp.h;
            else if (picture && picture->second > 0)
                p.height = static_cast<int>(std::lround(picture->second * sx));
            if (!placement_of(g)) {
                // The first placement of a gauge sets its header.
                g->position = {gp.x, gp.y};
                g->size = {p.width, p.height};
                g->x_adjust = sx;
                // A configured height can stretch the gauge: 450 pixels for a picture 300 high
                // gives 1.5, whatever sx is. Without a picture height the horizontal scale is used
                // for both directions.
                g->y_adjust = (p.height > 0 && picture && picture->second > 0) ? static_cast<double>(p.height) / picture->second : sx;
                if (gp.has_parameters) {
                    // The header keeps a bare pointer to the characters. Each string is held
                    // through its own unique_ptr, so it does not move when parameters_ grows.
                    parameters_.push_back(std::make_unique<std::string>(gp.parameters));
                    g->parameters = parameters_.back()->c_str();
                } else {
                    g->parameters = nullptr;
                }
            }
            w.placements.push_back(std::move(p));
        }
        ws::WindowSpec spec;
        spec.className = "FS98CHILD";
        spec.title = wc.title;
        spec.style = 0;  // shown while open
        spec.rect = {wc.x, wc.y, wc.x + wc.width, wc.y + wc.height};
        spec.parent = main_window_;
        w.hwnd = ws::CreateWindow(spec);
        windows_.push_back(std::move(w));
    }
}

// A gauge can stand in several windows; the first placement in window order counts. The pointer
// holds until windows_ changes.
const Host::Placement* Host::placement_of(const panel::GAUGEHDR* g) const {
    for (const Window& w : windows_)
        for (const Placement& p : w.placements)
            if (p.gauge == g) return &p;
    return nullptr;
}

// Takes the scale out again to get the gauge's size in its own units, in which mouse areas are
// tested: 600 pixels at a y_adjust of 2 give 300. Without a known height, e.height keeps its
// default.
GaugeExtent Host::extent_of(const panel::GAUGEHDR* g) const {
    GaugeExtent e;
    e.width = g->size_x_mm > 0 ? static_cast<int>(g->size_x_mm) : 100;
    const Placement* p = placement_of(g);
    if (p && p->height > 0 && g->y_adjust > 0) e.height = static_cast<int>(std::lround(p->height / g->y_adjust));
    return e;
}

// Goes through the module's list and not the windows, so a gauge placed in several windows is
// called once per phase, in the module's order.
std::vector<panel::GAUGEHDR*> Host::placed_gauges() const {
    std::vector<panel::GAUGEHDR*> out;
    for (panel::GAUGEHDR* g : module_.gauges())
        if (placement_of(g)) out.push_back(g);
    return out;
}

std::vector<panel::GAUGEHDR*> Host::window_gauges(const Window& w) const {
    std::vector<panel::GAUGEHDR*> out;
    for (panel::GAUGEHDR* g : module_.gauges())
        for (const Placement& p : w.placements)
            if (p.gauge == g) {
                out.push_back(g);
                // A gauge placed twice in this window is listed once.
                break;
            }
    return out;
}

// A gauge counts as open when at least one window holding it is open, and is then listed once, so
// frame() does not update it twice.
std::vector<panel::GAUGEHDR*> Host::open_gauges() const {
    std::vector<panel::GAUGEHDR*> out;
    for (panel::GAUGEHDR* g : module_.gauges()) {
        bool open = false;
        for (const Window& w : windows_)
            for (const Placement& p : w.placements)
                if (w.open && p.gauge == g) open = true;
        if (open) out.push_back(g);
    }
    return out;
}

// The one place that calls a gauge's callback, so with trace_services on, calls_ shows the phases
// in true order. A call is recorded even when the gauge has no callback.
void Host::service(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t extra) {
    if (options_.trace_services) calls_.push_back({g->gauge_name ? g->gauge_name : "", service, extra});
    if (g->gauge_callback) g->gauge_callback(g, service, extra);
}

// Each phase runs for all placed gauges before the next begins: elements and surfaces, then
// kConnect, kPostInstall and kPostInitialize, and last the windows shown at start. Calling it on a
// running host does nothing and returns true.
bool Host::start() {
    if (running_) return true;
    if (options_.shared_clock && ws::sharedClockRole() != ws::SharedClockRole::master) {
        error_ = "another simulator runs the shared clock of this namespace\n";
        return false;
    }
    error_.clear();
    create_windows();
    // Set before the module loads, since the module receives the service table there and can call
    // it from then on.
    g_host = this;
    if (options_.module.empty()) {
        // The simulator without a gauge module: windows, FSUIPC, variables.
        running_ = true;
        next_frame_ms_ = clock_ms() + options_.frame_ms;
        return true;
    }
    // The process's application object is the simulator's, made before the
    // module loads (the program makes its own first; else it is made here).
    gfx::ensure_gui_app();
    if (!module_.load(options_.module, panels())) {
        error_ = module_.error();
        return false;
    }
    // Has to come before place_gauges() and the installing of elements, because both ask sizer()
    // for picture sizes.
    pictures_ = std::make_unique<gfx::PictureStore>(gfx::resource_folder_of(module_.path()) / "BITMAP");
    place_gauges();
    const auto gauges = placed_gauges();
    for (panel::GAUGEHDR* g : gauges) {
        elements_.install(g, sizer());
        make_surfaces(g);
    }
    if (!connect_gauges(gauges)) return false;
    for (panel::GAUGEHDR* g : gauges) service(g, panel::kPostInstall, module_.resource_handle());
    for (panel::GAUGEHDR* g : gauges) service(g, panel::kPostInitialize);
    running_ = true;
    for (Window& w : windows_)
        if (w.config.visible) set_open(w, true);
    // Taken at the very end, so the time spent loading does not count as late frames.
    next_frame_ms_ = clock_ms() + options_.frame_ms;
    return true;
}

// Undoes start(). The gauge headers, elements and callbacks belong to the module, so whatever
// points to them goes before unload(), which comes last. The main and FSUIPC windows stay for a
// later start().
void Host::stop() {
    if (!running_) return;
    // A held button is dropped without a release call.
    mouse_ = {};
    const auto gauges = placed_gauges();
    for (panel::GAUGEHDR* g : gauges) service(g, panel::kPreKill);
    for (panel::GAUGEHDR* g : gauges) service(g, panel::kDisconnect);
    for (panel::GAUGEHDR* g : gauges) elements_.kill(g);
    elements_.clear();
    // The elements outlive the surfaces, so their dc pointers are cleared before surfaces_ frees
    // what they point to. A list ends at a null entry; 256 caps the walk.
    for (panel::GAUGEHDR* g : gauges)
        for (int r = 0; g->elements_list && r < 256 && g->elements_list[r]; ++r)
            ElementEvaluator::walk(g->elements_list[r], [](panel::ElementHeader* e, panel::ElementHeader*, int) {
                e->image_data.dc = nullptr;
                return true;
            });
    surfaces_.clear();
    pictures_.reset();
    for (const Window& w : windows_)
        if (w.hwnd) ws::DestroyWindow(w.hwnd);
    windows_.clear();
    running_ = false;
    module_.unload();
}

// A size function given in the options comes first, then the picture store. With neither, the
// result is an empty function, which has to be tested before it is called. The lambda holds a bare
// pointer to the store, so it must not be used after stop() resets pictures_.
PictureSizer Host::sizer() {
    if (options_.picture_size) return options_.picture_size;
    if (!pictures_) return {};
    return [store = pictures_.get()](std::int32_t id) -> std::optional<std::pair<int, int>> {
        const QImage* img = store->find(id);
        if (!img) return std::nullopt;
        return std::pair{img->width(), img->height()};
    };
}

// Gives each element flagged kCreateSurface a surface of its own to draw on. surfaces_ owns it and
// the element's dc only points to it.
void Host::make_surfaces(panel::GAUGEHDR* g) {
    if (!g->elements_list) return;
    const Placement* p = placement_of(g);
    const int fallback_w = p ? p->width : static_cast<int>(g->size_x_mm);
    const int fallback_h = p && p->height > 0 ? p->height : fallback_w;
    for (int r = 0; r < 256 && g->elements_list[r]; ++r)
        ElementEvaluator::walk(g->elements_list[r], [&](panel::ElementHeader* e, panel::ElementHeader*, int) {
            if (!(e->image_flags & panel::image::kCreateSurface)) return true;
            // An element without a usable size gets the placed size of its gauge. The sizes are
            // written back, so the element and its surface agree, within 1 to 4096.
            if (e->image_data.width <= 0 || e->image_data.height <= 0) {
                e->image_data.width = std::clamp(fallback_w, 1, 4096);
                e->image_data.height = std::clamp(fallback_h, 1, 4096);
            }
            const int w = std::clamp(e->image_data.width, 1, 4096);
            const int h = std::clamp(e->image_data.height, 1, 4096);
            surfaces_.push_back(std::make_unique<gfx::ElementSurface>(QSize(w, h)));
            e->image_data.dc = surfaces_.back().get();
            return true;
        });
}

// Loads the module afresh. On a host that is not running, stop() does nothing and this is a plain
// start().
bool Host::reload() {
    stop();
    return start();
}

// The module makes its blocks as it connects: a simulator without them would
// run with no link to the programs that use them, so it stops with the reason.
bool Host::connect_gauges(const std::vector<panel::GAUGEHDR*>& gauges) {
    // Empties the list of failures left from earlier, so that the check below sees only those of
    // this connect.
    ws::TakeMappingFailures();
    for (panel::GAUGEHDR* g : gauges) service(g, panel::kConnect);
    if (const auto failed = ws::TakeMappingFailures(); !failed.empty()) {
        // stop() returns at once on a host that is not running, and start() has not set the flag
        // yet. Setting it here gets the gauges killed and disconnected and the module unloaded.
        running_ = true;
        stop();
        // The first failed name is given in full and the rest as a number: three failures read as
        // the first name "and 2 more".
        error_ = "cannot start: the module could not make its shared memory \"" + rt::terminal_safe(failed.front()) +
                 "\"" + (failed.size() > 1 ? " and " + std::to_string(failed.size() - 1) + " more" : std::string()) +
                 " (the reason is above)\n";
        return false;
    }
    // A block found under its name at another size (a live program of this
    // user made it): the gauge would run unlinked, and nothing may look past
    // its end.
    if (const std::string wrong = wrong_size_blocks(); !wrong.empty()) {
        running_ = true;
        stop();
        error_ = "cannot start: " + rt::terminal_safe(wrong) + "\n";
        return false;
    }
    return true;
}

// Puts the gauges through the kill and install phases again while the module stays loaded and the
// placements, elements and surfaces stay as they are. If reconnecting fails, connect_gauges() has
// stopped the host, and the result is false with the reason in error_.
bool Host::rebuild_panels(bool reconnect, const std::vector<std::pair<std::string, std::string>>& env) {
    if (!running_ || !module_.loaded()) return false;
    mouse_ = {};
    const auto gauges = placed_gauges();
    for (panel::GAUGEHDR* g : gauges) service(g, panel::kPreKill);
    if (reconnect) {
        for (panel::GAUGEHDR* g : gauges) service(g, panel::kDisconnect);
        if (!connect_gauges(gauges)) return false;
    }
    // Set after the gauges were killed and before kPostInstall, so that they find the new values
    // while they install.
    for (const auto& [name, value] : env) ws::env_set(name, value);
    for (panel::GAUGEHDR* g : gauges) service(g, panel::kPostInstall, module_.resource_handle());
    for (panel::GAUGEHDR* g : gauges) service(g, panel::kPostInitialize);
    return true;
}

// One step of the simulation. Aircraft and radios move first, so the gauges see this frame's
// values; then each phase runs for all open gauges before the next begins.
void Host::frame() {
    if (!running_) return;
    ++frames_;
    // A program a gauge started that ended (killed, crashed) is reaped at
    // once: no zombie, and its endpoint leaves the namespace.
    ws::ReapPrograms();
    sound_recorder();
    if (options_.aircraft_model && !paused_) {
        // The constructor does not pass this option on to model_, so the two are brought into line
        // here.
        if (options_.flight_model != model_.flight()) set_flight_model(options_.flight_model);
        // The step is the nominal frame length, not the time measured: 50 ms gives 0.05 s. Frames
        // that advance() drops are therefore time the aircraft does not fly.
        model_.step(options_.frame_ms / 1000.0);
    }
    // What the flight model publishes itself the simulator gives in every mode.
    if (!model_.flight()) model_.publish_air();
    radios_.step();
    // The list is fixed for the whole frame. A gauge whose window is opened by one of these
    // callbacks joins in the next frame, so it does not start in the middle of the phases.
    const auto gauges = open_gauges();
    for (panel::GAUGEHDR* g : gauges) service(g, panel::kPreUpdate);
    for (panel::GAUGEHDR* g : gauges) elements_.evaluate(g);
    for (panel::GAUGEHDR* g : gauges) service(g, panel::kPreDraw);
    // Comes after kPreDraw, so that what the gauges draw in that phase is taken in the same frame.
    for (panel::GAUGEHDR* g : gauges) elements_.take_surfaces(g);
    for (panel::GAUGEHDR* g : gauges) service(g, panel::kPostUpdate);
}

// The main loop: it goes from one due time to the next until ms have passed. A virtual clock jumps
// there at once; on the real clock it waits and handles window messages. With ms at 0 it still
// runs what is due now, and a stop request ends it early.
void Host::advance(std::int64_t ms) {
    const std::int64_t start = clock_ms();
    // A negative ms counts as 0. The upper limit keeps the sum from overflowing, so a caller can
    // pass LLONG_MAX for no end.
    const std::int64_t target = start + std::clamp<std::int64_t>(ms, 0, LLONG_MAX - std::max<std::int64_t>(start, 0));
    const bool virtual_time = ws::virtualClock() != nullptr;
    for (;;) {
        if (ws::StopRequested()) break;  // asked to end: the run goes no further
        // On the real clock a machine too busy for the frame rate drops the
        // frames it is late for instead of running them back to back: the
        // caller's event loop (the windows' input, exposes and paints) runs
        // between frames however slow they are.
        if (!virtual_time && running_ && next_frame_ms_ < clock_ms() - kLateFramesDropped * options_.frame_ms)
            next_frame_ms_ = clock_ms();
        // The earliest of the next frame and the next mouse repeat. When neither falls due by the
        // target, the loop ends and the plain wait below takes up the rest.
        std::int64_t next = LLONG_MAX;
        if (running_) next = next_frame_ms_;
        const bool repeating = mouse_.active && (mouse_.hit.rect->mouse_flags & panel::mouse::kDownRepeat);
        if (repeating) next = std::min(next, mouse_.next_repeat);
        if (next > target) break;
        const std::int64_t now = clock_ms();
        if (next > now) {
            if (virtual_time)
                ws::AdvanceClock(next - now);
            else
                ws::WaitMessages(static_cast<int>(std::min<std::int64_t>(next - now, 1000)));
            // Going round again also works out next afresh, because a message handled during the
            // wait may have pressed or released the mouse.
            if (clock_ms() < next) continue;  // real clock: woke early
        } else {
            // The work is already due, so messages are handled without waiting; otherwise a run of
            // late frames would hold up input.
            ws::PumpMessages();
        }
        // active is tested again because the messages just handled may have released the button.
        if (repeating && mouse_.active && mouse_.next_repeat <= clock_ms()) {
            mouse_.next_repeat += kRepeatPeriodMs;
            call_mouse(panel::mouse::repeat_flags(mouse_.hit.rect->mouse_flags, mouse_.button));
        }
        if (running_ && next_frame_ms_ <= clock_ms()) {
            // Counted from the due time, not from now, so small delays do not add up: a frame due
            // at 100 and run at 107 with 50 ms frames is followed by one due at 150.
            next_frame_ms_ += options_.frame_ms;
            frame();
        }
    }
    // The rest of the wait, unless a stop came: the run goes no further.
    const std::int64_t now = clock_ms();
    if (target > now && !ws::StopRequested()) {
        if (virtual_time) {
            ws::AdvanceClock(target - now);
        } else {
            // Waits of at most 1000 ms fit the int argument and let the loop test for a stop
            // request between them.
            while (clock_ms() < target && !ws::StopRequested())
                ws::WaitMessages(static_cast<int>(std::min<std::int64_t>(target - clock_ms(), 1000)));
        }
    }
}

// Each turn advances to the due time of the next frame, which runs it. A frame already late gives
// 0, and advance(0) still runs it.
void Host::run_frames(int count) {
    for (int i = 0; i < count && !ws::StopRequested(); ++i) advance(std::max<std::int64_t>(next_frame_ms_ - clock_ms(), 0));
}

Host::Window* Host::find_window(std::uint32_t ident) {
    for (Window& w : windows_)
        if (w.config.ident == ident) return &w;
    return nullptr;
}

// A call that changes nothing sends nothing, so the gauges see opens and closes in turn. The state
// is stored before the callbacks, so a gauge that asks for it gets the new one.
void Host::set_open(Window& w, bool open) {
    if (w.open == open) return;
    w.open = open;
    if (w.hwnd) ws::ShowWindow(w.hwnd, open ? ws::SW_SHOWNOACTIVATE : ws::SW_HIDE);
    for (panel::GAUGEHDR* g : window_gauges(w)) service(g, open ? panel::kPanelOpen : panel::kPanelClose);
}

// False means that no window has this ident; a window already open gives true. close_window()
// answers in the same way.
bool Host::open_window(std::uint32_t ident) {
    Window* w = find_window(ident);
    if (!w) return false;
    set_open(*w, true);
    return true;
}

bool Host::close_window(std::uint32_t ident) {
    Window* w = find_window(ident);
    if (!w) return false;
    set_open(*w, false);
    return true;
}

bool Host::toggle_window(std::uint32_t ident) {
    Window* w = find_window(ident);
    if (!w) return false;
    // An open window is first offered to bring_to_front_, if that is set. When it returns true the
    // toggle is done and the window stays open; else the window is closed.
    if (w->open && bring_to_front_ && bring_to_front_(ident)) return true;
    set_open(*w, !w->open);
    return true;
}

// An empty result tells an unknown ident from a window that is closed.
std::optional<bool> Host::window_open(std::uint32_t ident) const {
    for (const Window& w : windows_)
        if (w.config.ident == ident) return w.open;
    return std::nullopt;
}

ws::HWND Host::panel_window(std::uint32_t ident) const {
    for (const Window& w : windows_)
        if (w.config.ident == ident) return w.hwnd;
    return 0;
}

// Turns the stored gauge position into pixels inside the hit box and passes it to the area's mouse
// function. Press, repeat, drag and release all come through here and differ only in flags.
void Host::call_mouse(std::uint32_t flags) {
    if (!mouse_.active || !mouse_.hit.rect) return;
    const panel::Pixbox& box = mouse_.hit.box;
    // For a box at x 10, 20 wide, at scale 2, a mouse at 15.3 gives 10.6 and is passed as 10.
    // Dragged out to 50 it would give 80 and is held at 39, the last pixel of the box.
    double x = (mouse_.gx - box.x) * mouse_.scale_x;
    double y = (mouse_.gy - box.y) * mouse_.scale_y;
    const double max_x = box.w * mouse_.scale_x - 1;
    x = std::clamp(x, 0.0, std::max(max_x, 0.0));
    // A box without a height is not limited vertically.
    if (box.h > 0) y = std::clamp(y, 0.0, std::max(box.h * mouse_.scale_y - 1, 0.0));
    panel::Pixpoint pt{static_cast<std::int32_t>(std::floor(x)), static_cast<std::int32_t>(std::floor(y))};
    if (auto f = mouse_.hit.rect->mouse_function.function) f(&pt, flags);
}

// Starts a press: mouse_ is filled in completely before call_mouse(), which takes everything but
// the flags from it. The press then stays held until release(), stop() or a rebuild.
bool Host::press_at(panel::GAUGEHDR* g, double gx, double gy, std::uint32_t button) {
    if (!running_ || !g) return false;
    // Only what is on screen can be clicked: a gauge of an open window.
    const auto shown = open_gauges();
    if (std::find(shown.begin(), shown.end(), g) == shown.end()) return false;
    // Ends a press still held, so the area under it gets its release call before another press
    // begins.
    release();
    // The drag flag is searched for as well, so an area that reacts only to dragging can be
    // pressed. A button other than kLeftSingle is treated as the right one.
    const std::uint32_t drag = button == panel::mouse::kLeftSingle ? panel::mouse::kLeftDrag : panel::mouse::kRightDrag;
    auto hit = hit_test(*g, extent_of(g), gx, gy, button | drag);
    if (!hit) return false;
    mouse_ = {};
    mouse_.active = true;
    mouse_.gauge = g;
    mouse_.hit = *hit;
    mouse_.button = button;
    mouse_.scale_x = g->x_adjust;
    mouse_.scale_y = g->y_adjust;
    mouse_.gx = gx;
    mouse_.gy = gy;
    // The first repeat waits kRepeatDelayMs; later ones follow at kRepeatPeriodMs in advance().
    mouse_.next_repeat = clock_ms() + kRepeatDelayMs;
    // An area that takes no click of this button gets a drag call as its first event.
    call_mouse((hit->rect->mouse_flags & button) ? button : drag);
    return true;
}

bool Host::press(std::string_view gauge, double gx, double gy, std::uint32_t button) {
    return press_at(module_.find(gauge), gx, gy, button);
}

// Finds the gauge under a window pixel. Placements are tried from last to first, so where two
// overlap the later one has first claim; if it has no mouse area at that point, the one beneath is
// tried.
bool Host::press_window(std::uint32_t ident, int x, int y, std::uint32_t button) {
    Window* w = find_window(ident);
    if (!w || !w->open) return false;
    // The close mark of this window is tested before the gauges, so a gauge beneath it does not
    // get the click.
    if (ident == kGpsWindow && gps_close_mark(w->config.width).contains(x, y)) return close_window(ident);
    for (auto it = w->placements.rbegin(); it != w->placements.rend(); ++it) {
        const Placement& p = *it;
        const int px = p.config.x, py = p.config.y;
        // A placement without a known height takes clicks at any y from its top downwards.
        if (x < px || y < py || x >= px + p.width || (p.height > 0 && y >= py + p.height)) continue;
        // From pixels to the gauge's own units: x 150 on a gauge placed at 50 with a scale of 2
        // gives 50.
        const double gx = (x - px) / p.gauge->x_adjust;
        const double gy = (y - py) / p.gauge->y_adjust;
        if (press_at(p.gauge, gx, gy, button)) return true;
    }
    return false;
}

void Host::move(double gx, double gy) {
    if (!mouse_.active) return;
    // Stored even when the area takes no drags, since the repeat and release calls use this
    // position too.
    mouse_.gx = gx;
    mouse_.gy = gy;
    const std::uint32_t drag = mouse_.button == panel::mouse::kLeftSingle ? panel::mouse::kLeftDrag : panel::mouse::kRightDrag;
    if (mouse_.hit.rect->mouse_flags & drag) call_mouse(drag);
}

// The release call has to come before mouse_ is cleared, because call_mouse() reads it. Without a
// held press nothing happens.
void Host::release() {
    if (!mouse_.active) return;
    const std::uint32_t rel = mouse_.button == panel::mouse::kLeftSingle ? panel::mouse::kLeftRelease : panel::mouse::kRightRelease;
    if (mouse_.hit.rect->mouse_flags & rel) call_mouse(rel);
    mouse_ = {};
}

// Unlike a press, this does not ask for the gauge's window to be open; an unknown gauge or a
// stopped host gives an empty result.
TooltipAt Host::tooltip(std::string_view gauge, double gx, double gy) {
    panel::GAUGEHDR* g = module_.find(gauge);
    if (!g || !running_) return {};
    return tooltip_at(*g, extent_of(g), gx, gy, vars_);
}

const std::vector<EvaluatedElement>* Host::evaluated(std::string_view gauge) const {
    panel::GAUGEHDR* g = module_.find(gauge);
    return g ? elements_.last(g) : nullptr;
}

// Collects the texts from the surfaces of the last evaluated elements, in their order. The cast
// relies on make_surfaces(), which puts an ElementSurface in dc.
std::vector<std::string> Host::drawn_texts(std::string_view gauge) const {
    std::vector<std::string> out;
    if (const auto* frame = evaluated(gauge))
        for (const EvaluatedElement& e : *frame)
            if (e.surface && e.element != nullptr && e.element->image_data.dc != nullptr)
                for (const std::string& t : static_cast<const gfx::ElementSurface*>(e.element->image_data.dc)->texts) out.push_back(t);
    return out;
}

// ---------------------------------------------------------------- PANELS

void Host::svc_lookup_var(panel::MODULE_VAR* var) {
    if (g_host && var) g_host->vars_.lookup(var);
}

void Host::svc_initialize_var(panel::MODULE_VAR* var) {
    if (!g_host || !var) return;
    g_host->vars_.lookup(var);
    // The variable now has its value and a pointer to this host's vars_, so it must not be used
    // once the host is gone.
    var->var_ptr = &g_host->vars_;
}

// '=' counts as '+'. These and '-' step the value now selected, while the other select keys change
// the selection. False means the key is not one of them and the caller can use it otherwise.
bool Host::type_key(char key) {
    if (!is_select_key(key)) return false;
    const int state = elements_.select();
    if (key == '+' || key == '=' || key == '-')
        step_selected(state, key == '-' ? -1 : 1, vars_, keys_, now_ms(), frames_);
    else
        elements_.set_select(select_after_key(state, key));
    return true;
}

// The event is stamped with the host's time and frame number.
void Host::svc_trigger_key_event(std::uint32_t id, std::int32_t value) {
    if (g_host) g_host->keys_.trigger(id, value, g_host->now_ms(), g_host->frames_);
}

// These three return false when there is no host as well as for an unknown ident.
bool Host::svc_window_toggle(std::uint32_t ident) { return g_host && g_host->toggle_window(ident); }
bool Host::svc_window_open(std::uint32_t ident) { return g_host && g_host->open_window(ident); }
bool Host::svc_window_close(std::uint32_t ident) { return g_host && g_host->close_window(ident); }
void Host::svc_element_noop(panel::ElementHeader*) {}
void Host::svc_element_noop_arg(panel::ElementHeader*, std::uint32_t) {}

// The compiled form is simply the normalised text, which svc_execute() compares again. It is kept
// in compiled_, so *code stays valid after the return. The size counts the closing zero: "A:ATC
// ID,string" gives 16.
bool Host::svc_precompile(const char** code, std::uint32_t* size, const char* source) {
    if (!g_host || !code || !size || !source) return false;
    // Reads at most 1024 characters, so a source without a closing zero does not run on.
    auto normal = normalise_calculator(std::string_view(source, ::strnlen(source, 1024)));
    if (!normal) return false;
    // The module compiles the same few expressions again and again: each
    // is kept once, at one address.
    const std::string& kept = *g_host->compiled_.insert(std::move(*normal)).first;
    *code = kept.c_str();
    *size = static_cast<std::uint32_t>(kept.size() + 1);
    return true;
}

bool Host::svc_execute(const char* code, double* number, std::int32_t* integer, const char** text) {
    if (!g_host || !code) return false;
    // Cleared before the expression is checked, so a refused one still leaves defined numbers;
    // *text is left as it was.
    if (number) *number = 0.0;
    if (integer) *integer = 0;
    // 64 is more than the accepted text needs, so cutting a longer code there cannot make it
    // match.
    if (std::string_view(code, ::strnlen(code, 64)) != kAtcIdCode) return false;
    // The module gets a bare pointer, so the text is copied into texts_, which keeps it when the
    // variable later changes. Equal texts are stored once.
    if (text) *text = g_host->texts_.insert(g_host->vars_.text(panel::var::kAtcId)).first->c_str();
    return true;
}

}  // namespace simhost
