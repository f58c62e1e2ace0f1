// A tiny gauge module that exercises the host: five gauges that log the
// services they get into the environment variable TESTMOD_LOG ("NAME:svc;"),
// a tree with an element of every kind, nested mouse areas with tooltips,
// two timers on the main window, a state that survives a reload through the
// environment, and the calculator service.

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/panel/key_events.h"
#include "platform/panel/panel.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"

using namespace panel;

extern "C" {
// Declared ahead of the definitions at the end, because host() below already needs the name. C
// linkage keeps both symbols unmangled.
extern IMPORT_TABLE ImportTable;
extern LINKAGE Linkage;
}

namespace {

// Nothing in this file fills the table, so this works only once the loader has done so. The
// pointer is read afresh at each call and not kept.
PANELS* host() { return ImportTable.panels.fnptr; }

// The old value is copied into a string before setenv, which may invalidate the pointer getenv
// returned. An unset variable counts as empty: "L" appended twice gives "LL".
void append_env(const char* name, const std::string& text) {
    const char* old = std::getenv(name);
    std::string v = old ? old : "";
    v += text;
    ::setenv(name, v.c_str(), 1);
}

// Merely having TESTMOD_QUIET set, even to an empty value, turns logging off. Each entry copies
// the whole log again, so the cost grows with its length.
void log_service(GAUGEHDR* g, std::int32_t service) {
    if (std::getenv("TESTMOD_QUIET")) return;  // benchmarks
    append_env("TESTMOD_LOG", std::string(g->gauge_name) + ":" + std::to_string(service) + ";");
}

// An unset variable and text that is no number both give 0, so counters need no initial value.
int env_int(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : 0;
}
void set_env_int(const char* name, int v) { ::setenv(name, std::to_string(v).c_str(), 1); }

// Set by TSYS on kConnect and not cleared again; the callbacks of all five gauges test it before
// they do their work.
bool connected = false;
int saved_counter = 0;  // restored from the environment at post-install

// Looks the variable up by id at each call; no pointer or value is cached between calls.
double read_var(std::uint32_t token) {
    MODULE_VAR v{};
    v.id = token;
    host()->lookup_var(&v);
    return v.var_value.n;
}

// ---- TSYS: the master gauge ------------------------------------------------
void tsys_callback(GAUGEHDR* g, std::int32_t service, std::uint32_t extra) {
    // Handled ahead of the test below, so the connect service itself passes that test and is
    // logged as the first TSYS entry.
    if (service == kConnect) {
        connected = true;
        // A block the module makes as it connects, as the FMC link does.
        if (const char* block = std::getenv("TESTMOD_BLOCK")) ws::CreateFileMapping(block, 4096, ws::PAGE_READWRITE);
    }
    // A service that arrives before the connect leaves its number in TESTMOD_EARLY and goes no
    // further, so wrong ordering shows up there and not in TESTMOD_LOG.
    if (!connected) {
        append_env("TESTMOD_EARLY", std::to_string(service) + ";");
        return;
    }
    log_service(g, service);
    switch (service) {
        case kPostInstall: {
            set_env_int("TESTMOD_RESOURCE", extra != 0);
            // Second half of the round trip begun in kPreKill: a counter saved as 7 is read back
            // as 7, and the next kPreUpdate makes it 8. On a first load it starts from 0.
            saved_counter = env_int("TESTMOD_SAVED");
            const ws::HWND main = ws::FindWindow("FS98MAIN", std::nullopt);
            // The lambda captures nothing, so the tick count lives in the environment, where a
            // test can read it and a reload does not reset it.
            ws::SetTimer(main, 0x47110815, 100, [](ws::HWND, ws::UINT, ws::UINT_PTR, std::uint32_t) {
                set_env_int("TESTMOD_T100", env_int("TESTMOD_T100") + 1);
            });
            ws::SetTimer(main, 0x1523AA, 55, [](ws::HWND, ws::UINT, ws::UINT_PTR, std::uint32_t) {
                set_env_int("TESTMOD_T55", env_int("TESTMOD_T55") + 1);
            });
            break;
        }
        case kPreUpdate:
            ++saved_counter;
            // Tested at each update, so the event is triggered again every time for as long as the
            // variable reads exactly 1.
            if (read_var(866) == 1.0) host()->trigger_key_event(key::kPushbackToggle, 0);
            break;
        case kPreKill: {
            const ws::HWND main = ws::FindWindow("FS98MAIN", std::nullopt);
            // The ids must match those given to SetTimer. A timer left running could call into
            // this library after it is unloaded.
            ws::KillTimer(main, 0x47110815);
            ws::KillTimer(main, 0x1523AA);
            set_env_int("TESTMOD_SAVED", saved_counter);
            break;
        }
        default:
            break;
    }
}

ElementHeader tsys_background{.element_type = kElementStatic, .resource_id = 1000};
ElementHeader* tsys_elements[] = {&tsys_background, nullptr};
MOUSERECT tsys_mouse[] = {mouse_parent({0, 0, 0, 0}), mouse_end_parent(), mouse_end()};

// ---- TSND ----------------------------------------------------------------
void tsnd_callback(GAUGEHDR* g, std::int32_t service, std::uint32_t) {
    // Depends on TSYS having connected first; unlike TSYS, it drops earlier services without a
    // trace.
    if (connected) log_service(g, service);
}
ElementHeader tsnd_background{.element_type = kElementStatic, .resource_id = 1001};
// Element lists end with a null pointer, here and in the tree below.
ElementHeader* tsnd_elements[] = {&tsnd_background, nullptr};

// ---- TELM: one element of every kind --------------------------------------
int icon_value = 1;
double altitude_text_value() { return read_var(74); }

// The text goes out through the element's buffer, not the return value. With max_string_length 5
// the size passed is 6, room for the terminator: 850 becomes "00850", and 123456 is cut to
// "12345".
double string_cb(ElementHeader* e) {
    auto* s = as<ElementString>(e);
    std::snprintf(s->string, static_cast<std::size_t>(s->max_string_length) + 1, "%05.0f", altitude_text_value());
    return 0;
}
double icon_cb(ElementHeader*) { return icon_value; }
double drum_cb(ElementHeader*) { return 7.5; }

// An empty record ends each list. The needle and the text share failure 20, so setting that one
// hides the first and freezes the second; 21 acts on the surface alone.
FailureRecord fail_nodraw[] = {{.failure = 20, .action = kFailNoDraw}, {}};
FailureRecord fail_freeze[] = {{.failure = 20, .action = kFailFreeze}, {}};
FailureRecord fail_zero[] = {{.failure = 21, .action = kFailZero}, {}};

// The points lie 40 pixels from (50, 50), the needle's own position, so 100 units make a quarter
// turn.
NonlinearityEntry needle_table[] = {
    {.pt = {50, 10}, .value = 0.0},    // up
    {.pt = {90, 50}, .value = 100.0},  // right
    {.pt = {50, 90}, .value = 200.0},  // down
};
const std::int32_t highlights[] = {7, 1, 2, 8, 5, 9, 0};  // select 7: characters 1 and 2; 8: past the end

// The tree is written leaf first, since each next_element needs an array that is already declared.
// Read from the root it runs background, surface, needle, then forks into the text chain (slider,
// icon, drum, sprite) and the lit head with its child.
ElementSprite sprite{.header = {.element_type = kElementSprite, .resource_id = 1070, .position = {10, 10}}};
ElementHeader* sprite_next[] = {&sprite.header, nullptr};
ElementMoving drum{.header = {.element_type = kElementMoving, .resource_id = 1060, .position = {5, 60}, .next_element = sprite_next}};
ElementHeader* drum_next[] = {&drum.header, nullptr};
ElementIcon icon{.header = {.element_type = kElementIcon, .resource_id = 1050, .position = {70, 70}, .next_element = drum_next}};
ElementHeader* icon_next[] = {&icon.header, nullptr};
ElementSlider slider{.header = {.element_type = kElementSlider, .resource_id = 1040, .position = {0, 80}, .next_element = icon_next}};
ElementHeader* slider_next[] = {&slider.header, nullptr};
ElementString text{.header = {.element_type = kElementString, .resource_id = -1, .position = {20, 20}, .next_element = slider_next, .failure_systems = fail_freeze}};
// Lit copy: a needle whose head starts hidden together with its child.
ElementNeedle lit_child{.header = {.element_type = kElementNeedle, .resource_id = 1031, .position = {50, 50}, .image_flags = image::kBright}};
ElementHeader* lit_child_next[] = {&lit_child.header, nullptr};
ElementIcon lit_head{.header = {.element_type = kElementIcon, .resource_id = 1032, .next_element = lit_child_next, .image_flags = image::kBright | image::kHideTree}};
ElementHeader* needle_next[] = {&text.header, &lit_head.header, nullptr};
ElementNeedle needle{.header = {.element_type = kElementNeedle, .resource_id = 1030, .position = {50, 50}, .next_element = needle_next, .failure_systems = fail_nodraw, .image_flags = image::kTransparent}};
ElementHeader* surface_next[] = {&needle.header, nullptr};
ElementHeader surface{.element_type = kElementStatic, .resource_id = 1020, .next_element = surface_next, .failure_systems = fail_zero, .image_flags = image::kCreateSurface | image::kHideSelf};
ElementHeader* background_next[] = {&surface, nullptr};
ElementHeader telm_background{.element_type = kElementStatic, .resource_id = 1010, .next_element = background_next};
ElementHeader* telm_elements[] = {&telm_background, nullptr};

// Fills in what the header initialisers above leave out; Setup calls it while the library loads.
void setup_elements() {
    needle.source_var.id = 74;
    needle.nonlinearity = needle_table;
    // Must equal the number of entries in needle_table.
    needle.nonlinearity_count = 3;
    text.update_cb = string_cb;
    // string_cb derives its buffer size from this value, so it limits the text as well.
    text.max_string_length = 5;
    text.font_name = "Quartz";
    text.highlight_list = highlights;
    slider.source_var_y.id = 783;
    slider.scale_y = -80.0;
    icon.update_cb = icon_cb;
    icon.picture_count = 3;
    icon.scale = 2;
    drum.update_y_cb = drum_cb;
    drum.min_y = 0;
    drum.max_y = 10;
    sprite.source_var_angle.id = 80;
    sprite.scale_angle = -1.0;
    lit_child.source_var.id = 61;
}

std::string mouse_log;
// A null point is logged as -1,-1. Flags print as eight hex digits, as in "knob:20000000@3,4;".
// The longest name, "window", gives at most 40 characters, well within the buffer.
std::int32_t record_mouse(const char* name, Pixpoint* p, std::uint32_t flags) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s:%08X@%d,%d;", name, flags, p ? p->x : -1, p ? p->y : -1);
    append_env("TESTMOD_MOUSE", buf);
    return 0;
}
std::int32_t knob_fn(Pixpoint* p, std::uint32_t f) { return record_mouse("knob", p, f); }
std::int32_t trim_fn(Pixpoint* p, std::uint32_t f) { return record_mouse("trim", p, f); }
std::int32_t lever_fn(Pixpoint* p, std::uint32_t f) { return record_mouse("lever", p, f); }
// Both host calls come before the log entry, so an entry shows that they returned.
std::int32_t window_fn(Pixpoint* p, std::uint32_t f) {
    host()->panel_window_toggle(21);
    host()->trigger_key_event(key::kBatteryMasterToggle, 0);
    return record_mouse("window", p, f);
}
const char* inner_text(double) { return "INNER"; }
double doubled(double v) { return v * 2; }

