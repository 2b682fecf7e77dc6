/*
 * Wraps a C++ callable so that Lua can call it. FnSig takes the callable's type apart, MakeStatic
 * or MakeMethod builds an FnCallable over the resulting parameter list, and one Arg per parameter
 * reads a Lua value, holds it and passes it on. A call comes in through Call or DirectEntry and
 * reaches Do, which reads the arguments in order, invokes the callable, then pushes the result and
 * after it the out parameters. Matching and describing walk the same list, so both follow the kind
 * that KindOf gives each parameter. Defaults and the nil mask are stored in the FnCallable and
 * must be set before its first call.
 */
#pragma once
// Calling C++ callables with Lua arguments: argument kinds, defaults, out parameters.
//
// Parameters read one Lua value each, in order:
//   T, const T&, T&& (value types)     converted copy; nil/none takes the default when given
//   T& (value types, not const)        ref/out: read when given (else default or T{}), and its
//                                      final value is returned after the result
//   std::string_view, const char*      view of the Lua string (valid during the call)
//   C&, const C&  (host classes)       the object; nil is an error
//   C*, std::shared_ptr<C>             the object or null for nil
//   C (host class by value)            a copy (move-only values such as routines are handed over)
// A parameter declared lua::Nullable takes nil (or no argument) as "no value": the empty value
// of its type (T{}, an empty string or view, null; host objects taken by reference stay
// required); other value parameters raise on nil unless
// they have a default (bool reads nil as false, containers and callables as empty anyway).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace lua {

// Trailing default arguments: .Method("Load", &Loader::Load, lua::Defaults(false, 0)).
template <class... D>
struct Defaults
{
    std::tuple<D...> values;
    // Values keep the type they were written with: a string literal is held as const char* and
    // converts to the parameter's type when FillDefaults assigns it to a slot.
    Defaults(D... d) : values(std::move(d)...) {}
};
Defaults()->Defaults<>;

// Parameters a script may leave nil, by Lua position from 1 (self not counted):
// .Static("Encrypt", &Cipher::Encrypt, lua::Nullable{1}) makes Encrypt(nil) == Encrypt("").
struct Nullable
{
    // Bit p - 1 stands for position p, so {1, 3} gives 1 | 4 = 5.
    uint32_t mask = 0;
    Nullable() = default;
    Nullable(std::initializer_list<int> positions)
    {
        // Positions outside 1 to 32 are ignored: the mask has 32 bits, and a larger shift would be
        // undefined.
        for (int p : positions)
            if (p >= 1 && p <= 32)
                mask |= uint32_t(1) << (p - 1);
    }
};

// Picks one C++ overload by signature: lua::Pick<int(int)>(&Counter::Add),
// lua::Pick<int(int) const>(&Counter::Get), lua::Pick<void(float)>(&Free).
template <class Sig, class C>
constexpr auto Pick(Sig C::*p)
{
    // The work is done by the parameter type: with Sig spelled out, the address of an overloaded
    // member resolves to one function. C is deduced, and the pointer comes back unchanged.
    return p;
}
template <class Sig>
constexpr auto Pick(Sig* p)
{
    return p;
}

// The remaining Lua arguments of a call, as the last parameter (params-style lists):
//     .Static("LogFormat", [](std::string_view format, lua::Varargs args) { ... args.get<int>(0) })
// Valid during the call only.
class Varargs
{
public:
    Varargs(lua_State* L, int first, int count) : m_L(L), m_first(first), m_count(count) {}
    int size() const { return m_count; }
    // With m_first 3 and a count of 2, i = 0 and 1 give stack slots 3 and 4. The caller keeps i
    // below size(); nothing here checks it.
    int index(int i) const { return m_first + i; } // stack index of the i-th (0-based)
    int type(int i) const { return lua_type(m_L, m_first + i); }
    lua_State* state() const { return m_L; }
    template <class T>
    T get(int i) const
    {
        return detail::Get<T>(m_L, m_first + i);
    }

private:
    // Borrowed, not owned. The indices refer to the current call's stack frame and mean nothing
    // after it returns.
    lua_State* m_L;
    int m_first;
    int m_count;
};

