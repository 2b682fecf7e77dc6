# Rendering effects: the UI blur features and their volume, the radial blur, the shader
# clock, the grab pass and the depth stand-ins, the UI mesh renderer.
tessary_library(tessary_rendering
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/CustomTimer.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/FeatureSettings.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/Grab.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/Outline/OutlineRendererFeature.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/RenderObjectsByLayer.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/RadialBlur/RadialBlurRendererFeature.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/UIBlur/UIBlurRendererFeature.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/UIBlur/UIBlurSizes.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/UIBlur/UIBlurVolume.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/UIBlur/UIDualBlurRendererFeature.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/UIMeshRenderer.cpp
    DEPS tessary_render tessary_ui tessary_core)
