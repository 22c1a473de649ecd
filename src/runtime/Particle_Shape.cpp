// Particle_Shape: the fourteen built-in particle pictures, drawn in code.
//
// Each shape is a 64 x 64 grey-level picture (white = opaque) computed from a
// small formula per shape: distances to the centre, a polygon test, rays and a
// value noise for the cloudy ones. The sprite made from it is white with the
// picture as its alpha, origin at the centre, so the particle colour tints it.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "data/Sprite_Class.h"
#include "graphics/Graphics_Texture.h"
#include "runtime/Particle_Main.h"

namespace {
constexpr int kSize = 64;
constexpr double kCentre = 31.5;  // pixel centres run 0.5 .. 63.5, so the middle is 32 - 0.5

double Clamp01(double v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// 1 inside, 0 outside, with a one-pixel soft edge at distance `edge`.
double Inside(double distance, double edge) {
    return Clamp01(edge - distance + 0.5);
}

// A smooth value noise in 0 .. 1 on a grid of `cell` pixels.
double Hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double Noise(double x, double y, double cell, int seed) {
    const double gx = x / cell, gy = y / cell;
    const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
    const double fx = gx - ix, fy = gy - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const double c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Three octaves of noise: a cloudy texture in 0 .. 1.
double Cloudy(double x, double y, int seed) {
    return (Noise(x, y, 16, seed) * 4 + Noise(x, y, 8, seed + 1) * 2 + Noise(x, y, 4, seed + 2)) / 7;
}

// Brightness along rays: 1 on the `count` directions from `phase`, falling off
// over `width` radians.
double Rays(double angle, int count, double phase, double width) {
    const double step = 2 * M_PI / count;
    double off = std::fmod(angle - phase, step);
    if (off < 0) off += step;
    off = std::min(off, step - off);
    return Clamp01(1 - off / width);
}

// The share of the pixel at (x, y) inside a five-pointed star of outer radius
// ro and inner radius ri (4 x 4 samples, even-odd rule).
double StarCoverage(double x, double y, double ro, double ri) {
    double px[10], py[10];
    for (int k = 0; k < 10; ++k) {
        const double ang = M_PI / 2 + k * M_PI / 5, rad = k % 2 ? ri : ro;
        px[k] = kCentre + rad * std::cos(ang);
        py[k] = kCentre - rad * std::sin(ang);
    }
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const double qx = x - 0.5 + (sx + 0.5) / 4, qy = y - 0.5 + (sy + 0.5) / 4;
            bool in = false;
            for (int i = 0, j = 9; i < 10; j = i++)
                if ((py[i] > qy) != (py[j] > qy) &&
                    qx < px[i] + (qy - py[i]) * (px[j] - px[i]) / (py[j] - py[i]))
                    in = !in;
            hits += in;
        }
    return hits / 16.0;
}

// Rays of different lengths, the same for every run.
double Spark(double r, double angle) {
    constexpr int kRays = 12;
    const double step = 2 * M_PI / kRays;
    const int ray = int(std::lround((angle + M_PI) / step)) % kRays;
    const double length = 18 + 12 * Hash(ray, 0, 9);
    return Rays(angle, kRays, 0, 0.08) * Clamp01(1 - r / length);
}

double ShapeValue(int shape, double x, double y) {
    const double dx = x - kCentre, dy = y - kCentre;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double a = std::atan2(-dy, dx);
    switch (shape) {
        case 0:  // pixel: a small dot
            return Inside(r, 1.5);
        case 1:  // disk
            return Inside(r, 28);
        case 2:  // square
            return Inside(std::max(std::fabs(dx), std::fabs(dy)), 28);
        case 3:  // line
            return Inside(std::fabs(dx), 26) * Inside(std::fabs(dy), 4);
        case 4:  // star, at three-quarter brightness
            return 0.75 * StarCoverage(x, y, 30, 12);
        case 5:  // circle: a thin ring
            return Inside(std::fabs(r - 28), 1.5);
        case 6:  // ring: bright at the rim, fading inwards
            return Inside(r, 28) * std::pow(Clamp01(r / 28), 3);
        case 7:  // sphere: a radial glow
            return std::pow(Clamp01(1 - r / 31), 1.5);
        case 8: {  // flare: core, halo and faint rays
            const double core = Inside(r, 4);
            const double halo = 0.6 * std::pow(Clamp01(1 - r / 20), 2);
            const double rays = 0.35 * Rays(a, 8, 0, 0.06) * Clamp01(1 - r / 31);
            return Clamp01(core + halo + rays);
        }
        case 9:  // spark: thin rays of different lengths
            return Clamp01(Spark(r, a) + Inside(r, 2));
        case 10: {  // explosion: a bright, cloudy ball
            const double ball = Clamp01(1 - r / 30);
            return Clamp01(ball * (0.5 + 0.9 * Cloudy(x, y, 10)) * 1.3);
        }
        case 11: {  // cloud: a dim, cloudy patch
            const double patch = Clamp01(1 - r / 31);
            return Clamp01(patch * Cloudy(x, y, 20) * 0.8);
        }
        case 12:  // smoke: a soft, blurred ball
            return std::exp(-(r * r) / (2 * 11.0 * 11.0)) * Inside(r, 31);
        case 13: {  // snow: a six-pointed flake with side branches
            double v = 0;
            for (int k = 0; k < 6; ++k) {
                const double ang = k * M_PI / 3;
                const double ux = std::cos(ang), uy = -std::sin(ang);
                const double along = dx * ux + dy * uy, across = std::fabs(-dx * uy + dy * ux);
                if (along >= 0 && along <= 28) v = std::max(v, Inside(across, 1.5));
                // two small branches on each arm, leaning outwards
                for (double at : {12.0, 20.0}) {
                    const double bx = along - at, by = across;
                    if (bx >= 0 && bx <= 7 && std::fabs(by - bx) <= 1.5) v = std::max(v, 1.0);
                }
            }
            return v * Inside(r, 30);
        }
        default:
            return 0;
    }
}

std::array<std::unique_ptr<CSprite>, kPartShapeCount>& Shapes() {
    static std::array<std::unique_ptr<CSprite>, kPartShapeCount> shapes;
    return shapes;
}

std::unique_ptr<CSprite> MakeShape(int shape) {
    const std::vector<uint8_t> grey = PartShapePicture(shape);
    TBitmap32 image(kSize, kSize);
    for (size_t k = 0; k < grey.size(); ++k) image.Pixels()[k] = (uint32_t(grey[k]) << 24) | 0xFFFFFFu;
    auto spr = std::make_unique<CSprite>();
    spr->i_bitmap.push_back(std::make_unique<TBitmap32>());
    spr->i_bitmap[0]->Assign(&image);
    spr->i_numb = 1;
    spr->i_xorig = spr->i_yorig = kSize / 2;
    spr->InitTexture();
    return spr;
}
}  // namespace

std::vector<uint8_t> PartShapePicture(int shape) {
    std::vector<uint8_t> grey(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            grey[size_t(y * kSize + x)] =
                uint8_t(std::lround(255 * Clamp01(ShapeValue(shape, x + 0.5, y + 0.5))));
    return grey;
}

const CSprite* PartShapeSprite(int shape) {
    if (shape < 0 || shape >= kPartShapeCount) return nullptr;
    auto& shapes = Shapes();
    if (!shapes[0])
        for (int k = 0; k < kPartShapeCount; ++k) shapes[size_t(k)] = MakeShape(k);
    CSprite& spr = *shapes[size_t(shape)];
    // Made before the device existed, or the device was reset since: make the texture again.
    if (!GR_Texture_Exists(spr.GetTexture(0))) spr.InitTexture();
    return &spr;
}

void PartShapesFree() {
    for (auto& s : Shapes()) s.reset();
}
