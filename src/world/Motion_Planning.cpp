#include "world/Motion_Planning.h"

RPotentialSettings& PotentialSettings() {
    static RPotentialSettings settings;
    return settings;
}

void SetPotentialSettings(double maxrot, double rotstep, double ahead, bool onspot) {
    auto atLeastOne = [](double v) { return v >= 1 ? v : 1.0; };  // NaN counts as below
    RPotentialSettings& s = PotentialSettings();
    s.maxrot = atLeastOne(maxrot);
    s.rotstep = atLeastOne(rotstep);
    s.ahead = atLeastOne(ahead);
    s.onspot = onspot;
}

double AngleDifference(double a, double b) {
    // fmod in place of repeated subtraction, which would take forever on a huge angle.
    auto norm = [](double v) {
        v = std::fmod(v, 360.0);
        return v < 0 ? v + 360 : v;
    };
    const double d = std::fabs(norm(a) - norm(b));
    return d > 180 ? 360 - d : d;
}