namespace detail {

// Carries parameter types between templates without holding values, so references and types that
// cannot be constructed may appear in it.
template <class... T>
struct List
{
};

// Splits a callable type into result, parameters and class. The primary template has no body, so a
// type that fits no specialization stops the build. The second parameter exists for the void_t
// test that detects function objects.
template <class F, class = void>
struct FnSig;

template <class R, class... A>
struct FnSig<R (*)(A...), void>
{
    using Ret = R;
    using Args = List<A...>;
    using Class = void;
    // A void Class marks a callable without a receiver of its own; MethodParams then takes self
    // from the first parameter.
    static constexpr bool kConst = false;
};
// noexcept is part of the function type, so such pointers would not match the specialization
// above.
template <class R, class... A>
struct FnSig<R (*)(A...) noexcept, void> : FnSig<R (*)(A...)>
{
};

// Qualifiers are part of a member pointer's type too, so each combination needs its own
// specialization. CONST ends up in kConst, from which MethodParams chooses between const T& and T&
// for self.
#define LUA_DETAIL_MEMFN(QUAL, CONST)                                                              \
    template <class R, class C, class... A>                                                        \
    struct FnSig<R (C::*)(A...) QUAL, void>                                                        \
    {                                                                                              \
        using Ret = R;                                                                             \
        using Args = List<A...>;                                                                   \
        using Class = C;                                                                           \
        static constexpr bool kConst = CONST;                                                      \
    };
// The empty first argument is the unqualified case. Forms that are not listed, such as `&&`, have
// no FnSig and do not compile.
LUA_DETAIL_MEMFN(, false)
LUA_DETAIL_MEMFN(const, true)
LUA_DETAIL_MEMFN(noexcept, false)
LUA_DETAIL_MEMFN(const noexcept, true)
LUA_DETAIL_MEMFN(&, false)
LUA_DETAIL_MEMFN(const&, true)
#undef LUA_DETAIL_MEMFN

// Lambdas and other function objects: the call operator's parameters.
template <class F>
struct FnSig<F, std::void_t<decltype(&F::operator())>>
{
    using M = FnSig<decltype(&F::operator())>;
    using Ret = typename M::Ret;
    using Args = typename M::Args;
    using Class = void;
    // Class is void although operator() is a member: the function object holds captured state and
    // is not the receiver. A lambda bound as a method therefore names self as its first parameter.
    static constexpr bool kConst = false;
};

// The receiver of a method (read with the destroyed-object check).
template <class X>
struct Self
{
};
template <class X>
struct IsSelf : std::false_type
{
};
template <class X>
struct IsSelf<Self<X>> : std::true_type
{
};

std::string ClassName(const TypeInfo& type); // the script name, or the C++ name unregistered

// Lua type of a value parameter, for signature listings.
template <class T>
struct ValueName
{
    // The fallback for types without a more exact name below. The second value is nilOk, whether a
    // script may pass nil.
    static ParamInfo Get() { return {"value", false}; }
};
template <>
struct ValueName<bool>
{
    static ParamInfo Get() { return {"boolean", true}; }
};
template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
struct ValueName<T>
{
    static ParamInfo Get() { return {"number", false}; }
};
template <class T>
    requires std::is_enum_v<T>
struct ValueName<T>
{
    static ParamInfo Get() { return {"enum", false}; }
};
template <>
struct ValueName<std::string>
{
    static ParamInfo Get() { return {"string", false}; }
};
template <>
struct ValueName<std::u16string>
{
    static ParamInfo Get() { return {"string", false}; }
};
template <class T, class A>
struct ValueName<std::vector<T, A>>
{
    // Byte-like elements make the whole vector a Lua string, so the listing shows "string" for
    // them and "table" for other elements.
    static ParamInfo Get() { return {kByteLike<T> ? "string" : "table", true}; }
};
template <class T>
    requires requires { typename T::mapped_type; }
// Recognises maps by their mapped_type, so std::map and std::unordered_map share this one
// specialization.
struct ValueName<T>
{
    static ParamInfo Get() { return {"table", true}; }
};
template <class T>
struct ValueName<std::optional<T>>
{
    // Keeps the inner type's name and allows nil: std::optional<int> is listed as "number" with
    // nilOk true.
    static ParamInfo Get()
    {
        ParamInfo p = ValueName<T>::Get();
        p.nilOk = true;
        return p;
    }
};
template <class Sig>
struct ValueName<std::function<Sig>>
{
    static ParamInfo Get() { return {"function", true}; }
};
template <>
struct ValueName<Ref>
{
    static ParamInfo Get() { return {"any", true}; }
};
template <>
struct ValueName<Table>
{
    static ParamInfo Get() { return {"table", true}; }
};
template <>
struct ValueName<Function>
{
    static ParamInfo Get() { return {"function", true}; }
};
template <class T>
    requires(std::is_same_v<T, engine::Vector2> || std::is_same_v<T, engine::Vector3> ||
             std::is_same_v<T, engine::Color> || std::is_same_v<T, engine::Rect>)
struct ValueName<T>
{
    static ParamInfo Get() { return {"table", false}; }
};

// An out parameter accepts nil whatever its type says, because Arg::Read starts it from D{} in
// that case.
template <class D>
ParamInfo DescribeValue(bool out)
{
    ParamInfo p = ValueName<D>::Get();
    p.nilOk = p.nilOk || out;
    return p;
}

// Decided at compile time from the parameter type. Storage, Describe, Read, get and Match in Arg
// all branch on it, and their last else takes whatever kind is left, so a new kind has to be
// considered in each of them.
enum class ArgKind
{
    Value,
    Out,
    StrView,
    CStr,
    U16View,
    Rest,
    ObjRef,
    ObjPtr,
    ObjShared,
    ObjCopy,
};

template <class P>
constexpr ArgKind KindOf()
{
    using D = std::remove_cvref_t<P>;
    // The order of tests matters. const char* must be caught before the pointer test, which would
    // treat it as a host object, and std::shared_ptr before the last two branches, which would
    // take it for a host class.
    if constexpr (std::is_same_v<D, std::string_view>)
        return ArgKind::StrView;
    else if constexpr (std::is_same_v<D, const char*>)
        return ArgKind::CStr;
    else if constexpr (std::is_same_v<D, std::u16string_view>)
        return ArgKind::U16View;
    else if constexpr (std::is_same_v<D, Varargs>)
        return ArgKind::Rest;
    else if constexpr (ValueType<D>)
    {
        // A result can travel back only through a non-const lvalue reference: `int&` is Out, while
        // `int`, `const int&` and `int&&` are Value.
        if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)
            return ArgKind::Out;
        else
            return ArgKind::Value;
    }
    else if constexpr (std::is_pointer_v<D>)
        return ArgKind::ObjPtr;
    else if constexpr (IsSharedPtr<D>::value)
        return ArgKind::ObjShared;
    else if constexpr (std::is_lvalue_reference_v<P>)
        return ArgKind::ObjRef;
    else
        return ArgKind::ObjCopy;
}

