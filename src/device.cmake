# Device components and small script helpers: the gyroscope camera, vibration, the masked
# float and the WebSocket helpers.
tessary_library(tessary_device
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Device/Gyroscope.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Device/Vibrator.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Security/ObfuscatedFloat.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/WebSocketUtils.cpp
    DEPS tessary_core tessary_engine tessary_render tessary_websocket)
