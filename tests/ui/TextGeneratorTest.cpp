// Headless text layout: where lines begin under each wrap mode, and the text component's
// generation settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "ui/Text.h"
#include "ui/TextGenerator.h"

using namespace engine;

namespace {

// Returns the index at which each laid-out line begins. A character of font size 10 takes a width
// of 10 in these tests, so the width is given in characters and multiplied by 10. The indices
// count UTF-16 units of the source text with its tags, not drawn characters.
std::vector<int> Starts(std::u16string_view text, float widthInChars, bool wrap = true,
                        bool richText = true)
{
    TextGenerationSettings s;
    s.fontSize = 10;
    s.richText = richText;
    s.horizontalOverflow = wrap ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    // Height 0 is enough here: with vertical overflow no line is dropped for lack of room.
    s.generationExtents = {widthInChars * 10, 0};
    TextGenerator gen(static_cast<int>(text.size()));
    EXPECT_TRUE(gen.Populate(text, s));
    std::vector<int> out;
    for (const auto& line : gen.lines())
        out.push_back(line.startCharIdx);
    return out;
}

} // namespace

// Expected starts are source indices. In "abcde   fg" at width 5 the three spaces stay on the
// first line, so the second begins at 8. In "a bcdefg" at width 3 the word moves down to 2, then
// breaks after three characters at 5. In the tag case the `<b>`, "abc", `</b>` and space take 3 +
// 3 + 4 + 1 units, which puts the second line at 11, on the colour tag. The emoji fills one column
// but two units, hence 4.
TEST(TextGeneratorTest, LinesBeginWhereTheTextWraps)
{
    struct Case
    {
        const char* what;
        std::u16string text;
        float width;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"empty text is one line", u"", 5, {0}},
        {"words wrap after their spaces", u"abc def ghi", 5, {0, 4, 8}},
        {"a full line takes its last character", u"abcde", 5, {0}},
        {"spaces hang past the edge", u"abcde   fg", 5, {0, 8}},
        {"a long word breaks inside", u"abcdefgh", 3, {0, 3, 6}},
        {"a word carried over that is still too long", u"a bcdefg", 3, {0, 2, 5}},
        {"line breaks", u"ab\n\ncd", 100, {0, 3, 4}},
        {"a break right at the edge", u"abcde\nf", 5, {0, 6}},
        {"tags take no width", u"<b>abc</b> <color=#fff>def</color>", 4, {0, 11}},
        {"unknown tags are text", u"<u>ab", 3, {0, 3}},
        {"a surrogate pair is one character", u"ab\U0001F600c", 3, {0, 4}},
        {"at least one character per line", u"abc", 0, {0, 1, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Starts(c.text, c.width), c.starts) << c.what;

    EXPECT_EQ(Starts(u"abc def ghi", 5, false), (std::vector<int>{0}));
    // With rich text off the tags are measured like words: "<b>a", "bc</", "b> " and "def" begin
    // at 0, 4, 8 and 11.
    EXPECT_EQ(Starts(u"<b>abc</b> def", 4, true, false), (std::vector<int>{0, 4, 8, 11}));
}

// Line tops are 10 * 1.5 = 15 apart while a line is 10 high, so the three lines end at 10, 25 and
// 40. A box 26 high holds two of them.
TEST(TextGeneratorTest, VerticalTruncationKeepsTheLinesThatFit)
{
    TextGenerationSettings s;
    s.fontSize = 10;
    s.lineSpacing = 1.5f;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.generationExtents = {100, 26};
    TextGenerator gen;
    gen.Populate(u"a\nb\nc", s);
    ASSERT_EQ(gen.lineCount(), 2); // tops at 0 and 15, the third would end at 40
    EXPECT_EQ(gen.lines()[1].startCharIdx, 2);
    EXPECT_FLOAT_EQ(gen.lines()[1].topY, -15.0f);
    EXPECT_EQ(gen.lines()[1].height, 10);

    s.verticalOverflow = VerticalWrapMode::Overflow;
    gen.Populate(u"a\nb\nc", s);
    EXPECT_EQ(gen.lineCount(), 3);
    // The box is now lower than one line of 10, so even the first line is dropped and the count is
    // 0.
    s.generationExtents = {100, 5};
    s.verticalOverflow = VerticalWrapMode::Truncate;
    gen.Populate(u"a", s);
    EXPECT_EQ(gen.lineCount(), 0);
}

// The length includes both angle brackets and is counted from the given index; 0 means that no tag
// starts there. An index past the end, such as 9 in a text of four, also gives 0.
TEST(TextGeneratorTest, RichTextTagForms)
{
    for (std::u16string_view tag : {u"<b>", u"</b>", u"<i>", u"</i>", u"<size=20>", u"</size>",
                                    u"<color=red>", u"</color>", u"<material=1>", u"</material>"})
        EXPECT_EQ(RichTextTagLength(tag, 0), tag.size()) << std::string(tag.begin(), tag.end());
    for (std::u16string_view text : {u"<B>", u"<b >", u"<size>", u"<size=>", u"</b=1>", u"<b",
                                     u"<u>", u"<color=<b>>", u"b>"})
        EXPECT_EQ(RichTextTagLength(text, 0), 0u) << std::string(text.begin(), text.end());
    EXPECT_EQ(RichTextTagLength(u"x<b>", 1), 3u);
    EXPECT_EQ(RichTextTagLength(u"x<b>", 9), 0u);
    // A '<' before the '>' ends the would-be tag; the one after it may still start a tag.
    EXPECT_EQ(RichTextTagLength(u"<<b>", 0), 0u);
    EXPECT_EQ(RichTextTagLength(u"<<b>", 1), 3u);
    EXPECT_EQ(RichTextTagLength(u"<size=1<b>", 0), 0u);

    // Tags take no width even behind a run of stray '<': the line holds 5002 characters.
    std::u16string text(5000, u'<');
    // The line is exactly full: 5000 brackets plus "ab" make 5002. If the 7 units of the two tags
    // took width, a second line would begin.
    text += u"<b>ab</b>";
    EXPECT_EQ(Starts(text, 5002), std::vector<int>{0});
}

// The horizontal mode is not set before the settings are read, so the Wrap expected below is the
// component's default.
TEST(TextComponentTest, SettingsAndRebuildRequests)
{
    Engine engine;
    auto text = GameObject::Create("label")->AddComponent<Text>();
    text->set_fontSize(18);
    text->set_lineSpacing(1.25f);
    text->set_supportRichText(false);
    text->set_alignment(TextAnchor::MiddleRight);
    text->set_fontStyle(FontStyle::Bold);
    text->set_verticalOverflow(VerticalWrapMode::Overflow);
    const auto s = text->GetGenerationSettings({30, 40});
    EXPECT_EQ(s.fontSize, 18);
    EXPECT_FLOAT_EQ(s.lineSpacing, 1.25f);
    EXPECT_FALSE(s.richText);
    EXPECT_EQ(s.textAnchor, TextAnchor::MiddleRight);
    EXPECT_EQ(s.fontStyle, FontStyle::Bold);
    EXPECT_EQ(s.horizontalOverflow, HorizontalWrapMode::Wrap);
    EXPECT_EQ(s.verticalOverflow, VerticalWrapMode::Overflow);
    EXPECT_EQ(s.generationExtents, (Vector2{30, 40}));

    // Creation and the setters above may have made requests of their own, so only the difference
    // is checked. The first text change counts once; repeating the same text and setting the mode
    // it already has add nothing.
    const int before = text->rebuildRequests();
    text->set_text(u"hello");
    text->set_text(u"hello");
    text->set_horizontalOverflow(HorizontalWrapMode::Wrap); // unchanged
    EXPECT_EQ(text->rebuildRequests(), before + 1);
    EXPECT_EQ(text->text(), u"hello");
}