// Each call may need the default again, so it is copied, not moved, and a type that cannot be
// copied gets an empty slot; giving a default for it does not compile. For string views and const
// char* the slot keeps just the view or pointer, so the text must outlive the callable, as a
// literal does.
template <class P>
struct DefaultSlot
{
    using D = std::remove_cvref_t<P>;
    using type = std::conditional_t<std::is_copy_constructible_v<D> && !std::is_same_v<D, Varargs>,
        std::optional<D>, std::monostate>;
};
// A receiver can have no default.
template <class X>
struct DefaultSlot<Self<X>>
{
    using type = std::monostate;
};
template <class P>
using DefaultOf = typename DefaultSlot<P>::type;

template <class D>
using PointeeOf = std::remove_cv_t<std::remove_pointer_t<D>>;

template <class P>
struct Arg
{
    using D = std::remove_cvref_t<P>;
    using Def = DefaultOf<P>;
    static constexpr ArgKind kKind = KindOf<P>();
    static constexpr bool kOut = kKind == ArgKind::Out;
    using Storage = std::conditional_t<kKind == ArgKind::Value || kKind == ArgKind::Out, D,
        std::conditional_t<kKind == ArgKind::U16View, std::u16string,
            std::conditional_t<kKind == ArgKind::ObjRef, std::remove_reference_t<P>*,
                std::conditional_t<kKind == ArgKind::ObjCopy, std::optional<D>, D>>>>;

    // Holds the argument for the whole call, since get() returns references and views into it. A
    // UTF-16 view needs a converted string of its own here, while ObjRef stores a bare pointer.
    Storage v;

    // Reading takes place during construction, so an argument that does not convert raises before
    // the callable is invoked.
    Arg(lua_State* L, int idx, const Def* def, bool nullable) : v(Init(L, idx, def, nullable)) {}

