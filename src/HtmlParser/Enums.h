#pragma once

namespace tessary::HtmlParser::Enums {

// The parser makes only Element and Text nodes; the other values keep the numbering scripts know.
enum class NodeType : int
{
    Element = 1,
    Attribute = 2,
    Text = 3,
    Comment = 8,
};

enum class TagType : int
{
    Opening = 0,
    Closing = 1,
    SelfClosed = 2,
    Text = 3,
};

} // namespace tessary::HtmlParser::Enums
