#pragma once
// Script faces of singletons. A concrete singleton's wrap file starts from one of these and
// adds its own members:
//
//     LUA_BINDINGS(TimerManager)
//     {
//         tessary::BindMonoSingleton<tessary::TimerManager>(L, "Native.TimerManager")
//             .Method("AddTimer", &tessary::TimerManager::AddTimer);
//     }
//
// Both give the static property `Instance` (created on first access, as in C++) and
// `Dispose` (through Native.IDisposable); component singletons also `Init` and every
// Engine.Component member.
#include "Framework/Singleton/IDisposable.h"
#include "Framework/Singleton/MonoSingleton.h"
#include "Framework/Singleton/Singleton.h"
#include "lua/Lua.h"

namespace tessary {

template <class T>
lua::Class<T, engine::Component> BindMonoSingleton(lua_State* L, std::string_view path)
{
    lua::Class<T, engine::Component> c(L, path);
    c.template Interface<IDisposable>()
        .StaticProperty("Instance", [] { return T::Instance(); })
        .Method("Init", [](T& self) { self.Init(); });
    return c;
}

template <class T>
lua::Class<T, IDisposable> BindSingleton(lua_State* L, std::string_view path)
{
    lua::Class<T, IDisposable> c(L, path);
    c.StaticProperty("Instance", [] { return T::Instance(); });
    return c;
}

} // namespace tessary