    // A Nullable parameter's nil reaches C++ as the empty value of its type. Host objects taken
    // by reference or copy have none and keep raising.
    static Storage Init(lua_State* L, int idx, const Def* def, bool nullable)
    {
        // Rest is left out as well: Varargs has no default constructor, and Read already gives it
        // a count of 0 when no arguments remain.
        if constexpr (kKind != ArgKind::ObjRef && kKind != ArgKind::ObjCopy &&
                      kKind != ArgKind::Rest)
        {
            // LUA_TNONE is -1 and LUA_TNIL is 0, so `<= LUA_TNIL` covers both a missing argument
            // and an explicit nil. A default wins over the empty value.
            if (nullable && lua_type(L, idx) <= LUA_TNIL && !HasDefault(L, idx, def))
            {
                if constexpr (kKind == ArgKind::StrView)
                    return std::string_view("", 0); // callers may hand data() to memcpy
                else
                    return Storage{};
            }
        }
        return Read(L, idx, def);
    }

    // Speaks for the type alone; DescribeOne adds what the defaults and the nil mask allow. const
    // char* accepts nil because it can be null, which a view has no separate state for.
    static ParamInfo Describe()
    {
        if constexpr (kKind == ArgKind::StrView || kKind == ArgKind::U16View)
            return {"string", false};
        else if constexpr (kKind == ArgKind::CStr)
            return {"string", true};
        else if constexpr (kKind == ArgKind::Rest)
            return {"...", true};
        else if constexpr (kKind == ArgKind::Value || kKind == ArgKind::Out)
            return DescribeValue<D>(kKind == ArgKind::Out);
        else if constexpr (kKind == ArgKind::ObjPtr)
            return {ClassName(TypeOf<PointeeOf<D>>()), true};
        else if constexpr (kKind == ArgKind::ObjShared)
            return {ClassName(TypeOf<std::remove_cv_t<typename D::element_type>>()), true};
        else if constexpr (kKind == ArgKind::ObjRef)
            return {ClassName(TypeOf<std::remove_cv_t<std::remove_reference_t<P>>>()), false};
        else
            return {ClassName(TypeOf<D>()), false};
    }

    // An explicit nil counts as left out, so f(nil, 2) still uses the default of the first
    // parameter. A monostate slot has no has_value(), hence the compile-time branch.
    static bool HasDefault(lua_State* L, int idx, const Def* def)
    {
        if constexpr (std::is_same_v<Def, std::monostate>)
            return false;
        else
            return def && def->has_value() && lua_type(L, idx) <= LUA_TNIL;
    }

    static Storage Read(lua_State* L, int idx, const Def* def)
    {
        if constexpr (!std::is_same_v<Def, std::monostate>)
        {
            if (HasDefault(L, idx, def))
            {
                // In `**def` the first star follows the pointer to the slot and the second opens
                // the optional. ObjRef points at the stored object itself without copying it; the
                // other kinds copy the value into Storage.
                if constexpr (kKind == ArgKind::U16View)
                    return std::u16string(**def);
                else if constexpr (kKind == ArgKind::ObjRef)
                    return const_cast<Storage>(&**def);
                else if constexpr (kKind == ArgKind::ObjCopy)
                    return Storage(**def);
                else
                    return **def;
            }
        }
        if constexpr (kKind == ArgKind::Value)
        {
            return Stack<D>::Check(L, idx);
        }
        else if constexpr (kKind == ArgKind::Out)
        {
            // A pure out parameter may be omitted by the script; it then starts as D{}, which
            // requires D to be default constructible.
            if (lua_type(L, idx) <= LUA_TNIL)
                return D{};
            return Stack<D>::Check(L, idx);
        }
        else if constexpr (kKind == ArgKind::StrView)
        {
            return Stack<std::string_view>::Check(L, idx);
        }
        else if constexpr (kKind == ArgKind::CStr)
        {
            return Stack<const char*>::Check(L, idx);
        }
        else if constexpr (kKind == ArgKind::U16View)
        {
            return Stack<std::u16string>::Check(L, idx);
        }
        else if constexpr (kKind == ArgKind::Rest)
        {
            // With idx 3, a top of 5 gives 3 arguments and a top of 2 gives 0. The count is right
            // only while nothing has been pushed above the arguments.
            const int top = lua_gettop(L);
            return Varargs(L, idx, top >= idx ? top - idx + 1 : 0);
        }
        else if constexpr (kKind == ArgKind::ObjRef)
        {
            using C = std::remove_cv_t<std::remove_reference_t<P>>;
            return static_cast<C*>(CheckObject(L, idx, TypeOf<C>(), Want::Ref));
        }
        else if constexpr (kKind == ArgKind::ObjPtr)
        {
            using C = PointeeOf<D>;
            // KindOf sends any remaining pointer type here, so a parameter such as `int*` is
            // refused at compile time with a readable message.
            static_assert(std::is_class_v<C>, "pointer parameters must point to host classes");
            return static_cast<C*>(CheckObject(L, idx, TypeOf<C>(), Want::Ptr));
        }
        else if constexpr (kKind == ArgKind::ObjShared)
        {
            return GetShared<typename D::element_type>(L, idx, Want::Ptr);
        }
        else
        {
            // Storage is an optional around the object, from which get() later moves it out.
            return Storage(Get<D>(L, idx));
        }
    }

