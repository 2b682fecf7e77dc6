# Script face of the core classes: Native.SingletonManager, Native.IDisposable, Native.Const,
# Native.UnityEngineDebugExtension, Native.ApplicationUtil.ApplicationDestroy. Singletons bind
# through Framework/Singleton/wrap_MonoSingleton.h.
tessary_lua_bindings(tessary_core_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Config/wrap_Const.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Extension/wrap_UnityEngineDebugExtension.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Singleton/wrap_SingletonManager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/wrap_ApplicationUtil.cpp
    DEPS tessary_core tessary_lua_engine)
