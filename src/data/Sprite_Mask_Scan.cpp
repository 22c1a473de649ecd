// Sprite_Mask_Scan: the pixel scans of a placed mask (TMask).
//
// A room pixel maps to a mask cell through the instance's position, origin,
// scale and angle. Unscaled, unrotated masks take integer offsets and walk
// whole columns of the column-first grid; the others map every pixel, with the
// sine and cosine taken once per scan.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "data/Sprite_Mask.h"

namespace {
// Room point to mask cell for one scan.
class CellMapper {
  public:
    CellMapper(const TMask& m, const RMaskPlace& at) : m_mask(m), m_at(at) {
        const double a = -at.angle * std::numbers::pi / 180.0;
        m_cos = std::cos(a);
        m_sin = std::sin(a);
    }

    bool At(double px, double py) const {
        const double dx = px - m_at.X, dy = py - m_at.Y;
        const double cx = std::floor(m_at.xo + (dx * m_cos + dy * m_sin) / m_at.sx);
        const double cy = std::floor(m_at.yo + (dy * m_cos - dx * m_sin) / m_at.sy);
        // Written so that NaN (a zero scale) lands off the grid.
        if (!(cx >= 0 && cx < m_mask.i_w && cy >= 0 && cy < m_mask.i_h)) return false;
        return m_mask.Get(int(cx), int(cy));
    }

  private:
    const TMask& m_mask;
    const RMaskPlace& m_at;
    double m_cos, m_sin;
};

TRect Intersect(const TRect& a, const TRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

// The run of rows t..b (room pixels) of room column x on a plain mask, clipped to
// the grid; null when the column misses the grid or the run is empty.
const uint8_t* PlainColumn(const TMask& m, const RMaskPlace& at, int64_t x, int& t, int& b) {
    const int64_t cx = x - at.X + at.xo;
    if (cx < 0 || cx >= m.i_w) return nullptr;
    const int64_t offy = int64_t(at.yo) - at.Y;
    const int64_t ct = std::max<int64_t>(t + offy, 0), cb = std::min<int64_t>(b + offy, m.i_h - 1);
    if (ct > cb) return nullptr;
    t = int(ct - offy);
    b = int(cb - offy);
    return m.i_mask.data() + size_t(cx) * size_t(m.i_h) + size_t(ct);
}

bool AnySet(const uint8_t* cells, size_t n) {
    return std::memchr(cells, 1, n) != nullptr;
}
}  // namespace

bool TMask::CellAt(const RMaskPlace& at, double px, double py) const {
    return CellMapper(*this, at).At(px, py);
}

bool TMask::CollisionPoint(const TRect& /*box*/, const RMaskPlace& at, int px, int py) const {
    return CellAt(at, px, py);
}

bool TMask::CollisionRectangle(const TRect& box, const RMaskPlace& at, int l, int t, int r, int b) const {
    const TRect s = Intersect(box, {l, t, r, b});
    if (s.Left > s.Right || s.Top > s.Bottom) return false;
    if (at.Plain()) {
        for (int64_t x = s.Left; x <= s.Right; ++x) {
            int top = s.Top, bottom = s.Bottom;
            const uint8_t* col = PlainColumn(*this, at, x, top, bottom);
            if (col && AnySet(col, size_t(bottom - top) + 1)) return true;
        }
        return false;
    }
    const CellMapper map(*this, at);
    for (int64_t x = s.Left; x <= s.Right; ++x) {
        for (int64_t y = s.Top; y <= s.Bottom; ++y) {
            if (map.At(double(x), double(y))) return true;
        }
    }
    return false;
}

bool TMask::CollisionEllipse(const TRect& box, const RMaskPlace& at, int l, int t, int r, int b) const {
    // A flat ellipse has no inside to test: it is its rectangle.
    if (l == r || t == b) return CollisionRectangle(box, at, l, t, r, b);
    const TRect s = Intersect(box, {l, t, r, b});
    if (s.Left > s.Right || s.Top > s.Bottom) return false;
    const double cx = (double(l) + r) / 2, rx = (double(r) - l) / 2, cy = (double(t) + b) / 2,
                 ry = (double(b) - t) / 2;
    const bool plain = at.Plain();
    const CellMapper map(*this, at);
    for (int64_t x = s.Left; x <= s.Right; ++x) {
        const double ex = (double(x) - cx) / rx;
        for (int64_t y = s.Top; y <= s.Bottom; ++y) {
            const double ey = (double(y) - cy) / ry;
            if (ex * ex + ey * ey > 1) continue;
            if (plain) {
                const int64_t mx = x - at.X + at.xo, my = y - at.Y + at.yo;
                if (mx >= 0 && mx < i_w && my >= 0 && my < i_h && Get(int(mx), int(my))) return true;
            } else if (map.At(double(x), double(y))) {
                return true;
            }
        }
    }
    return false;
}

bool TMask::CollisionLine(const TRect& box, const RMaskPlace& at, int x1, int y1, int x2, int y2) const {
    if (x1 == x2 || y1 == y2) {
        return CollisionRectangle(box, at, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                  std::max(y1, y2));
    }
    const CellMapper map(*this, at);
    if (std::abs(int64_t(x2) - x1) < std::abs(int64_t(y2) - y1)) {
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const double run = (double(x2) - x1) / (double(y2) - y1);
        for (int64_t y = std::max(box.Top, y1); y <= std::min(box.Bottom, y2); ++y) {
            if (map.At(x1 + double(y - y1) * run, double(y))) return true;
        }
        return false;
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const double rise = (double(y2) - y1) / (double(x2) - x1);
    for (int64_t x = std::max(box.Left, x1); x <= int64_t(std::min(box.Right, x2)); ++x) {
        if (map.At(double(x), y1 + double(x - x1) * rise)) return true;
    }
    return false;
}

bool TMask::CollisionMask(const TRect& box, const RMaskPlace& at, const TMask& other, const TRect& obox,
                          const RMaskPlace& oat) const {
    const TRect s = Intersect(box, obox);
    if (s.Left > s.Right || s.Top > s.Bottom) return false;
    if (at.Plain() && oat.Plain()) {
        for (int64_t x = s.Left; x <= s.Right; ++x) {
            int t1 = s.Top, b1 = s.Bottom;
            const uint8_t* c1 = PlainColumn(*this, at, x, t1, b1);
            if (!c1) continue;
            int t2 = t1, b2 = b1;
            const uint8_t* c2 = PlainColumn(other, oat, x, t2, b2);
            if (!c2) continue;
            c1 += t2 - t1;  // both runs now start at room row t2
            for (int n = 0; n <= b2 - t2; ++n) {
                if (c1[n] & c2[n]) return true;
            }
        }
        return false;
    }
    const CellMapper m1(*this, at), m2(other, oat);
    for (int64_t x = s.Left; x <= s.Right; ++x) {
        for (int64_t y = s.Top; y <= s.Bottom; ++y) {
            if (m1.At(double(x), double(y)) && m2.At(double(x), double(y))) return true;
        }
    }
    return false;
}
