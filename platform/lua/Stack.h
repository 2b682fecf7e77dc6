#pragma once
// Conversions between Lua values and C++ values, and handles to Lua values.
//
// Value types (copied across): bool, numbers, enums (integers; a name string is accepted),
// std::string / std::string_view / const char* (Lua strings, also bytes), std::u16string (UTF-8
// in Lua), std::vector<T> (array tables; byte vectors are strings), std::map<std::string, T>,
// std::optional<T> (nil), std::function<Sig> (Lua functions), lua::Ref / Table / Function,
// engine::Vector2 / Vector3 / Color / Rect (tables with x, y, z / r, g, b, a).
// Every other class is a host object: pointers, references and shared_ptrs become one proxy per
// object; a class returned by value becomes a copy owned by Lua.
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "lua/Callable.h"
#include "lua/Detail.h"
#include "lua/Utf.h"

namespace lua {

// A Lua value kept by C++ (a registry reference), released when the handle dies. Handles that
// outlive their state turn nil. Main thread only.
class Ref
{
public:
    Ref() = default;
    Ref(lua_State* L, int idx); // refers to the value at idx
    Ref(const Ref& o);
    Ref(Ref&& o) noexcept;
    Ref& operator=(const Ref& o);
    Ref& operator=(Ref&& o) noexcept;
    ~Ref();

    bool isNil() const; // no value, nil, or the state is closed
    // !isNil() without touching the state (a reference never holds nil).
    bool isSet() const noexcept { return m_anchor && m_anchor->sd && m_ref >= 0; }
    explicit operator bool() const { return !isNil(); }
    int type() const; // LUA_TNIL for an empty handle
    // Pushes the value (nil when the state is closed) onto `L`, a thread of the same state.
    void push(lua_State* L) const;
    lua_State* state() const;     // the main thread, null when closed
    std::string toString() const; // strings and numbers as text, others as "<type>: 0x..."

    template <class T>
    T as() const;

    friend bool operator==(const Ref& a, const Ref& b); // raw equality

protected:
    detail::StateData* data() const; // throws std::logic_error when closed or empty
    void release() noexcept;
    std::shared_ptr<detail::Anchor> m_anchor;
    int m_ref = LUA_NOREF;
};

class Table : public Ref
{
public:
    Table() = default;
    Table(lua_State* L, int idx) : Ref(L, idx) {}
    static Table New(lua_State* L, int narr = 0, int nrec = 0);

    // Get and Set honour metatables (as a script's t[k] does); Raw* do not.
    template <class T = Ref, class K>
    T get(const K& key) const;
    template <class T = Ref, class K>
    T rawGet(const K& key) const;
    template <class K, class V>
    void set(const K& key, V&& value) const;
    template <class K, class V>
    void rawSet(const K& key, V&& value) const;

    Table metatable() const;                        // empty when none
    void setMetatable(const Table& mt) const;       // an empty handle removes it
    size_t length() const;                          // raw length (#t without metamethods)
    std::vector<std::pair<Ref, Ref>> pairs() const; // raw traversal
};

class Function : public Ref
{
public:
    Function() = default;
    Function(lua_State* L, int idx) : Ref(L, idx) {}

