/*
 * Turns markup text into a node tree in two passes: one cuts the text into tokens, the other
 * classifies each token and hangs a node under the innermost open element. Name handling is split
 * in the same way, with one step stripping the tag punctuation and another cutting off a value
 * after '='. Parent links are weak, so the list of top-level nodes and each node's children are
 * what keep the tree alive while it is being built. No state outlives a call except the constant
 * list of self-closing names.
 */
#include "HtmlParser/HTML.h"

#include <algorithm>
#include <unordered_map>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace tessary::HtmlParser {

using Enums::NodeType;
using Enums::TagType;

namespace {

// Testing single code units is enough, because every Unicode white space character lies in the
// BMP.
bool IsWhiteSpace(char16_t c) { return u_isUWhiteSpace(c); }

// Returns a view into the caller's text, so that text must outlive the result. Input of white
// space alone gives an empty view.
std::u16string_view Trim(std::u16string_view s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && IsWhiteSpace(s[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

// Lower-cases by code point, so a surrogate pair is mapped as one character.
std::u16string ToLower(std::u16string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    const int32_t length = static_cast<int32_t>(s.size());
    int32_t i = 0;
    while (i < length)
    {
        UChar32 c;
        // Advances i by one or two units. An unpaired surrogate comes back as itself, counts as
        // BMP below and is copied unchanged.
        U16_NEXT(s.data(), i, length, c);
        c = u_tolower(c);
        if (U_IS_BMP(c))
        {
            out.push_back(static_cast<char16_t>(c));
        }
        else
        {
            out.push_back(U16_LEAD(c));
            out.push_back(U16_TRAIL(c));
        }
    }
    return out;
}

} // namespace

const std::vector<std::u16string>& HTML::selfClosingTags()
{
    static const std::vector<std::u16string> names{
        u"area", u"base",     u"br",   u"col",   u"command", u"embed",  u"hr",
        u"img",  u"input",    u"keygen", u"link", u"menuitem", u"meta", u"param",
        u"source", u"track",  u"wbr",
    };
    return names;
}

Document HTML::Parse(std::u16string_view html)
{
    Document doc;
    doc.Children = BuildTree(Tokenize(html));
    return doc;
}

std::vector<std::u16string> HTML::Tokenize(std::u16string_view html)
{
    std::vector<std::u16string> tokens;
    std::u16string pending;
    for (size_t i = 0; i < html.size(); ++i)
    {
        const char16_t c = html[i];
        if (c == u'>')
        {
            pending.push_back(c);
            tokens.push_back(std::move(pending));
            pending.clear();
        }
        else if (c == u'<')
        {
            // Text ends where a tag begins, so "a<b>" gives "a" and "<b>". In "<<b>" the first '<'
            // is flushed here alone, and GetTagType later throws on it.
            if (!pending.empty())
                tokens.push_back(std::move(pending));
            pending.assign(1, u'<');
        }
        else
        {
            pending.push_back(c);
            // Without this flush the last run would be lost, as only '<' and '>' end a token
            // otherwise.
            if (i + 1 == html.size())
                tokens.push_back(std::move(pending));
        }
    }
    return tokens;
}

TagType HTML::GetTagType(std::u16string_view token)
{
    if (token.empty() || token[0] != u'<')
        return TagType::Text;
    if (token.size() < 2)
        throw ParseError("HTML: a lone '<' (a '<' directly followed by another '<') is neither "
                         "text nor a tag");
    if (token[1] == u'/')
        return TagType::Closing;
    // The comparison is case-sensitive and includes any value: "<br/>" is SelfClosed, while "<BR>"
    // and "<img=x>" are Opening.
    const std::u16string name = GetTagName(token);
    const auto& names = selfClosingTags();
    if (std::find(names.begin(), names.end(), name) != names.end())
        return TagType::SelfClosed;
    return TagType::Opening;
}

std::u16string HTML::GetTagName(std::u16string_view source)
{
    std::u16string_view s = source;
    if (!s.empty() && s.front() == u'<')
    {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == u'/')
            s.remove_prefix(1);
    }
    // A trailing '/' goes only together with a '>': "<br />" becomes "br", but the unterminated
    // "<br/" becomes "br/".
    if (!s.empty() && s.back() == u'>')
    {
        s.remove_suffix(1);
        if (!s.empty() && s.back() == u'/')
            s.remove_suffix(1);
    }
    // Tokens hold '<' and '>' only at their ends; any others (direct callers) go too.
    std::u16string name;
    name.reserve(s.size());
    for (char16_t c : s)
    {
        if (c != u'<' && c != u'>')
            name.push_back(c);
    }
    // Trim's view points into the local name, so it is copied before that string dies.
    return std::u16string(Trim(name));
}

std::u16string HTML::getTagName(std::u16string_view tagName)
{
    return std::u16string(tagName.substr(0, tagName.find(u'=')));
}

std::shared_ptr<DOMElement> HTML::GetOpeningTag(std::u16string_view tagName,
                                                const std::shared_ptr<DOMElement>& element)
{
    // The element itself is tested first. Text and self-closed nodes carry an empty TagName.
    for (std::shared_ptr<DOMElement> e = element; e; e = e->Parent())
    {
        if (e->TagName == tagName)
            return e;
    }
    return nullptr;
}

DOMElementList HTML::BuildTree(const std::vector<std::u16string>& tokens)
{
    DOMElementList topLevel;
    std::shared_ptr<DOMElement> current;
    // Only whether a name is open matters, so counts stand in for the list of open names;
    // a second count per name covers the chain from `current` up. Searching a list and
    // walking the chain at every closing tag made long texts quadratic.
    std::unordered_map<std::u16string, size_t> openNames;
    std::unordered_map<std::u16string, size_t> onChain;
    // Moves current up to stop, or past the top when stop is null, and keeps onChain equal to the
    // names from current upwards.
    auto leaveChainUpTo = [&](const std::shared_ptr<DOMElement>& stop) {
        for (; current && current != stop; current = current->Parent())
            --onChain[current->TagName];
    };

    for (const std::u16string& token : tokens)
    {
        const TagType type = GetTagType(token);
        std::u16string actual;
        std::u16string name;
        if (type != TagType::Text)
        {
            // Opening and closing tags are lowered and cut alike, so "<Color=Red>" (actual
            // "color=red", name "color") is closed by "</COLOR>".
            actual = ToLower(GetTagName(token));
            name = getTagName(actual);
        }

        if (type == TagType::Closing)
        {
            // For "<c><a><b></a></b>", "</a>" moves current to c but leaves b counted in
            // openNames; "</b>" then finds onChain at zero and only uses up that count. A positive
            // onChain count guarantees that GetOpeningTag finds an element, so its result is
            // dereferenced untested.
            auto open = openNames.find(name);
            if (!current || open == openNames.end() || open->second == 0)
                continue;
            // Elements opened inside it close with it; their names stay open.
            if (current->TagName == name)
                leaveChainUpTo(current->Parent());
            else if (onChain[name] > 0)
                leaveChainUpTo(GetOpeningTag(name, current)->Parent());
            --open->second;
            continue;
        }

        auto node = std::make_shared<DOMElement>();
        node->ParentNode = current;
        (current ? current->Children : topLevel).push_back(node);

        if (type == TagType::Text)
        {
            node->NodeType = NodeType::Text;
            node->NodeValue = token;
        }
        else if (type == TagType::Opening)
        {
            // Only opening tags become current and can receive children. A self-closed node stays
            // an Element without a name.
            node->TagName = name;
            node->ActualTagName = actual;
            ++openNames[name];
            ++onChain[name];
            current = std::move(node);
        }
    }
    return topLevel;
}

std::u16string HTML::Minify(const std::vector<std::u16string>& html)
{
    // White space inside a piece stays and nothing is put between pieces: " a ", " " and "b c"
    // give "ab c".
    std::u16string out;
    for (const auto& piece : html)
        out += Trim(piece);
    return out;
}

} // namespace tessary::HtmlParser
