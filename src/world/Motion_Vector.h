// Motion_Vector: an instance's motion as speed and direction and as horizontal
// and vertical components; whichever is set, the other follows from it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

constexpr double kDegToRad = std::numbers::pi / 180.0;

// A value within 0.0001 of a whole number becomes that number, so that speeds
// such as 4 at 90 degrees come out as 0 and -4, not as rounding noise.
// The nearest whole number is found without a library call: adding and removing
// 1.5 * 2^52 rounds (ties to even, which never snap either way); beyond 2^51 a
// value is whole or has no whole number that near. A snapped zero keeps the sign.
inline double SnapWhole(double v) {
    if (!(std::fabs(v) < 2251799813685248.0)) return v;
    const double r = (v + 6755399441055744.0) - 6755399441055744.0;
    return std::fabs(v - r) < 0.0001 ? std::copysign(r, v) : v;
}

namespace motion_detail {
// The first direction within [from, to] (both positive) at which `holds` is true, given that it is false
// before some point of the range and true from there on: a search over the doubles, which order as their
// bit patterns when positive.
template <class F>
double FirstDirectionWhere(double from, double to, F holds) {
    uint64_t lo = std::bit_cast<uint64_t>(from), hi = std::bit_cast<uint64_t>(to);
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        if (holds(std::bit_cast<double>(mid)))
            hi = mid;
        else
            lo = mid + 1;
    }
    return std::bit_cast<double>(lo);
}

// Where, within 0 <= direction < 360, the cosine and the sine of the direction turn negative, exactly as
// the library computes them: [cosFrom, cosTo) and [sinFrom, 360). Found once.
struct RTurnPoints {
    double cosFrom, cosTo, sinFrom;
};
inline const RTurnPoints& TurnPoints() {
    static const RTurnPoints t{
        FirstDirectionWhere(89, 91, [](double d) { return std::cos(d * kDegToRad) < 0; }),
        FirstDirectionWhere(269, 271, [](double d) { return !(std::cos(d * kDegToRad) < 0); }),
        FirstDirectionWhere(179, 181, [](double d) { return std::sin(d * kDegToRad) < 0; })};
    return t;
}
}  // namespace motion_detail

// The components of `speed` along `direction` (degrees counter-clockwise; y grows downwards).
inline void ComponentsFromSpeed(double direction, double speed, double& hspeed, double& vspeed) {
    if (speed == 0 && direction >= 0 && direction < 360) {
        // A stop (every step of a path ends in one): only the signs of the two zeros depend on the
        // direction, the same signs as the products below give, found without the trigonometry.
        const motion_detail::RTurnPoints& t = motion_detail::TurnPoints();
        hspeed = (direction >= t.cosFrom && direction < t.cosTo ? -1.0 : 1.0) * speed;
        vspeed = (direction >= t.sinFrom ? 1.0 : -1.0) * speed;
        return;
    }
    if (direction == 0) {  // either zero: the cosine is exactly 1 and the sine the zero itself
        hspeed = SnapWhole(speed);
        vspeed = SnapWhole(-(direction * kDegToRad) * speed);
        return;
    }
    hspeed = SnapWhole(std::cos(direction * kDegToRad) * speed);
    vspeed = SnapWhole(-std::sin(direction * kDegToRad) * speed);
}

// The direction (0 <= direction < 360) and speed of the components.
inline void SpeedFromComponents(double hspeed, double vspeed, double& direction, double& speed) {
    if (hspeed == 0) {
        direction = vspeed > 0 ? 270 : vspeed < 0 ? 90 : 0;
    } else {
        const double a = std::atan2(vspeed, hspeed) / kDegToRad;
        direction = SnapWhole(a > 0 ? 360 - a : -a);
    }
    direction -= std::floor(direction / 360) * 360;
    speed = SnapWhole(std::sqrt(hspeed * hspeed + vspeed * vspeed));
}

// The direction from (x1, y1) to (x2, y2): degrees counter-clockwise with y pointing down, 0 <= d < 360;
// 0 for the same point.
inline double PointDirection(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    if (dx == 0) return dy > 0 ? 270 : (dy < 0 ? 90 : 0);
    const double deg = std::atan2(dy, dx) * (180 / std::numbers::pi);
    return deg > 0 ? 360 - deg : -deg;
}
