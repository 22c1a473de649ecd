/*
 * Loads and saves a room record whose trailing fields depend on its version: 810 and later add
 * scales and a packed colour word to instances and tiles, and 811 adds an instance angle. Loading
 * keeps the stored version in r_version and saving writes it back, so each record is written in
 * the layout it was read in. Background layers and views are stored as counted runs, and an
 * optional size lookup turns a stretched layer's flag into scale factors.
 */
#include "data/Room_Class.h"

#include <cmath>

#include "core/Support_Stream.h"

namespace {
bool KnownVersion(int32_t v) {
    return v == 541 || v == 810 || v == 811;
}

// The colour word of instances and tiles: blend in the low 24 bits, alpha 0..255 above.
void SplitColour(int32_t word, int32_t& blend, double& alpha) {
    blend = word & 0xFFFFFF;
    // E.g. word 0x80FF0000 gives blend 0xFF0000 and alpha 128 / 255, about 0.502; the unsigned
    // cast keeps the shift from spreading the sign bit.
    alpha = double((uint32_t(word) >> 24) & 0xFF) / 255.0;
}

int32_t JoinColour(int32_t blend, double alpha) {
    // Alpha is clamped to 0..1 and rounded, so 0.5 becomes 128 and 1.7 becomes 255; blend bits
    // above the low 24 are dropped.
    uint32_t a = uint32_t(std::lround(std::fmin(std::fmax(alpha, 0.0), 1.0) * 255.0));
    return int32_t((uint32_t(blend) & 0xFFFFFFu) | (a << 24));
}
}  // namespace

bool CRoom::LoadFromStream(CStream& s, const BackgroundSize& backgroundSize) {
    Clear();
    r_version = s.ReadInteger();
    if (!KnownVersion(r_version)) return false;
    r_caption = s.ReadString();
    r_width = s.ReadInteger();
    r_height = s.ReadInteger();
    r_speed = s.ReadInteger();
    r_persistent = s.ReadBoolean();
    r_color = s.ReadInteger();
    int32_t flags = s.ReadInteger();
    r_showcolor = (flags & 1) != 0;
    // Bit 1 set means show the colour; bit 2 set means do not clear view backgrounds, so a cleared
    // bit gives true.
    r_clearViewBackground = (flags & 2) == 0;
    r_code = s.ReadString();

    int32_t layers = s.ReadInteger();
    // More than kLayers layers is malformed; fewer leaves the remaining layers at their defaults.
    if (layers > kLayers) return false;
    for (int i = 0; i < layers; ++i) {
        CBack& b = r_background[size_t(i)];
        b.visible = s.ReadBoolean();
        b.foreground = s.ReadBoolean();
        b.index = s.ReadInteger();
        b.x = s.ReadInteger();
        b.y = s.ReadInteger();
        b.htiled = s.ReadBoolean();
        b.vtiled = s.ReadBoolean();
        b.hspeed = s.ReadInteger();
        b.vspeed = s.ReadInteger();
        b.stretch = s.ReadBoolean();
        int w = 0, h = 0;
        // Scales are set only when a lookup is given, it finds the background and the size is
        // positive; e.g. a 640-wide room over a 320-wide background gives xscale 2.
        if (b.stretch && backgroundSize && backgroundSize(b.index, w, h)) {
            if (w > 0) b.xscale = double(r_width) / w;
            if (h > 0) b.yscale = double(r_height) / h;
        }
    }

    r_enableviews = s.ReadBoolean();
    int32_t views = s.ReadInteger();
    if (views > kViews) return false;
    for (int i = 0; i < views; ++i) {
        CView& v = r_view[size_t(i)];
        v.visible = s.ReadBoolean();
        // Thirteen integers in this fixed order; the view angle is not stored.
        for (int32_t* f : {&v.xview, &v.yview, &v.wview, &v.hview, &v.xport, &v.yport, &v.wport, &v.hport,
                           &v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.index}) {
            *f = s.ReadInteger();
        }
    }

    int32_t instances = s.ReadInteger();
    for (int32_t i = 0; i < instances; ++i) {
        RRoomInstance& in = r_instance.emplace_back();
        in.x = s.ReadInteger();
        in.y = s.ReadInteger();
        in.i_objectindex = s.ReadInteger();
        in.i_id = s.ReadInteger();
        in.i_initcode = s.ReadString();
        // Records older than 810 carry none of these, so such instances keep scale 1, blend
        // 0xFFFFFF and alpha 1.
        if (r_version >= 810) {
            in.i_imagescalex = s.ReadReal();
            in.i_imagescaley = s.ReadReal();
            SplitColour(s.ReadInteger(), in.i_imageblend, in.i_imagealpha);
        }
        if (r_version >= 811) in.i_imageangle = s.ReadReal();
    }

    int32_t tiles = s.ReadInteger();
    for (int32_t i = 0; i < tiles; ++i) {
        RTile& t = r_tile.emplace_back();
        t.x = s.ReadInteger();
        t.y = s.ReadInteger();
        t.index = s.ReadInteger();
        t.xo = s.ReadInteger();
        t.yo = s.ReadInteger();
        t.w = s.ReadInteger();
        t.h = s.ReadInteger();
        t.depth = s.ReadInteger();
        t.id = s.ReadInteger();
        if (r_version >= 810) {
            t.xscale = s.ReadReal();
            t.yscale = s.ReadReal();
            SplitColour(s.ReadInteger(), t.blend, t.alpha);
        }
    }
    return true;
}

