// Checks over the rendered CDU pages for the key-sequence fuzzer: one thing
// has one figure on every page that shows it, and a label names the thing
// its figure is of.  The pages are drawn offscreen into a CDU text record of
// their own, each as the frame would draw it, and every global a draw
// routine may touch is put back afterwards: a look changes nothing.
//
// What is compared, after every key:
// - the ETA PROGRESS shows for its TO, NEXT and DEST points is the one the
//   route flown predicts for them (a modification waiting for EXEC
//   included), and with no modification waiting the one RTE DATA shows;
// - CLB's "TO <point>" names a point of the route ahead, and its time is
//   that point's predicted ETA, as RTE DATA shows it;
// - a FIX INFO crossing's ETA lies between the predicted ETAs of the route
//   points either side of it along the route;
// - CRZ's "FUEL AT <airport>" names PROGRESS's destination and shows its
//   fuel figure;
// - every latitude or longitude shown has its minutes under 60, and every
//   N1 shown on TAKEOFF REF and N1 LIMIT lies above 0 and at most 110 %.
#pragma once

#include <string>

namespace nc::fuzz {

// Makes the offscreen CDU and registers the pages drawn here (PROGRESS,
// CLB, CRZ, DES, FIX INFO, POS INIT, TAKEOFF REF, N1 LIMIT, PERF INIT);
// once, from the fuzzer's initialisation, after the route's pages.
void install_page_figure_checks();

// The first fault found over the rendered pages, or an empty text.
std::string page_figure_fault();

}  // namespace nc::fuzz