MouseArg alt_arg[1] = {{}};
MouseArg inner_args[2] = {{}, {}};

// Every mouse_parent needs its own mouse_end_parent, and mouse_end closes the table. The number
// after each tooltip text is the length of its argument array.
MOUSERECT telm_mouse[] = {
    mouse_parent({0, 0, 0, 0}, 42752),
    mouse_tooltip("Altitude: %1!.0f!%ft", 1, alt_arg),
    mouse_child({10, 10, 20, 20}, kCursorHand, 0xA0200000, knob_fn),
    mouse_parent({40, 40, 40, 40}, 43800),
    mouse_tooltip("Inner %1!s! %2!.1f!", 2, inner_args),
    mouse_child({5, 5, 10, 10}, kCursorDownArrow, 0x20220000, trim_fn),
    mouse_end_parent(),
    mouse_child({100, 0, 20, 100}, kCursorHand, 0x80800000, lever_fn),
    mouse_child({0, 90, 10, 10}, kCursorHand, 0x20000000, window_fn),
    mouse_end_parent(),
    mouse_end(),
};

void setup_mouse() {
    alt_arg[0].source_var.id = 74;
    alt_arg[0].scale = 1.0;
    inner_args[0].string_callback = inner_text;
    inner_args[1].source_var.id = 61;
    inner_args[1].scale = 0.5;
    // The scale of 0.5 and this doubling cancel out: 30 shows as 30.0 only when both are applied,
    // and as 15.0 or 60.0 when one is missed.
    inner_args[1].numeric_callback = doubled;
}

