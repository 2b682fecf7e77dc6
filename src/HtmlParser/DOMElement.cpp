#include "HtmlParser/DOMElement.h"

#include <utility>

namespace tessary::HtmlParser {

DOMElement::~DOMElement()
{
    // A chain of nested tags is as deep as the text is long; releasing it recursively could
    // exhaust the stack. Children that only this tree holds are emptied here first, so each
    // destructor below finds nothing left to recurse into.
    DOMElementList pending = std::move(Children);
    while (!pending.empty())
    {
        std::shared_ptr<DOMElement> node = std::move(pending.back());
        pending.pop_back();
        if (node && node.use_count() == 1)
        {
            for (auto& child : node->Children)
                pending.push_back(std::move(child));
            node->Children.clear();
        }
    }
}

} // namespace tessary::HtmlParser
