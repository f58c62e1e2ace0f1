#pragma once
// The crew's watch on the speed limits until the descent.  Climb power
// held into a level-off, or cruise power set at a low cruise level (the
// power levers in their notch, power management holding the cruise
// torque), can take the airspeed past VMO: once the speed, where its trend
// takes it a few seconds on, comes within kWatchKt of the limit (VMO, or
// the airspeed of MMO at this level), the crew takes the power levers (out
// of the notch) and flies them for that far under it until VNAV's descent
// flies them.

#include <optional>

#include "simhost/fly/flight_log.h"
#include "simhost/fly/power_hands.h"

namespace fly {

class SpeedWatch {
public:
    SpeedWatch(double vmo_kt, double mmo) : vmo_kt_(vmo_kt), mmo_(mmo) {}

    // The airspeed limit at this second's level: VMO, or the airspeed of
    // MMO at the Mach number and airspeed of the moment.
    double limit_kt(const Sample& s) const;

    struct Hands {
        bool take_levers = false;    // out of the notch, this second
        std::optional<double> power; // both power levers while flown
    };
    // One second; `power` the levers as they stand, `hold_kt` the speed
    // VNAV holds in a level-off of the climb (none while it flies thrust).
    Hands step(const Sample& s, double power, std::optional<double> hold_kt = std::nullopt);
    // The levers flown for the limit (until the descent).
    bool flying() const { return flying_; }
    // The levers flown for a level-off's speed hold.
    bool holding() const { return holding_; }

    static constexpr double kWatchKt = 10;

private:
    double vmo_kt_, mmo_;
    bool flying_ = false, holding_ = false;
    double last_ias_ = 0, last_vs_ = 0;
    PowerHands hands_;
};

}  // namespace fly
