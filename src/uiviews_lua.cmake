# Script face of the drawn graphics and masks: Native.UIRadarDrawView, Native.UISoftMask,
# Native.HoleImage, Native.BlurEffectLayer, Native.UIRapidBlurEffect, Native.UISpineAlphaChange,
# Native.UISpineAutoRemove, Native.UISpriteAnimation (the wrap files also register their scene
# types).
tessary_lua_bindings(tessary_uiviews_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/wrap_BlurEffectLayer.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/wrap_UIRadarDrawView.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/wrap_UISpineHelpers.cpp
    DEPS tessary_uiviews tessary_ui_lua tessary_skeleton_lua)
