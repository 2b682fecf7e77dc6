# Script face of the device pieces: Native.WebSocketUtils (also as methods of
# Engine.WebSocket).
tessary_lua_bindings(tessary_device_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/wrap_WebSocketUtils.cpp
    DEPS tessary_device tessary_websocket_lua)