    // To be called once per argument, because values and object copies are moved out of v. An Out
    // parameter gets a reference to v instead, so what the callable writes there is what PushOut
    // later reads.
    P get()
    {
        if constexpr (kKind == ArgKind::Value)
        {
            // A const T& can bind to the stored value; T and T&& receive it by move, which also
            // makes move-only types work.
            if constexpr (std::is_lvalue_reference_v<P>)
                return v;
            else
                return std::move(v);
        }
        else if constexpr (kKind == ArgKind::U16View)
            return std::u16string_view(v);
        else if constexpr (kKind == ArgKind::ObjRef)
            return *v;
        else if constexpr (kKind == ArgKind::ObjCopy)
            return std::move(*v);
        else if constexpr (kKind == ArgKind::ObjShared && !std::is_lvalue_reference_v<P>)
            return std::move(v);
        else
            return v;
    }

    // Tests the argument without storing it. String views require a real Lua string, so a number
    // does not match them. Defaults and the nil mask are not known here; MatchOne looks at those
    // first.
    static bool Match(lua_State* L, int idx)
    {
        int t = lua_type(L, idx);
        if constexpr (kKind == ArgKind::Value)
            return Stack<D>::Is(L, idx);
        else if constexpr (kKind == ArgKind::Out)
            return t <= LUA_TNIL || Stack<D>::Is(L, idx);
        else if constexpr (kKind == ArgKind::StrView || kKind == ArgKind::U16View)
            return t == LUA_TSTRING;
        else if constexpr (kKind == ArgKind::CStr)
            return t == LUA_TSTRING || t <= LUA_TNIL;
        else if constexpr (kKind == ArgKind::Rest)
            return true;
        else if constexpr (kKind == ArgKind::ObjRef)
            return MatchObject(
                L, idx, TypeOf<std::remove_cv_t<std::remove_reference_t<P>>>(), false);
        else if constexpr (kKind == ArgKind::ObjPtr)
            return MatchObject(L, idx, TypeOf<PointeeOf<D>>(), true);
        else if constexpr (kKind == ArgKind::ObjShared)
            return MatchObject(L, idx, TypeOf<std::remove_cv_t<typename D::element_type>>(), true);
        else
            return MatchObject(L, idx, TypeOf<D>(), false);
    }

    // Returns how many stack slots were pushed, which Do adds to the result count.
    int PushOut(lua_State* L) const
    {
        if constexpr (kOut)
            return Stack<D>::Push(L, v);
        else
            return 0;
    }
};

// Reduces the ways of taking a receiver, T&, T* and std::shared_ptr<T>, to the plain class T.
template <class D>
struct SelfClass
{
    using type = std::remove_cv_t<std::remove_pointer_t<D>>;
};
template <class T>
struct SelfClass<std::shared_ptr<T>>
{
    using type = std::remove_cv_t<T>;
};

template <class X>
struct Arg<Self<X>>
{
    using D = std::remove_cvref_t<X>;
    static constexpr bool kShared = IsSharedPtr<D>::value;
    using C = typename SelfClass<D>::type;
    static constexpr bool kOut = false;
    using Storage = std::conditional_t<kShared, D, C*>;
    // A shared receiver holds its own reference for the length of the call; otherwise this is a
    // plain pointer that owns nothing.
    Storage v;

    // The unused slot and flag keep the constructor in the same shape as the general Arg, so
    // MakeArg can treat both alike. The nil flag has no effect on a receiver.
    Arg(lua_State* L, int idx, const std::monostate*, bool) : v(Read(L, idx)) {}
    // `known`: the receiver already checked by the caller (null: check it here).
    Arg(lua_State* L, int idx, const std::monostate*, bool, void* known)
        : v(Take(L, idx, known))
    {
    }
    static bool HasDefault(lua_State*, int, const std::monostate*) { return false; }

