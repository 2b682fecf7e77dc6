/*
 * Checks the HTML parser stage by stage: splitting text into tokens, classifying and naming each
 * tag, and building a tree that is searched and walked. Parse runs all of these in turn, so a
 * token the classifier rejects makes Parse throw as well. The tree tests flatten the result into
 * one line with a helper and check the parent links separately, because the flattened form does
 * not show them. The last tests cover node lifetime, very deep nesting and the joining of trimmed
 * tokens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HtmlParser/HTML.h"
#include "richtext/RichTextTestUtil.h"

using namespace tessary::HtmlParser;
using Enums::NodeType;
using Enums::TagType;

namespace {

// The tree as one line: text nodes as 'text', elements as name{children}, self-closed as /.
std::u16string Shape(const DOMElementList& nodes)
{
    std::u16string out;
    for (const auto& n : nodes)
    {
        if (!out.empty())
            out += u' ';
        // Text is tested first. Among elements, a self-closed one is known by its empty TagName
        // and lack of children, since the parser leaves its names blank.
        if (n->NodeType == NodeType::Text)
            out += u"'" + n->NodeValue + u"'";
        else if (n->TagName.empty() && n->Children.empty())
            out += u"/";
        else
            out += n->ActualTagName + u"{" + Shape(n->Children) + u"}";
    }
    return out;
}

// Each node must point to the element whose child list holds it; callers pass null for the top
// level.
void ExpectParentsLinked(const DOMElementList& nodes, const std::shared_ptr<DOMElement>& parent)
{
    for (const auto& n : nodes)
    {
        EXPECT_EQ(n->Parent(), parent);
        ExpectParentsLinked(n->Children, n);
    }
}

} // namespace

// A '<' begins a new token and a '>' ends the current one, inside or outside a tag. In "<<b>" the
// second '<' therefore cuts off the first as a token of its own, while a '<' with nothing after it
// yields no token.
TEST(HtmlTokenize, SplitsTextAndTags)
{
    struct Case
    {
        std::u16string html;
        std::vector<std::u16string> tokens;
    };
    const Case cases[] = {
        {u"ab<b>cd</b>", {u"ab", u"<b>", u"cd", u"</b>"}},
        {u"a>b", {u"a>", u"b"}},     // a stray '>' ends the text token
        {u">", {u">"}},
        {u"x<b", {u"x", u"<b"}},     // unterminated tag at the end
        {u"x<", {u"x"}},             // a final '<' is dropped
        {u"<", {}},
        {u"", {}},
        {u"<<b>", {u"<", u"<b>"}},
        {u"<a><b>", {u"<a>", u"<b>"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(richtext_test::Utf8(c.html));
        const auto tokens = HTML::Tokenize(c.html);
        EXPECT_EQ(tokens, c.tokens);
    }
}

TEST(HtmlTokenize, TokensRebuildTheTextExceptAFinalLessThan)
{
    const std::u16string html = u"<color=#FF0000>你好</color> a>b <br/>x\n<i";
    std::u16string joined;
    for (const auto& t : HTML::Tokenize(html))
        joined += t;
    EXPECT_EQ(joined, html);
    // The sample ends in the unterminated "<i", which stays one token whether or not another '<'
    // follows.
    EXPECT_EQ(HTML::Tokenize(html + u"<").size(), HTML::Tokenize(html).size());
}

// The name is what remains without the brackets, the outer slashes and the spaces around it. Apart
// from a leading slash, which means closing, the type depends on that name and not on a trailing
// slash: <br> is self-closed without one, <a=x/> is opening with one.
TEST(HtmlTags, TypeAndName)
{
    struct Case
    {
        std::u16string token;
        TagType type;
        std::u16string name;
    };
    const Case cases[] = {
        {u"abc", TagType::Text, u"abc"},
        {u"<b>", TagType::Opening, u"b"},
        {u"</b>", TagType::Closing, u"b"},
        {u"</ b >", TagType::Closing, u"b"},
        {u"<br>", TagType::SelfClosed, u"br"},
        {u"<br/>", TagType::SelfClosed, u"br"},
        {u"<br />", TagType::SelfClosed, u"br"},
        {u"<wbr>", TagType::SelfClosed, u"wbr"},
        {u"<BR>", TagType::Opening, u"BR"},             // names compare as written
        {u"<img src=x>", TagType::Opening, u"img src=x"}, // attributes make it an opening tag
        {u"<link>", TagType::SelfClosed, u"link"},
        {u"<color=#FF0000>", TagType::Opening, u"color=#FF0000"},
        {u"<link=http://a/b>", TagType::Opening, u"link=http://a/b"}, // inner '/' kept
        {u"<a=x/>", TagType::Opening, u"a=x"},
        {u"<>", TagType::Opening, u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(richtext_test::Utf8(c.token));
        EXPECT_EQ(HTML::GetTagType(c.token), c.type);
        // The name column of the text row is not checked.
        if (c.type != TagType::Text)
        {
            EXPECT_EQ(HTML::GetTagName(c.token), c.name);
        }
    }
    EXPECT_EQ(HTML::selfClosingTags().size(), 17u);
}

// In "a<<b>c" the first '<' becomes a token by itself, and classifying that token throws; Parse
// passes the error on.
TEST(HtmlTags, LoneLessThanIsAnError)
{
    EXPECT_THROW(HTML::GetTagType(u"<"), ParseError);
    EXPECT_THROW(HTML::Parse(u"a<<b>c"), ParseError);
    EXPECT_THROW(HTML::Parse(u"<<"), ParseError);
    EXPECT_NO_THROW(HTML::Parse(u"a<")); // the final '<' never becomes a token
}

// Names are lower-cased, values included, and a closing tag is matched against the part before
// '=', so </color> closes color=#ff0000. A closing tag whose name is not open is ignored, and
// elements still open at the end of the input keep what they have collected.
TEST(HtmlBuildTree, NodeTree)
{
    struct Case
    {
        std::u16string html;
        std::u16string shape;
    };
    const Case cases[] = {
        {u"<color=#FF0000>a<b>b</b></color>c", u"color=#ff0000{'a' b{'b'}} 'c'"},
        {u"<B>x</b>y", u"b{'x'} 'y'"},
        // Closing an outer element closes the inner one with it.
        {u"<i><b>x</i>y</b>z", u"i{b{'x'}} 'y' 'z'"},
        // The inner name stays open-listed after that, so its late closing tag is taken and
        // closes nothing.
        {u"<u><i><b>x</i>y</b>z</u>w", u"u{i{b{'x'}} 'y' 'z'} 'w'"},
        // A name open twice takes two closing tags; a stale open name closes nothing, even
        // when an element of that name has opened and closed since.
        {u"<b><b>x</b>y</b>z", u"b{b{'x'} 'y'} 'z'"},
        {u"<u><i><b>x</i><b>y</b></b>z</u>w", u"u{i{b{'x'}} b{'y'} 'z'} 'w'"},
        {u"a</b>c", u"'a' 'c'"},
        {u"<b>xy", u"b{'xy'}"},
        {u"a<br>b<br/>", u"'a' / 'b' /"},
        {u"<a href=\"x\">t</a>", u"a href=\"x\"{'t'}"}, // "</a>" does not match "a href"
        {u"a>b", u"'a>' 'b'"},
        {u"", u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(richtext_test::Utf8(c.html));
        const Document doc = HTML::Parse(c.html);
        EXPECT_EQ(Shape(doc.Children), c.shape);
        // Top-level nodes have no parent; the document itself is not an element.
        ExpectParentsLinked(doc.Children, nullptr);
        EXPECT_FALSE(doc.Body);
    }
}

TEST(HtmlBuildTree, ElementFields)
{
    const Document doc = HTML::Parse(u"<Color=#AbC>Hi</Color><br>");
    // Fatal, because the children are indexed below.
    ASSERT_EQ(doc.Children.size(), 2u);
    const auto& color = doc.Children[0];
    EXPECT_EQ(color->NodeType, NodeType::Element);
    EXPECT_EQ(color->TagName, u"color");
    EXPECT_EQ(color->ActualTagName, u"color=#abc");
    ASSERT_EQ(color->Children.size(), 1u);
    EXPECT_EQ(color->Children[0]->NodeType, NodeType::Text);
    EXPECT_EQ(color->Children[0]->NodeValue, u"Hi");
    const auto& br = doc.Children[1];
    EXPECT_EQ(br->NodeType, NodeType::Element);
    // The blank names are how Shape recognises a self-closed element.
    EXPECT_TRUE(br->TagName.empty());
    EXPECT_TRUE(br->ActualTagName.empty());
}

// The unclosed tags nest, so x sits three levels deep. The search begins with the given node
// itself, climbs through the parents and returns null past the top.
TEST(HtmlBuildTree, GetOpeningTagWalksUp)
{
    const Document doc = HTML::Parse(u"<a><b><c>x");
    const auto a = doc.Children.at(0);
    const auto c = a->Children.at(0)->Children.at(0);
    EXPECT_EQ(HTML::GetOpeningTag(u"a", c), a);
    EXPECT_EQ(HTML::GetOpeningTag(u"c", c), c);
    EXPECT_EQ(HTML::GetOpeningTag(u"z", c), nullptr);
}

// Children are held by owning pointers and the parent by a link that does not own it. Once the
// document is gone, the kept node still has its text, but its parent reads as null.
TEST(HtmlBuildTree, NodeOutlivesItsTree)
{
    std::shared_ptr<DOMElement> inner;
    {
        const Document doc = HTML::Parse(u"<a><b>x</b></a>");
        inner = doc.Children.at(0)->Children.at(0);
    }
    EXPECT_EQ(inner->TagName, u"b");
    EXPECT_EQ(inner->Parent(), nullptr);
    ASSERT_EQ(inner->Children.size(), 1u);
    EXPECT_EQ(inner->Children[0]->NodeValue, u"x");
}

// Parsing, the walk below and the destruction of the document each have to manage 200000 levels
// without a call per level. Shape would recurse here, so a loop counts the b elements and stops at
// the text node, which has no children.
TEST(HtmlBuildTree, DeepNestingNeitherOverflowsNorRecurses)
{
    std::u16string html;
    for (int i = 0; i < 200000; ++i)
        html += u"<b>";
    html += u"x";
    const Document doc = HTML::Parse(html);
    size_t depth = 0;
    for (auto n = doc.Children.at(0); !n->Children.empty(); n = n->Children[0])
        ++depth;
    EXPECT_EQ(depth, 200000u);
}

// Each token is trimmed at both ends, the ideographic space U+3000 included, and the tokens are
// joined without a separator.
TEST(HtmlMinify, TrimsAndJoins)
{
    EXPECT_EQ(HTML::Minify({u"  <b>", u"x \n", u"\t</b>\u3000"}), u"<b>x</b>");
    EXPECT_EQ(HTML::Minify({}), u"");
}
