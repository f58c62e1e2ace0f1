#include "simhost/fly/power_hands.h"

#include <algorithm>

namespace fly {

void PowerHands::take(double power, double last_ias_kt, double last_vs_fpm) {
    integral_ = power;
    last_ias_ = last_ias_kt;
    last_vs_ = last_vs_fpm;
    have_power_ = true;
}

double PowerHands::step(const Sample& s, double target_kt, double power, double feed_forward) {
    if (!have_power_) {
        // Taking the levers where they stand.
        integral_ = power;
        last_ias_ = s.ias_kt;
        last_vs_ = s.vs_fpm;
        have_power_ = true;
    }
    const double trend = s.ias_kt - last_ias_;  // knots a second
    feed_forward += (s.vs_fpm - last_vs_) * kPerFpm;
    last_ias_ = s.ias_kt;
    last_vs_ = s.vs_fpm;
    integral_ = std::clamp(integral_ + feed_forward, 0.0, 1.0);
    const double ahead = target_kt - (s.ias_kt + trend * kLeadS);
    const double wanted = integral_ + ahead * kGain;
    if (!(wanted <= 0 && ahead < 0) && !(wanted >= 1 && ahead > 0))
        integral_ = std::clamp(integral_ + ahead * kIntegral, 0.0, 1.0);
    return std::clamp(integral_ + ahead * kGain, 0.0, 1.0);
}

}  // namespace fly
