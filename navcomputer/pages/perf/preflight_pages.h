// The preflight pages: IDENT, INIT/REF INDEX, POS INIT, POS REF and PERF
// INIT, with the keys they handle themselves (the others are the line-select
// dispatcher's).
#pragma once

#include <string>
#include <string_view>

namespace nc {

void draw_init_ref_page();  // page 0
void draw_ident_page();     // page 10
void draw_pos_init_page();  // page 20
void draw_pos_ref_page();   // page 30
void draw_perf_init_page(); // page 40

// IDENT 5R: the weight unit LBS <-> KGS, saved at once.
void ident_lsk_5r();

// POS INIT 2L: the reference airport.
void pos_init_lsk_2l();

// PERF INIT entries.
void perf_init_lsk_1l();  // GW / CRZ CG
void perf_init_lsk_3l();  // ZFW
void perf_init_lsk_4l();  // RESERVES
void perf_init_lsk_5l();  // COST INDEX
void perf_init_lsk_1r();  // CRZ ALT
void perf_init_lsk_2r();  // CRZ WIND
void perf_init_lsk_4r();  // T/C OAT
void perf_init_lsk_5r();  // TRANS ALT

// "N50°02.1     E008°34.3": latitude, five blanks, longitude.
std::string position_text(float lat, float lon);

// The POS INIT clock: "HHMM.T - MM/DD" from the simulator's time of day and
// the computer's date.
std::string pos_init_clock_text();

// Registers the routines and keys with the frame.
void register_preflight_pages();

}  // namespace nc
