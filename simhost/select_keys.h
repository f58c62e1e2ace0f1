#pragma once
// The simulator's select mode of the radios, driven by its own keys.  A
// radio key chooses that radio's first digit group and, pressed again, its
// next group; a number key then chooses a group of that radio directly;
// "+" (or "=") and "-" step the chosen group; Escape ends the mode.
//
//   key  groups, in the order the key steps through them (select state)
//   C    COM 1 whole MHz (4), COM 1 fraction (5), COM 2 whole (27), COM 2 fraction (28)
//   N    NAV 1 whole MHz (6), NAV 1 fraction (7), NAV 2 whole (8), NAV 2 fraction (9)
//   A    ADF hundreds (19), tens (20), units (21), tenths (29)
//   T    transponder digits from the left (10, 11, 12, 13)
//   1-4  after C or N: 1 radio 1, 2 radio 2 (whole MHz); after A or T: the
//        group of that number from the left
//
// The select state is the group's number; the radios' text lines highlight
// the characters their lists give for it.  Steps go through the
// simulator's radio events where it has one (COM and NAV standby whole and
// fraction, transponder digit up, the ADF's complete frequency) and write
// the transponder code for a digit down.

#include <cstdint>

namespace simhost {

class KeyEvents;
class Variables;

namespace select {
inline constexpr int kNone = 0;
inline constexpr int kCom1Whole = 4, kCom1Fraction = 5, kCom2Whole = 27, kCom2Fraction = 28;
inline constexpr int kNav1Whole = 6, kNav1Fraction = 7, kNav2Whole = 8, kNav2Fraction = 9;
inline constexpr int kXpdr1000 = 10, kXpdr100 = 11, kXpdr10 = 12, kXpdr1 = 13;
inline constexpr int kAdf100 = 19, kAdf10 = 20, kAdf1 = 21, kAdfTenths = 29;
inline constexpr char kEscape = '\x1b';
}  // namespace select

// True for the keys of the select mode (letters in either case).
bool is_select_key(char key);

// The select state after a key that is not a step key; unchanged for keys
// that mean nothing in that state.
int select_after_key(int state, char key);

// Steps the group of the state up (delta > 0) or down; nothing without a
// radio group.  Events are recorded at `time_ms` and `frame`.
void step_selected(int state, int delta, Variables& vars, KeyEvents& keys, std::int64_t time_ms, std::uint64_t frame);

}  // namespace simhost
