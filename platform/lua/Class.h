#pragma once
// One registration per class exposes it to the scripts (see lua/Lua.h for an example).
//
// Instances are proxies (one per object, so == and table keys work). Lookups on a proxy find,
// in order: methods (own, then inherited), properties and fields, the built-in
// isDestroyed(). The class table at the path holds the static methods and constants;
// static properties and fields are read and written through it; calling it constructs.
// Registering a name again adds an overload, picked by the Lua argument types in
// registration order.
#include <initializer_list>
#include <string_view>
#include <utility>

#include "lua/Stack.h"
#include "lua/Doc.h"

namespace lua {

namespace detail {

class ClassBuilder
{
protected:
    ClassBuilder(lua_State* L, std::string_view path, TypeInfo& type);

    void AddMethod(const char* name, std::unique_ptr<Callable> c);
    void AddStatic(const char* name, std::unique_ptr<Callable> c);
    void AddConstructor(std::unique_ptr<Callable> c);
    void AddGetter(const char* name, std::unique_ptr<Callable> c, bool isStatic);
    void AddSetter(const char* name, std::unique_ptr<Callable> c, bool isStatic);
    void AddRaw(const char* name, lua_CFunction f, bool isStatic);
    void AddEnumTable(const char* name, const EnumTable& table);
    void PushClassTable(); // [-0, +1]
    void Changed();        // members moved: flattened tables are rebuilt

    lua_State* m_L;
    StateData* m_sd;
    TypeInfo* m_type;
};

// [-0, +1] the table at a dotted path from the globals, created where missing.
void PushPath(lua_State* L, std::string_view path);
void RawSetField(lua_State* L, int idx, const char* name); // [-1] value -> t[name] = value
void DefineEnum(lua_State* L, std::string_view path, const EnumTable& table);

template <class E>
EnumTable& FillEnum(std::string_view name, std::initializer_list<std::pair<const char*, E>> values)
{
    EnumTable& t = EnumOf<E>();
    t.name = std::string(name);
    t.values.clear();
    for (auto& [n, v] : values)
        t.values.emplace_back(n, int64_t(static_cast<std::underlying_type_t<E>>(v)));
    return t;
}

} // namespace detail

template <class T, class Base = void>
class Class : private detail::ClassBuilder
{
public:
    // `path`: "Engine.GameObject", "Native.SingletonManager"; the last part is the class name.
    Class(lua_State* L, std::string_view path) : ClassBuilder(L, path, Type()), m_path(path)
    {
        if constexpr (!std::is_void_v<Base>)
            Note(doc::Kind::Class, "", &doc::BaseSignature<Base>);
        else
            Note(doc::Kind::Class, "", nullptr);
    }

    // Instance method: a member function, or any callable whose first parameter is the
    // receiver (T&, const T&, T*, std::shared_ptr<T>).
    template <class F, class... D>
    Class& Method(const char* name, F f, Defaults<D...> d = {})
    {
        Note(doc::Kind::Method, name, &doc::MethodSignature<T, F>, sizeof...(D));
        AddMethod(name, detail::MakeMethod<T>(std::move(f), std::move(d)));
        return *this;
    }

    template <class F, class... D>
    Class& Static(const char* name, F f, Defaults<D...> d = {})
    {
        Note(doc::Kind::Static, name, &doc::StaticSignature<F>, sizeof...(D));
        AddStatic(name, detail::MakeStatic(std::move(f), std::move(d)));
        return *this;
    }

    // The same, with parameters that take nil as "no value" (see lua::Nullable).
    template <class F, class... D>
    Class& Method(const char* name, F f, Nullable n, Defaults<D...> d = {})
    {
        Note(doc::Kind::Method, name, &doc::MethodSignature<T, F>, sizeof...(D), {}, n.mask);
        AddMethod(name, detail::MakeMethod<T>(std::move(f), std::move(d), n));
        return *this;
    }
    template <class F, class... D>
    Class& Static(const char* name, F f, Nullable n, Defaults<D...> d = {})
    {
        Note(doc::Kind::Static, name, &doc::StaticSignature<F>, sizeof...(D), {}, n.mask);
        AddStatic(name, detail::MakeStatic(std::move(f), std::move(d), n));
        return *this;
    }