    // Calls through the state's traceback handler. R: void, one type, or std::tuple of types.
    // Throws lua::Error (with message and traceback) when the call raises.
    template <class R = void, class... A>
    R call(A&&... args) const;
    // Every result.
    template <class... A>
    std::vector<Ref> callAll(A&&... args) const;
};

// Value conversions; specialised below for every value type.
template <class T, class Enable = void>
struct Stack;

namespace detail {

template <class T>
concept ValueType = requires
{
    Stack<T>::kValue;
};

template <class T>
struct IsSharedPtr : std::false_type
{
};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type
{
};
template <class T>
struct IsTuple : std::false_type
{
};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type
{
};
template <class A, class B>
struct IsTuple<std::pair<A, B>> : std::true_type
{
};

template <class T>
constexpr bool kByteLike = std::is_same_v<T, char> || std::is_same_v<T, unsigned char> ||
                           std::is_same_v<T, signed char> || std::is_same_v<T, std::byte>;

struct TopGuard
{
    explicit TopGuard(lua_State* s) : L(s), top(lua_gettop(s)) {}
    ~TopGuard() { lua_settop(L, top); }
    TopGuard(const TopGuard&) = delete;
    TopGuard& operator=(const TopGuard&) = delete;
    lua_State* L;
    int top;
};

template <class U>
std::shared_ptr<void> StrongFromThis([[maybe_unused]] const void*, [[maybe_unused]] void* p)
{
    if constexpr (requires(U* q) { q->weak_from_this(); })
    {
        U* q = static_cast<U*>(p);
        if (auto sp = q->weak_from_this().lock())
            return std::shared_ptr<void>(std::move(sp), p);
    }
    return nullptr;
}

template <class U>
std::shared_ptr<void> StrongFromShared(const void* src, void* p)
{
    return std::shared_ptr<void>(*static_cast<const std::shared_ptr<U>*>(src), p);
}

template <class T>
void PushPointer(lua_State* L, T* p)
{
    using U = std::remove_cv_t<T>;
    if (!p)
    {
        lua_pushnil(L);
        return;
    }
    U* q = const_cast<U*>(p);
    MakeStrong make = nullptr;
    if constexpr (requires { q->weak_from_this(); })
        make = &StrongFromThis<U>;
    if constexpr (std::is_polymorphic_v<U>)
        PushObject(L, TypeOf<U>(), q, dynamic_cast<const void*>(q), typeid(*q), make, nullptr);
    else
        PushObject(L, TypeOf<U>(), q, q, typeid(U), make, nullptr);
}

template <class T>
void PushShared(lua_State* L, const std::shared_ptr<T>& sp)
{
    using U = std::remove_cv_t<T>;
    if (!sp)
    {
        lua_pushnil(L);
        return;
    }
    U* q = const_cast<U*>(sp.get());
    // The aliasing pointer is made from `sp` only when a proxy takes ownership.
    if constexpr (std::is_polymorphic_v<U>)
        PushObject(L, TypeOf<U>(), q, dynamic_cast<const void*>(q), typeid(*q),
            &StrongFromShared<T>, &sp);
    else
        PushObject(L, TypeOf<U>(), q, q, typeid(U), &StrongFromShared<T>, &sp);
}

template <class T>
void PushCopy(lua_State* L, T&& v)
{
    using D = std::remove_cvref_t<T>;
    Holder* h = nullptr;
    void* mem = NewValue(L, TypeOf<D>(), sizeof(D), alignof(D), &h);
    new (mem) D(std::forward<T>(v));
    h->destroy = [](void* p) { static_cast<D*>(p)->~D(); };
}

template <class T>
std::shared_ptr<T> GetShared(lua_State* L, int idx, Want mode)
{
    using U = std::remove_cv_t<T>;
    Holder* h = nullptr;
    auto* p = static_cast<U*>(CheckObject(L, idx, TypeOf<U>(), mode, &h));
    if (!p)
        return nullptr;
    if (h->owner == Owner::Shared)
        return std::shared_ptr<T>(h->strong, p);
    if constexpr (requires { p->weak_from_this(); })
    {
        if (auto sp = p->weak_from_this().lock())
            return std::shared_ptr<T>(std::move(sp), p);
    }
    throw ArgError(idx, h->type->name + " is not held by a shared pointer");
}

// Pushes `v` as a value declared `Decl`; returns the number of Lua values pushed.
template <class Decl, class V>
int PushAs(lua_State* L, V&& v);

// The Lua value at idx as T (value types, pointers, shared_ptrs, copies of host objects).
template <class T>
T Get(lua_State* L, int idx);

template <class T>
bool Is(lua_State* L, int idx);

template <class Tuple, size_t... I>
int PushTuple(lua_State* L, Tuple&& t, std::index_sequence<I...>)
{
    using D = std::remove_cvref_t<Tuple>;
    return (0 + ... + PushAs<std::tuple_element_t<I, D>>(L, std::get<I>(std::forward<Tuple>(t))));
}

template <class Decl, class V>
int PushAs(lua_State* L, V&& v)
{
    using D = std::remove_cvref_t<Decl>;
    if constexpr (ValueType<D>)
    {
        return Stack<D>::Push(L, v);
    }
    else if constexpr (std::is_array_v<D> &&
                       std::is_same_v<std::remove_cv_t<std::remove_extent_t<D>>, char>)
    {
        lua_pushstring(L, v);
        return 1;
    }
    else if constexpr (IsTuple<D>::value)
    {
        return PushTuple(L, std::forward<V>(v), std::make_index_sequence<std::tuple_size_v<D>>{});
    }
    else if constexpr (std::is_pointer_v<D>)
    {
        static_assert(
            std::is_class_v<std::remove_pointer_t<D>>, "pointers are pushed as host objects");
        PushPointer(L, v);
        return 1;
    }
    else if constexpr (IsSharedPtr<D>::value)
    {
        PushShared(L, v);
        return 1;
    }
    else if constexpr (std::is_class_v<D>)
    {
        if constexpr (std::is_lvalue_reference_v<Decl>)
            PushPointer(L, &v);
        else
            PushCopy(L, std::forward<V>(v));
        return 1;
    }
    else
    {
        static_assert(sizeof(D) == 0, "no Lua conversion for this type");
        return 0;
    }
}

template <class T>
T Get(lua_State* L, int idx)
{
    using D = std::remove_cv_t<T>;
    static_assert(!std::is_reference_v<T>, "Get returns values");
    if constexpr (ValueType<D>)
    {
        return Stack<D>::Check(L, idx);
    }
    else if constexpr (std::is_pointer_v<D>)
    {
        using C = std::remove_cv_t<std::remove_pointer_t<D>>;
        return static_cast<C*>(CheckObject(L, idx, TypeOf<C>(), Want::Ptr));
    }
    else if constexpr (IsSharedPtr<D>::value)
    {
        return GetShared<typename D::element_type>(L, idx, Want::Ptr);
    }
    else if constexpr (std::is_class_v<D>)
    {
        Holder* h = nullptr;
        auto* p = static_cast<D*>(CheckObject(L, idx, TypeOf<D>(), Want::Ref, &h));
        if constexpr (std::is_copy_constructible_v<D>)
        {
            return D(*p);
        }
        else
        {
            // Move-only values (routines) are handed over once.
            if (h->owner != Owner::Value)
                throw ArgError(idx, h->type->name + " cannot be copied");
            if (h->handedOver)
                throw ArgError(idx, h->type->name + " was already handed over");
            h->handedOver = true;
            return D(std::move(*p));
        }
    }
    else
    {
        static_assert(sizeof(D) == 0, "no Lua conversion for this type");
    }
}

template <class T>
bool Is(lua_State* L, int idx)
{
    using D = std::remove_cv_t<T>;
    if constexpr (ValueType<D>)
        return Stack<D>::Is(L, idx);
    else if constexpr (std::is_pointer_v<D>)
        return MatchObject(L, idx, TypeOf<std::remove_cv_t<std::remove_pointer_t<D>>>(), true);
    else if constexpr (IsSharedPtr<D>::value)
        return MatchObject(L, idx, TypeOf<std::remove_cv_t<typename D::element_type>>(), true);
    else
        return MatchObject(L, idx, TypeOf<D>(), false);
}

template <class R>
constexpr int ResultCount()
{
    if constexpr (std::is_void_v<R>)
        return 0;
    else if constexpr (IsTuple<R>::value)
        return int(std::tuple_size_v<R>);
    else
        return 1;
}

template <class R, size_t... I>
R GetTuple(lua_State* L, int base, std::index_sequence<I...>)
{
    return R{Get<std::tuple_element_t<I, R>>(L, base + int(I))...};
}

[[noreturn]] void ThrowBadResult(const ArgError& e, int base); // as lua::Error

// Converts call results starting at `base`; a mismatch becomes lua::Error.
template <class R>
R Results(lua_State* L, int base)
{
    static_assert(!std::is_reference_v<R> && !std::is_same_v<R, std::string_view> &&
                      !std::is_same_v<R, const char*>,
        "results must own their data");
    try
    {
        if constexpr (std::is_void_v<R>)
            return;
        else if constexpr (IsTuple<R>::value)
            return GetTuple<R>(L, base, std::make_index_sequence<std::tuple_size_v<R>>{});
        else
            return Get<R>(L, base);
    }
    catch (const ArgError& e)
    {
        ThrowBadResult(e, base);
    }
}

// Types whose push and read touch exactly one stack slot and push nothing else, even when
// they throw: a call with only such arguments and results keeps count of its slots instead of
// saving and restoring the stack top.
template <class T>
constexpr bool kOneSlot = [] {
    using D = std::remove_cvref_t<T>;
    return std::is_arithmetic_v<D> || std::is_enum_v<D> || std::is_same_v<D, std::string> ||
           std::is_same_v<D, std::string_view> || std::is_same_v<D, const char*>;
}();
template <class R, class... A>
constexpr bool kCountedCall = (kOneSlot<A> && ...) && (std::is_void_v<R> || kOneSlot<R>);

// Pops the slots it counts when it goes, on success and on every throw alike.
struct SlotCount
{
    SlotCount(lua_State* s, int count) : L(s), n(count) {}
    lua_State* L;
    int n;
    ~SlotCount() { lua_settop(L, -n - 1); }
    SlotCount(const SlotCount&) = delete;
    SlotCount& operator=(const SlotCount&) = delete;
};

// Calls the Lua function `pushFn` pushes with `args`, under the traceback handler, on `L`
// (which has room checked by the caller). The handler goes below the function and stays in
// place through the call; the whole lot leaves the stack on return or throw.
template <class R, class PushFn, class... A>
R CallLua(StateData* sd, lua_State* L, PushFn&& pushFn, A&&... args)
{
    constexpr int kResults = ResultCount<R>();
    if constexpr (kCountedCall<R, A...>)
    {
        SlotCount slots(L, 2); // [-2] handler [-1] function
        PushTraceback(L, sd);
        pushFn();
        ((PushAs<A>(L, std::forward<A>(args)), ++slots.n), ...);
        slots.n = 1; // the call takes the function and its arguments, also when it fails
        PCallWith(sd, L, -int(sizeof...(A)) - 2, int(sizeof...(A)), kResults);
        slots.n = 1 + kResults;
        return Results<R>(L, -kResults);
    }
    else
    {
        TopGuard guard(L);
        PushTraceback(L, sd);
        pushFn();
        int n = (0 + ... + PushAs<A>(L, std::forward<A>(args)));
        PCallWith(sd, L, guard.top + 1, n, kResults);
        return Results<R>(L, guard.top + 2);
    }
}

// Holds the idle call thread for one call: [1] the handler, and nothing above it once done.
struct CallThreadUse
{
    explicit CallThreadUse(StateData* s) : sd(s) { sd->callThreadBusy = true; }
    ~CallThreadUse()
    {
        lua_settop(sd->callThread, 1);
        sd->callThreadBusy = false;
    }
    CallThreadUse(const CallThreadUse&) = delete;
    CallThreadUse& operator=(const CallThreadUse&) = delete;
    StateData* sd;
};

template <class R, class... A>
R InvokeBridge(Bridge& b, A... args)
{
    StateData* sd = b.anchor->sd;
    if (!sd)
        throw std::runtime_error("callback into a closed Lua state");
    if constexpr (kCountedCall<R, A...> && sizeof...(A) <= 8)
    {
        // The idle call thread holds only its handler, so it has room for LUA_MINSTACK values.
        if (!sd->current && !sd->callThreadBusy)
        {
            lua_State* T = sd->callThread;
            CallThreadUse use(sd);
            lua_rawgeti(T, LUA_REGISTRYINDEX, b.ref);
            (PushAs<A>(T, std::forward<A>(args)), ...);
            PCallWith(sd, T, 1, int(sizeof...(A)), ResultCount<R>());
            return Results<R>(T, 2);
        }
    }
    lua_State* L = sd->Thread();
    if (!lua_checkstack(L, int(sizeof...(A)) + 5))
        throw std::runtime_error("Lua stack overflow");
    const int ref = b.ref;
    return CallLua<R>(
        sd, L, [L, ref] { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }, std::forward<A>(args)...);
}

// Enum names, process-wide (filled by Class::Enum / lua::Enum).
struct EnumTable
{
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;
};
template <class E>
EnumTable& EnumOf()
{
    static EnumTable table;
    return table;
}
[[noreturn]] void EnumError(lua_State* L, int idx, const EnumTable& table);

} // namespace detail

// ---- value types -------------------------------------------------------------------------

template <>
struct Stack<bool>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, bool v)
    {
        lua_pushboolean(L, v);
        return 1;
    }
    // nil reads as false, as in a script's condition.
    static bool Check(lua_State* L, int idx)
    {
        int t = lua_type(L, idx);
        if (t == LUA_TBOOLEAN)
            return lua_toboolean(L, idx) != 0;
        if (t <= LUA_TNIL)
            return false;
        detail::TypeError(L, idx, "boolean");
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, T v)
    {
        lua_pushnumber(L, lua_Number(v));
        return 1;
    }
    static T Check(lua_State* L, int idx)
    {
        int isNumber = 0;
        lua_Number n = lua_tonumberx(L, idx, &isNumber);
        if (!isNumber)
            detail::TypeError(L, idx, "number");
        if constexpr (std::is_integral_v<T>)
        {
            // Scripts' numbers are doubles: truncate toward zero (the conversion does), refuse
            // what does not fit. The bounds are tested before truncating, so NaN fails too.
            bool fits;
            if constexpr (sizeof(T) < 8)
                fits = n > lua_Number(std::numeric_limits<T>::min()) - 1 &&
                       n < lua_Number(std::numeric_limits<T>::max()) + 1;
            else if constexpr (std::is_signed_v<T>)
                fits = n >= -9223372036854775808.0 && n < 9223372036854775808.0;
            else
                fits = n > -1.0 && n < 18446744073709551616.0;
            if (!fits)
                throw ArgError(idx, "number out of range");
        }
        return T(n);
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
};

