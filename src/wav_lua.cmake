# Script face of WAV coding, Native.UnityWavUtils, and of the engine's audio clips it works
# on, Engine.AudioClip.
tessary_lua_bindings(tessary_audio_lua
    SOURCES ${PROJECT_SOURCE_DIR}/platform/audio/wrap_AudioClip.cpp
    DEPS tessary_audio tessary_lua_engine)
tessary_lua_bindings(tessary_wav_lua
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/Utils/wrap_UnityWavUtils.cpp
    DEPS tessary_wav tessary_audio_lua)
