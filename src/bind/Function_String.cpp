// Function_String
//
// Values hold UTF-8. Text positions of string_pos, string_copy, string_char_at
// and string_delete count UTF-16 code units, as the system counts them; they are
// mapped onto the UTF-8 bytes by walking the text, so no UTF-16 copy is made and
// bytes that are not valid UTF-8 (ansi_char builds such texts) pass through
// untouched, each counting as one unit. A range edge that falls inside a
// character outside the Basic Multilingual Plane (two units) turns that half
// into U+FFFD, as a lone surrogate converts. string_length counts characters;
// string_byte_*, string_insert and ord work on bytes.
//
// [SECTION] UTF-8 walking
// [SECTION] Conversions (real, string, string_format, chr, ansi_char, ord)
// [SECTION] Case mapping
// [SECTION] Registration
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <stdexcept>

#include "bind/Function_Register.h"
#include "bind/Function_Support.h"

//-----------------------------------------------------------------------------
// [SECTION] UTF-8 walking
//-----------------------------------------------------------------------------
namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Bytes of the sequence at s[i]: a whole valid sequence, or 1 for a byte that
// does not start one (the same acceptance as the UTF-16 conversion of values).
size_t SeqLen(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    size_t extra;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF)
        extra = 1, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        extra = 2, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        extra = 3, cp = c & 0x07;
    else
        return 1;
    if (i + extra >= s.size()) return 1;
    for (size_t k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 1;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 1;
    return extra + 1;
}

// UTF-16 units of a sequence of `len` bytes.
inline int64_t Units(size_t len) {
    return len == 4 ? 2 : 1;
}

int64_t CountCharacters(std::string_view s) {
    int64_t n = 0;
    for (size_t i = 0; i < s.size(); i += SeqLen(s, i)) ++n;
    return n;
}

// UTF-16 units before byte offset `end`.
int64_t UnitsBefore(std::string_view s, size_t end) {
    int64_t n = 0;
    for (size_t i = 0; i < end; i += SeqLen(s, i)) n += Units(SeqLen(s, i));
    return n;
}

// The text with units [from, to) kept (keepInside) or removed (!keepInside).
// Walking stops as soon as the rest is known to be wholly kept or dropped.
std::string FilterUnits(std::string_view s, int64_t from, int64_t to, bool keepInside) {
    std::string out;
    int64_t pos = 0;
    size_t i = 0, run = 0;  // s[run, i) is kept and not yet appended
    while (i < s.size() && pos < to) {
        size_t len = SeqLen(s, i);
        int64_t u = Units(len);
        int64_t inside = std::max<int64_t>(0, std::min(pos + u, to) - std::max(pos, from));
        int64_t kept = keepInside ? inside : u - inside;
        if (kept != u) {
            out.append(s.substr(run, i - run));
            if (kept > 0) out.append(kReplacement);
            run = i + len;
        }
        pos += u;
        i += len;
    }
    out.append(s.substr(run, i - run));
    if (!keepInside) out.append(s.substr(i));
    return out;
}

// string_copy: a start below 1 counts as 1; the count is clipped to the text.
std::string CopyText(std::string_view s, int64_t index, int64_t count) {
    if (count <= 0) return {};
    int64_t from = std::max<int64_t>(index, 1) - 1;
    return FilterUnits(s, from, from + count, true);
}

// string_delete: nothing unless the start lies within the text and count > 0.
std::string DeleteText(std::string_view s, int64_t index, int64_t count) {
    if (index < 1 || count <= 0) return std::string(s);
    return FilterUnits(s, index - 1, index - 1 + count, false);
}

std::string InsertText(std::string_view what, std::string_view into, int64_t pos) {
    size_t at = static_cast<size_t>(std::clamp<int64_t>(pos, 1, static_cast<int64_t>(into.size()) + 1) - 1);
    std::string out;
    out.reserve(what.size() + into.size());
    out.append(into.substr(0, at)).append(what).append(into.substr(at));
    return out;
}

double FindText(std::string_view what, std::string_view in) {
    if (what.empty()) return 0;
    size_t at = in.find(what);
    return at == std::string_view::npos ? 0 : static_cast<double>(UnitsBefore(in, at) + 1);
}

double CountText(std::string_view what, std::string_view in) {
    if (what.empty()) return 0;
    double n = 0;
    for (size_t at = in.find(what); at != std::string_view::npos; at = in.find(what, at + what.size())) ++n;
    return n;
}

