// Function_Bind: the argument and result conversions every binding unit shares.
//
// A binding unit turns engine routines (plain C++ in src/graphics, src/world)
// into built-in functions. Most rows need nothing but conversion, so
// `Bind<Routine>` builds the TRoutine from the routine's own signature:
//
//     {"file_bin_open", Bind<FileBinOpen>, 2},   // (string_view, int) -> int
//
// Parameter types say how each argument is read:
//   int / int32_t   rounded half to even into 64 bits, then the low 32 bits (ArgInt)
//   int64_t         rounded half to even, saturated to the 64-bit range (NaN: INT64_MIN)
//   uint8_t         the low 8 bits of the rounded value
//   double          the real part as it is
//   bool            true at 0.5 or more
//   std::string_view, const std::string&   the text part as it is
//   const RValue&   the value itself
// Results: void leaves the real 0, bool gives 1 or 0, every number a real,
// std::string a text, RValue a copy.
//
// Arguments past the count the caller supplied read as a fresh real 0, so a
// routine never reads outside the caller's array.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bind/Function_Support.h"
#include "core/Code_Value.h"
#include "script/Code_Function.h"

//---- Single conversions -------------------------------------------------------
inline int64_t ArgInt64(const RValue& v) {
    const double x = v.val;
    if (!(x == x)) return std::numeric_limits<int64_t>::min();
    if (x >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (x <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return RoundInt64(x);
}

inline bool ArgBool(const RValue& v) {
    return IsTrue(v.val);
}

// The argument at `i`, or a real 0 when the caller supplied fewer.
inline const RValue& ArgAt(int argc, const RValue* args, int i) {
    static const RValue kNone;
    return i < argc ? args[i] : kNone;
}

inline void SetBool(RValue& result, bool b) {
    result.SetReal(b ? 1.0 : 0.0);
}

//---- Bind<F> and BindMethod<M> ---------------------------------------------------
namespace bindimpl {
template <class T>
struct Arg;
template <>
struct Arg<int32_t> {
    static int32_t Get(const RValue& v) { return ArgInt(v); }
};
template <>
struct Arg<int64_t> {
    static int64_t Get(const RValue& v) { return ArgInt64(v); }
};
template <>
struct Arg<uint8_t> {
    static uint8_t Get(const RValue& v) { return static_cast<uint8_t>(RoundInt64(v.val) & 0xFF); }
};
template <>
struct Arg<double> {
    static double Get(const RValue& v) { return v.val; }
};
template <>
struct Arg<bool> {
    static bool Get(const RValue& v) { return ArgBool(v); }
};
template <>
struct Arg<std::string_view> {
    static std::string_view Get(const RValue& v) { return v.Text(); }
};
template <>
struct Arg<std::string> {
    static const std::string& Get(const RValue& v) { return v.Text(); }
};
template <>
struct Arg<RValue> {
    static const RValue& Get(const RValue& v) { return v; }
};

inline void SetResult(RValue& r, bool b) {
    SetBool(r, b);
}
inline void SetResult(RValue& r, int32_t x) {
    r.SetReal(x);
}
inline void SetResult(RValue& r, uint32_t x) {
    r.SetReal(x);
}
inline void SetResult(RValue& r, int64_t x) {
    r.SetReal(static_cast<double>(x));
}
inline void SetResult(RValue& r, double x) {
    r.SetReal(x);
}
inline void SetResult(RValue& r, std::string&& s) {
    r.SetString(std::move(s));
}
inline void SetResult(RValue& r, const RValue& v) {
    r = v;
}

// The parameters after the first one or two (self, other).
template <class T>
struct DropOne;
template <class A, class... Rest>
struct DropOne<std::tuple<A, Rest...>> {
    using type = std::tuple<Rest...>;
};
template <class T>
struct DropTwo;
template <class A, class B, class... Rest>
struct DropTwo<std::tuple<A, B, Rest...>> {
    using type = std::tuple<Rest...>;
};

template <class F>
struct Signature;
template <class R, class... P>
struct Signature<R (*)(P...)> {
    using Ret = R;
    using Params = std::tuple<std::remove_cvref_t<P>...>;
    using Object = void;
};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...)> {
    using Ret = R;
    using Params = std::tuple<std::remove_cvref_t<P>...>;
    using Object = C;
};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const> {
    using Ret = R;
    using Params = std::tuple<std::remove_cvref_t<P>...>;
    using Object = C;
};

// Calls `f` with arguments `first`, `first + 1`, ... converted to its parameters.
template <class Params, int first, class Call, size_t... I>
decltype(auto) Apply(Call&& f, [[maybe_unused]] int argc, [[maybe_unused]] const RValue* args,
                     std::index_sequence<I...>) {
    return f(Arg<std::tuple_element_t<I, Params>>::Get(ArgAt(argc, args, first + static_cast<int>(I)))...);
}

template <class Params, int first, class Call>
void CallInto(RValue& result, Call&& f, int argc, const RValue* args) {
    constexpr auto seq = std::make_index_sequence<std::tuple_size_v<Params>>();
    using Ret = decltype(Apply<Params, first>(f, argc, args, seq));
    if constexpr (std::is_void_v<Ret>) {
        Apply<Params, first>(f, argc, args, seq);
    } else {
        SetResult(result, Apply<Params, first>(f, argc, args, seq));
    }
}
}  // namespace bindimpl

// A free routine as a built-in: arguments 0.. are its parameters.
template <auto F>
void Bind(RValue& result, CInstance*, CInstance*, int argc, const RValue* args) {
    using S = bindimpl::Signature<decltype(F)>;
    bindimpl::CallInto<typename S::Params, 0>(
        result, [](auto&&... p) -> decltype(auto) { return F(std::forward<decltype(p)>(p)...); }, argc, args);
}

// The same for a routine whose own result the built-in does not give (the
// built-in's result stays the real 0).
template <auto F>
void BindNoResult(RValue&, CInstance*, CInstance*, int argc, const RValue* args) {
    using S = bindimpl::Signature<decltype(F)>;
    RValue ignored;
    bindimpl::CallInto<typename S::Params, 0>(
        ignored, [](auto&&... p) -> decltype(auto) { return F(std::forward<decltype(p)>(p)...); }, argc,
        args);
}

// A routine that acts for the calling instances: its first two parameters are
// self and other (CInstance*, either may be null), arguments 0.. follow.
template <auto F>
void BindSelf(RValue& result, CInstance* self, CInstance* other, int argc, const RValue* args) {
    using S = bindimpl::Signature<decltype(F)>;
    using Rest = typename bindimpl::DropTwo<typename S::Params>::type;
    bindimpl::CallInto<Rest, 0>(
        result,
        [self, other](auto&&... p) -> decltype(auto) {
            return F(self, other, std::forward<decltype(p)>(p)...);
        },
        argc, args);
}

// A routine of the calling instance: F(CInstance& self, arguments 0..); the
// built-in does nothing without a calling instance.
template <auto F>
void BindInstance(RValue& result, CInstance* self, CInstance*, int argc, const RValue* args) {
    if (!self) return;
    using S = bindimpl::Signature<decltype(F)>;
    using Rest = typename bindimpl::DropOne<typename S::Params>::type;
    bindimpl::CallInto<Rest, 0>(
        result, [self](auto&&... p) -> decltype(auto) { return F(*self, std::forward<decltype(p)>(p)...); },
        argc, args);
}

// A method as a built-in: argument 0 names the object, which `Find(argument)`
// gives (null after it has reported the missing object); arguments 1.. are
// the method's parameters.
template <auto M, auto Find>
void BindMethod(RValue& result, CInstance*, CInstance*, int argc, const RValue* args) {
    using S = bindimpl::Signature<decltype(M)>;
    auto* object = Find(ArgAt(argc, args, 0));
    if (!object) return;
    bindimpl::CallInto<typename S::Params, 1>(
        result,
        [object](auto&&... p) -> decltype(auto) { return (object->*M)(std::forward<decltype(p)>(p)...); },
        argc, args);
}
