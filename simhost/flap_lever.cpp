#include "simhost/flap_lever.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/winsys/profile.h"

namespace simhost {

bool FlapLever::set_detents(std::vector<double> degrees) {
    if (degrees.size() < 2 || degrees.front() != 0.0) return false;
    for (std::size_t i = 1; i < degrees.size(); ++i)
        if (!(degrees[i] > degrees[i - 1])) return false;
    degrees_ = std::move(degrees);
    return true;
}

int FlapLever::detent(double handle) const {
    // A handle value that is not a number rests the lever at its first stop.
    if (std::isnan(handle)) return 0;
    const double at = std::round(std::clamp(handle, 0.0, kHandleTravel) / step());
    return std::clamp(static_cast<int>(at), 0, static_cast<int>(degrees_.size()) - 1);
}

double FlapLever::handle(int detent) const {
    const int last = static_cast<int>(degrees_.size()) - 1;
    return std::round(std::clamp(detent, 0, last) * step());
}

double FlapLever::position(double handle) const {
    // Truncated as the simulator reports it: 15 of 45 degrees is 5461.
    return std::floor(degrees_[static_cast<std::size_t>(detent(handle))] / degrees_.back() * kFullFlaps);
}

std::vector<double> read_flap_detents(const std::string& aircraft_cfg) {
    std::vector<double> degrees;
    for (int n = 0;; ++n) {
        const auto value = ws::profile_value(aircraft_cfg, "flaps.0", "flaps-position." + std::to_string(n));
        if (!value) break;
        degrees.push_back(std::atof(value->c_str()));
    }
    return degrees;
}

}  // namespace simhost
