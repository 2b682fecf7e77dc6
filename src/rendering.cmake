# Rendering effects: the UI blur features and their volume.
tessary_library(tessary_rendering
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/UIBlur/UIBlurRendererFeature.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/UIBlur/UIBlurSizes.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/UIBlur/UIBlurVolume.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/UIBlur/UIDualBlurRendererFeature.cpp
    DEPS tessary_render)
