#pragma once
// What the registrations expose, for the script reference (docs/SCRIPT_API.md).
//
// While recording is on (only the reference generator turns it on), every lua::Class member,
// enum and constant registered into a state is noted once per process with its Lua
// signature; the signature text is made when asked for, so that class names registered later
// still show. Off, a registration costs one relaxed load more.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lua/Stack.h"

namespace lua {

namespace doc {

enum class Kind
{
    Class, // the class itself: `detail` names its base and interfaces
    Constructor,
    Static,
    Method,
    StaticProperty,
    Property,
    Constant,
    Enum,
};

struct Entry
{
    std::string path; // "Engine.GameObject"
    Kind kind;
    std::string name;
    std::string (*signature)(size_t defaults, uint32_t nullable) = nullptr; // parameters, results
    size_t defaults = 0;
    std::string detail; // enum values, "read-only", bases
    uint32_t nullable = 0; // Lua positions (bit 0: the first) that take nil
};

inline std::atomic<bool> g_recording{false};
inline bool Recording() { return g_recording.load(std::memory_order_relaxed); }
void SetRecording(bool on);
void Record(Entry entry);
std::vector<Entry> Entries(); // in recording order, each (path, kind, name, signature) once

// The script-facing name of a bound class, "userdata" when it is not bound.
std::string ClassName(const std::type_info& type);

// ---- Lua names of C++ types --------------------------------------------------------------

template <class T>
std::string TypeName();

std::string Join(const std::vector<std::string>& parts, const char* separator);

template <class T>
struct TypeNameOf
{
    static std::string Get()
    {
        using D = std::remove_cv_t<T>;
        if constexpr (std::is_pointer_v<D> && std::is_class_v<std::remove_cv_t<std::remove_pointer_t<D>>>)
            return ClassName(typeid(std::remove_cv_t<std::remove_pointer_t<D>>)) + "?";
        else if constexpr (std::is_class_v<D> && detail::ValueType<D>)
            return "table"; // a value type converted as a table
        else if constexpr (std::is_class_v<D>)
            return ClassName(typeid(D));
        else
            return "value";
    }
};

template <class T>
std::string TypeName()
{
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<D, bool>)
        return "boolean";
    else if constexpr (std::is_enum_v<D>)
    {
        const std::string& name = detail::EnumOf<D>().name;
        return name.empty() ? "integer" : name;
    }
    else if constexpr (std::is_integral_v<D>)
        return "integer";
    else if constexpr (std::is_floating_point_v<D>)
        return "number";
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view> ||
                       std::is_same_v<D, const char*> || std::is_same_v<D, char*> ||
                       std::is_same_v<D, std::u16string> || std::is_same_v<D, std::u16string_view>)
        return "string";
    else if constexpr (std::is_same_v<D, std::nullptr_t>)
        return "nil";
    else if constexpr (std::is_same_v<D, Varargs>)
        return "...";
    else if constexpr (std::is_same_v<D, Ref>)
        return "any";
    else if constexpr (std::is_same_v<D, Table>)
        return "table";
    else if constexpr (std::is_same_v<D, Function>)
        return "function";
    else if constexpr (std::is_same_v<D, engine::Vector2>)
        return "Vector2";
    else if constexpr (std::is_same_v<D, engine::Vector3>)
        return "Vector3";
    else if constexpr (std::is_same_v<D, engine::Color>)
        return "Color";
    else if constexpr (std::is_same_v<D, engine::Rect>)
        return "Rect";
    else
        return TypeNameOf<D>::Get();
}

