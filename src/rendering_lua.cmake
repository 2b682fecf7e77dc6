# Script faces of the rendering effects: Native.UIBlurVolume, Native.UIBlurRendererFeature
# and Native.UIDualBlurRendererFeature with their passes; the wrap files also register the
# volume type "UIBlurVolume" and the renderer feature types of the same names.
tessary_lua_bindings(tessary_rendering_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/RadialBlur/wrap_RadialBlur.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/UIBlur/wrap_UIBlurRendererFeature.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/wrap_LayerPasses.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/wrap_SmallPasses.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/UIBlur/wrap_UIBlurVolume.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/RendererFeature/UIBlur/wrap_UIDualBlurRendererFeature.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/wrap_UIMeshRenderer.cpp
    DEPS tessary_rendering tessary_render_lua tessary_ui_lua)
