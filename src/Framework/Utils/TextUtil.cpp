/*
 * Cuts tagged text into pieces and wraps each piece in the tags open around it. Both public
 * parsers go through Parse, which resolves line feeds, builds an HTML tree and walks it depth
 * first; SplitText cuts the text nodes it meets and AddUnit stores the pieces in source order.
 * During the walk, prefix holds the opening tags and suffix the closing ones for the current
 * position.
 */
#include "Framework/Utils/TextUtil.h"

#include <stdexcept>

#include "HtmlParser/HTML.h"

namespace tessary {

using HtmlParser::DOMElement;
using HtmlParser::DOMElementList;
using HtmlParser::Enums::NodeType;

std::function<std::u16string()> TextUtil::currentLanguage;

namespace {

enum class Split
{
    Characters,
    Words,
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::u16string ResolveLineFeeds(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A backslash at the very end has no partner and is copied. Two backslashes before an n
        // give one backslash and a line feed, since a backslash does not escape another.
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n')
        {
            out.push_back(u'\n');
            ++i;
        }
        else
        {
            out.push_back(text[i]);
        }
    }
    return out;
}

void AddUnit(std::vector<std::u16string>& units, const std::u16string& prefix,
             std::u16string_view unit, const std::u16string& suffix)
{
    std::u16string s;
    s.reserve(prefix.size() + unit.size() + suffix.size());
    s += prefix;
    s += unit;
    s += suffix;
    units.push_back(std::move(s));
}

void SplitText(std::u16string_view text, Split split, bool topLevel,
               std::vector<std::u16string>& units, const std::u16string& prefix,
               const std::u16string& suffix)
{
    if (split == Split::Characters)
    {
        for (size_t i = 0; i < text.size(); ++i)
        {
            // A high surrogate takes the low one after it along, so D83D DE00 gives one unit; a
            // surrogate without its partner becomes a unit alone.
            const size_t n =
                IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])
                    ? 2
                    : 1;
            AddUnit(units, prefix, text.substr(i, n), suffix);
            i += n - 1;
        }
        return;
    }
    auto isSeparator = [topLevel](char16_t c) { return c == u' ' || (topLevel && c == 0x00A0); };
    size_t start = 0;
    // Runs one step past the end so that the last word is flushed without a trailing separator.
    // For "ab", two spaces and "cd", it emits 0 to 2, nothing at 3, and 4 to 6.
    for (size_t i = 0; i <= text.size(); ++i)
    {
        if (i == text.size() || isSeparator(text[i]))
        {
            if (i > start)
                AddUnit(units, prefix, text.substr(start, i - start), suffix);
            start = i + 1;
        }
    }
}

std::vector<std::u16string> Parse(std::u16string_view text, Split split)
{
    const HtmlParser::Document doc = HtmlParser::HTML::Parse(ResolveLineFeeds(text));

    // Nesting is as deep as the text allows, so the tree is walked with a stack of its own.
    // The prefix grows and shrinks at its end. The suffix closes the innermost tag first; it
    // is rebuilt from the open elements only when a text needs it, so deep nesting without
    // text costs nothing.
    struct Level
    {
        const DOMElementList* nodes;
        size_t next;
        size_t prefixLength;
    };
    std::vector<std::u16string> units;
    std::u16string prefix;
    std::u16string suffix;
    bool suffixStale = false;
    std::vector<const DOMElement*> open;
    std::vector<Level> levels{{&doc.Children, 0, 0}};
    while (!levels.empty())
    {
        Level& level = levels.back();
        if (level.next == level.nodes->size())
        {
            prefix.resize(level.prefixLength);
            levels.pop_back();
            // Levels outnumber open elements by one, the root level: inside one tag there are two
            // levels and one element. Equal sizes after a pop therefore mean that the innermost
            // element has ended; after the root's pop, open is empty.
            if (!open.empty() && levels.size() == open.size())
            {
                open.pop_back();
                suffixStale = true;
            }
            continue;
        }
        // The index advances before any descent, so the walk later resumes at the following
        // sibling.
        const DOMElement& node = *(*level.nodes)[level.next++];
        // A self-closed element has neither children nor a tag; everything else opens one.
        if (node.NodeType != NodeType::Text && open.size() >= TextUtil::kMaxOpenTags &&
            (!node.Children.empty() || !node.ActualTagName.empty()))
            throw std::length_error("more than " + std::to_string(TextUtil::kMaxOpenTags) +
                                    " tags open at once");
        if (node.NodeType == NodeType::Text)
        {
            if (suffixStale)
            {
                suffix.clear();
                for (auto e = open.rbegin(); e != open.rend(); ++e)
                {
                    suffix += u"</";
                    suffix += (*e)->TagName;
                    suffix += u'>';
                }
                suffixStale = false;
            }
            SplitText(node.NodeValue, split, levels.size() == 1, units, prefix, suffix);
        }
        else if (!node.Children.empty())
        {
            // The prefix length is taken before the tag is added, so leaving the level cuts off
            // exactly this tag. An element without children is not opened and yields no unit.
            levels.push_back({&node.Children, 0, prefix.size()});
            prefix += u'<';
            prefix += node.ActualTagName;
            prefix += u'>';
            open.push_back(&node);
            suffixStale = true;
        }
    }
    return units;
}

} // namespace

std::vector<std::u16string> TextUtil::ParseChineseText(std::u16string_view text)
{
    return Parse(text, Split::Characters);
}

std::vector<std::u16string> TextUtil::ParseArabicText(std::u16string_view text)
{
    return Parse(text, Split::Words);
}

bool TextUtil::IsArabic()
{
    // Calling an empty std::function would throw, so the unset case is answered first. The
    // comparison below is exact: a code such as "ar-EG" does not count.
    if (!currentLanguage)
        return true;
    return currentLanguage() == u"ar";
}

} // namespace tessary
