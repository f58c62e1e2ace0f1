#include "simhost/fly/speed_watch.h"

#include <algorithm>

namespace fly {

double SpeedWatch::limit_kt(const Sample& s) const {
    // At one level the airspeed goes with the Mach number closely enough
    // for the few knots this looks ahead.
    const double at_mmo = s.mach > 0.05 ? s.ias_kt * mmo_ / s.mach : vmo_kt_;
    return std::min(vmo_kt_, at_mmo);
}

SpeedWatch::Hands SpeedWatch::step(const Sample& s, double power, std::optional<double> hold_kt) {
    Hands h;
    const double before = last_ias_ > 0 ? last_ias_ : s.ias_kt;
    last_ias_ = s.ias_kt;
    const double target = limit_kt(s) - kWatchKt;
    if (hold_kt && *hold_kt > 0) {
        // A level-off's speed hold: the levers flown for it (and never for
        // more than the limit allows).
        const bool take = !flying_ && !holding_;
        if (take) hands_.take(power, before, last_vs_);
        h.take_levers = take;
        holding_ = true;
        last_vs_ = s.vs_fpm;
        h.power = hands_.step(s, std::min(*hold_kt, target), power);
        return h;
    }
    if (holding_) {
        // The hold has ended: VNAV's climb thrust has the levers again,
        // unless the limit had them first.
        holding_ = false;
        if (!flying_) hands_ = PowerHands{};
    }
    if (!flying_ && s.ias_kt + (s.ias_kt - before) * PowerHands::kLeadS < target) {
        last_vs_ = s.vs_fpm;
        return h;
    }
    if (!flying_) hands_.take(power, before, last_vs_);  // the trend that called for it, known
    h.take_levers = !flying_;
    flying_ = true;
    h.power = hands_.step(s, target, power);
    return h;
}

}  // namespace fly
