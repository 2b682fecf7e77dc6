# Rich-text unit splitting, the markup parser, mesh-text right-to-left ordering and its tag
# checker.
tessary_library(tessary_richtext
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/Framework/Utils/TextUtil.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/HtmlParser/DOMElement.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/HtmlParser/HTML.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/MeshText/TextMeshProExtension.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/MeshText/TextMeshProHtmlTagChecker.cpp
    DEPS tessary_arabic
    PRIVATE_DEPS ICU::uc)
