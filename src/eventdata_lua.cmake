# Script face of the script-bound data components: Native.GOAnim (with Native.GOAnim.Step,
# Native.GOAnim.TweenSequence, Native.GOAnim.AnimType), Native.GenericEventMenu,
# Native.GenericEventMenuItem and Native.GenericEventConfig with their enums.
tessary_lua_bindings(tessary_eventdata_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/wrap_GOAnim.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/wrap_GenericEventMenu.cpp
    DEPS tessary_eventdata tessary_scripthost_lua tessary_animation_lua tessary_particles_lua
        tessary_skeleton_lua tessary_anim_lua)