template <class E>
struct Stack<E, std::enable_if_t<std::is_enum_v<E>>>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, E v)
    {
        lua_pushnumber(L, lua_Number(static_cast<std::underlying_type_t<E>>(v)));
        return 1;
    }
    static E Check(lua_State* L, int idx)
    {
        if (lua_type(L, idx) == LUA_TNUMBER)
            return static_cast<E>(static_cast<std::underlying_type_t<E>>(lua_tonumber(L, idx)));
        const auto& table = detail::EnumOf<E>();
        if (lua_type(L, idx) == LUA_TSTRING)
        {
            size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            for (auto& [name, value] : table.values)
                if (name == std::string_view(s, len))
                    return static_cast<E>(value);
        }
        detail::EnumError(L, idx, table);
    }
    static bool Is(lua_State* L, int idx)
    {
        int t = lua_type(L, idx);
        return t == LUA_TNUMBER || t == LUA_TSTRING;
    }
};

// As a result or callback argument; as a parameter it views the Lua string in place.
template <>
struct Stack<std::string_view>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, std::string_view v)
    {
        lua_pushlstring(L, v.data(), v.size());
        return 1;
    }
    static std::string_view Check(lua_State* L, int idx)
    {
        size_t len = 0;
        int t = lua_type(L, idx);
        if (t != LUA_TSTRING && t != LUA_TNUMBER)
            detail::TypeError(L, idx, "string");
        const char* s = lua_tolstring(L, idx, &len);
        return std::string_view(s, len);
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct Stack<std::string>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, const std::string& v)
    {
        lua_pushlstring(L, v.data(), v.size());
        return 1;
    }
    static std::string Check(lua_State* L, int idx)
    {
        return std::string(Stack<std::string_view>::Check(L, idx));
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct Stack<const char*>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, const char* v)
    {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
        return 1;
    }
    static const char* Check(lua_State* L, int idx)
    {
        int t = lua_type(L, idx);
        if (t <= LUA_TNIL)
            return nullptr;
        if (t != LUA_TSTRING && t != LUA_TNUMBER)
            detail::TypeError(L, idx, "string");
        return lua_tostring(L, idx);
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct Stack<std::u16string>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, const std::u16string& v)
    {
        std::string s = Utf16ToUtf8(v);
        lua_pushlstring(L, s.data(), s.size());
        return 1;
    }
    static std::u16string Check(lua_State* L, int idx)
    {
        return Utf8ToUtf16(Stack<std::string_view>::Check(L, idx));
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct Stack<std::u16string_view>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, std::u16string_view v)
    {
        std::string s = Utf16ToUtf8(v);
        lua_pushlstring(L, s.data(), s.size());
        return 1;
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct Stack<std::nullptr_t>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, std::nullptr_t)
    {
        lua_pushnil(L);
        return 1;
    }
    static std::nullptr_t Check(lua_State*, int) { return nullptr; }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) <= LUA_TNIL; }
};

