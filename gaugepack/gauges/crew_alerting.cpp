// The crew-alerting panel (CCAS) and its enlarged copy in a window of its
// own (CCAW): the failure lights, the test lights, the clear button, the
// area that opens the copy and the copy's close button.
#include <array>
#include <cstddef>
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/msys.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/hot_spots.h"
#include "gaugepack/gauges/lamps.h"
#include "gaugepack/gauges/overhead.h"
#include "platform/panel/variables.h"

namespace gp {

// Builds two alerting panels from tables of places and drives their lights from the aircraft state
// and simulator variables. Each failure light is a small callback that joins a power condition
// with a fault condition, so it is worked out again whenever the light is asked for. The
// constructor links the elements into a chain, whose order must match the depths used by the gauge
// callbacks. Faults kept as flags can be cleared from either panel, while the ones read live stay
// until their cause ends.
double ccas_fuel_unit_kg = 0.0;
// The two gauges keep separate factors because each one sets its own when it is installed, and so
// does not depend on the other being present.
double ccaw_fuel_unit_kg = 0.0;

namespace {

constexpr std::uint32_t kCrewAlertingWindow = 24;
constexpr double kNoseGearLocked = 16383.0;
constexpr double kMetresToFeet = 3.280839895013123;
constexpr double kLowFuelKg = 160.0;

// Powers the anti-ice, anti-skid and parking-brake lights; the other failure lights use ess()
// instead.
bool battery() { return state.ATR_MSYS_ELEC_BATTERY; }

// True when the nose gear is not fully locked below 400 feet with flaps out and no climb. Ground
// elevation is in 1/256 metre: altitude 150 m over a raw 25600 (100 m) leaves 50 m, about 164
// feet.
bool gear_not_down() {
  const double height_ft =
      (sim_var(panel::var::kAltitudeMetres) - sim_var(panel::var::kGroundElevation) * 0.00390625) * kMetresToFeet;
  // The gear value must equal 16383 exactly to count as locked, and level flight counts as not
  // climbing.
  return sim_var(panel::var::kGearNose) != kNoseGearLocked && height_ft < 400.0 &&
         sim_var(panel::var::kFlapsPosition) > 0 && !(sim_var(panel::var::kVerticalSpeed) > 0);
}
// Each tank is tested separately, not the total: 500 kg left and 150 kg right still gives a
// warning. The state flag raises it regardless of quantity.
bool low_fuel(double kg_per_unit) {
  return state.ATR_MSYS_WARN_FUEL || sim_var(panel::var::kFuelLeftTank) * kg_per_unit < kLowFuelKg ||
         sim_var(panel::var::kFuelRightTank) * kg_per_unit < kLowFuelKg;
}
bool mfc_module_off() {
  return state.ATR_MFC_1A == 0 || state.ATR_MFC_1B == 0 || state.ATR_MFC_2A == 0 || state.ATR_MFC_2B == 0;
}
bool bus_off() {
  return !state.ATR_MSYS_ELEC_DC_BUS_1 || !state.ATR_MSYS_ELEC_DC_BUS_2 || !state.ATR_MSYS_ELEC_ACW_BUS_1 ||
         !state.ATR_MSYS_ELEC_ACW_BUS_2;
}

// The failure lights, in chain order; CCAS and CCAW show the same ones
// (CCAW's loop light is a test light).
const panel::ElementCallback kFailureLights[] = {
    GP_VALUE(return lamp(ess(), state.ATR_MSYS_WARN_ENG1_FIRE)),
    GP_VALUE(return lamp(ess(), state.ATR_MSYS_WARN_ENG2_FIRE)),
    GP_VALUE(return lamp(ess(), gear_not_down())),
    GP_VALUE(return lamp(ess(), sim_var(panel::var::kEngine1N1) < 2.0)),
    GP_VALUE(return lamp(ess(), sim_var(panel::var::kEngine2N1) < 2.0)),
    GP_VALUE(return lamp(ess(), state.ATR_ENGS_PROPBRK)),
    GP_VALUE(return lamp(ess(), mfc_module_off())),
    GP_VALUE(return lamp(ess(), !state.ATR_HYDR_BLUE_PUMP || !state.ATR_HYDR_GREEN_PUMP)),
    GP_VALUE(return lamp(ess(), state.ATR_MSYS_WARN_LOOP)),
    GP_VALUE(return lamp(battery(), state.ATR_MSYS_WARN_ANTIICE)),
    nullptr,  // fuel: each gauge's own kilogram factor
    GP_VALUE(return lamp(ess(), bus_off())),
    GP_VALUE(return lamp(battery(), state.ATR_MSYS_WARN_ANTISKID)),
    GP_VALUE(return lamp(battery(), sim_var(panel::var::kParkingBrake) > 2000.0)),
};
constexpr int kLoopLight = 8;
// Index of the null entry in kFailureLights; the panel constructor puts the gauge's own fuel
// callback there. Inserting a light earlier in the list moves this number.
constexpr int kFuelLight = 10;
constexpr int kFailureCount = 14;

struct Place {
  int picture, x, y;
};

// Runs parallel to kFailureLights by index, so entry 10 at {2125, 2, 69} is the fuel light.
constexpr Place kCcasFailures[kFailureCount] = {
    {2020, 15, 3}, {2025, 41, 3},  {2030, 4, 17},  {2045, 3, 29},  {2055, 55, 29}, {2090, 29, 49}, {2095, 3, 56},
    {2100, 28, 56}, {2105, 54, 56}, {2115, 29, 63}, {2125, 2, 69}, {2130, 29, 70}, {2160, 30, 84}, {2170, 2, 89},
};
constexpr Place kCcasTests[] = {
    {2035, 29, 17}, {2040, 54, 17}, {2050, 29, 30}, {2060, 4, 36},  {2065, 56, 36}, {2065, 56, 49}, {2070, 3, 43},
    {2075, 29, 43}, {2080, 54, 43}, {2085, 3, 49},  {2110, 3, 63},  {2120, 54, 62}, {2135, 54, 70}, {2140, 3, 75},
    {2145, 29, 75}, {2150, 53, 75}, {2155, 4, 83},  {2165, 54, 83}, {2175, 29, 89}, {2180, 53, 89},
};
constexpr Place kCcasButtons[] = {{2185, 15, 97}, {2190, 33, 97}, {2195, 51, 97}};

// The zero entry at index 8 keeps the later places in step with kFailureLights; the constructor
// skips it, leaving 13 lights.
constexpr Place kCcawFailures[kFailureCount] = {
    {2205, 81, 20},   {2210, 163, 20},  {2215, 26, 65},  {2230, 24, 105}, {2240, 191, 105},
    {2275, 107, 169}, {2280, 24, 191},  {2285, 107, 191}, {0, 0, 0},       {2300, 107, 211},
    {2310, 24, 234},  {2315, 108, 234}, {2345, 109, 278}, {2355, 25, 298},
};
constexpr Place kCcawTests[] = {
    {2220, 110, 65},  {2225, 194, 65},  {2235, 108, 109}, {2245, 24, 124},  {2250, 190, 125}, {2250, 190, 168},
    {2255, 24, 147},  {2260, 107, 147}, {2265, 190, 147}, {2270, 24, 169},  {2290, 188, 191}, {2295, 25, 211},
    {2305, 190, 211}, {2320, 192, 234}, {2325, 27, 254},  {2330, 108, 254}, {2335, 188, 254}, {2340, 24, 278},
    {2350, 189, 278}, {2360, 107, 298}, {2365, 190, 298},
};
constexpr Place kCcawButtons[] = {{2370, 64, 324}, {2375, 120, 324}, {2380, 177, 323}};

panel::ElementIcon make_lamp(const Place& p, panel::ElementCallback cb, std::uint32_t flags = kTileLamp) {
  return parts::icon(p.picture, p.x, p.y, 1, cb, flags);
}

// A crew-alerting panel: face (and for the copy its bright face), the
// failure lights, the test lights, the three buttons and their bright copy.
template <std::size_t Failures, std::size_t Tests, std::size_t Total>
struct AlertingPanel {
  // The table pointers carry no length, so the template sizes must match the tables. Total must
  // equal the faces, lights, buttons and lit buttons linked: 1+14+20+3+3 is 41 for CCAS and
  // 2+13+21+3+3 is 42 for CCAW.
  panel::ElementHeader face_el;
  panel::ElementHeader bright_face;
  std::array<panel::ElementIcon, Failures> failures{};
  std::array<panel::ElementIcon, Tests> tests{};
  std::array<panel::ElementIcon, 3> buttons{};
  std::array<panel::ElementIcon, 3> lit_buttons{};
  std::array<panel::ElementHeader*, Total> order{};

