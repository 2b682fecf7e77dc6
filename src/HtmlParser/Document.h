#pragma once
#include <memory>

#include "HtmlParser/DOMElement.h"

namespace tessary::HtmlParser {

// Result of HTML::Parse. Only Children (the top-level nodes) is filled.
class Document
{
public:
    std::shared_ptr<DOMElement> DocumentElement;
    std::shared_ptr<DOMElement> Body;
    std::shared_ptr<DOMElement> Head;
    DOMElementList Children;
};

} // namespace tessary::HtmlParser
