#pragma once
// The crew's hands on the power levers, flying a speed: they fly to where
// its trend takes it a few seconds on (adding power as the speed comes
// down to the target, not once it has gone below), move the levers with
// every change of the vertical speed (less power as the nose goes down,
// more as it comes up), and put on or take off at once what a change of
// drag asks (the feed-forward).  The part held on an error does not run on
// while the levers rest at a stop.

#include "simhost/fly/flight_log.h"

namespace fly {

class PowerHands {
public:
    // The levers (0 flight idle .. 1) for `target_kt` this second, from
    // `power` where they stand when first taken.
    double step(const Sample& s, double target_kt, double power, double feed_forward = 0);
    // Taking the levers at `power` with the airspeed of the second before
    // known (so the first step sees the speed's trend); else the first step
    // takes them where they stand, the trend not yet known.
    void take(double power, double last_ias_kt, double last_vs_fpm);
    // The airspeed of the second before the last step (0 before any).
    double last_ias() const { return last_ias_; }
    bool holding() const { return have_power_; }

    // A lever fraction per knot off the target, and a second's worth of it
    // per knot held off; the speed they fly to is where it will be this
    // many seconds on at its present trend.
    static constexpr double kGain = 0.03, kIntegral = 0.003, kLeadS = 6;
    // What they put on with each foot a minute more up (less down).
    static constexpr double kPerFpm = 0.0004;

private:
    double integral_ = 0, last_ias_ = 0, last_vs_ = 0;
    bool have_power_ = false;
};

}  // namespace fly
