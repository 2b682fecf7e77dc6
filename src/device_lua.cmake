# Script face of the device pieces: Native.Gyroscope, Native.Vibrator, Native.ObfuscatedFloat and
# Native.WebSocketUtils (also as methods of Engine.WebSocket).
tessary_lua_bindings(tessary_device_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Device/wrap_Gyroscope.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Device/wrap_Vibrator.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Security/wrap_ObfuscatedFloat.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/wrap_WebSocketUtils.cpp
    DEPS tessary_device tessary_websocket_lua tessary_core_lua tessary_render_lua)
