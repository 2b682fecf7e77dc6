# Tween sequences authored as data: UIAnim (UI elements) and MatAnim (material properties).
tessary_library(tessary_animation
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/MatAnim.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/UIAnim.cpp
    DEPS tessary_tween tessary_ui tessary_render tessary_uihelpers tessary_core)
