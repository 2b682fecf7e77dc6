#include "Framework/Singleton/IDisposable.h"
#include "Framework/Singleton/SingletonManager.h"
#include "lua/Lua.h"

LUA_BINDINGS(SingletonManager)
{
    using tessary::IDisposable;
    using tessary::SingletonManager;
    lua::Class<IDisposable>(L, "Native.IDisposable").Method("Dispose", &IDisposable::Dispose);
    lua::Class<SingletonManager>(L, "Native.SingletonManager")
        .StaticProperty("Instance", &SingletonManager::Instance)
        .Method("AddSingleton", &SingletonManager::AddSingleton)
        .Method("ClearSingletons", &SingletonManager::ClearSingletons);
}
