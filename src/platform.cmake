# The native bridges to the host platform (Android, iOS) and the hand-over to the main thread.
tessary_library(tessary_platform
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Platform/MainThreadHandOver.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Platform/NativeBridge.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Platform/NativeMessage.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Platform/UnityAndroidBridge.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Platform/UnityIOSBridge.cpp
    DEPS tessary_engine tessary_java
    PRIVATE_DEPS tessary_lua)
