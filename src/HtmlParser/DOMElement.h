#pragma once
// One node of a parsed markup tree. A node owns its children; its parent link is weak, so a
// node that a C++ caller keeps stays valid after the rest of its tree is gone (its parent then
// reads as none); the script face keeps a whole tree alive while a script holds any node of
// it. Nodes are always held by std::shared_ptr. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "HtmlParser/Enums.h"

namespace tessary::HtmlParser {

class DOMElement : public std::enable_shared_from_this<DOMElement>
{
public:
    DOMElement() = default;
    DOMElement(const DOMElement&) = delete;
    DOMElement& operator=(const DOMElement&) = delete;
    // Releases deep trees without recursing once per level.
    ~DOMElement();

    std::shared_ptr<DOMElement> Parent() const { return ParentNode.lock(); }

    std::weak_ptr<DOMElement> ParentNode;             // none for a top-level node
    std::vector<std::shared_ptr<DOMElement>> Children; // source order
    Enums::NodeType NodeType = Enums::NodeType::Element;
    std::u16string InnerHTML;     // not filled by the parser
    std::u16string OuterHTML;     // not filled by the parser
    std::u16string NodeValue;     // text nodes: the token as written
    std::u16string TagName;       // opening elements: lower-cased name, up to the first '='
    std::u16string ActualTagName; // opening elements: lower-cased tag content, value included
};

using DOMElementList = std::vector<std::shared_ptr<DOMElement>>;

} // namespace tessary::HtmlParser
