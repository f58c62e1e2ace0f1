// The PROGRESS page (code 600): the last point passed, the active and next
// points and the destination with distance, ETA and fuel, the fuel on board
// and the wind.
#pragma once

namespace nc {

// Fills the TO, next and destination parts of the progress record (and the
// FROM part's no-passage markers while no point was passed).  A figure whose
// inputs lie outside the route keeps its previous value.
void calc_progress();
// An ETA (hours x 100 + minutes) moved by `minutes`, wrapped once past
// midnight; -1, shown as no figure, when either is no figure.
float eta_shift(float eta, float minutes);
void draw_progress_page();
void register_progress_page();

}  // namespace nc