template <class T, class A>
struct Stack<std::vector<T, A>>
{
    static constexpr bool kValue = true;
    using V = std::vector<T, A>;
    static int Push(lua_State* L, const V& v)
    {
        if constexpr (detail::kByteLike<T>)
        {
            lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
        }
        else
        {
            lua_createtable(L, int(v.size()), 0);
            int i = 0;
            for (const auto& e : v)
            {
                detail::PushAs<T>(L, e); // a copy: the container may be a temporary
                lua_rawseti(L, -2, ++i);
            }
        }
        return 1;
    }
    // nil reads as an empty vector.
    static V Check(lua_State* L, int idx)
    {
        V out;
        int t = lua_type(L, idx);
        if (t <= LUA_TNIL)
            return out;
        if constexpr (detail::kByteLike<T>)
        {
            if (t != LUA_TSTRING)
                detail::TypeError(L, idx, "string");
            size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            out.resize(len);
            if (len)
                std::memcpy(out.data(), s, len);
        }
        else
        {
            if (t != LUA_TTABLE)
                detail::TypeError(L, idx, "table");
            const int n = int(lua_objlen(L, idx));
            out.reserve(size_t(n));
            const int abs = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
            for (int i = 1; i <= n; ++i)
            {
                lua_rawgeti(L, abs, i);
                try
                {
                    out.push_back(detail::Get<T>(L, -1));
                }
                catch (const ArgError& e)
                {
                    lua_pop(L, 1);
                    throw ArgError(abs, "element " + std::to_string(i) + ": " + e.what());
                }
                lua_pop(L, 1);
            }
        }
        return out;
    }
    static bool Is(lua_State* L, int idx)
    {
        int t = lua_type(L, idx);
        return t <= LUA_TNIL || t == (detail::kByteLike<T> ? LUA_TSTRING : LUA_TTABLE);
    }
};