void telm_callback(GAUGEHDR* g, std::int32_t service, std::uint32_t) {
    if (!connected) return;
    log_service(g, service);
    // Draws on its surface every second frame.
    static int frames = 0;
    // The short circuit counts kPreDraw calls only. The first leaves the flag alone, the second
    // clears it, and so on in turn.
    if (service == kPreDraw && (++frames % 2) == 0) surface.image_flags &= ~image::kSurfaceTaken;
}

// ---- TWIN: a gauge of window 21 ---------------------------------------
void twin_callback(GAUGEHDR* g, std::int32_t service, std::uint32_t) {
    if (connected) log_service(g, service);
}
ElementHeader twin_background{.element_type = kElementStatic, .resource_id = 1100};
ElementHeader* twin_elements[] = {&twin_background, nullptr};

// ---- TREG: the calculator service ------------------------------------------
void treg_callback(GAUGEHDR* g, std::int32_t service, std::uint32_t) {
    // Only the post-install service is logged and acted on, so this gauge has one log entry per
    // install.
    if (!connected || service != kPostInstall) return;
    log_service(g, service);
    const char* code = nullptr;
    std::uint32_t size = 0;
    // On failure TESTMOD_ATC is not written at all, which differs from the text "unset" left when
    // the code runs but yields no string.
    if (!host()->gauge_calculator_code_precompile(&code, &size, "(A:ATC ID, string)")) return;
    // The compiled code is run from a copy of exactly size bytes, which shows that it does not
    // depend on its original address.
    char* copy = static_cast<char*>(std::malloc(size));
    std::memcpy(copy, code, size);
    const char* text = "unset";
    host()->execute_calculator_code(copy, nullptr, nullptr, &text);
    std::free(copy);
    ::setenv("TESTMOD_ATC", text, 1);
}