void CRoom::SaveToStream(CStream& s) const {
    s.WriteInteger(r_version);
    s.WriteString(r_caption);
    s.WriteInteger(r_width);
    s.WriteInteger(r_height);
    s.WriteInteger(r_speed);
    s.WriteBoolean(r_persistent);
    s.WriteInteger(r_color);
    // Inverse of the flag decoding in loading, so both booleans round-trip.
    s.WriteInteger((r_showcolor ? 1 : 0) | (r_clearViewBackground ? 0 : 2));
    s.WriteString(r_code);

    // All eight layers and all eight views are always written, unused ones included, whatever
    // count was read.
    s.WriteInteger(kLayers);
    for (const CBack& b : r_background) {
        s.WriteBoolean(b.visible);
        s.WriteBoolean(b.foreground);
        s.WriteInteger(b.index);
        // Positions and speeds are doubles in memory and truncate to integers here.
        s.WriteInteger(int32_t(b.x));
        s.WriteInteger(int32_t(b.y));
        s.WriteBoolean(b.htiled);
        s.WriteBoolean(b.vtiled);
        s.WriteInteger(int32_t(b.hspeed));
        s.WriteInteger(int32_t(b.vspeed));
        s.WriteBoolean(b.stretch);
    }

    s.WriteBoolean(r_enableviews);
    s.WriteInteger(kViews);
    for (const CView& v : r_view) {
        s.WriteBoolean(v.visible);
        for (int32_t f : {v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport, v.hborder,
                          v.vborder, v.hspeed, v.vspeed, v.index}) {
            s.WriteInteger(f);
        }
    }

    s.WriteInteger(int32_t(r_instance.size()));
    for (const RRoomInstance& in : r_instance) {
        s.WriteInteger(in.x);
        s.WriteInteger(in.y);
        s.WriteInteger(in.i_objectindex);
        s.WriteInteger(in.i_id);
        s.WriteString(in.i_initcode);
        if (r_version >= 810) {
            s.WriteReal(in.i_imagescalex);
            s.WriteReal(in.i_imagescaley);
            s.WriteInteger(JoinColour(in.i_imageblend, in.i_imagealpha));
        }
        if (r_version >= 811) s.WriteReal(in.i_imageangle);
    }

    s.WriteInteger(int32_t(r_tile.size()));
    for (const RTile& t : r_tile) {
        // Same order as loading; tile visibility is not stored, and x, y and depth truncate.
        for (int32_t f :
             {int32_t(t.x), int32_t(t.y), t.index, t.xo, t.yo, t.w, t.h, int32_t(t.depth), t.id}) {
            s.WriteInteger(f);
        }
        if (r_version >= 810) {
            s.WriteReal(t.xscale);
            s.WriteReal(t.yscale);
            s.WriteInteger(JoinColour(t.blend, t.alpha));
        }
    }
}
