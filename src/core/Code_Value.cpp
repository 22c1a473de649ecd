/*
 * Holds the out-of-line parts of RValue's shared text storage, the display text of reals, and the
 * UTF-8/UTF-16 conversions. The text setters reuse a value's rep in place when it is the only
 * holder. Otherwise they build a new counted rep and release the old one, and any empty text maps
 * to the one shared g_emptyText. CompareUtf16Order lets texts stored as UTF-8 sort as their UTF-16
 * forms would.
 */
#include "core/Code_Value.h"

#include <cstdio>
#include <cstring>

// Its count never changes, since Counted excludes it; 1 is only its starting value.
RTextRep g_emptyText{1, {}};

RTextRep* RValue::MakeRep(std::string&& s) {
    // Every empty text maps to the shared uncounted rep, so an empty string allocates nothing.
    if (s.empty()) return &g_emptyText;
    return new RTextRep{1, std::move(s)};
}

void RValue::Free(RTextRep* r) {
    delete r;
}

void RValue::SetString(std::string_view s) {
    // The text is changed in place only when no other value refers to the rep, so shared text
    // never changes. The kind bit is set because a real may have kept this rep.
    if (RTextRep* own = Unique(); own && !s.empty()) {
        own->text.assign(s.data(), s.size());  // assign copes with s viewing own->text
        word_ |= kTextBit;
        return;
    }
    // The copy is built before Adopt releases the old rep, so s may view the text being replaced.
    Adopt(MakeRep(std::string(s)));
}

void RValue::SetString(std::string&& s) {
    Adopt(MakeRep(std::move(s)));
}

void RValue::AppendText(std::string_view s) {
    if (RTextRep* own = Unique()) {
        own->text.append(s.data(), s.size());  // append copes with s viewing own->text
        word_ |= kTextBit;
        return;
    }
    // A shared text is copied into a new string first; a plain real contributes an empty text, so
    // the result is just s.
    std::string joined;
    joined.reserve(Text().size() + s.size());
    joined.append(Text()).append(s);
    SetString(std::move(joined));
}

std::string RealToText(double r) {
    // Whole numbers within int64 print as integers: 3.0 gives "3" and -0.0 gives "0". NaN fails
    // whole == r and the infinities fail the range test, so both reach the checks below.
    double whole = std::nearbyint(r);
    if (whole == r && whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)
        return std::to_string(static_cast<int64_t>(whole));
    if (std::isnan(r)) return "NAN";
    if (std::isinf(r)) return r > 0 ? "INF" : "-INF";
    char buf[64];
    // Fixed notation with two decimals while the integer part fits in ten digits;
    // beyond that ten significant digits in exponent form.
    if (std::fabs(r) < 1e10) {
        std::snprintf(buf, sizeof buf, "%.2f", r);
    } else {
        // For example, 12345678901.5 prints as 1.234567890E+10 and is trimmed to 1.23456789E+10.
        std::snprintf(buf, sizeof buf, "%.9E", r);
        // Trim trailing zeros of the mantissa: 1.500000000E+12 -> 1.5E+12.
        char* e = std::strchr(buf, 'E');
        char* m = e;
        while (m > buf && m[-1] == '0') --m;
        if (m > buf && m[-1] == '.') --m;
        std::memmove(m, e, std::strlen(e) + 1);
    }
    return buf;
}

std::string ValueToText(const RValue& v) {
    return v.IsString() ? v.Text() : RealToText(v.val);
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // Each input byte yields at most one UTF-16 unit, so s.size() is an upper bound.
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F, extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F, extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07, extra = 3;
        } else {
            // Invalid leads here are C0 and C1 (which only start overlong forms), F5 and above,
            // and stray continuation bytes 80..BF.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (i + extra >= n) {  // truncated sequence
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Two-byte overlongs are already excluded by the C2 lead minimum; this test catches the
        // three- and four-byte ones and code points above U+10FFFF.
        bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF));
        if (!ok || overlong || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // A bad sequence costs one U+FFFD and moves on one byte, so each of its continuation
            // bytes then becomes U+FFFD too.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += extra + 1;
        // For example, U+1F600 minus 0x10000 is 0xF600, which gives D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Expects cp at most 0x10FFFF; for example, U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        // Only a high surrogate followed by a low one combines; a lone surrogate of either kind
        // becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

int CompareUtf16Order(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        // UTF-8 orders by code point; UTF-16 puts surrogate pairs (4-byte sequences,
        // lead F0..F4) before U+E000..U+FFFF (leads EE, EF). The first differing byte
        // of two valid texts is always a lead byte when the leads differ.
        bool xs = x >= 0xF0, ys = y >= 0xF0;
        // For example, U+FF01 (lead EF) against U+1F600 (lead F0) returns 1, the reverse of their
        // byte order.
        if (xs != ys && (xs ? (y == 0xEE || y == 0xEF) : (x == 0xEE || x == 0xEF))) return xs ? -1 : 1;
        return x < y ? -1 : 1;
    }
    // When the texts are equal up to the shorter length, the shorter text sorts first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
