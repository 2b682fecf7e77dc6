# Script face of the rich-text classes: Native.TextUtil, Native.HtmlParser.HTML, DOMElement,
# Document and Enums, Native.TextMeshProExtension and Native.TextMeshProHtmlTagChecker (with
# its record types).
tessary_lua_bindings(tessary_richtext_lua
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/wrap_TextUtil.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/HtmlParser/wrap_DOMElement.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/HtmlParser/wrap_Document.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/HtmlParser/wrap_Enums.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/HtmlParser/wrap_HTML.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/MeshText/wrap_TextMeshProExtension.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/MeshText/wrap_TextMeshProHtmlTagChecker.cpp
    DEPS tessary_richtext tessary_lua_engine)
