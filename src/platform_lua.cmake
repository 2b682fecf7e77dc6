# Script face of the native bridges: Native.UnityAndroidBridge (with its proxies),
# Native.UnityIOSBridge, and the Java handles Engine.JavaObject, JavaClass and JavaProxy.
tessary_lua_bindings(tessary_platform_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Platform/wrap_UnityAndroidBridge.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Platform/wrap_UnityIOSBridge.cpp
    DEPS tessary_platform tessary_lua_engine)
