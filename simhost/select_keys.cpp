#include "simhost/select_keys.h"

#include <array>
#include <cctype>

#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"
#include "simhost/key_events.h"
#include "simhost/variables.h"

namespace simhost {

namespace k = panel::key;
namespace pv = panel::var;

namespace {

using Groups = std::array<int, 4>;

struct Radio {
    char key;
    Groups groups;  // in the order the radio key steps through them
    bool by_radio;  // number keys choose radio 1 or 2 (else the group)
};

constexpr Radio kRadios[] = {
    {'c', {select::kCom1Whole, select::kCom1Fraction, select::kCom2Whole, select::kCom2Fraction}, true},
    {'n', {select::kNav1Whole, select::kNav1Fraction, select::kNav2Whole, select::kNav2Fraction}, true},
    {'a', {select::kAdf100, select::kAdf10, select::kAdf1, select::kAdfTenths}, false},
    {'t', {select::kXpdr1000, select::kXpdr100, select::kXpdr10, select::kXpdr1}, false},
};

char lower(char key) { return static_cast<char>(std::tolower(static_cast<unsigned char>(key))); }

// The radio whose group the state is, and the group's place in it.
const Radio* radio_of(int state, int* place) {
    for (const Radio& r : kRadios)
        for (int i = 0; i < 4; ++i)
            if (r.groups[static_cast<std::size_t>(i)] == state) {
                *place = i;
                return &r;
            }
    return nullptr;
}

// Up and down events of the COM and NAV groups.
struct StepEvents {
    int state;
    std::uint32_t up, down;
};
constexpr StepEvents kFrequencySteps[] = {
    {select::kCom1Whole, k::kCom1WholeInc, k::kCom1WholeDec},  {select::kCom1Fraction, k::kCom1FractInc, k::kCom1FractDec},
    {select::kCom2Whole, k::kCom2WholeInc, k::kCom2WholeDec},  {select::kCom2Fraction, k::kCom2FractInc, k::kCom2FractDec},
    {select::kNav1Whole, k::kNav1WholeInc, k::kNav1WholeDec},  {select::kNav1Fraction, k::kNav1FractInc, k::kNav1FractDec},
    {select::kNav2Whole, k::kNav2WholeInc, k::kNav2WholeDec},  {select::kNav2Fraction, k::kNav2FractInc, k::kNav2FractDec},
};

int wrap(int value, int low, int high) {
    const int span = high - low + 1;
    return low + ((value - low) % span + span) % span;
}

int bcd(std::uint32_t word, int i) { return static_cast<int>((word >> (4 * i)) & 0xFu); }

// The ADF frequency with one group stepped, as the complete-set event's
// value: BCD digits of thousands, hundreds, tens, units and tenths of a
// kilohertz from bit 28 down (385.5 kHz is 0x03855000).  The hundreds
// group (thousands and hundreds) runs from 1 to 17.
std::uint32_t adf_stepped(std::uint32_t main, std::uint32_t extended, int group, int delta) {
    int hundreds = bcd(extended, 2) * 10 + bcd(main, 2);
    int tens = bcd(main, 1), units = bcd(main, 0), tenths = bcd(extended, 0);
    if (group == select::kAdf100) hundreds = wrap(hundreds + delta, 1, 17);
    if (group == select::kAdf10) tens = wrap(tens + delta, 0, 9);
    if (group == select::kAdf1) units = wrap(units + delta, 0, 9);
    if (group == select::kAdfTenths) tenths = wrap(tenths + delta, 0, 9);
    const int digits[] = {hundreds / 10, hundreds % 10, tens, units, tenths};
    std::uint32_t value = 0;
    for (int d : digits) value = value << 4 | static_cast<std::uint32_t>(d);
    return value << 12;
}

}  // namespace

bool is_select_key(char key) {
    const char c = lower(key);
    for (const Radio& r : kRadios)
        if (c == r.key) return true;
    return (c >= '1' && c <= '4') || c == '+' || c == '=' || c == '-' || c == select::kEscape;
}

int select_after_key(int state, char key) {
    const char c = lower(key);
    if (c == select::kEscape) return select::kNone;
    int place = 0;
    const Radio* current = radio_of(state, &place);
    for (const Radio& r : kRadios) {
        if (c != r.key) continue;
        return &r == current ? r.groups[static_cast<std::size_t>((place + 1) % 4)] : r.groups[0];
    }
    if (current && c >= '1' && c <= '4') {
        const int n = c - '1';
        if (!current->by_radio) return current->groups[static_cast<std::size_t>(n)];
        if (n < 2) return current->groups[static_cast<std::size_t>(2 * n)];
    }
    return state;
}

void step_selected(int state, int delta, Variables& vars, KeyEvents& keys, std::int64_t time_ms, std::uint64_t frame) {
    if (delta == 0) return;
    for (const StepEvents& s : kFrequencySteps)
        if (s.state == state) {
            keys.trigger(delta > 0 ? s.up : s.down, 0, time_ms, frame);
            return;
        }
    if (state >= select::kXpdr1000 && state <= select::kXpdr1) {
        const int digit = select::kXpdr1 - state;  // 0: units
        if (delta > 0) {
            static constexpr std::uint32_t kUp[] = {k::kXpndr1Inc, k::kXpndr10Inc, k::kXpndr100Inc, k::kXpndr1000Inc};
            keys.trigger(kUp[digit], 0, time_ms, frame);
        } else {
            // The simulator has no event for a digit down: seven up is one
            // down among the digits 0 to 7.
            std::uint32_t code = vars.word(pv::kTransponderCode);
            for (int i = 0; i < 7; ++i) code = bcd_digit_increment(code, digit);
            vars.set_word(pv::kTransponderCode, code);
        }
        return;
    }
    if (state == select::kAdf100 || state == select::kAdf10 || state == select::kAdf1 || state == select::kAdfTenths) {
        const std::uint32_t value =
            adf_stepped(vars.word(pv::kAdfFrequency), vars.word(pv::kAdfExtended), state, delta > 0 ? 1 : -1);
        keys.trigger(k::kAdfSet, static_cast<std::int32_t>(value), time_ms, frame);
    }
}

}  // namespace simhost
