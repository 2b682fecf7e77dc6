# Particle controllers: homing, the sweep job and the gather job on the particle layer.
tessary_library(tessary_particlefx
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/Particles/HomingParticleSystem.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/Particles/JobParticle.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/Rendering/Particles/JobParticleGather.cpp
    DEPS tessary_particles tessary_engine)
