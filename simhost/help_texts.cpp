/*
 * Turns a numeric help id into a fixed English tooltip text, using a table built into the program.
 * The lookup is a binary search, so the entries have to stay in ascending order of id, and the
 * build stops if they do not. The table is constant and the lookup changes no state, so a call
 * needs no set-up and allocates nothing.
 */
#include "simhost/help_texts.h"

#include <algorithm>
#include <iterator>

namespace simhost {

namespace {

// The text is a view of a string literal, which lasts as long as the program, so a view handed to
// a caller does not expire.
struct HelpText {
    std::int32_t id;
    std::string_view text;
};

// Sorted by id.
constexpr HelpText kHelpTexts[] = {
    {42033, "Static air temperature (SAT)"},
    {42752, "NAV 1 control head"},
    {42753, "COM radio"},
    {42754, "NAV 2 control head"},
    {42762, "Transponder code"},
    {42765, "Frequency transfer (active / standby)"},
    {42773, "NAV 1 frequency knob"},
    {42775, "NAV 2 frequency knob"},
    {42776, "ADF radio"},
    {43778, "Airspeed indicator (IAS)"},
    {43783, "Altimeter"},
    {43790, "Autopilot engage (AP)"},
    {43794, "Standby attitude indicator"},
    {43795, "Battery switch"},
    {43798, "Clock"},
    {43802, "Engine de-icing"},
    {43809, "High-pressure spool speed (NH)"},
    {43812, "Flaps position indicator"},
    {43813, "Flaps lever"},
    {43815, "Fuel shut-off and feather (a lever at FTR: fuel off; fuel off: FTR, fuel on)"},
    {43816, "Fuel flow"},
    {43817, "Left fuel quantity"},
    {43818, "Right fuel quantity"},
    {43822, "Fuel crossfeed"},
    {43824, "Landing gear lever"},
    {43825, "Landing gear position lights"},
    {43827, "Heading select knob"},
    {43834, "Altimeter setting knob"},
    {43837, "Beacon light switch"},
    {43838, "Landing lights switches"},
    {43839, "Navigation lights switch"},
    {43842, "Strobe lights switch"},
    {43843, "Taxi and take-off lights switch"},
    {43853, "GPS / NAV source switch"},
    {43854, "Oil pressure"},
    {43855, "Oil temperature"},
    {43857, "Parking brake"},
    {43862, "Pitch trim switch"},
    {43863, "Probes heating"},
    {43864, "Propeller speed (NP)"},
    {43865, "Power management push button"},
    {43866, "Radio magnetic indicator (RMI)"},
    {43871, "Aileron trim switch"},
    {43875, "Engine 1 start"},
    {43876, "Engine 2 start"},
    {43877, "Engine start selector"},
    {43879, "Fuel pump"},
    {43882, "Condition levers (right click: into or out of the AUTO notch; a drag stops above FTR, which is the FUEL SO button's, below)"},
    {43887, "Interstage turbine temperature (ITT)"},
    {43888, "Torque (TQ)"},
    {43891, "Course 1 select knob"},
    {43893, "Course 2 select knob"},
    {43894, "Vertical speed indicator"},
    {43899, "Rudder trim knob"},
    {43903, "DC generator"},
    {43904, "ACW generator 1"},
    {43905, "ACW generator 2"},
    {43906, "Wing lights switch"},
    {43907, "Logo lights switch"},
    {44417, "Airspeed hold mode (IAS)"},
    {44418, "Back course mode (BC)"},
    {44419, "Approach mode (APP)"},
    {44420, "Yaw damper engage (YD)"},
    {44421, "Navigation mode (NAV)"},
    {44423, "Heading mode (HDG)"},
    {44426, "Vertical speed mode (VS)"},
    {44428, "Altitude hold mode (ALT)"},
    {44429, "Altitude select knob"},
    {44432, "Flight director switch"},
    {44436, "Pitch wheel"},
};

// A new entry put in the wrong place fails here at compile time instead of making the search miss
// ids at run time. Equal neighbours pass this check; of two entries with one id, the search
// reaches the first.
static_assert(std::is_sorted(std::begin(kHelpTexts), std::end(kHelpTexts),
                             [](const HelpText& a, const HelpText& b) { return a.id < b.id; }));

}  // namespace

// Costs a handful of comparisons and copies no characters. The view returned for an unknown id has
// a null data pointer, so test it with empty() before passing data() on.
std::string_view help_text(std::int32_t help_id) {
    // Finds the first entry whose id is not below help_id, which need not be the id asked for.
    const auto* it = std::lower_bound(std::begin(kHelpTexts), std::end(kHelpTexts), help_id,
                                      [](const HelpText& h, std::int32_t id) { return h.id < id; });
    // For 42755 the search stops at 42762, the ids differ and the result is empty. For 50000 it
    // stops at the end, which has to be ruled out before the entry is read.
    return it != std::end(kHelpTexts) && it->id == help_id ? it->text : std::string_view{};
}

}  // namespace simhost
