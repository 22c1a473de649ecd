/*
 * Converts between script colours (red in the low byte) and device colours (alpha in the high
 * byte, red next), and implements the script's colour builders and getters. Real arguments pass
 * through RoundEven before any bit work. The HSV getters share ToHSV, which splits a colour into
 * 0..1 channels through Channels.
 */
#include "core/Graphics_Color.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to nearest, ties to even (the default rounding mode), into int32 range.
int64_t RoundEven(double v) {
    // NaN fails v == v and maps to 0; clamping first keeps the conversion to int64 in range.
    if (!(v == v)) return 0;
    v = std::clamp(v, -2147483648.0, 2147483647.0);
    return int64_t(std::nearbyint(v));
}

struct RRGB {
    double r, g, b;  // 0..1
};

RRGB Channels(double c) {
    const int64_t v = RoundEven(c);
    // The low byte is red: 0x0000FF gives r = 1 and g = b = 0.
    return {double(v & 255) / 255.0, double((v >> 8) & 255) / 255.0, double((v >> 16) & 255) / 255.0};
}

}  // namespace

uint32_t GR_Color_ARGB(int32_t c, double alpha) {
    double a = alpha * 255.0;
    // The negated test also sends NaN to 0.
    if (!(a > 0)) a = 0;
    if (a > 255) a = 255;
    const uint32_t A = uint32_t(std::nearbyint(a));
    const uint32_t u = uint32_t(c);
    // Swaps the red and blue bytes and drops the top byte of c: c = 0x0000FF with alpha 1 gives
    // 0xFFFF0000.
    return (A << 24) | ((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF);
}

int32_t GR_Color_From_ARGB(uint32_t argb) {
    return int32_t(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

double make_color_rgb(double r, double g, double b) {
    // Channels are not clamped: r = 255, g = 128, b = 0 gives 255 + 32768 = 33023.
    return double(RoundEven(r) + 256 * RoundEven(g) + 65536 * RoundEven(b));
}

double make_color_hsv(double h, double s, double v) {
    // Hue arrives on a 0..255 scale; 255 maps to 360 degrees, which is folded back to 0.
    double hue = double(RoundEven(h)) * 360.0 / 255.0;
    if (hue == 360.0) hue = 0;
    const double S = double(RoundEven(s)) / 255.0;
    const double V = double(RoundEven(v)) / 255.0;
    double r = V, g = V, b = V;
    if (S != 0) {
        // The sector picks the sixty-degree slice and f the position within it; the default case
        // covers sector 5 and any out-of-range hue.
        const int sector = int(std::trunc(hue / 60.0));
        const double f = hue / 60.0 - sector;
        const double p = V * (1 - S), q = V * (1 - S * f), t = V * (1 - S * (1 - f));
        switch (sector) {
            case 0:
                r = V, g = t, b = p;
                break;
            case 1:
                r = q, g = V, b = p;
                break;
            case 2:
                r = p, g = V, b = t;
                break;
            case 3:
                r = p, g = q, b = V;
                break;
            case 4:
                r = t, g = p, b = V;
                break;
            default:
                r = V, g = p, b = q;
                break;
        }
    }
    // In doubles: hostile arguments give huge channels, never an integer overflow.
    auto byte = [](double x) { return std::trunc(x * 255.0); };
    // Example: h = 0 and s = v = 255 give sector 0, f = 0 and t = p = 0, so r = 1 and the result
    // is 255.
    return byte(r) + 256.0 * byte(g) + 65536.0 * byte(b);
}

// Integer division and remainder truncate toward zero, so negative colours give
// negative channels (color_get_red(-1) is -1).
double color_get_red(double c) {
    return double(RoundEven(c) % 256);
}
double color_get_green(double c) {
    return double((RoundEven(c) / 256) % 256);
}
double color_get_blue(double c) {
    return double((RoundEven(c) / 65536) % 256);
}

namespace {
struct RHSV {
    double h, s, v;
};
RHSV ToHSV(double c) {
    const RRGB x = Channels(c);
    const double mx = std::max({x.r, x.g, x.b}), mn = std::min({x.r, x.g, x.b});
    const double delta = mx - mn;
    const double s = mx == 0 ? 0 : delta / mx;
    double h = 0;
    if (s != 0) {
        // The hue in degrees comes from whichever channel is largest; a grey (s = 0) keeps hue 0.
        if (x.r == mx)
            h = (x.g - x.b) * 60 / delta;
        else if (x.g == mx)
            h = (x.b - x.r) * 60 / delta + 120;
        else
            h = (x.r - x.g) * 60 / delta + 240;
        if (h < 0) h += 360;
    }
    return {h, s, mx};
}
}  // namespace

double color_get_hue(double c) {
    // Degrees go back to the 0..255 scale, truncated.
    return std::trunc(ToHSV(c).h * 255 / 360);
}
double color_get_saturation(double c) {
    return std::trunc(ToHSV(c).s * 255);
}
double color_get_value(double c) {
    return std::trunc(ToHSV(c).v * 255);
}

double merge_color(double c1, double c2, double amount) {
    const int64_t a = RoundEven(c1), b = RoundEven(c2);
    int64_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double x = double((a >> shift) & 255), y = double((b >> shift) & 255);
        // Amount is not clamped. Each channel is rounded ties to even, so merging 0 and 255 at 0.5
        // gives 127.5, rounded to 128.
        out += int64_t(std::nearbyint((1 - amount) * x + amount * y)) * (int64_t(1) << shift);
    }
    return double(out);
}
