// Native.HtmlParser.HTML: the markup tokenizer and tree builder. Nodes come back as shared
// Native.HtmlParser.DOMElement objects, a parse result as a Native.HtmlParser.Document copy.
#include "HtmlParser/HTML.h"
#include "HtmlParser/wrap_DOMElementList.h"
#include "lua/Lua.h"

LUA_BINDINGS(HtmlParserHTML)
{
    using namespace tessary::HtmlParser;
    lua::Class<HTML>(L, "Native.HtmlParser.HTML")
        .Static("Parse", &HTML::Parse)
        .Static("Tokenize", &HTML::Tokenize)
        .Static("BuildTree", &HTML::BuildTree)
        .Static("GetTagType", &HTML::GetTagType)
        .Static("GetTagName", &HTML::GetTagName)
        .Static("GetOpeningTag",
            [](std::u16string_view tagName, std::shared_ptr<DOMElement> element) {
                return tessary::wrap::Anchored(HTML::GetOpeningTag(tagName, element));
            })
        .Static("Minify", &HTML::Minify)
        .StaticProperty("selfClosingTags",
            [] { return lua::ReadOnly(HTML::selfClosingTags(), "HTML.selfClosingTags"); });
}
