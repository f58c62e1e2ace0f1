// What the DEPARTURES and ARRIVALS pages share: their text layout, page
// count and the keys that pick or deselect a procedure or transition. The
// kind says which side: Sid the departure (codes 400-499), Star the
// arrival (500-599).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "navcomputer/pages/terminal/procedure_lists.h"

namespace nc {

struct ProcedurePageText {
  std::string title, page_number;
  std::array<std::string, 7> label_left, label_right, data_left, data_right;  // rows 1 to 6
};

std::int16_t procedure_page_base(ProcedureKind kind);
// Page n of the kind's page (current_page - base).
int procedure_page_n(ProcedureKind kind);
std::int16_t procedure_page_count(ProcedureKind kind);
// The lists and prompts of page n (no title).
ProcedurePageText procedure_page_text(ProcedureKind kind, int n);
// Draws the texts with the scratchpad and the divider on line 6.
void put_procedure_page(const ProcedurePageText& t);

// Runs a key's body under the page trap: a run-time error shows INVALID
// ENTRY and leaves the page as it is; else the page turns to `page_after`
// (none: the page stays).
void run_procedure_key(std::int16_t page_after, const std::function<void()>& body);
void run_procedure_key(const std::function<void()>& body);  // page stays

// Entry behind row k of page n (per_page to a page, first_row the first
// row that shows entries), or -1 when there is none.
int row_entry(std::size_t count, int n, int k, int per_page, int first_row);

// The selected runway's trimmed ident ("" when none is listed).
std::string selected_runway_ident(ProcedureKind kind);
// The name of the selected procedure (the list entry at procedure_index).
std::string selected_procedure_name(ProcedureKind kind);

// The shared key steps (each as the page's keys take them).
void pick_procedure_row(ProcedureKind kind, int k);
void deselect_procedure(ProcedureKind kind);
void pick_transition_row(ProcedureKind kind, int k);
// The common part of the transition deselect (after any route restore).
void deselect_transition_rest(ProcedureKind kind);
// 6L: INDEX, or ERASE turning every active item back to selected.
void procedure_key_6l(ProcedureKind kind);
// Keys 1L to 5L; `deselect_transition` is the page's own 2L (c) case.
void procedure_left_key(ProcedureKind kind, int k, const std::function<void()>& deselect_transition);
// Re-reads the procedure list by runway or the transitions after a runway
// pick (step 4 of both pages).
void narrow_after_runway_pick(ProcedureKind kind, const std::string& runway);

}  // namespace nc