    // Lua: Class(args...) -> std::make_shared<T>(args...). May be given several times.
    template <class... A>
    Class& Constructor()
    {
        Note(doc::Kind::Constructor, "", &doc::StaticSignature<void (*)(A...)>);
        AddConstructor(
            detail::MakeStatic([](A... a) { return std::make_shared<T>(std::forward<A>(a)...); }));
        return *this;
    }

    // Lua: Class(args...) -> f(args...), whatever f returns.
    template <class F, class... D>
    Class& Factory(F f, Defaults<D...> d = {})
    {
        Note(doc::Kind::Constructor, "", &doc::StaticSignature<F>, sizeof...(D));
        AddConstructor(detail::MakeStatic(std::move(f), std::move(d)));
        return *this;
    }

    // Getter: a const member function or a callable taking the receiver; setter: a member
    // function or a callable taking (receiver, value).
    template <class G>
    Class& Property(const char* name, G getter)
    {
        Note(doc::Kind::Property, name, &doc::GetterType<T, G>, 0, "read-only");
        AddGetter(name, detail::MakeMethod<T>(std::move(getter)), false);
        return *this;
    }
    template <class G, class S>
    Class& Property(const char* name, G getter, S setter)
    {
        Note(doc::Kind::Property, name, &doc::GetterType<T, G>);
        AddGetter(name, detail::MakeMethod<T>(std::move(getter)), false);
        AddSetter(name, detail::MakeMethod<T>(std::move(setter)), false);
        return *this;
    }

    template <class G>
    Class& StaticProperty(const char* name, G getter)
    {
        Note(doc::Kind::StaticProperty, name, &doc::StaticGetterType<G>, 0, "read-only");
        AddGetter(name, detail::MakeStatic(std::move(getter)), true);
        return *this;
    }
    template <class G, class S>
    Class& StaticProperty(const char* name, G getter, S setter)
    {
        Note(doc::Kind::StaticProperty, name, &doc::StaticGetterType<G>);
        AddGetter(name, detail::MakeStatic(std::move(getter)), true);
        AddSetter(name, detail::MakeStatic(std::move(setter)), true);
        return *this;
    }

    // Data member, read and write (read only when const).
    template <class V, class B>
    Class& Field(const char* name, V B::*field)
    {
        static_assert(std::is_base_of_v<B, T>);
        Note(doc::Kind::Property, name, &doc::ValueTypeName<std::remove_cv_t<V>>, 0,
            std::is_const_v<V> ? "read-only" : "");
        AddGetter(name, detail::MakeMethod<T>(FieldGetter<V, B>(field)), false);
        if constexpr (!std::is_const_v<V>)
            AddSetter(name, detail::MakeMethod<T>(FieldSetter<V, B>(field)), false);
        return *this;
    }
    template <class V, class B>
    Class& ReadOnlyField(const char* name, V B::*field)
    {
        static_assert(std::is_base_of_v<B, T>);
        Note(doc::Kind::Property, name, &doc::ValueTypeName<std::remove_cv_t<V>>, 0, "read-only");
        AddGetter(name, detail::MakeMethod<T>(FieldGetter<V, B>(field)), false);
        return *this;
    }

    // Static variable, read and write (read only when const).
    template <class V>
    Class& StaticField(const char* name, V* var)
    {
        Note(doc::Kind::StaticProperty, name, &doc::ValueTypeName<std::remove_cv_t<V>>, 0,
            std::is_const_v<V> ? "read-only" : "");
        if constexpr (detail::ValueType<std::remove_cv_t<V>>)
            AddGetter(
                name, detail::MakeStatic([var]() -> std::remove_cv_t<V> { return *var; }), true);
        else
            AddGetter(name, detail::MakeStatic([var]() -> V& { return *var; }), true);
        if constexpr (!std::is_const_v<V>)
        {
            if constexpr (detail::ValueType<V>)
                AddSetter(name, detail::MakeStatic([var](V v) { *var = std::move(v); }), true);
            else
                AddSetter(name, detail::MakeStatic([var](const V& v) { *var = v; }), true);
        }
        return *this;
    }

    // A value stored in the class table.
    template <class V>
    Class& Constant(const char* name, const V& value)
    {
        Note(doc::Kind::Constant, name, &doc::ValueTypeName<V>);
        PushClassTable();
        detail::PushAs<const V&>(m_L, value);
        detail::RawSetField(m_L, -2, name);
        lua_pop(m_L, 1);
        return *this;
    }

