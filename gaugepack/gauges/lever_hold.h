#pragma once
// A pair of engine levers in the pilot's hand on the control stand.  The
// hand takes the levers where they stand (a press moves nothing); from then
// on each lever's handle moves with the pointer, a pixel for a pixel, and
// every row the pointer passes gives the levers' values there, in order, so
// that the simulator sees each value a lever passes on its way.  A lever
// keeps within its range (never beyond where it was taken from).
//
// Pure model: rows are window pixels, values key units (16383 = full
// travel); the drawing and the simulator's events live in control_stand.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace gp {

// Window pixels of one of CSTD's design pixels at a display scale
// (cstd_scale: the rendered height of CSTD's background over 864).
double stand_pixels_per_design(double cstd_scale);

// Key units of a lever for a pixel of the pointer, so that its handle, drawn
// `drawn_travel` design pixels for the lever's 16383 key units, moves as far
// as the pointer at the display scale; 0 where no scale is known.
double lever_units_per_row(double drawn_travel, double cstd_scale);

// One lever of the pair: where it stood when taken and the range a drag
// keeps it in (widened to take in where it stood).
struct HeldLever {
  double from = 0;
  double low = 0, high = 0;
};

class LeverHold {
 public:
  // Most rows walked in one drag event: beyond them (at a scale where a
  // pixel is a fraction of a key unit) only the end's values are sent.
  static constexpr std::int64_t kMostRows = 1 << 16;

  // Takes both levers at the pointer's row; `foot` and `top` are the lowest
  // and highest values a drag gives.
  void take(std::int32_t row, std::array<double, 2> values, double foot, double top);
  void drop() { held_ = false; }
  bool held() const { return held_; }

  // The lever's value with the pointer on `row`.
  std::int32_t value_at(int lever, std::int64_t row, double units_per_row) const;

  // The pointer now on `row`: for each row passed since the last, the
  // values of the levers that move (lever index, value) where they changed,
  // lever 1 before lever 2 on each row.
  std::vector<std::pair<int, std::int32_t>> follow(std::int32_t row, double units_per_row,
                                                   std::array<bool, 2> moving);

 private:
  bool held_ = false;
  std::int32_t row_ = 0, last_row_ = 0;
  std::array<HeldLever, 2> levers_{};
  std::array<std::int32_t, 2> sent_{};
};

}  // namespace gp