template <class M>
struct MapStack
{
    static constexpr bool kValue = true;
    using T = typename M::mapped_type;
    static int Push(lua_State* L, const M& m)
    {
        lua_createtable(L, 0, int(m.size()));
        for (const auto& [k, v] : m)
        {
            lua_pushlstring(L, k.data(), k.size());
            detail::PushAs<T>(L, v); // a copy: the container may be a temporary
            lua_rawset(L, -3);
        }
        return 1;
    }
    static M Check(lua_State* L, int idx)
    {
        M out;
        int t = lua_type(L, idx);
        if (t <= LUA_TNIL)
            return out;
        if (t != LUA_TTABLE)
            detail::TypeError(L, idx, "table");
        const int abs = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        lua_pushnil(L);
        while (lua_next(L, abs))
        {
            if (lua_type(L, -2) != LUA_TSTRING)
            {
                lua_pop(L, 2);
                throw ArgError(abs, "table with string keys expected");
            }
            try
            {
                out.emplace(std::string(lua_tostring(L, -2)), detail::Get<T>(L, -1));
            }
            catch (const ArgError& e)
            {
                std::string key = lua_tostring(L, -2);
                lua_pop(L, 2);
                throw ArgError(abs, "field '" + key + "': " + e.what());
            }
            lua_pop(L, 1);
        }
        return out;
    }
    static bool Is(lua_State* L, int idx)
    {
        int t = lua_type(L, idx);
        return t <= LUA_TNIL || t == LUA_TTABLE;
    }
};
template <class T, class C, class A>
struct Stack<std::map<std::string, T, C, A>> : MapStack<std::map<std::string, T, C, A>>
{
};
template <class T, class H, class E, class A>
struct Stack<std::unordered_map<std::string, T, H, E, A>>
    : MapStack<std::unordered_map<std::string, T, H, E, A>>
{
};

