# Script faces of the particle controllers: Native.HomingParticleSystem (with
# Native.ParticleOriginPos), Native.JobParticle and Native.JobParticleGather; the wrap files
# also register the scene component types of the same names.
tessary_lua_bindings(tessary_particlefx_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/Particles/wrap_HomingParticleSystem.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/Particles/wrap_JobParticle.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/Particles/wrap_JobParticleGather.cpp
    DEPS tessary_particlefx tessary_particles_lua)
