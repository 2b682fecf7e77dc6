# Scene-object helpers and content fitting: UnityEngineObjectExtention, UIMatchContentSize.
tessary_library(tessary_uihelpers
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Extension/UnityEngineObjectExtention.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/UIMatchContentSize.cpp
    DEPS tessary_ui tessary_tween)