template <class T>
struct Stack<std::optional<T>>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, const std::optional<T>& v)
    {
        if (!v)
        {
            lua_pushnil(L);
            return 1;
        }
        return detail::PushAs<T>(L, *v); // a copy: the optional may be a temporary
    }
    static std::optional<T> Check(lua_State* L, int idx)
    {
        if (lua_type(L, idx) <= LUA_TNIL)
            return std::nullopt;
        return detail::Get<T>(L, idx);
    }
    static bool Is(lua_State* L, int idx)
    {
        return lua_type(L, idx) <= LUA_TNIL || detail::Is<T>(L, idx);
    }
};

template <class R, class... A>
struct Stack<std::function<R(A...)>>
{
    static constexpr bool kValue = true;
    using Fn = std::function<R(A...)>;
    static int Push(lua_State* L, const Fn& fn);
    static Fn Check(lua_State* L, int idx)
    {
        int t = lua_type(L, idx);
        if (t <= LUA_TNIL)
            return {};
        if (t != LUA_TFUNCTION)
            detail::TypeError(L, idx, "function");
        ScriptCallable<R(A...)> c;
        c.bridge = detail::BridgeFor(L, idx);
        c.identity = c.bridge->identity;
        return Fn(std::move(c));
    }
    static bool Is(lua_State* L, int idx)
    {
        int t = lua_type(L, idx);
        return t <= LUA_TNIL || t == LUA_TFUNCTION;
    }
};

