// Font_Class: a font resource (CFont): the glyph table and the coverage sheet.
// Font_Class.cpp holds the stored record; text drawing is added in its own unit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CStream;

class CFont {
  public:
    static constexpr int kVersion = 800;

    std::string s_name;
    int32_t s_size = 12;
    bool s_bold = false;
    bool s_italic = false;
    int32_t s_first = 32;
    int32_t s_last = 127;
    int32_t s_charset = 1;
    int32_t s_AntiAlias = 3;
    // Per character code 0..255: rectangle in the sheet and spacing.
    std::array<int32_t, 256> s_x{}, s_y{}, s_w{}, s_h{}, s_shift{}, s_offset{};
    int32_t s_bw = 0;
    int32_t s_bh = 0;
    std::vector<uint8_t> s_bytes;  // coverage 0..255, s_bw x s_bh, row by row
    int32_t s_FontHeight = -1;     // largest glyph height, -1 when none is positive

    int s_spr = -1;  // run time: sprite of a sprite font
    int s_tex = -1;  // run time: texture of the sheet

    void Clear() { *this = CFont(); }
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
    // The packed "range start" field: first character, character set, anti-alias level.
    int32_t PackedRangeStart() const;
    void UnpackRangeStart(int32_t v);
};
