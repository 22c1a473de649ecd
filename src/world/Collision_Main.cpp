/*
 * Answers the sprite side of collision: which sprite supplies an instance's masks, which frame's
 * mask applies, and the instance's box in room pixels. MaskOf joins MaskSpriteOf and FrameMask to
 * fill a shape with the mask and the sprite origin, and InstanceBoundingBox places the sprite box
 * by origin, scale and angle.
 */
#include "world/Collision_Main.h"

#include <numbers>

#include "data/DataNew_Main.h"
#include "data/Sprite_Class.h"

// -----------------------------------------------------------------------------
// [SECTION] Sprite side

const CSprite* MaskSpriteOf(int32_t maskindex, int32_t spriteindex) {
    // A mask index of 0 or more is used even when it names no sprite; the sprite index is then not
    // tried.
    return GameData().sprites.Get(maskindex >= 0 ? maskindex : spriteindex);
}

bool HasShapeSprite(int32_t spriteindex, int32_t maskindex) {
    return GameData().sprites.Exists(spriteindex) || GameData().sprites.Exists(maskindex);
}

const TMask* FrameMask(const CSprite& s, double imageindex) {
    if (s.i_numb <= 0 || s.i_mask.empty()) return nullptr;
    if (!s.i_sepmasks) return &s.i_mask[0];
    // Reduced in reals so that any image index (huge, negative, NaN) stays in range.
    double f = std::fmod(std::floor(imageindex), double(s.i_numb));
    if (f < 0) f += s.i_numb;
    // A NaN index fails both compares and takes frame 0; for example, index -1.5 with 4 frames
    // floors to -2 and wraps to frame 2.
    size_t frame = f >= 0 && f < s.i_numb ? size_t(f) : 0;
    return frame < s.i_mask.size() ? &s.i_mask[frame] : nullptr;
}

bool MaskOf(int32_t maskindex, int32_t spriteindex, double imageindex, RShape& out) {
    const CSprite* s = MaskSpriteOf(maskindex, spriteindex);
    out.mask = s ? FrameMask(*s, imageindex) : nullptr;
    if (!out.mask) return false;
    out.at.xo = s->i_xorig;
    out.at.yo = s->i_yorig;
    return true;
}

TRect InstanceBoundingBox(const CSprite* s, double x, double y, double sx, double sy, double angle) {
    if (!s) return {-100000, -100000, -100000, -100000};
    const double L = s->i_bbox.Left, T = s->i_bbox.Top, R = s->i_bbox.Right, B = s->i_bbox.Bottom;
    const double xo = s->i_xorig, yo = s->i_yorig;
    TRect r;
    if (angle == 0) {
        r.Left = RoundInt((L - xo) * sx + x);
        // The +1 and -1 keep Right as the last covered pixel: with L=0, R=15, xo=0, sx=2 and x=10
        // the box runs from 10 to 41.
        r.Right = RoundInt((R - xo + 1) * sx + x - 1);
        r.Top = RoundInt((T - yo) * sy + y);
        r.Bottom = RoundInt((B - yo + 1) * sy + y - 1);
        // A negative scale mirrors the box, so the edges are put back in order.
        if (r.Right < r.Left) std::swap(r.Left, r.Right);
        if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
        return r;
    }
    // The axis-aligned box of the rotated, scaled rectangle: local (u, v) lands
    // at (x + cs*u + sn*v, y - sn*u + cs*v).
    const double xl = (std::min(L, R) - xo) * sx, xr = (std::max(L, R) - xo + 1) * sx - 1;
    const double yt = (std::min(T, B) - yo) * sy, yb = (std::max(T, B) - yo + 1) * sy - 1;
    const double a = angle * std::numbers::pi / 180.0, cs = std::cos(a), sn = std::sin(a);
    // Each term depends on one local axis alone, so the extremes over the four corners are the
    // sums of each term's own minimum or maximum.
    r.Left = RoundInt(x + std::min(cs * xl, cs * xr) + std::min(sn * yt, sn * yb));
    r.Right = RoundInt(x + std::max(cs * xl, cs * xr) + std::max(sn * yt, sn * yb));
    r.Top = RoundInt(y + std::min(cs * yt, cs * yb) - std::max(sn * xl, sn * xr));
    r.Bottom = RoundInt(y + std::max(cs * yt, cs * yb) - std::min(sn * xl, sn * xr));
    return r;
}
