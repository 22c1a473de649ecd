// Code_Value: the script value and the small conversions every script unit shares.
//
// An RValue is 16 bytes: a real and one word holding a handle to a shared,
// immutable text, with the value's kind in the word's low bit. A plain real has a
// null word, so it carries no text and copying it touches no counter; a text holds
// a counted reference, so copying it bumps the count and never allocates. The
// empty text is one shared, uncounted object.
//
// A text keeps the number that was in its slot, and a real may keep a text, but
// only where it is asked for by name (SetRealKeepingText): a comparison of two
// texts keeps the left one, a grid cell set to a real keeps its text, and the
// stored forms carry both parts back. Arithmetic in place on such a real (writing
// `val`) passes the text on; every other operation that makes a real drops it
// (SetReal), and the executor's numeric paths take only plain reals.
//
// Thread safety: the count is not atomic. Values are made, copied and dropped on
// the main thread; a helper thread may build values of its own and hand them over
// only through a join, and the shared empty text is never counted, so it may be
// used anywhere. An atomic count would cost every copy of a text for nothing.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

enum : int32_t { VALUE_REAL = 0, VALUE_STRING = 1 };

// The shared storage of a text; its `text` never changes while another value
// refers to it.
struct alignas(8) RTextRep {
    uint32_t refs;
    std::string text;
};
extern RTextRep g_emptyText;

struct RValue {
    double val = 0.0;

    RValue() = default;
    explicit RValue(double v) : val(v) {}
    explicit RValue(std::string s) : word_(Word(MakeRep(std::move(s)), true)) {}
    RValue(const RValue& o) : val(o.val), word_(o.word_) { Retain(word_); }
    RValue(RValue&& o) noexcept : val(o.val), word_(std::exchange(o.word_, 0)) {}
    ~RValue() { Release(word_); }
    RValue& operator=(const RValue& o) {
        val = o.val;
        if (word_ != o.word_) {  // also self-assignment, and the common real over real
            Retain(o.word_);
            Release(word_);
            word_ = o.word_;
        }
        return *this;
    }
    RValue& operator=(RValue&& o) noexcept {
        val = o.val;
        if (this != &o) {
            Release(word_);
            word_ = std::exchange(o.word_, 0);
        }
        return *this;
    }

    bool IsReal() const { return (word_ & kTextBit) == 0; }
    bool IsString() const { return (word_ & kTextBit) != 0; }
    // A real that keeps no text: what the numeric paths of the executor read.
    bool IsPlainReal() const { return word_ == 0; }
    int32_t Kind() const { return IsString() ? VALUE_STRING : VALUE_REAL; }
    // The text; empty for a real unless it kept one.
    const std::string& Text() const {
        const RTextRep* r = Rep(word_);
        return r ? r->text : g_emptyText.text;
    }

    // Makes the value a plain real.
    void SetReal(double v) {
        val = v;
        if (word_) {
            Release(word_);
            word_ = 0;
        }
    }
    // Makes the value a real that keeps the text it holds (see above).
    void SetRealKeepingText(double v) {
        val = v;
        word_ = Rep(word_) == &g_emptyText ? 0 : word_ & ~kTextBit;
    }
    // The real 0: what a fresh value and a routine's result start as.
    void Reset() { SetReal(0.0); }
    // Makes the value this text; `val` stays as it was.
    void SetString(std::string_view s);
    void SetString(std::string&& s);
    void SetString(const char* s) { SetString(std::string_view(s)); }
    // Appends to the text (in place when no other value shares it) and makes the
    // value a text; `val` stays as it was.
    void AppendText(std::string_view s);

  private:
    static constexpr uintptr_t kTextBit = 1;
    // The text handle and the kind bit.
    uintptr_t word_ = 0;

    static RTextRep* Rep(uintptr_t w) { return reinterpret_cast<RTextRep*>(w & ~kTextBit); }
    static uintptr_t Word(RTextRep* r, bool text) {
        return reinterpret_cast<uintptr_t>(r) | (text ? kTextBit : 0);
    }
    static bool Counted(const RTextRep* r) { return r && r != &g_emptyText; }
    static void Retain(uintptr_t w) {
        if (RTextRep* r = Rep(w); Counted(r)) ++r->refs;
    }
    static void Release(uintptr_t w) {
        if (RTextRep* r = Rep(w); Counted(r) && --r->refs == 0) Free(r);
    }
    // The text of this value when it is the only one holding it, else null.
    RTextRep* Unique() const {
        RTextRep* r = Rep(word_);
        return Counted(r) && r->refs == 1 ? r : nullptr;
    }
    void Adopt(RTextRep* r) {
        Release(word_);
        word_ = Word(r, true);
    }
    static RTextRep* MakeRep(std::string&& s);
    static void Free(RTextRep* r);
};
static_assert(sizeof(RValue) == 16, "a script value is a real and a text handle");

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