template <class H, int kType, class Name>
struct RefStack
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, const H& r)
    {
        r.push(L);
        return 1;
    }
    static H Check(lua_State* L, int idx)
    {
        int t = lua_type(L, idx);
        if (kType != LUA_TNONE && t > LUA_TNIL && t != kType)
            detail::TypeError(L, idx, Name::kName);
        return H(L, idx);
    }
    static bool Is(lua_State* L, int idx)
    {
        int t = lua_type(L, idx);
        return kType == LUA_TNONE || t <= LUA_TNIL || t == kType;
    }
};
namespace detail {
struct AnyName
{
    static constexpr const char* kName = "value";
};
struct TableName
{
    static constexpr const char* kName = "table";
};
struct FunctionName
{
    static constexpr const char* kName = "function";
};
} // namespace detail
template <>
struct Stack<Ref> : RefStack<Ref, LUA_TNONE, detail::AnyName>
{
};
template <>
struct Stack<Table> : RefStack<Table, LUA_TTABLE, detail::TableName>
{
};
template <>
struct Stack<Function> : RefStack<Function, LUA_TFUNCTION, detail::FunctionName>
{
};

// A container handed to scripts as a read-only view of a copy: reads, `#` (a map counts its
// entries) and nested records work; any write raises "<label> is a read-only copy ...", so a
// change never lands on a copy silently. Being a userdata, the view refuses ipairs, pairs and
// table.* with a clear error. For properties whose value C++ copies out:
//     .StaticProperty("names", [] { return lua::ReadOnly(Names(), "Foo.names"); })
template <class C>
struct ReadOnly
{
    C value;
    const char* label = "this value";
    ReadOnly(C v, const char* l) : value(std::move(v)), label(l) {}
};

namespace detail {
void WrapReadOnly(lua_State* L, const char* label); // [-1] table -> [-1] view
}

template <class C>
struct Stack<ReadOnly<C>>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, const ReadOnly<C>& v)
    {
        detail::PushAs<C>(L, v.value);
        if (lua_type(L, -1) == LUA_TTABLE)
            detail::WrapReadOnly(L, v.label);
        return 1;
    }
    static bool Is(lua_State*, int) { return false; }
};

// ---- pushing std::function values --------------------------------------------------------

namespace detail {
template <class F, class R, class... P>
class FnCallable;
}

// ---- handles: template members -----------------------------------------------------------

template <class T>
T Ref::as() const
{
    detail::StateData* sd = data();
    lua_State* L = sd->Thread();
    detail::TopGuard guard(L);
    push(L);
    return detail::Results<T>(L, guard.top + 1);
}