    static Storage Take(lua_State* L, int idx, void* known)
    {
        // A shared receiver ignores `known`, since a raw pointer carries no share in the
        // ownership.
        if constexpr (!kShared)
            if (known)
                return static_cast<C*>(known);
        return Read(L, idx);
    }

    static Storage Read(lua_State* L, int idx)
    {
        if constexpr (kShared)
            return GetShared<C>(L, idx, Want::Self);
        else
            return static_cast<C*>(CheckObject(L, idx, TypeOf<C>(), Want::Self));
    }
    X get()
    {
        // X is the type the callable declared, so pointers and shared pointers pass as they are
        // and references get the object behind the pointer.
        if constexpr (kShared || std::is_pointer_v<D>)
            return v;
        else
            return *v;
    }
    static bool Match(lua_State* L, int idx) { return MatchObject(L, idx, TypeOf<C>(), false); }
    int PushOut(lua_State*) const { return 0; }
};

// R and P are given apart from F because a method's Lua parameters include a receiver that a
// member function pointer does not list. For methods the first P is a Self.
template <class F, class R, class... P>
class FnCallable final : public Callable
{
public:
    static constexpr int kArity = int(sizeof...(P));
    explicit FnCallable(F f) : m_f(std::move(f))
    {
        // Looks up the type record once, here, so DirectEntry can use it on each call without a
        // new lookup.
        if constexpr (kFastSelf)
            m_selfType = &TypeOf<typename IsSelf<First>::C>();
    }

    // One slot per parameter, the receiver included. ApplyDefaults fills them after construction,
    // and calls read them by address.
    std::tuple<DefaultOf<P>...> defaults;
    uint32_t nullable = 0; // by parameter index (self included)

    // The general entry, with no receiver checked in advance. Returns the number of Lua results.
    int Call(lua_State* L, int first) override
    {
        return Do(L, first, nullptr, std::index_sequence_for<P...>{});
    }

    bool Describe(std::vector<ParamInfo>& out) const override
    {
        out.clear();
        DescribeAll(out, std::index_sequence_for<P...>{});
        return true;
    }

    // A closure made with this entry must carry the Member pointer as upvalue 1, where DirectEntry
    // looks for it.
    lua_CFunction Direct() const override { return &DirectEntry; }

    bool Match(lua_State* L, int first, int top) const override
    {
        // True when the last parameter is Varargs. The void added to the tuple gives index 0 a
        // type when there are no parameters at all.
        constexpr bool kRest =
            kArity > 0 &&
            std::is_same_v<std::remove_cvref_t<std::tuple_element_t<
                               size_t(kArity > 0 ? kArity - 1 : 0), std::tuple<P..., void>>>,
                Varargs>;
        // With first 1 and two parameters, a top of 3 is one argument too many. Too few are not
        // refused here: MatchAll sees the missing ones as LUA_TNONE and decides for each
        // parameter.
        if (!kRest && top > first + kArity - 1)
            return false;
        return MatchAll(L, first, std::index_sequence_for<P...>{});
    }

private:
    template <class X>
    struct IsSelf : std::false_type
    {
    };
    template <class X>
    struct IsSelf<Self<X>> : std::true_type
    {
        using C = typename Arg<Self<X>>::C;
        static constexpr bool kShared = Arg<Self<X>>::kShared;
    };
    using First = std::tuple_element_t<0, std::tuple<P..., void>>;
    // True if the first parameter is a receiver held as a plain pointer. The if constexpr keeps
    // kShared from being named for other types, which do not have it.
    static constexpr bool kFastSelf = [] {
        if constexpr (IsSelf<First>::value)
            return !IsSelf<First>::kShared;
        else
            return false;
    }();

    // The closure entry of a member with this one overload: no virtual dispatch, and a
    // receiver of exactly the member's class is taken without the checked lookup.
    static int DirectEntry(lua_State* L)
    {
        auto* m = static_cast<Member*>(lua_touserdata(L, lua_upvalueindex(1)));
        if (m->overloads.size() != 1)
            return MemberEntry(L); // overloads were added after the closure was made
        // The cast relies on the single overload being the object whose Direct() supplied this
        // entry.
        auto* self = static_cast<FnCallable*>(m->overloads[0].get());
        // Left null when there is no quick answer; Arg<Self> then does the full check itself.
        void* known = nullptr;
        if constexpr (kFastSelf)
            known = FastSelf(L, *self->m_selfType);
        // Lua numbers a C function's arguments from 1, and for a method the receiver is the first
        // of them.
        return Guarded(L, m->sd, m,
            [&] { return self->Do(L, 1, known, std::index_sequence_for<P...>{}); });
    }