  AlertingPanel(int face_picture, bool with_bright_face, const Place* failure_places, panel::ElementCallback fuel,
                const Place* test_places, const Place* button_places) {
    face_el = parts::face(face_picture);
    // Made for either panel but linked only when asked for, and hidden until the callback shows
    // it.
    bright_face = parts::face(face_picture, 0, 0, panel::image::kBright | panel::image::kHideSelf);
    std::size_t n = 0;
    order[n++] = &face_el;
    if (with_bright_face) order[n++] = &bright_face;
    std::size_t f = 0;
    for (int i = 0; i < kFailureCount; ++i) {
      // Skipping leaves f one behind i from here on, so the failures array has no gap: light 9 is
      // stored at 8 in CCAW.
      if (failure_places[i].picture == 0) continue;
      failures[f] = make_lamp(failure_places[i], i == kFuelLight ? fuel : kFailureLights[i]);
      order[n++] = &failures[f++].header;
    }
    for (std::size_t i = 0; i < Tests; ++i) {
      tests[i] = make_lamp(test_places[i], light_test_only_icon);
      order[n++] = &tests[i].header;
    }
    for (int i = 0; i < 3; ++i) {
      buttons[i] = make_lamp(button_places[i], light_test_only_icon, panel::image::kTransparent);
      order[n++] = &buttons[i].header;
    }
    for (int i = 0; i < 3; ++i) {
      // The first lit button gets the flag as head of its group. It stands at depth 38 in CCAS and
      // 39 in CCAW, counting the face as 0.
      lit_buttons[i] = parts::lit_unlisted(buttons[i], i == 0);
      order[n++] = &lit_buttons[i].header;
    }
    for (std::size_t k = 0; k < Total; ++k) {
      // Each element gets a null-ended list holding just its successor, which turns the array into
      // a single chain; the last element gets no list.
      children[k] = {k + 1 < Total ? order[k + 1] : nullptr, nullptr};
      order[k]->next_element = k + 1 < Total ? children[k].data() : nullptr;
    }
  }
  panel::ElementHeader* head() { return order[0]; }