namespace detail {
void ProtectedGet(StateData* sd, lua_State* L); // [-2] table [-1] key -> [-1] value
void ProtectedSet(StateData* sd, lua_State* L); // [-3] table [-2] key [-1] value -> []
// Throws std::logic_error unless the value at idx is a table: a handle may hold nil, and the
// raw table API has no check of its own.
void RequireTable(lua_State* L, int idx);
} // namespace detail

template <class T, class K>
T Table::get(const K& key) const
{
    detail::StateData* sd = data();
    lua_State* L = sd->Thread();
    detail::TopGuard guard(L);
    lua_checkstack(L, 4);
    push(L);
    detail::PushAs<const K&>(L, key);
    if (lua_getmetatable(L, -2))
    {
        lua_pop(L, 1);
        detail::ProtectedGet(sd, L);
    }
    else
    {
        detail::RequireTable(L, -2);
        lua_rawget(L, -2);
    }
    return detail::Results<T>(L, lua_gettop(L));
}

template <class T, class K>
T Table::rawGet(const K& key) const
{
    detail::StateData* sd = data();
    lua_State* L = sd->Thread();
    detail::TopGuard guard(L);
    lua_checkstack(L, 4);
    push(L);
    detail::PushAs<const K&>(L, key);
    detail::RequireTable(L, -2);
    lua_rawget(L, -2);
    return detail::Results<T>(L, lua_gettop(L));
}

template <class K, class V>
void Table::set(const K& key, V&& value) const
{
    detail::StateData* sd = data();
    lua_State* L = sd->Thread();
    detail::TopGuard guard(L);
    lua_checkstack(L, 5);
    push(L);
    detail::PushAs<const K&>(L, key);
    detail::PushAs<V>(L, std::forward<V>(value));
    if (lua_getmetatable(L, -3))
    {
        lua_pop(L, 1);
        detail::ProtectedSet(sd, L);
    }
    else
    {
        detail::RequireTable(L, -3);
        lua_rawset(L, -3);
    }
}

template <class K, class V>
void Table::rawSet(const K& key, V&& value) const
{
    detail::StateData* sd = data();
    lua_State* L = sd->Thread();
    detail::TopGuard guard(L);
    lua_checkstack(L, 5);
    push(L);
    detail::PushAs<const K&>(L, key);
    detail::PushAs<V>(L, std::forward<V>(value));
    detail::RequireTable(L, -3);
    lua_rawset(L, -3);
}

template <class R, class... A>
R Function::call(A&&... args) const
{
    detail::StateData* sd = data();
    lua_State* L = sd->Thread();
    if (!lua_checkstack(L, int(sizeof...(A)) + 5))
        throw std::runtime_error("Lua stack overflow");
    return detail::CallLua<R>(sd, L, [this, L] { push(L); }, std::forward<A>(args)...);
}

template <class... A>
std::vector<Ref> Function::callAll(A&&... args) const
{
    detail::StateData* sd = data();
    lua_State* L = sd->Thread();
    detail::TopGuard guard(L);
    if (!lua_checkstack(L, int(sizeof...(A)) + 4))
        throw std::runtime_error("Lua stack overflow");
    push(L);
    int n = (0 + ... + detail::PushAs<A>(L, std::forward<A>(args)));
    detail::PCall(sd, L, n, LUA_MULTRET);
    std::vector<Ref> out;
    for (int i = guard.top + 1; i <= lua_gettop(L); ++i)
        out.emplace_back(L, i);
    return out;
}

// Public entry points for hand-written bindings (lua_CFunctions, Raw members).
template <class T>
int Push(lua_State* L, T&& v)
{
    return detail::PushAs<T>(L, std::forward<T>(v));
}
template <class T>
T Check(lua_State* L, int idx)
{
    return detail::Get<T>(L, idx);
}
template <class T>
bool Is(lua_State* L, int idx)
{
    return detail::Is<T>(L, idx);
}

// Makes the proxy at idx hold `owner` from now on instead of what it held: something that
// keeps its object alive, such as the root of the tree the object hangs in. No effect on values
// owned by Lua or on anything that is no proxy.
void KeepAlive(lua_State* L, int idx, std::shared_ptr<void> owner);

} // namespace lua

#include "lua/Values.h"
#include "lua/Invoke.h"
