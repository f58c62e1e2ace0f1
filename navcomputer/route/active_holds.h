// The holds of the route as executed.  While a modification of the route
// waits for EXEC (MOD), the gauge keeps flying the active route with these
// holds, and ERASE brings them back with it; the working table (g_holds)
// is the modification's.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "navcomputer/route/holds.h"

namespace nc {

extern std::array<HoldRecord, kHoldRecords> g_holds_active;
extern std::int16_t g_hold_count_active;

// The holds in use as they stand are the active ones while the route is
// active and unmodified (called before every key, so that what a key
// begins finds the holds it started from).
void keep_active_holds();
// ERASE: the working table becomes the active one again.
void restore_active_holds();
// True while the gauge keeps flying the route as executed rather than the
// working one: a modification waits for EXEC (MOD), or a new origin has
// begun another route while the executed one can still be brought back by
// ERASE.  Either reaches the gauge only by the EXEC that executes it.
bool gauge_keeps_active_route();
// The holds the gauge is to fly: the active ones while the gauge keeps the
// active route, else the working table.
std::span<const HoldRecord> flown_holds();
// A hold executed (or removed) on RTE HOLD while a modification waits is an
// execution of its own: the active table takes the working table's hold at
// that fix (every one of them, in order, on the active route's point of
// that ident), or loses it.
void execute_hold_on_active_route(std::string_view fix);
// After part of the route was built anew (a procedure replaced by another):
// each of these holds that the table lost goes back to its fix where the
// route still has that fix, with its level and pattern.
void bring_back_holds(const std::array<HoldRecord, kHoldRecords>& holds, std::int16_t count);

}  // namespace nc
