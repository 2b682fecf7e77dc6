#pragma once
// Tokenizer and tree builder for the small HTML-like markup of rich texts. Tag names are not
// checked against any vocabulary; only the self-closing names are known. Texts are UTF-16
// code units. Main thread only (the self-closing list is built once, on first use).
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "HtmlParser/DOMElement.h"
#include "HtmlParser/Document.h"
#include "HtmlParser/Enums.h"

namespace tessary::HtmlParser {

// Raised for the one input the markup cannot classify: a token made of a lone "<", which is
// what a "<" directly followed by another "<" produces.
class ParseError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

class HTML
{
public:
    // Children = BuildTree(Tokenize(html)). Throws ParseError (see above).
    static Document Parse(std::u16string_view html);

    // Runs of text and tags from "<" to ">". Text followed by a stray ">" is one token ending
    // in ">"; an unterminated tag at the end becomes a token without ">"; a "<" that is the
    // very last character is dropped.
    static std::vector<std::u16string> Tokenize(std::u16string_view html);

    // The top-level nodes. Closing tags close the nearest open element of their name and all
    // elements opened inside it; unmatched closings are ignored; unclosed elements stay open.
    // Throws ParseError for a token "<".
    static DOMElementList BuildTree(const std::vector<std::u16string>& tokens);

    // Text unless the token begins with "<"; Closing when "/" follows the "<"; SelfClosed when
    // GetTagName(token), as written, is a self-closing name; Opening otherwise.
    // Throws ParseError for the token "<".
    static Enums::TagType GetTagType(std::u16string_view token);

    // The token without its "<" and ">", without a "/" right after the "<" or right before the
    // ">", trimmed of white space. Other "/" (as in a link value) are kept.
    static std::u16string GetTagName(std::u16string_view source);

    // The nearest element named `tagName`, starting at `element` and going up; none if absent.
    static std::shared_ptr<DOMElement> GetOpeningTag(std::u16string_view tagName,
                                                     const std::shared_ptr<DOMElement>& element);

    // The pieces trimmed of white space and concatenated.
    static std::u16string Minify(const std::vector<std::u16string>& html);

    // "area", "base", "br", ... "wbr": 17 names, lower case, in that order.
    static const std::vector<std::u16string>& selfClosingTags();

private:
    // The part before the first '=', or the whole name.
    static std::u16string getTagName(std::u16string_view tagName);
};

} // namespace tessary::HtmlParser
