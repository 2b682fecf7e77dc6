# Script face of the scene-object helpers: Native.UnityEngineObjectExtention (with its methods
# on Engine.Transform, LayoutRect, Image and Vector2) and Native.UIMatchContentSize.
tessary_lua_bindings(tessary_uihelpers_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Extension/wrap_UnityEngineObjectExtention.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/wrap_UIMatchContentSize.cpp
    DEPS tessary_uihelpers tessary_ui_lua tessary_tween_lua)
