#pragma once
// The flap lever as the simulator moves it: the aircraft.cfg's detents
// ([flaps.0] flaps-position.N, degrees), the handle spread evenly over its
// travel (0..16383, one step a detent) and the flap position the gauges read
// (0..16384, by degrees of the last detent).

#include <string>
#include <vector>

namespace simhost {

class FlapLever {
public:
    FlapLever() : degrees_{0, 15, 30, 45} {}
    // Keeps the default four detents unless at least two ascending ones are
    // given, starting at 0.
    bool set_detents(std::vector<double> degrees);
    const std::vector<double>& detents() const { return degrees_; }

    // The detent nearest a handle value, and the handle value of a detent.
    int detent(double handle) const;
    double handle(int detent) const;
    // The flap position of the detent nearest a handle value.
    double position(double handle) const;

    static constexpr double kHandleTravel = 16383.0;
    static constexpr double kFullFlaps = 16384.0;

private:
    double step() const { return kHandleTravel / static_cast<double>(degrees_.size() - 1); }
    std::vector<double> degrees_;
};

// The detents of an aircraft.cfg, empty when it gives none.
std::vector<double> read_flap_detents(const std::string& aircraft_cfg);

}  // namespace simhost
