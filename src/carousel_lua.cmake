# Script face of the carousel: Native.CarouselView.
tessary_lua_bindings(tessary_carousel_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/wrap_CarouselView.cpp
    DEPS tessary_carousel tessary_ui_lua)
