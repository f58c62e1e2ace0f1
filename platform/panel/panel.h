#pragma once
// The simulator's panel interface as a gauge module sees it: the records a
// module exports (Linkage, ImportTable, gauge headers, element trees, mouse
// rectangles) and the service table the host hands it (PANELS).
//
// These are plain standard-layout records with fixed-width fields; pointers
// are native size.  A module keeps them as static data and never frees them.

#include <cstddef>
#include <cstdint>

namespace panel {

struct GAUGEHDR;
struct ElementHeader;
struct MOUSERECT;
struct PANELS;

// ---------------------------------------------------------------- services
// Service numbers a gauge callback receives.  Gaugepack acts on 3, 5, 6, 7,
// 10, 12, 14, 15, 16 and 17; the host sends no other.
enum Service : std::uint32_t {
  kPreQuery = 0,
  kPostQuery = 1,
  kPreInstall = 2,
  kPostInstall = 3,     // extra value: the module's resource handle
  kPreInitialize = 4,
  kPostInitialize = 5,
  kPreUpdate = 6,       // once per frame, before element evaluation
  kPostUpdate = 7,      // once per frame, after pre-draw
  kPreGenerate = 8,
  kPostGenerate = 9,
  kPreDraw = 10,        // once per frame, after element evaluation
  kPostDraw = 11,
  kPreKill = 12,
  kPostKill = 13,
  kConnect = 14,        // the host has connected the module to its windows
  kDisconnect = 15,
  kPanelOpen = 16,      // the gauge's panel window opened
  kPanelClose = 17,     // the gauge's panel window closed
};

// ---------------------------------------------------------------- geometry
struct Pixpoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct Pixbox {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
};

// ---------------------------------------------------------------- variables
// The value field of a MODULE_VAR.  Floating variables fill `n`; integer,
// flag and BCD variables fill the low 32 bits (`d` / `i`), upper bits zero.
union VarValue {
  double n;
  std::uint32_t d;
  std::int32_t i;
  std::uint64_t raw;
};
static_assert(sizeof(VarValue) == 8);

// A simulator variable reference: the token first, then the value the host
// fills in.  Built zeroed with only `id` set before each lookup_var.
struct MODULE_VAR {
  std::uint32_t id = 0;        // variable token (decimal number)
  void* var_ptr = nullptr;     // bound by initialize_var (host-owned)
  std::uint32_t var_type = 0;  // VarType, filled by the host
  VarValue var_value{};        // current value
  VarValue var_old{};          // value of the previous lookup (host-kept)
};

enum VarType : std::uint32_t {
  kVarFloat64 = 0,
  kVarInt32 = 1,   // signed integer in the low 32 bits
  kVarBcd = 2,     // binary-coded decimal word in the low 32 bits
  kVarFlags = 3,   // bit set in the low 32 bits
  kVarString = 4,  // var_value.raw holds a const char* (host-owned)
};

// Reads an integer or BCD value as the module sees it (low 32 bits).
inline std::uint32_t low32(const MODULE_VAR& v) { return static_cast<std::uint32_t>(v.var_value.raw); }

// ---------------------------------------------------------------- failures
// One entry of an element's failure list; the list ends with an all-zero
// entry.  While the failure is in force the host applies the action.
enum FailureAction : std::int32_t {
  kFailNone = 0,
  kFailFreeze = 1,  // keep the last evaluated value
  kFailZero = 2,    // show the element's zero value
  kFailNoDraw = 3,  // do not draw the element
};

struct FailureRecord {
  std::int32_t failure = 0;  // simulator failure number
  std::int32_t action = 0;   // FailureAction
  std::int32_t reserved = 0;
};

// ---------------------------------------------------------------- elements
enum ElementKind : std::int32_t {
  kElementStatic = 0,
  kElementNeedle = 1,
  kElementString = 2,
  kElementSlider = 3,
  kElementIcon = 4,
  kElementMoving = 5,  // moving image; drums are moving images with a range
  kElementSprite = 6,
};

// Image flags of an element.
namespace image {
inline constexpr std::uint32_t kTransparent = 0x1;        // colour 0 is see-through
inline constexpr std::uint32_t kErase = 0x2;              // erase the area before redraw
inline constexpr std::uint32_t kBright = 0x4;             // unaffected by night darkening
inline constexpr std::uint32_t kCreateSurface = 0x20;     // element owns a drawable surface
inline constexpr std::uint32_t kBilinear = 0x80;          // smooth rotation
inline constexpr std::uint32_t kHideTree = 0x02000000;    // hide element and all below it
inline constexpr std::uint32_t kHideSelf = 0x40000000;    // hide this element alone
inline constexpr std::uint32_t kSurfaceTaken = 0x80000000;  // cleared by the module when the surface holds a new picture
}  // namespace image

using ElementCallback = double (*)(ElementHeader* element);

// The picture of an element as the host keeps it: the current size in
// pixels after scaling to the placement, and for surface elements (image
// flag 0x20) the drawing surface the module draws on.  Filled by the host
// at install; read by gauges (CSTD scale, glass displays).
struct ImageData {
  std::int32_t width = 0;
  std::int32_t height = 0;
  void* dc = nullptr;  // drawing surface of a 0x20 element (host-owned), else null
};

// Fields every element record begins with.
struct ElementHeader {
  std::int32_t element_type = kElementStatic;  // ElementKind
  std::int32_t resource_id = -1;               // bitmap id, -1 for text elements
  Pixpoint position{};                           // in the gauge's pixels
  Pixpoint previous_position{};                  // host-kept
  Pixpoint ofs{};                              // host-kept (offset of moving parts)
  GAUGEHDR* gauge_header = nullptr;            // back pointer, set by the host
  ElementHeader* previous_element = nullptr;   // set by the host
  ElementHeader** next_element = nullptr;      // null-terminated list of children
  const FailureRecord* failure_systems = nullptr;
  std::uint32_t image_flags = 0;
  std::uint32_t aircraft_special_instrumentation = 0;
  std::uint32_t reserved = 0;
  ImageData image_data{};                        // host-kept picture record
};

// One point of a needle's nonlinearity table: the value `value` puts the
// needle's tip over gauge point `pt` (the angle is measured at the needle's
// centre, the element position).  `degrees` is filled by the host.
struct NonlinearityEntry {
  Pixpoint pt{};
  double value = 0.0;
  double degrees = 0.0;
};

struct ElementNeedle {
  ElementHeader header{};
  MODULE_VAR source_var{};             // token 0: no variable
  ElementCallback update_cb = nullptr;
  Pixpoint reference{};                // rotation centre inside the needle picture
  NonlinearityEntry* nonlinearity = nullptr;
  std::int32_t nonlinearity_count = 0;
  double max_degrees_per_tick = 0.0;  // 0: unlimited turning rate
  double save_degrees = 0.0;          // host-kept: angle drawn last
};

struct ElementString {
  ElementHeader header{};
  MODULE_VAR source_var[3]{};
  ElementCallback update_cb = nullptr;  // writes into `string` itself
  std::int32_t width = 0;               // text box in gauge pixels
  std::int32_t height = 0;
  std::uint32_t fg_color = 0;           // 0x00BBGGRR
  std::uint32_t bg_color = 0;
  std::uint32_t hilite_color = 0;
  const char* font_name = nullptr;
  std::int32_t font_weight = 400;
  std::int32_t font_charset = 0;
  std::uint32_t draw_text_flags = 0x25;  // centred both ways, one line
  std::int32_t max_string_length = 0;
  char* string = nullptr;               // buffer of max_string_length + 1; host allocates when null
  // Highlighted characters for the host's select mode: entries of three
  // (select state, first character, last character), ended by a select
  // state of 0; while the host's select state equals an entry's, those
  // characters are highlighted.  Null: none.
  const std::int32_t* highlight_list = nullptr;
  std::int32_t sel_start = 0;           // a single highlight run, used when sel_end > sel_start
  std::int32_t sel_end = 0;
};

struct ElementSlider {
  ElementHeader header{};
  MODULE_VAR source_var_x{};
  double scale_x = 1.0;
  ElementCallback update_x_cb = nullptr;
  MODULE_VAR source_var_y{};
  double scale_y = 1.0;
  ElementCallback update_y_cb = nullptr;
};

// Icon switch modes.
enum IconSwitch : std::int32_t {
  kIconSetCurrent = 0,  // the value is the picture index; outside 0..count-1 shows none
  kIconUsingRange = 1,  // clamped to the last picture; negative shows none
};

struct ElementIcon {
  ElementHeader header{};
  MODULE_VAR source_var{};
  ElementCallback update_cb = nullptr;
  std::int32_t switch_type = kIconSetCurrent;
  std::int32_t picture_count = 1;
  double scale = 0.0;  // picture_count - 1
  std::int32_t offset = 0;
};

// A moving image (also the altimeter drums): a picture strip behind a mask
// that moves by the value along each axis.  With a range (min < max) the
// value maps onto the strip: fraction = (value - min) / (max - min); without
// one, the offset in pixels is value x scale.
struct ElementMoving {
  ElementHeader header{};
  MODULE_VAR source_var_x{};
  double min_x = 0.0;
  double max_x = 0.0;
  double scale_x = 1.0;
  ElementCallback update_x_cb = nullptr;
  MODULE_VAR source_var_y{};
  double min_y = 0.0;
  double max_y = 0.0;
  double scale_y = 1.0;
  ElementCallback update_y_cb = nullptr;
};

struct ElementSprite {
  ElementHeader header{};
  Pixpoint texture_center{};
  double texture_scale_x = 1.0;
  double texture_scale_y = 1.0;
  MODULE_VAR source_var_x{};
  double scale_x = 1.0;
  ElementCallback update_x_cb = nullptr;
  MODULE_VAR source_var_y{};
  double scale_y = 1.0;
  ElementCallback update_y_cb = nullptr;
  MODULE_VAR source_var_angle{};  // degrees, times scale_angle
  double scale_angle = 1.0;
  ElementCallback update_angle_cb = nullptr;
};

// Casts a header to its kind's record (the header is the first member).
template <class T>
inline T* as(ElementHeader* e) { return reinterpret_cast<T*>(e); }
template <class T>
inline const T* as(const ElementHeader* e) { return reinterpret_cast<const T*>(e); }

// ---------------------------------------------------------------- mouse
// Mouse event flags: the flags of a hot spot say which events it takes; the
// flags passed to its function say which event happened.
namespace mouse {
inline constexpr std::uint32_t kRightSingle = 0x80000000;
inline constexpr std::uint32_t kMiddleSingle = 0x40000000;
inline constexpr std::uint32_t kLeftSingle = 0x20000000;
inline constexpr std::uint32_t kRightDouble = 0x10000000;
inline constexpr std::uint32_t kMiddleDouble = 0x08000000;
inline constexpr std::uint32_t kLeftDouble = 0x04000000;
inline constexpr std::uint32_t kRightDrag = 0x02000000;
inline constexpr std::uint32_t kMiddleDrag = 0x01000000;
inline constexpr std::uint32_t kLeftDrag = 0x00800000;
inline constexpr std::uint32_t kMove = 0x00400000;
inline constexpr std::uint32_t kDownRepeat = 0x00200000;
inline constexpr std::uint32_t kRightRelease = 0x00080000;
inline constexpr std::uint32_t kMiddleRelease = 0x00040000;
inline constexpr std::uint32_t kLeftRelease = 0x00020000;

// Repeat encoding.  While a button stays down on a hot spot that takes
// kDownRepeat, the host calls its function again every repeat period with:
//  - kDownRepeat alone, when the hot spot takes no release of that button
//    (knobs, bugs, keys: the first call is the only one with the click bit,
//    so "left single click" means exactly the first press);
//  - kDownRepeat | the button's single-click bit, when the hot spot also
//    takes that button's release (trim switches: every event while held is
//    a press, and only the release lacks the click bit).
// The first press always carries the click bit alone (no kDownRepeat).
inline constexpr std::uint32_t repeat_flags(std::uint32_t hotspot_flags, std::uint32_t button_single) {
  const std::uint32_t release = button_single == kLeftSingle    ? kLeftRelease
                                : button_single == kRightSingle ? kRightRelease
                                                                : kMiddleRelease;
  return (hotspot_flags & release) ? (kDownRepeat | button_single) : kDownRepeat;
}
}  // namespace mouse

enum MouseRectKind : std::int32_t {
  kMouseEnd = 0,       // end of the list
  kMouseParent = 1,    // opens an area (box 0,0,0,0: the whole gauge)
  kMouseChild = 2,     // hot spot with a mouse function
  kMouseEndParent = 3, // closes the area opened last
  kMouseTooltip = 4,   // tooltip text of the enclosing area
};

// Cursor numbers.
enum Cursor : std::int32_t {
  kCursorNone = -1,
  kCursorNormal = 0,
  kCursorUpArrow = 1,
  kCursorDownArrow = 2,
  kCursorLeftArrow = 3,
  kCursorRightArrow = 4,
  kCursorHand = 5,
  kCursorCrosshair = 6,
  kCursorGrab = 7,
};

using MouseFunction = std::int32_t (*)(Pixpoint* point, std::uint32_t flags);

// Tooltip value callbacks: given the argument's scaled variable value
// (0 when it has no variable), return the number or a constant text.
using TooltipNumberCallback = double (*)(double value);
using TooltipTextCallback = const char* (*)(double value);

// One tooltip argument: the value is the variable times the scale, or the
// numeric callback's result; a "%N!s!" placeholder takes the text callback.
struct MouseArg {
  MODULE_VAR source_var{};
  double scale = 1.0;
  std::uint32_t reserved[4] = {};
  TooltipNumberCallback numeric_callback = nullptr;
  TooltipTextCallback string_callback = nullptr;
};

// The mouse-function slot: a function for hot spots, the tooltip text for
// tooltip records.
union MouseFunctionSlot {
  MouseFunction function;
  const char* text;
  constexpr MouseFunctionSlot() : function(nullptr) {}
  constexpr MouseFunctionSlot(MouseFunction f) : function(f) {}
  constexpr MouseFunctionSlot(const char* t) : text(t) {}
};

struct MOUSERECT {
  std::int32_t rect_type = kMouseEnd;  // MouseRectKind
  Pixbox relative_box{};                 // relative to the enclosing area
  std::int32_t cursor = kCursorNone;
  std::int32_t help_id = 0;            // simulator help text id (areas)
  std::uint32_t mouse_flags = 0;       // events a hot spot takes
  std::uint32_t event_id = 0;          // tooltip: argument count (0..2)
  MouseFunctionSlot mouse_function{};
  const MouseArg* arg = nullptr;       // tooltip arguments
};

// Builders for static mouse lists.
constexpr MOUSERECT mouse_parent(Pixbox box, std::int32_t help_id = 0) {
  MOUSERECT r;
  r.rect_type = kMouseParent;
  r.relative_box = box;
  r.help_id = help_id;
  return r;
}
constexpr MOUSERECT mouse_child(Pixbox box, std::int32_t cursor, std::uint32_t flags, MouseFunction f) {
  MOUSERECT r;
  r.rect_type = kMouseChild;
  r.relative_box = box;
  r.cursor = cursor;
  r.mouse_flags = flags;
  r.mouse_function = MouseFunctionSlot(f);
  return r;
}
constexpr MOUSERECT mouse_tooltip(const char* text, std::uint32_t argc = 0, const MouseArg* args = nullptr) {
  MOUSERECT r;
  r.rect_type = kMouseTooltip;
  r.event_id = argc;
  r.mouse_function = MouseFunctionSlot(text);
  r.arg = args;
  return r;
}
constexpr MOUSERECT mouse_end_parent() {
  MOUSERECT r;
  r.rect_type = kMouseEndParent;
  return r;
}
constexpr MOUSERECT mouse_end() { return MOUSERECT{}; }

// ---------------------------------------------------------------- gauges
using GaugeCallback = void (*)(GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
using QueryRoutine = void (*)();
using InstallRoutine = void (*)(std::uint32_t arg);
using InitializeRoutine = void (*)();
using UpdateRoutine = void (*)();
using GenerateRoutine = void (*)(std::uint32_t arg);
using DrawRoutine = void (*)();
using KillRoutine = void (*)();

inline constexpr std::uint32_t kGaugeHeaderVersion = 0x320;

struct GAUGEHDR {
  std::uint32_t gauge_header_version = kGaugeHeaderVersion;
  const char* gauge_name = nullptr;
  ElementHeader** elements_list = nullptr;  // null-terminated (one background)
  QueryRoutine query_routine = nullptr;
  InstallRoutine install_routine = nullptr;
  InitializeRoutine initialize_routine = nullptr;
  UpdateRoutine update_routine = nullptr;
  GenerateRoutine generate_routine = nullptr;
  DrawRoutine draw_routine = nullptr;
  KillRoutine kill_routine = nullptr;
  std::uint32_t size_x_mm = 0;  // default width in mm
  std::uint32_t size_y_mm = 0;
  MOUSERECT* mouse_rect = nullptr;
  GaugeCallback gauge_callback = nullptr;
  std::uint32_t user_data = 0;
  // Filled by the host from the placement that shows the gauge:
  const char* parameters = nullptr;  // parameter string of the placement, or null
  Pixpoint position{};                 // placement position in the window
  Pixpoint size{};                     // placement size in pixels
  double x_adjust = 1.0;             // placement scale: placement pixels per gauge pixel
  double y_adjust = 1.0;
};

// ---------------------------------------------------------------- PANELS
// Services the host offers a module.  Every call of the module into the
// host goes through this table.
struct PANELS {
  void (*lookup_var)(MODULE_VAR* var) = nullptr;
  void (*initialize_var)(MODULE_VAR* var) = nullptr;
  void (*trigger_key_event)(std::uint32_t event_id, std::int32_t value) = nullptr;
  bool (*panel_window_toggle)(std::uint32_t ident) = nullptr;
  bool (*panel_window_open_ident)(std::uint32_t ident) = nullptr;
  bool (*panel_window_close_ident)(std::uint32_t ident) = nullptr;
  void (*element_list_query)(ElementHeader* element) = nullptr;
  void (*element_list_install)(ElementHeader* element, std::uint32_t arg) = nullptr;
  void (*element_list_initialize)(ElementHeader* element) = nullptr;
  void (*element_list_update)(ElementHeader* element) = nullptr;
  void (*element_list_generate)(ElementHeader* element, std::uint32_t arg) = nullptr;
  void (*element_list_plot)(ElementHeader* element) = nullptr;
  void (*element_list_kill)(ElementHeader* element) = nullptr;
  // Compiles a calculator expression such as "(A:ATC ID, string)"; the code
  // is host-owned and `size` bytes long.  False when it does not compile.
  bool (*gauge_calculator_code_precompile)(const char** code, std::uint32_t* size, const char* source) = nullptr;
  // Runs compiled code (or a copy of it).  Null outputs are not written; a
  // text result stays valid until the host unloads the module.
  bool (*execute_calculator_code)(const char* code, double* number, std::int32_t* integer, const char** text) = nullptr;
};

// ---------------------------------------------------------------- module
using ModuleInitRoutine = void (*)();

inline constexpr std::uint32_t kPanelsImportId = 0x0F;

struct ImportEntry {
  std::uint32_t fnid = 0;
  PANELS* fnptr = nullptr;
};

// The module's exported "ImportTable": the PANELS entry, then an all-zero
// entry.  The host writes the table's address into `panels.fnptr` before
// any other call.
struct IMPORT_TABLE {
  ImportEntry panels{kPanelsImportId, nullptr};
  ImportEntry end{};
};

// The module's exported "Linkage".
struct LINKAGE {
  std::uint32_t module_id = 0;
  ModuleInitRoutine module_init = nullptr;
  ModuleInitRoutine module_deinit = nullptr;
  std::uint32_t flags = 0;
  std::uint32_t module_priority = 0;
  std::uint32_t module_version = 0;
  GAUGEHDR* const* gauge_header_ptr = nullptr;  // null-terminated, in slot order
};

// Exported symbol names.
inline constexpr const char* kLinkageSymbol = "Linkage";
inline constexpr const char* kImportTableSymbol = "ImportTable";

}  // namespace panel
