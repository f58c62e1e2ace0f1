// The DEP/ARR INDEX, DEPARTURES and ARRIVALS pages: draw routines, keys,
// the runway picks and the chart loaders, and their registration.
#pragma once

namespace nc {

void draw_dep_arr_index_page();
void load_sid_charts();
void load_star_charts();

void draw_departures_page();
void set_departure_runway();
// The departure runway entered on RTE (entry `index` of the origin's whole
// runway list): the SID follows it, and on the active route it is a
// modification whose runway the gauge gets at EXEC.  False for an index
// outside the list.
bool change_departure_runway(int index);
// After EXEC or ERASE, which may bring back selections of another list than
// the pages hold: each selection's list entry found again by its name, and
// the route's departure runway to the gauge where the gauge has another.
void procedures_follow_route();
void departures_lsk_1l();
void departures_lsk_2l();
void departures_lsk_3l();
void departures_lsk_4l();
void departures_lsk_5l();
void departures_lsk_6l();
void departures_lsk_1r();
void departures_lsk_2r();
void departures_lsk_3r();
void departures_lsk_4r();
void departures_lsk_5r();

void draw_arrivals_page();
void set_arrival_runway();
void arrivals_lsk_1l();
void arrivals_lsk_2l();
void arrivals_lsk_3l();
void arrivals_lsk_4l();
void arrivals_lsk_5l();
void arrivals_lsk_6l();
void arrivals_lsk_1r();
void arrivals_lsk_2r();
void arrivals_lsk_3r();
void arrivals_lsk_4r();
void arrivals_lsk_5r();

// Hands the routines, keys and the key services' reader slots to the frame.
void register_terminal_pages();

}  // namespace nc
