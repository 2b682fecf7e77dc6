# Arabic shaping, right-to-left line reordering and the right-to-left UI text component.
tessary_library(tessary_arabic
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/ArabicTool/ArabicFixer.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/ArabicTool/ArabicFixerTool.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/ArabicTool/ArabicTable.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/ArabicTool/ArabicTextTool.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/ArabicTool/CharClass.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/ArabicTool/SeniorText.cpp
    DEPS tessary_engine tessary_ui
    PRIVATE_DEPS ICU::uc)