// Replaces the first (or every) occurrence; the size of the result is checked
// before it is built. An empty pattern leaves the text unchanged.
void ReplaceText(RValue& r, std::string_view s, std::string_view from, std::string_view to, bool all,
                 const char* name) {
    if (from.empty()) {
        r.SetString(s);
        return;
    }
    double hits = all ? CountText(from, s) : (s.find(from) != std::string_view::npos ? 1 : 0);
    double size = static_cast<double>(s.size()) + hits * (static_cast<double>(to.size()) - from.size());
    if (!CheckTextSize(size, name)) return;
    std::string out;
    out.reserve(static_cast<size_t>(size));
    size_t start = 0;
    for (size_t at = s.find(from); at != std::string_view::npos; at = s.find(from, start)) {
        out.append(s.substr(start, at - start)).append(to);
        start = at + from.size();
        if (!all) break;
    }
    out.append(s.substr(start));
    r.SetString(out);
}

void RepeatText(RValue& r, std::string_view s, int64_t count) {
    if (count <= 0 || s.empty()) {
        r.SetString("");
        return;
    }
    if (!CheckTextSize(static_cast<double>(s.size()) * static_cast<double>(count), "string_repeat")) return;
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) out.append(s);
    r.SetString(out);
}

template <typename Keep>
std::string KeepBytes(std::string_view s, Keep keep) {
    std::string out;
    for (char c : s)
        if (keep(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}
bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

uint32_t DecodeSeq(std::string_view s, size_t i, size_t len) {
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t cp = static_cast<unsigned char>(s[i]) & kLeadMask[len];
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Conversions
//-----------------------------------------------------------------------------
namespace {
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// A decimal number: optional sign, digits with an optional '.', at least one
// digit, an optional exponent. Nothing else (no hexadecimal, INF or NAN).
bool IsDecimal(std::string_view t) {
    size_t i = 0, n = t.size(), digits = 0;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    while (i < n && IsDigit(t[i])) ++i, ++digits;
    if (i < n && t[i] == '.')
        for (++i; i < n && IsDigit(t[i]); ++i) ++digits;
    if (digits == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < n && IsDigit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == n;
}

void TextToReal(RValue& r, std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    std::string t(text.substr(b, e - b));
    if (t.empty()) return;
    if (!IsDecimal(t)) {
        FunctionError("real");
        return;
    }
    errno = 0;
    double v = std::strtod(t.c_str(), nullptr);
    if (std::isinf(v)) {
        FunctionError("real");
        return;
    }
    r.SetReal(v);
}

// Fixed notation with `decimals` (0..18) digits; beyond 18 significant digits the
// exponent form. Then padded with spaces on the left to `total` characters.
void FormatReal(RValue& r, double x, int64_t total, int64_t decimals) {
    if (!CheckTextSize(static_cast<double>(total), "string_format")) return;
    int d = static_cast<int>(std::clamp<int64_t>(decimals, 0, 18));
    char buf[400];
    if (!std::isfinite(x))
        std::snprintf(buf, sizeof buf, "%s", std::isnan(x) ? "NAN" : (x > 0 ? "INF" : "-INF"));
    else if (std::fabs(x) >= 1e18)
        std::snprintf(buf, sizeof buf, "%.*E", 17, x);
    else
        std::snprintf(buf, sizeof buf, "%.*f", d, x);
    std::string out = buf;
    if (total > static_cast<int64_t>(out.size())) out.insert(0, static_cast<size_t>(total) - out.size(), ' ');
    r.SetString(out);
}

// The system's ANSI code page (Windows-1252) to Unicode; bytes it leaves undefined
// map to the code point of the same number, as the system converts them.
uint32_t AnsiToUnicode(unsigned char c) {
    static constexpr uint16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                         0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    return c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c;
}

std::string Chr(int32_t code) {
    std::string out;
    AppendUtf8(out, AnsiToUnicode(static_cast<unsigned char>(code & 0xFF)));
    return out;
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Case mapping
//-----------------------------------------------------------------------------
namespace {
// Unicode case mapping from a UTF-8 C locale; ASCII alone when none is installed.
const std::ctype<wchar_t>* CaseFacet() {
    static const std::ctype<wchar_t>* facet = []() -> const std::ctype<wchar_t>* {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            try {
                static const std::locale loc(name);
                return &std::use_facet<std::ctype<wchar_t>>(loc);
            } catch (const std::exception&) {
            }
        }
        return nullptr;
    }();
    return facet;
}

std::string MapCase(std::string_view s, bool upper) {
    const std::ctype<wchar_t>* facet = CaseFacet();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t len = SeqLen(s, i);
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (upper && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
            if (!upper && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
            out.push_back(static_cast<char>(c));
        } else if (len == 1 || !facet) {
            out.append(s.substr(i, len));
        } else {
            wchar_t w = static_cast<wchar_t>(DecodeSeq(s, i, len));
            wchar_t m = upper ? facet->toupper(w) : facet->tolower(w);
            AppendUtf8(out, static_cast<uint32_t>(m));
        }
        i += len;
    }
    return out;
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Registration
//-----------------------------------------------------------------------------
void RegisterStringFunctions() {
    AddFunctions({
        {"real",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             if (a[0].IsReal())
                 r.SetReal(a[0].val);
             else
                 TextToReal(r, a[0].Text());
         },
         1},
        {"string", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetString(ValueToText(a[0])); }, 1},
        {"string_format",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             if (a[0].IsString())
                 r.SetString(a[0].Text());
             else
                 FormatReal(r, a[0].val, ArgCount(a, 1), ArgCount(a, 2));
         },
         3},
        {"chr", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetString(Chr(ArgInt(a, 0))); }, 1},
        {"ansi_char",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             const char c = static_cast<char>(ArgInt(a, 0) & 0xFF);
             r.SetString(std::string_view(&c, 1));
         },
         1},
        {"ord",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             std::string_view t = ArgText(a, 0);
             r.SetReal(t.empty() ? 0 : static_cast<unsigned char>(t[0]));
         },
         1},
        {"string_length",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(static_cast<double>(CountCharacters(ArgText(a, 0))));
         },
         1},
        {"string_byte_length",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(static_cast<double>(ArgText(a, 0).size())); },
         1},
        {"string_byte_at",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             std::string_view t = ArgText(a, 0);
             int64_t pos = ArgCount(a, 1);
             if (pos >= 1 && pos <= static_cast<int64_t>(t.size()))
                 r.SetReal(static_cast<unsigned char>(t[static_cast<size_t>(pos - 1)]));
         },
         2},
        {"string_pos",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(FindText(ArgText(a, 0), ArgText(a, 1))); }, 2},
        {"string_copy",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetString(CopyText(ArgText(a, 0), ArgCount(a, 1), ArgCount(a, 2)));
         },
         3},
        {"string_char_at",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             int64_t i = ArgCount(a, 1);
             r.SetString(i >= 1 ? CopyText(ArgText(a, 0), i, 1) : std::string());
         },
         2},
        {"string_delete",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetString(DeleteText(ArgText(a, 0), ArgCount(a, 1), ArgCount(a, 2)));
         },
         3},
        {"string_insert",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             std::string_view what = ArgText(a, 0), into = ArgText(a, 1);
             if (CheckTextSize(static_cast<double>(what.size()) + into.size(), "string_insert"))
                 r.SetString(InsertText(what, into, ArgCount(a, 2)));
         },
         3},
        {"string_lower",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetString(MapCase(ArgText(a, 0), false)); }, 1},
        {"string_upper",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetString(MapCase(ArgText(a, 0), true)); }, 1},
        {"string_repeat",
         [](RValue& r, RInst, RInst, int, RArgs a) { RepeatText(r, ArgText(a, 0), ArgCount(a, 1)); }, 2},
        {"string_letters",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetString(KeepBytes(ArgText(a, 0), IsLetter)); }, 1},
        {"string_digits",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetString(KeepBytes(ArgText(a, 0), IsDigit)); }, 1},
        {"string_lettersdigits",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetString(KeepBytes(ArgText(a, 0), [](unsigned char c) { return IsLetter(c) || IsDigit(c); }));
         },
         1},
        {"string_replace",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             ReplaceText(r, ArgText(a, 0), ArgText(a, 1), ArgText(a, 2), false, "string_replace");
         },
         3},
        {"string_replace_all",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             ReplaceText(r, ArgText(a, 0), ArgText(a, 1), ArgText(a, 2), true, "string_replace_all");
         },
         3},
        {"string_count",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(CountText(ArgText(a, 0), ArgText(a, 1))); },
         2},
    });
}
