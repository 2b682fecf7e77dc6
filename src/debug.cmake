# The frame-rate overlay.
tessary_library(tessary_debug
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/Modules/Debug/UIDebugController.cpp
    DEPS tessary_engine tessary_ui)
