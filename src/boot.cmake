# Start-up: the splash and the launcher, application events for the scripts, the timer
# service and the facade over the scripts' configuration.
tessary_library(tessary_boot
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/AppEvent/AppEvent.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/NativeConfigManager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/TimerManager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Modules/Launcher/GamePackage.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Modules/Launcher/Launcher.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Modules/Launcher/Splash.cpp
    DEPS tessary_scripthost tessary_bundles tessary_storage tessary_core tessary_ui tessary_lua
        tessary_engine tessary_animation
    PRIVATE_DEPS tessary_scriptlib nlohmann_json::nlohmann_json)

tessary_lua_bindings(tessary_boot_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/AppEvent/wrap_AppEvent.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/wrap_NativeConfigManager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/wrap_TimerManager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Modules/Launcher/wrap_Launcher.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Modules/Launcher/wrap_Splash.cpp
    DEPS tessary_boot tessary_scripthost_lua tessary_core_lua tessary_lua_engine)
