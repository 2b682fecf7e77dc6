// Native.HtmlParser.Enums.NodeType and Native.HtmlParser.Enums.TagType.
#include "HtmlParser/Enums.h"
#include "lua/Lua.h"

LUA_BINDINGS(HtmlParserEnums)
{
    using namespace tessary::HtmlParser::Enums;
    lua::Enum<NodeType>(L, "Native.HtmlParser.Enums.NodeType",
        {{"Element", NodeType::Element}, {"Attribute", NodeType::Attribute},
            {"Text", NodeType::Text}, {"Comment", NodeType::Comment}});
    lua::Enum<TagType>(L, "Native.HtmlParser.Enums.TagType",
        {{"Opening", TagType::Opening}, {"Closing", TagType::Closing},
            {"SelfClosed", TagType::SelfClosed}, {"Text", TagType::Text}});
}
