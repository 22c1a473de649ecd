// Game data written byte by byte from the record layouts, without the
// records' own writers, so the readers are checked against the format itself.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "core/Support_Stream.h"

struct Bytes {
    CStream s;
    Bytes& I(int32_t v) {
        s.WriteInteger(v);
        return *this;
    }
    Bytes& Is(std::initializer_list<int32_t> vs) {
        for (int32_t v : vs) s.WriteInteger(v);
        return *this;
    }
    Bytes& B(bool v) {
        s.WriteInteger(v ? 1 : 0);
        return *this;
    }
    Bytes& S(const std::string& v) {
        s.WriteString(v);
        return *this;
    }
    Bytes& R(double v) {
        s.WriteReal(v);
        return *this;
    }
    Bytes& Raw(const std::vector<uint8_t>& v) {
        s.WriteBytes(v.data(), v.size());
        return *this;
    }
    Bytes& Block(const Bytes& b) {
        s.WriteStream(b.s);
        return *this;
    }
    Bytes& BlockC(const Bytes& b) {
        s.WriteStreamC(b.s);
        return *this;
    }
    CStream Done() {
        CStream out(s.Bytes());
        return out;
    }
};

// A kind A entry: a compressed block with exists, name and the record.
inline Bytes& EntryA(Bytes& section, const std::string& name, const Bytes& record) {
    Bytes e;
    e.B(true).S(name).Raw(record.s.Bytes());
    return section.BlockC(e);
}
inline Bytes& EmptyEntry(Bytes& section) {
    Bytes e;
    e.B(false);
    return section.BlockC(e);
}

// The sixteen sections with their versions; each body defaults to "no entries"
// (room order: one room, id 0). `bodies` replaces the body (after the version)
// of the section at that order number (1..16); `versions` replaces a version.
inline CStream SectionsBlock(const std::map<int, Bytes>& bodies,
                             const std::map<int, int32_t>& versions = {}) {
    static const int32_t kVersion[17] = {0,   700, 800, 800, 800, 800, 800, 800, 800,
                                         800, 800, 800, 800, 800, 800, 500, 700};
    Bytes out;
    out.I(2).I(11).I(22);  // two skipped integers
    out.I(0);              // reserved
    out.I(4242);           // game id
    out.Raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    for (int order = 1; order <= 16; ++order) {
        auto v = versions.find(order);
        out.I(v != versions.end() ? v->second : kVersion[order]);
        auto b = bodies.find(order);
        if (b != bodies.end()) {
            out.Raw(b->second.s.Bytes());
        } else if (order == 12) {
            out.I(0).I(100000).I(10000000);
        } else if (order == 14) {
            Bytes info;
            info.I(0xFFFFFF)
                .B(false)
                .S("")
                .Is({-1, -1, 600, 400})
                .B(true)
                .B(true)
                .B(false)
                .B(true)
                .Block(Bytes());
            out.BlockC(info);
        } else if (order == 16) {
            out.I(1).I(0);
        } else {
            out.I(0);
        }
    }
    return out.Done();
}

// A frame bitmap record of w x h pixels all set to `argb`.
inline Bytes BitmapRecord(int w, int h, uint32_t argb) {
    Bytes b;
    b.I(800).I(w).I(h);
    if (w * h > 0) {
        Bytes px;
        for (int i = 0; i < w * h; ++i) px.I(int32_t(argb));
        b.Block(px);
    }
    return b;
}

// A mask record of w x h with every cell `set`, box stored Left, Right, Bottom, Top.
inline Bytes MaskRecord(int w, int h, int l, int t, int r, int bt, bool set) {
    Bytes m;
    m.I(800).I(w).I(h).I(l).I(r).I(bt).I(t);
    for (int i = 0; i < w * h; ++i) m.B(set);
    return m;
}
