// Code_Value: the script value and the small conversions every script unit shares.
//
// An RValue is a real or a text. Both payloads always exist and `kind` alone says
// which one counts: operations that produce a real write `kind` and `val` and leave
// `str` as it was in the slot they write into (comparisons in place rely on this).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

enum : int32_t { VALUE_REAL = 0, VALUE_STRING = 1 };

struct RValue {
    int32_t kind = VALUE_REAL;
    double val = 0.0;
    std::string str;

    RValue() = default;
    explicit RValue(double v) : val(v) {}
    explicit RValue(std::string s) : kind(VALUE_STRING), str(std::move(s)) {}

    bool IsReal() const { return kind == VALUE_REAL; }
    bool IsString() const { return kind == VALUE_STRING; }
    void SetReal(double v) {
        kind = VALUE_REAL;
        val = v;
    }
    // Real with an empty text: what a fresh value and a routine's result start as.
    void Reset() {
        kind = VALUE_REAL;
        val = 0.0;
        str.clear();
    }
    void SetString(std::string_view s) {
        kind = VALUE_STRING;
        str.assign(s.data(), s.size());
    }
};

// Copies every field; skips the text copy when both texts are empty (the common
// case for reals), so copying a real never touches the allocator.
inline void CopyValue(RValue& dst, const RValue& src) {
    dst.kind = src.kind;
    dst.val = src.val;
    if (!(dst.str.empty() && src.str.empty())) dst.str = src.str;
}

// Truth of a condition: a real is true at 0.5 and above.
inline bool IsTrue(double v) {
    return v >= 0.5;
}

// Round to nearest, ties to even, into a signed 64-bit integer. NaN and values out
// of range give INT64_MIN (the processor's "integer indefinite"), never undefined
// behaviour.
inline int64_t RoundInt64(double v) {
    // Adding and removing 1.5 * 2^52 rounds half to even in the default rounding
    // mode without a library call; larger magnitudes are already whole.
    if (v > -2251799813685248.0 && v < 2251799813685248.0)
        return static_cast<int64_t>((v + 6755399441055744.0) - 6755399441055744.0);
    double r = std::nearbyint(v);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(r);
}
// The same, narrowed to 32 bits by keeping the low word.
inline int32_t RoundInt(double v) {
    return static_cast<int32_t>(static_cast<uint32_t>(RoundInt64(v)));
}

// Truth of a value stored into a Boolean built-in variable: the rounded number
// is 1 or more, so 0.5 (which rounds to 0) is false, unlike IsTrue.
inline bool IsTrueRounded(double v) {
    return RoundInt64(v) > 0;
}

// Display text of a value (drawing, messages, error texts).
std::string ValueToText(const RValue& v);
std::string RealToText(double r);

// UTF-8 <-> UTF-16 at the script boundary. Invalid UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, uint32_t cp);

// Ordinal comparison of two UTF-8 texts as their UTF-16 forms would compare:
// negative, zero or positive.
int CompareUtf16Order(std::string_view a, std::string_view b);
