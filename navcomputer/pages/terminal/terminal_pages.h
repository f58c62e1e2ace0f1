// The DEP/ARR INDEX, DEPARTURES and ARRIVALS pages: draw routines, keys,
// the runway picks and the chart loaders, and their registration.
#pragma once

namespace nc {

void draw_dep_arr_index_page();
void load_sid_charts();
void load_star_charts();

void draw_departures_page();
void set_departure_runway();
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