    // A table of names to integers in the class table; the names also convert to E.
    template <class E>
    Class& Enum(const char* name, std::initializer_list<std::pair<const char*, E>> values)
    {
        AddEnumTable(name, detail::FillEnum<E>(name, values));
        Note(doc::Kind::Enum, name, nullptr, 0, doc::EnumValues(detail::EnumOf<E>()));
        return *this;
    }

    // A further base class (an interface such as IDisposable): its members show on T, and T
    // converts to it (e.g. for std::shared_ptr<I> parameters).
    template <class I>
    Class& Interface()
    {
        static_assert(std::is_base_of_v<I, T>, "I must be a base class of T");
        Note(doc::Kind::Class, "", &doc::InterfaceSignature<I>);
        detail::AddInterface(detail::TypeOf<T>(), detail::TypeOf<I>(),
            [](void* p) -> void* { return static_cast<I*>(static_cast<T*>(p)); });
        Changed();
        return *this;
    }

    // Escape hatches written against the C API (self at index 1 for Raw). C++ exceptions they
    // throw (lua::Check, ArgError...) are reported like those of other members.
    Class& Raw(const char* name, lua_CFunction f)
    {
        Note(doc::Kind::Method, name, &doc::RawSignature);
        AddRaw(name, f, false);
        return *this;
    }
    Class& RawStatic(const char* name, lua_CFunction f)
    {
        Note(doc::Kind::Static, name, &doc::RawSignature);
        AddRaw(name, f, true);
        return *this;
    }

private:
    void Note(doc::Kind kind, const char* name, std::string (*signature)(size_t, uint32_t),
        size_t defaults = 0, std::string detail = {}, uint32_t nullable = 0)
    {
        if (doc::Recording())
            doc::Record(
                {std::string(m_path), kind, name, signature, defaults, std::move(detail), nullable});
    }

    std::string_view m_path;

    static detail::TypeInfo& Type()
    {
        detail::TypeInfo& t = detail::TypeOf<T>();
        if constexpr (!std::is_void_v<Base>)
        {
            static_assert(std::is_base_of_v<Base, T>, "Base must be a base class of T");
            void* (*down)(void*) = nullptr;
            if constexpr (std::is_polymorphic_v<Base>)
                down = [](void* p) -> void* { return dynamic_cast<T*>(static_cast<Base*>(p)); };
            detail::SetParent(
                t, detail::TypeOf<Base>(),
                [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); }, down);
        }
        return t;
    }

    template <class V, class B>
    static auto FieldGetter(V B::*field)
    {
        using U = std::remove_cv_t<V>;
        if constexpr (detail::ValueType<U> || std::is_copy_constructible_v<U>)
            return [field](const T& self) -> U { return self.*field; };
        else
            return [field](T& self) -> V& { return self.*field; };
    }
    template <class V, class B>
    static auto FieldSetter(V B::*field)
    {
        if constexpr (detail::ValueType<V>)
            return [field](T& self, V v) { self.*field = std::move(v); };
        else
            return [field](T& self, const V& v) { self.*field = v; };
    }
};

using ClassInfo = detail::TypeInfo;

// The class named by the value at idx: a class table (Engine.Transform) or the name of a
// class bound in this state ("Transform"); null for anything else.
const ClassInfo* ClassAt(lua_State* L, int idx);
bool IsSubclass(const ClassInfo* type, const ClassInfo* base);

// The most derived class bound for `p` (its static class when nothing more is known).
template <class T>
const ClassInfo* ClassOf(T* p)
{
    using U = std::remove_cv_t<T>;
    U* q = const_cast<U*>(p);
    void* out = nullptr;
    if constexpr (std::is_polymorphic_v<U>)
        return detail::Resolve(
            detail::TypeOf<U>(), q, dynamic_cast<const void*>(q), typeid(*q), &out);
    else
        return &detail::TypeOf<U>();
}

// A free-standing enum table at `path` ("Native.GuideType").
template <class E>
void Enum(
    lua_State* L, std::string_view path, std::initializer_list<std::pair<const char*, E>> values)
{
    auto dot = path.rfind('.');
    const std::string_view name = dot == std::string_view::npos ? path : path.substr(dot + 1);
    detail::DefineEnum(L, path, detail::FillEnum<E>(name, values));
    if (doc::Recording())
        doc::Record({std::string(dot == std::string_view::npos ? std::string_view() : path.substr(0, dot)),
            doc::Kind::Enum, std::string(name), nullptr, 0, doc::EnumValues(detail::EnumOf<E>()), 0});
}

} // namespace lua
