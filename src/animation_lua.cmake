# Script face of the tween-sequence components: Native.UIAnim (with its TweenSequence and Step
# records), Native.MatAnim, Native.PropertyAnim, Native.AnimStep, Native.MaterialProvider.
tessary_lua_bindings(tessary_animation_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/wrap_MatAnim.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/wrap_UIAnim.cpp
    DEPS tessary_animation tessary_tween_lua tessary_ui_lua tessary_render_lua)
