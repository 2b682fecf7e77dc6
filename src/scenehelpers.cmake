# Scene helper components: DelayAction, FollowSceneObject, ParticleMaterialPositionSetter,
# RestoreMaterialInfo, SpriteModifier, TrailRendererScaler.
tessary_library(tessary_scenehelpers
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/DelayAction.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/FollowSceneObject.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/ParticleMaterialPositionSetter.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/RestoreMaterialInfo.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/SceneHelperTypes.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/SpriteModifier.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Utils/TrailRendererScaler.cpp
    DEPS tessary_core tessary_tween tessary_render tessary_particles tessary_ui)
