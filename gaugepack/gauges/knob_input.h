#pragma once
// Mouse events of knobs and bugs that repeat while a button is held.  The
// host's repeat calls carry 0x00200000 without a button bit, so the
// direction of a repeat is that of the press that began it: a held right
// button keeps stepping the right button's way.  Step sizes stay those of
// each gauge: only the press itself is a single click.

#include <cstdint>

namespace gp {

struct KnobEvent {
  bool right;   // the right button's direction (the press's, for a repeat)
  bool single;  // the press itself, not a repeat
};

// Classifies the flags of a knob's mouse call; remembers the button of each
// press for the repeats that follow it.
KnobEvent knob_event(std::uint32_t flags);

}  // namespace gp