template <class T, class A>
struct TypeNameOf<std::vector<T, A>>
{
    static std::string Get()
    {
        if constexpr (detail::kByteLike<T>)
            return "string";
        else
            return "{" + TypeName<T>() + "}";
    }
};
template <class V, class C, class A>
struct TypeNameOf<std::map<std::string, V, C, A>>
{
    static std::string Get() { return "{[string]: " + TypeName<V>() + "}"; }
};
template <class V, class H, class E, class A>
struct TypeNameOf<std::unordered_map<std::string, V, H, E, A>>
{
    static std::string Get() { return "{[string]: " + TypeName<V>() + "}"; }
};
template <class C>
struct TypeNameOf<ReadOnly<C>>
{
    static std::string Get() { return "read-only " + TypeName<C>(); }
};
template <class V>
struct TypeNameOf<std::optional<V>>
{
    static std::string Get() { return TypeName<V>() + "?"; }
};
template <class V>
struct TypeNameOf<std::shared_ptr<V>>
{
    static std::string Get() { return ClassName(typeid(std::remove_cv_t<V>)) + "?"; }
};
template <class R, class... A>
struct TypeNameOf<std::function<R(A...)>>
{
    static std::string Get()
    {
        std::string s = "function(" + Join({TypeName<A>()...}, ", ") + ")";
        if constexpr (!std::is_void_v<R>)
            s += ": " + TypeName<R>();
        return s;
    }
};
template <class... P>
struct TypeNameOf<std::tuple<P...>>
{
    static std::string Get() { return Join({TypeName<P>()...}, ", "); }
};
template <class A, class B>
struct TypeNameOf<std::pair<A, B>>
{
    static std::string Get() { return TypeName<A>() + ", " + TypeName<B>(); }
};

// "(string, [boolean]) -> integer": the Lua parameters of `Params` (a detail::List, self
// already left out), the last `defaults` in brackets; results, then the out parameters.
template <class R, class Params>
struct SignatureOf;
template <class R, class... P>
struct SignatureOf<R, detail::List<P...>>
{
    static std::string Get(size_t defaults, uint32_t nullable)
    {
        std::vector<std::string> params = {TypeName<P>()...};
        const std::vector<bool> out = {(std::is_lvalue_reference_v<P> &&
                                        !std::is_const_v<std::remove_reference_t<P>> &&
                                        detail::ValueType<std::remove_cvref_t<P>>)...};
        std::vector<std::string> results;
        if constexpr (!std::is_void_v<R>)
            results.push_back(TypeName<R>());
        for (size_t i = 0; i < params.size(); ++i)
        {
            if (out[i])
                results.push_back(params[i]);
            if (i < 32 && (nullable >> i & 1u) && !params[i].ends_with("?"))
                params[i] += "?";
            if (i + defaults >= params.size())
                params[i] = "[" + params[i] + "]";
        }
        std::string s = "(" + Join(params, ", ") + ")";
        if (!results.empty())
            s += " -> " + Join(results, ", ");
        return s;
    }
};

template <class L>
struct DropFirst;
template <class S, class... P>
struct DropFirst<detail::List<S, P...>>
{
    using type = detail::List<P...>;
};

// The Lua parameters of a method made from F (the receiver left out): member functions have
// none in their list, other callables take it first.
template <class F, bool kFree = std::is_void_v<typename detail::FnSig<F>::Class>>
struct MethodArgsOf
{
    using type = typename DropFirst<typename detail::FnSig<F>::Args>::type;
};
template <class F>
struct MethodArgsOf<F, false>
{
    using type = typename detail::FnSig<F>::Args;
};
template <class T, class F>
using MethodArgs = typename MethodArgsOf<F>::type;

template <class T, class F>
std::string MethodSignature(size_t defaults, uint32_t nullable)
{
    return SignatureOf<typename detail::FnSig<F>::Ret, MethodArgs<T, F>>::Get(defaults, nullable);
}

template <class F>
std::string StaticSignature(size_t defaults, uint32_t nullable)
{
    return SignatureOf<typename detail::FnSig<F>::Ret, typename detail::FnSig<F>::Args>::Get(
        defaults, nullable);
}

// A property's type: what its getter returns.
template <class T, class F>
std::string GetterType(size_t, uint32_t)
{
    return TypeName<typename detail::FnSig<F>::Ret>();
}
template <class F>
std::string StaticGetterType(size_t, uint32_t)
{
    return TypeName<typename detail::FnSig<F>::Ret>();
}
template <class V>
std::string ValueTypeName(size_t, uint32_t)
{
    return TypeName<V>();
}

inline std::string RawSignature(size_t, uint32_t) { return "(...) -> ..."; }

template <class B>
std::string BaseSignature(size_t, uint32_t)
{
    return "extends " + ClassName(typeid(B));
}
template <class I>
std::string InterfaceSignature(size_t, uint32_t)
{
    return "implements " + ClassName(typeid(I));
}

inline std::string EnumValues(const detail::EnumTable& table)
{
    std::string s;
    for (const auto& [name, value] : table.values)
        s += (s.empty() ? "" : ", ") + name + " = " + std::to_string(value);
    return s;
}

} // namespace doc

} // namespace lua
