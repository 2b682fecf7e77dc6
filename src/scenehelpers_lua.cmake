# Script face of the scene helper components: Native.DelayAction (and Native.DelayActionEnum),
# Native.FollowSceneObject, Native.ParticleMaterialPositionSetter, Native.RestoreMaterialInfo,
# Native.SpriteModifier, Native.TrailRendererScaler.
tessary_lua_bindings(tessary_scenehelpers_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/wrap_DelayAction.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/wrap_FollowSceneObject.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/wrap_ParticleMaterialPositionSetter.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/wrap_RestoreMaterialInfo.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/wrap_SpriteModifier.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/wrap_TrailRendererScaler.cpp
    DEPS tessary_scenehelpers tessary_particles_lua tessary_render_lua tessary_ui_lua)