    template <size_t I>
    Arg<std::tuple_element_t<I, std::tuple<P...>>> MakeArg(
        lua_State* L, int idx, [[maybe_unused]] void* known)
    {
        using A = std::tuple_element_t<I, std::tuple<P...>>;
        const bool nilOk = (nullable >> I) & 1;
        // Only the receiver's Arg has a constructor that takes `known`.
        if constexpr (I == 0 && kFastSelf)
            return Arg<A>(L, idx, &std::get<I>(defaults), nilOk, known);
        else
            return Arg<A>(L, idx, &std::get<I>(defaults), nilOk);
    }

    // All arguments are read before m_f runs, and `args` lives until the return, so references and
    // views handed to the callable stay valid while the result is pushed. For `bool Find(int key,
    // int& value)` the script gets the bool and then value, so n is 2.
    template <size_t... I>
    int Do(lua_State* L, [[maybe_unused]] int first, [[maybe_unused]] void* known,
        std::index_sequence<I...>)
    {
        // Braced initialisation reads the arguments left to right.
        std::tuple<Arg<P>...> args{MakeArg<I>(L, first + int(I), known)...};
        int n = 0;
        // A void result cannot be passed to PushAs. For a member function pointer, std::invoke
        // uses the first argument, the receiver, as the object.
        if constexpr (std::is_void_v<R>)
            std::invoke(m_f, std::get<I>(args).get()...);
        else
            n = PushAs<R>(L, std::invoke(m_f, std::get<I>(args).get()...));
        ((n += std::get<I>(args).PushOut(L)), ...);
        return n;
    }