 private:
  // The elements point into this storage, so a panel must stay where it was built; a copy would
  // still point into the first one.
  std::array<std::array<panel::ElementHeader*, 2>, Total> children{};
};

// The fuel callback reads the factor when the light is evaluated, so a value set after this object
// was built still takes effect.
AlertingPanel<14, 20, 41> g_ccas(2015, false, kCcasFailures,
                                 GP_VALUE(return lamp(ess(), low_fuel(ccas_fuel_unit_kg))), kCcasTests,
                                 kCcasButtons);
AlertingPanel<13, 21, 42> g_ccaw(2200, true, kCcawFailures,
                                 GP_VALUE(return lamp(ess(), low_fuel(ccaw_fuel_unit_kg))), kCcawTests,
                                 kCcawButtons);

// Resets stored flags only. A tank still under 160 kg keeps the fuel light's condition true after
// a clear.
void clear_warnings() {
  state.ATR_MSYS_WARN_ENG1_FIRE = false;
  state.ATR_MSYS_WARN_ENG2_FIRE = false;
  state.ATR_MSYS_WARN_LOOP = false;
  state.ATR_MSYS_WARN_FUEL = false;
  state.ATR_MSYS_WARN_FUEL_LEFT = false;
  state.ATR_MSYS_WARN_FUEL_RIGHT = false;
  state.ATR_MSYS_WARN_ANTISKID = false;
  state.ATR_MSYS_WARN_ANTIICE = false;
}

using spots::spot;

// The area that toggles the copy ends at row 92, above the clear button's start at row 96, so the
// two don't overlap.
panel::MOUSERECT g_ccas_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    spot(0, 0, 82, 92, GP_MOUSE(sim().panel_window_toggle(kCrewAlertingWindow))),
    spot(32, 96, 18, 18, GP_MOUSE(clear_warnings())),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};
panel::MOUSERECT g_ccaw_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    spot(117, 320, 52, 44, GP_MOUSE(clear_warnings())),
    spot(227, 324, 50, 50, GP_MOUSE(sim().panel_window_close(kCrewAlertingWindow))),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

void ccas_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  // Read once at installation and converted to kilograms per fuel unit, which low_fuel multiplies
  // by the tank quantity.
  if (service == panel::kPostInstall) ccas_fuel_unit_kg = sim_var(panel::var::kFuelWeightPerUnit) * kSimWeightToKg;
  follow_panel_lighting(g, service, kCcasLitDepth);
}

void ccaw_callback(panel::GAUGEHDR* g, std::int32_t service, std::uint32_t) {
  if (service == panel::kPostInstall) ccaw_fuel_unit_kg = sim_var(panel::var::kFuelWeightPerUnit) * kSimWeightToKg;
  // Beyond this point the face and button lighting is brought up to date before each drawing.
  if (service != panel::kPreUpdate) return;
  const bool lit = state.ATR_MSYS_LIGHTING;
  if (panel::ElementHeader* face = element_at_depth(g, kCcawBrightFaceDepth)) {
    if (lit) {
      face->image_flags &= ~panel::image::kHideSelf;
    } else {
      face->image_flags |= panel::image::kHideSelf;
    }
  }
  // The bright face and the lit buttons lie at different depths in the chain, so they are switched
  // separately from the same lighting flag.
  update_lit_copy(g, kCcawLitDepth, lit);
}

GP_GAUGE(CCAS, g_ccas.head(), g_ccas_mouse, ccas_callback);
GP_GAUGE(CCAW, g_ccaw.head(), g_ccaw_mouse, ccaw_callback);

}  // namespace gp
