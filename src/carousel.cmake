# The endless carousel (CarouselView) on the canvas toolkit's scroll view and the tween layer.
tessary_library(tessary_carousel
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/UI/CarouselView.cpp
    DEPS tessary_ui tessary_tween tessary_core)