GAUGEHDR tsys{.gauge_name = "TSYS", .elements_list = tsys_elements};
GAUGEHDR tsnd{.gauge_name = "TSND", .elements_list = tsnd_elements};
GAUGEHDR telm{.gauge_name = "TELM", .elements_list = telm_elements};
GAUGEHDR twin{.gauge_name = "TWIN", .elements_list = twin_elements};
GAUGEHDR treg{.gauge_name = "TREG"};

// A null pointer ends the table, which reaches the host through Linkage.
GAUGEHDR* gauge_table[] = {&tsys, &tsnd, &telm, &twin, &treg, nullptr};

// Serves as both init and deinit; the real work is done in Setup and the gauge callbacks.
void module_init_deinit() {}

// The static object's constructor runs while the library is being loaded, before the loader can
// look up Linkage, so the headers are complete when first read. It stands after the objects it
// fills, as those in one source file are initialised in order of definition.
struct Setup {
    Setup() {
        tsys.size_x_mm = 10;
        tsys.mouse_rect = tsys_mouse;
        tsys.gauge_callback = tsys_callback;
        tsnd.size_x_mm = 10;
        tsnd.gauge_callback = tsnd_callback;
        telm.size_x_mm = 120;
        telm.mouse_rect = telm_mouse;
        telm.gauge_callback = telm_callback;
        twin.size_x_mm = 200;
        twin.gauge_callback = twin_callback;
        treg.size_x_mm = 90;
        treg.gauge_callback = treg_callback;
        setup_elements();
        setup_mouse();
        append_env("TESTMOD_LOADS", "L");  // once per load of the library
    }
} setup;

}  // namespace

extern "C" {
// Default visibility keeps both symbols exported even in a build that hides symbols, so that a
// lookup by name finds them.
__attribute__((visibility("default"))) IMPORT_TABLE ImportTable;
__attribute__((visibility("default"))) LINKAGE Linkage{.module_id = 0x13, .module_init = module_init_deinit, .module_deinit = module_init_deinit, .module_version = 0x900, .gauge_header_ptr = gauge_table};
}
