// Native.HtmlParser.DOMElement: one node of a parsed tree, shared between C++ and Lua. The
// parent link is weak: ParentNode reads nil once the parent is gone.
#include <memory>

#include "HtmlParser/DOMElement.h"
#include "lua/Lua.h"

LUA_BINDINGS(HtmlParserDOMElement)
{
    using tessary::HtmlParser::DOMElement;
    lua::Class<DOMElement>(L, "Native.HtmlParser.DOMElement")
        .Constructor<>()
        .Property("ParentNode", &DOMElement::Parent,
            [](DOMElement& self, std::shared_ptr<DOMElement> parent) { self.ParentNode = parent; })
        .Field("Children", &DOMElement::Children)
        .Field("NodeType", &DOMElement::NodeType)
        .Field("InnerHTML", &DOMElement::InnerHTML)
        .Field("OuterHTML", &DOMElement::OuterHTML)
        .Field("NodeValue", &DOMElement::NodeValue)
        .Field("TagName", &DOMElement::TagName)
        .Field("ActualTagName", &DOMElement::ActualTagName);
}
