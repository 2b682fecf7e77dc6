# Script face of the Arabic text classes and of the canvas text layer they build on:
# Native.ArabicFixer, ArabicFixerTool, ArabicTextTool, TagSt, TagType, TashkeelLocation and
# SeniorText; Engine.Text, TextGenerator, TextGenerationSettings and the layout enums. The
# wrap files of both components also register their scene component types, "Text" and
# "SeniorText" (with the scene settings reader of platform/ui/wrap_Text.h).
tessary_lua_bindings(tessary_ui_text_lua
    SOURCES
        ${PROJECT_SOURCE_DIR}/platform/ui/wrap_Text.cpp
    DEPS tessary_ui tessary_ui_lua tessary_lua_engine)
tessary_lua_bindings(tessary_arabic_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/ArabicTool/wrap_ArabicFixer.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/ArabicTool/wrap_ArabicFixerTool.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/ArabicTool/wrap_ArabicTextTool.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/ArabicTool/wrap_SeniorText.cpp
    DEPS tessary_arabic tessary_ui_text_lua)
