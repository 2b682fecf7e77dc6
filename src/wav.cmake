# WAV bytes to audio clips and back.
tessary_library(tessary_wav
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/Utils/UnityWavUtils.cpp
    DEPS tessary_audio tessary_core tessary_engine)
