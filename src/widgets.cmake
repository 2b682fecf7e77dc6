# Pointer-input widgets (listener, nested scrolling, polygon hit areas, the no-draw hit area,
# the multi-graphic button, mesh-text links) and the safe-area and screen-adaptation nodes.
tessary_library(tessary_widgets
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/MultiImageButton.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/PolygonButton.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/UILink.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/UINestedScrollRect.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/UIPointerListener.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/UISafeAreaNode.cpp
    DEPS tessary_ui tessary_physics2d tessary_scripthost tessary_boot tessary_uihelpers
        tessary_animation)
