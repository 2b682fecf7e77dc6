/*
 * Checks the reordering of mixed Arabic and other text around rich-text tags, along with the
 * character tests and helpers it rests on. Text is split into runs: Arabic runs keep their order,
 * other runs are reversed in place, and valid tags are copied whole. A buffer is reused between
 * calls, so one test runs a long text before short ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArabicTool/ArabicTextTool.h"
#include "MeshText/TextMeshProExtension.h"
#include "richtext/RichTextTestUtil.h"

using tessary::TextMeshProExtension;
using richtext_test::Utf8;

// Runs stay where they are and only their contents are reversed. In "ab|#}cd" the marker separates
// two runs, giving "badc" and not "dcba". Spaces belong to the run that is not Arabic, so " ab"
// after Arabic letters becomes "ba ".
TEST(MeshTextOrder, ReordersRuns)
{
    // A tag may hold up to 127 characters between its brackets. With 128 the brackets are ordinary
    // text and are reversed with the rest.
    const std::u16string x127(127, u'x');
    const std::u16string x128(128, u'x');
    struct Case
    {
        std::u16string source;
        std::u16string ordered;
    };
    const Case cases[] = {
        {u"مرحبا بك", u"مرحبا بك"},
        {u"مرحبا abc عالم", u"مرحبا cba عالم"},
        {u"12:30", u"03:21"},
        {u"<color=#FF0000>abc</color>", u"<color=#FF0000>cba</color>"},
        {u"سلام<b>abc</b>", u"سلام<b>cba</b>"},
        {u"a<" + x127 + u">b", u"a<" + x127 + u">b"},
        {u"a<" + x128 + u">b", u"b>" + x128 + u"<a"}, // too long for a tag: plain text
        {u"ab<cd<e>", u"dc<ba<e>"},
        {u"<a b c>x", u"x>c b a<"},
        // Brackets stand alone, mirrored.
        {u"ab(cd)", u"ba)dc("},
        {u"[x]{y}", u"]x[}y{"},
        // Markers vanish and split runs.
        {u"ab|#}cd", u"badc"},
        {u"ab{#|cd", u"badc"},
        {u"|#", u"#|"},
        // Line breaks stand alone, whatever their spelling.
        {u"ab\ncd", u"ba\ndc"},
        {u"ab\\ncd", u"ba\ndc"},
        {u"ab<br>cd<BR>", u"ba\ndc\n"},
        // Surrogate pairs and escapes are single characters.
        {u"x\U0001F600y", u"y\U0001F600x"},
        {u"ab\\u0041c", u"c\\u0041ba"},
        {u"a\\uD83D\\uDE00b", u"b\\uD83D\\uDE00a"},
        {u"a\\tb", u"b\\ta"},
        {u"a\\\\nb", u"bn\\\\a"},
        {u"\\u0028x", u")x"},
        {u"\\u0627\u0628 ab", u"\\u0627\u0628ba "},
        {u"a\\u0000b", u"b0000u\\a"}, // an invalid escape is plain text
        {std::u16string(u"ab\0cd", 5), u"ba"},
        {u"", u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Utf8(c.source));
        EXPECT_EQ(Utf8(TextMeshProExtension::CollectTextMeshProStringOrder(c.source)),
                  Utf8(c.ordered));
    }
}

// The long text comes first, so that leftovers in the buffer would show up as extra characters in
// the two short results.
TEST(MeshTextOrder, ReusedBufferDoesNotLeakBetweenCalls)
{
    const std::u16string longText = std::u16string(300, u'a') + u"<b>";
    EXPECT_EQ(TextMeshProExtension::CollectTextMeshProStringOrder(longText).size(), 303u);
    EXPECT_EQ(TextMeshProExtension::CollectTextMeshProStringOrder(u"xy"), u"yx");
    EXPECT_EQ(TextMeshProExtension::CollectTextMeshProStringOrder(u"<"), u"<");
}

// Each of the five ranges is tested at its first and last code point and just outside both, so a
// shifted bound fails.
TEST(MeshTextOrder, ArabicDetection)
{
    struct Range
    {
        int unicode;
        bool arabic;
    };
    for (const Range r : {Range{0x5FF, false}, Range{0x600, true}, Range{0x6FF, true},
                          Range{0x700, false}, Range{0x74F, false}, Range{0x750, true},
                          Range{0x77F, true}, Range{0x780, false}, Range{0x809, false},
                          Range{0x80A, true}, Range{0x8FF, true}, Range{0x900, false},
                          Range{0xFB4F, false}, Range{0xFB50, true}, Range{0xFDFF, true},
                          Range{0xFE00, false}, Range{0xFE6F, false}, Range{0xFE70, true},
                          Range{0xFEFF, true}, Range{0xFF00, false}})
        EXPECT_EQ(TextMeshProExtension::isArabChar(r.unicode), r.arabic) << std::hex << r.unicode;

    EXPECT_FALSE(TextMeshProExtension::HasArabChar(u"abc"));
    EXPECT_FALSE(TextMeshProExtension::HasArabChar(u""));
    EXPECT_TRUE(TextMeshProExtension::HasArabChar(u"abc \u0628"));
    EXPECT_TRUE(TextMeshProExtension::HasArabChar(u"\\u0627")); // escapes are resolved
}

TEST(MeshTextOrder, Helpers)
{
    // Reversal goes by code point: a surrogate pair keeps its inner order, and a lone surrogate
    // moves as one character.
    EXPECT_EQ(TextMeshProExtension::swapString(u"abc"), u"cba");
    EXPECT_EQ(TextMeshProExtension::swapString(u"a\U0001F600b"), u"b\U0001F600a");
    EXPECT_EQ(TextMeshProExtension::swapString(u"\xD800" u"a"), u"a\xD800");
    EXPECT_EQ(TextMeshProExtension::swapString(u""), u"");

    const auto chars = TextMeshProExtension::GetUnicodeChars(u"a\\nb");
    // The array is returned at its full capacity of 8. The content is three entries, since \n is
    // resolved to 10, and the 0 at index 3 ends it.
    ASSERT_EQ(chars.size(), 8u);
    EXPECT_EQ(chars[1].unicode, 10);
    EXPECT_EQ(chars[3].unicode, 0);

    const std::u16string arabic = u"سلام abc";
    // Text with Arabic in it gets the same result as ArabicTextTool::Convert; other text comes
    // back unchanged.
    EXPECT_EQ(TextMeshProExtension::CovertArabic(arabic), tessary::ArabicTextTool::Convert(arabic));
    EXPECT_EQ(TextMeshProExtension::CovertArabic(u"abc"), u"abc");
}
