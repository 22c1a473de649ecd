/*
 * Reads and writes a font record: name, size, style, a packed range start, the last character, six
 * metrics for each of 256 characters, and the glyph sheet with its width and height. The range
 * start integer packs the first character, the charset and the anti-alias level; UnpackRangeStart
 * and PackedRangeStart convert between the two forms.
 */
#include "data/Font_Class.h"

#include "core/Support_Stream.h"

// For example 0x02010020 unpacks to first 0x20, charset 1 and anti-alias 2 - 1 = 1; a zero charset
// byte means 1, and a zero top byte means level 3.
void CFont::UnpackRangeStart(int32_t v) {
    uint32_t u = uint32_t(v);
    s_charset = 1;
    s_AntiAlias = 3;
    if ((u & 0xFF0000u) != 0) s_charset = int32_t((u >> 16) & 0xFF);
    if (u > 0xFFFFFFu) s_AntiAlias = int32_t(u >> 24) - 1;
    s_first = int32_t(u & 0xFFFF);
}

int32_t CFont::PackedRangeStart() const {
    uint32_t v = uint32_t(s_first) & 0xFFFF;
    v |= (uint32_t(s_charset) & 0xFF) << 16;
    // Level 3 is what a cleared top byte reads as, so it is stored as 0.
    if (s_AntiAlias != 3) v |= (uint32_t(s_AntiAlias + 1) & 0xFF) << 24;
    return int32_t(v);
}

bool CFont::LoadFromStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    s_name = s.ReadString();
    s_size = s.ReadInteger();
    s_bold = s.ReadBoolean();
    s_italic = s.ReadBoolean();
    UnpackRangeStart(s.ReadInteger());
    s_last = s.ReadInteger();
    // The font height is the tallest glyph's height; when no glyph has a positive height it stays
    // -1.
    s_FontHeight = -1;
    for (int c = 0; c < 256; ++c) {
        s_x[c] = s.ReadInteger();
        s_y[c] = s.ReadInteger();
        s_w[c] = s.ReadInteger();
        s_h[c] = s.ReadInteger();
        s_shift[c] = s.ReadInteger();
        s_offset[c] = s.ReadInteger();
        if (s_h[c] > s_FontHeight) s_FontHeight = s_h[c];
    }
    if (s_FontHeight <= 0) s_FontHeight = -1;
    s_bw = s.ReadInteger();
    s_bh = s.ReadInteger();
    auto sheet = s.ReadStream();
    s_bytes = std::move(sheet->Bytes());
    // Text drawing indexes the sheet by s_bw and s_bh; a sheet of another size is malformed.
    if (s_bw < 0 || s_bh < 0 || uint64_t(s_bw) * uint64_t(s_bh) != s_bytes.size()) return false;
    return true;
}

void CFont::SaveToStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteString(s_name);
    s.WriteInteger(s_size);
    s.WriteBoolean(s_bold);
    s.WriteBoolean(s_italic);
    s.WriteInteger(PackedRangeStart());
    s.WriteInteger(s_last);
    for (int c = 0; c < 256; ++c) {
        s.WriteInteger(s_x[c]);
        s.WriteInteger(s_y[c]);
        s.WriteInteger(s_w[c]);
        s.WriteInteger(s_h[c]);
        s.WriteInteger(s_shift[c]);
        s.WriteInteger(s_offset[c]);
    }
    s.WriteInteger(s_bw);
    s.WriteInteger(s_bh);
    s.WriteStream(CStream(s_bytes));
}
