# Drawn graphics and masks (UIRadarDrawView, UISoftMask, HoleImage) and the backdrop blur
# layers (BlurEffectLayer, UIRapidBlurEffect); the skeleton and flip-book helpers
# (UISpineAlphaChange, UISpineAutoRemove, UISpriteAnimation).
tessary_library(tessary_uiviews
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/BackBlur.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/BlurEffectLayer.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/HoleImage.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/UIRadarDrawView.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/UISoftMask.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/UISpineHelpers.cpp
    DEPS tessary_ui tessary_skeleton tessary_core)