    template <size_t... I>
    bool MatchAll(
        [[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) const
    {
        // Stops at the first parameter that does not fit. With no parameters the fold is true.
        return (MatchOne<I>(L, first + int(I)) && ...);
    }

    template <size_t I>
    bool MatchOne(lua_State* L, int idx) const
    {
        using A = Arg<std::tuple_element_t<I, std::tuple<P...>>>;
        // Defaults and the nil mask are asked first, because Arg::Match knows neither and would
        // turn nil away for most value types.
        if (A::HasDefault(L, idx, &std::get<I>(defaults)))
            return true;
        if (((nullable >> I) & 1) && lua_type(L, idx) <= LUA_TNIL)
            return true;
        return A::Match(L, idx);
    }

    template <size_t... I>
    void DescribeAll([[maybe_unused]] std::vector<ParamInfo>& out, std::index_sequence<I...>) const
    {
        (DescribeOne<I>(out), ...);
    }

    template <size_t I>
    void DescribeOne(std::vector<ParamInfo>& out) const
    {
        using Param = std::tuple_element_t<I, std::tuple<P...>>;
        // The receiver is skipped, so the first entry listed is the first argument the script
        // writes.
        if constexpr (!IsSelf<Param>::value)
        {
            ParamInfo info = Arg<Param>::Describe();
            // A monostate slot has no has_value() to ask.
            if constexpr (!std::is_same_v<DefaultOf<Param>, std::monostate>)
                info.nilOk = info.nilOk || std::get<I>(defaults).has_value();
            info.nilOk = info.nilOk || ((nullable >> I) & 1);
            out.push_back(std::move(info));
        }
    }

    F m_f;
    // Stays null unless kFastSelf holds, which is also the condition for reading it.
    const TypeInfo* m_selfType = nullptr;
};

// Unpacks a List into the separate template arguments that FnCallable expects.
template <class F, class R, class L>
struct CallableFor;
template <class F, class R, class... P>
struct CallableFor<F, R, List<P...>>
{
    using type = FnCallable<F, R, P...>;
};

// Adds a type in front: Prepend<Self<T&>, List<int>> gives List<Self<T&>, int>.
template <class X, class L>
struct Prepend;
template <class X, class... P>
struct Prepend<X, List<P...>>
{
    using type = List<X, P...>;
};

// Marks the first parameter as the receiver. An empty List has no specialization, so a free
// callable without parameters cannot become a method.
template <class L>
struct SelfFirst;
template <class S, class... P>
struct SelfFirst<List<S, P...>>
{
    using type = List<Self<S>, P...>;
};

// For free callables, where self is already in the list: a lambda taking (T&, int) becomes
// List<Self<T&>, int>.
template <class T, class S, bool kFree = std::is_void_v<typename S::Class>>
struct MethodParams
{
    using type = typename SelfFirst<typename S::Args>::type;
};
// For member function pointers, whose list lacks self. T is used in place of S::Class, so a method
// inherited from a base is checked against the class being bound.
template <class T, class S>
struct MethodParams<T, S, false>
{
    using type =
        typename Prepend<Self<std::conditional_t<S::kConst, const T&, T&>>, typename S::Args>::type;
};

template <class L>
struct Size;
template <class... P>
struct Size<List<P...>>
{
    static constexpr size_t value = sizeof...(P);
};

// Moves value K into slot Offset + K and leaves the slots before Offset empty.
template <size_t Offset, class Tuple, class DTuple, size_t... K>
void FillDefaults(Tuple& slots, DTuple& values, std::index_sequence<K...>)
{
    ((std::get<Offset + K>(slots) = std::move(std::get<K>(values))), ...);
}

template <class C, class Params, class... D>
void ApplyDefaults(C& callable, Defaults<D...>& d)
{
    constexpr size_t n = Size<Params>::value;
    // For a method n counts the receiver too, but a default that lands on it still fails to
    // compile, as its slot is a monostate.
    static_assert(sizeof...(D) <= n, "more defaults than parameters");
    // Defaults belong to the last parameters: with three parameters and two defaults the offset is
    // 1, so slots 1 and 2 are filled.
    FillDefaults<n - sizeof...(D)>(callable.defaults, d.values, std::index_sequence_for<D...>{});
}

// A callable whose Lua arguments are exactly its parameters (statics, constructors).
template <class F, class... D>
std::unique_ptr<Callable> MakeStatic(F f, Defaults<D...> d = {}, Nullable n = {})
{
    using S = FnSig<F>;
    using Params = typename S::Args;
    using C = typename CallableFor<F, typename S::Ret, Params>::type;
    auto c = std::make_unique<C>(std::move(f));
    ApplyDefaults<C, Params>(*c, d);
    // Without a receiver, Lua position 1 is parameter 0, so the mask fits unchanged.
    c->nullable = n.mask;
    return c;
}

// A method of T: member function pointers take self as T; other callables take self as their
// first parameter (T&, const T&, T*, std::shared_ptr<T>).
template <class T, class F, class... D>
std::unique_ptr<Callable> MakeMethod(F f, Defaults<D...> d = {}, Nullable n = {})
{
    using S = FnSig<F>;
    using Params = typename MethodParams<T, S>::type;
    // A member of T itself or of one of its bases passes; one of an unrelated class stops here
    // with a clear message.
    if constexpr (!std::is_void_v<typename S::Class>)
        static_assert(std::is_base_of_v<typename S::Class, T>, "method of another class");
    using C = typename CallableFor<F, typename S::Ret, Params>::type;
    auto c = std::make_unique<C>(std::move(f));
    ApplyDefaults<C, Params>(*c, d);
    // Nullable{1} has mask 1 and becomes 2, which is bit 1, the first parameter after the
    // receiver.
    c->nullable = n.mask << 1; // parameter 0 is self
    return c;
}

} // namespace detail

template <class R, class... A>
int Stack<std::function<R(A...)>>::Push(lua_State* L, const Fn& fn)
{
    // An empty std::function becomes nil, not a closure that would throw when called.
    if (!fn)
    {
        lua_pushnil(L);
        return 1;
    }
    // target() is non-null when fn wraps a function that came from a script. Pushing the original
    // back keeps its identity in Lua and avoids a wrapper around a wrapper.
    if (auto* s = fn.template target<ScriptCallable<R(A...)>>())
    {
        // A registry reference has meaning only in the Lua state that made it, so a function from
        // another state is wrapped below like any C++ callable.
        if (s->bridge && s->bridge->anchor->sd == detail::Data(L))
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, s->bridge->ref);
            return 1;
        }
    }
    // The closure gets a Member of its own with a copy of fn inside, so the caller's std::function
    // may go away. Ownership passes to PushOwnedMember.
    auto m = std::make_unique<detail::Member>();
    m->name = "function";
    m->kind = detail::MemberKind::Static;
    m->overloads.push_back(std::make_unique<detail::FnCallable<Fn, R, A...>>(fn));
    detail::PushOwnedMember(L, std::move(m));
    return 1;
}

} // namespace lua
