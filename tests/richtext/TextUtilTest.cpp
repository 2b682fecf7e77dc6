/*
 * Checks how TextUtil cuts rich text into units that each stand alone, one per character for
 * ParseChineseText and one per word for ParseArabicText, with the tags open at that point reopened
 * and closed around each unit. Tables of input and expected units run through one helper, which
 * takes the parser as a function pointer. Separate tests cover the two errors, a stray less-than
 * sign and more than 64 open tags. The last test switches the static currentLanguage, which
 * outlives the test and so has to be put back.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Utils/TextUtil.h"
#include "HtmlParser/HTML.h"
#include "richtext/RichTextTestUtil.h"

using tessary::TextUtil;
using Units = std::vector<std::u16string>;

namespace {

struct Case
{
    std::u16string text;
    Units units;
};

// The size check is fatal, so the loop below never indexes past either list. It also leaves the
// helper at once, so the cases after a wrong count are not run.
void ExpectUnits(Units (*parse)(std::u16string_view), const std::vector<Case>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE(richtext_test::Utf8(c.text));
        const Units units = parse(c.text);
        ASSERT_EQ(units.size(), c.units.size());
        for (size_t i = 0; i < units.size(); ++i)
            EXPECT_EQ(richtext_test::Utf8(units[i]), richtext_test::Utf8(c.units[i])) << i;
    }
}

} // namespace

TEST(TextUtilParseChinese, OneUnitPerCharacterWithItsTags)
{
    // Tag text comes back in lower case, attribute values included, while the characters between
    // tags keep their case. A tag left open is closed on each unit, a closing tag without an
    // opener is dropped, and tags around no character give no unit.
    ExpectUnits(&TextUtil::ParseChineseText, {
        {u"<color=#FF0000>你好</color>",
         {u"<color=#ff0000>你</color>", u"<color=#ff0000>好</color>"}},
        // Inner tags open last and close first.
        {u"<color=red><b>ab</b></color>c",
         {u"<color=red><b>a</b></color>", u"<color=red><b>b</b></color>", u"c"}},
        {u"<color=red><b>a</b>b</color>",
         {u"<color=red><b>a</b></color>", u"<color=red>b</color>"}},
        // Closing the outer tag closes both.
        {u"<i><b>x</i>y</b>z", {u"<i><b>x</b></i>", u"y", u"z"}},
        {u"a</b>c", {u"a", u"c"}},
        {u"<b>xy", {u"<b>x</b>", u"<b>y</b>"}},
        {u"a<br>b", {u"a", u"b"}},
        {u"a b\n", {u"a", u" ", u"b", u"\n"}},
        {u"a\\nb", {u"a", u"\n", u"b"}}, // a written backslash-n is a line feed
        {u"a\\", {u"a", u"\\"}},
        {u"x\U0001F600", {u"x", u"\U0001F600"}}, // a surrogate pair is one character
        {u"<COLOR=#AbC>Xy</COLOR>", {u"<color=#abc>X</color>", u"<color=#abc>y</color>"}},
        {u"<link=http://a/B>x</link>", {u"<link=http://a/b>x</link>"}},
        {u"<size=30><br>a</size>", {u"<size=30>a</size>"}},
        {u"<b></b><br>", {}},
        {u"", {}},
    });
}

TEST(TextUtilParseArabic, OneUnitPerWordWithItsTags)
{
    // Runs of spaces and a trailing space give no empty units. A written backslash-n turns into a
    // line feed but does not end the word, so "x\\ny z" is two units, not three.
    ExpectUnits(&TextUtil::ParseArabicText, {
        {u"hello  world ", {u"hello", u"world"}},
        {u"<color=#FF0000>مرحبا بك</color>",
         {u"<color=#ff0000>مرحبا</color>", u"<color=#ff0000>بك</color>"}},
        // The no-break space separates words only outside tags.
        {u"a\u00A0b", {u"a", u"b"}},
        {u"<b>a\u00A0b c</b>", {u"<b>a\u00A0b</b>", u"<b>c</b>"}},
        {u"x\\ny z", {u"x\ny", u"z"}},
        {u"<i>a <b>b c</b> d</i>",
         {u"<i>a</i>", u"<i><b>b</b></i>", u"<i><b>c</b></i>", u"<i>d</i>"}},
        {u"   ", {}},
    });
}

TEST(TextUtilParse, LoneLessThanRaises)
{
    EXPECT_THROW(TextUtil::ParseChineseText(u"a<<b>c"), tessary::HtmlParser::ParseError);
    EXPECT_THROW(TextUtil::ParseArabicText(u"<<"), tessary::HtmlParser::ParseError);
}

TEST(TextUtilParse, DeepNestingRaisesPastTheOpenTagLimit)
{
    // Every unit carries every open tag: 88 KB of "<b><i>x</i>" once needed 684 MB.
    auto repeated = [](int n) {
        std::u16string text;
        for (int i = 0; i < n; ++i)
            text += u"<b><i>x</i>";
        return text;
    };
    // 63 of them hold 64 tags open around the last "x".
    const Units units = TextUtil::ParseChineseText(repeated(63));
    ASSERT_EQ(units.size(), 63u);
    // The "b" tags are never closed, so unit i sits inside i + 1 of them: unit 1 is
    // "<b><b><i>x</i></b></b>".
    for (int i = 0; i < 63; ++i)
    {
        std::u16string open, close;
        for (int k = 0; k <= i; ++k)
        {
            open += u"<b>";
            close += u"</b>";
        }
        ASSERT_EQ(units[i], open + u"<i>x</i>" + close) << i;
    }
    EXPECT_EQ(TextUtil::ParseArabicText(repeated(63)).size(), 63u);

    std::u16string deep;
    for (int i = 0; i < 100000; ++i)
        deep += u"<b>";
    deep += u"xy";
    for (auto parse : {&TextUtil::ParseChineseText, &TextUtil::ParseArabicText})
    {
        // The first text reaches 65 open tags at its last "<i>". The third has 63 open, then adds
        // two with no character after them, so the limit has to hold when a tag opens, not when a
        // unit is made.
        for (const std::u16string& text : {repeated(64), deep, repeated(63) + u"<b><u>"})
        {
            try
            {
                parse(text);
                ADD_FAILURE() << "no error for " << text.size() << " code units";
            }
            catch (const std::length_error& e)
            {
                EXPECT_STREQ(e.what(), "more than 64 tags open at once");
            }
        }
    }
    // Closed tags and self-closed ones do not count.
    std::u16string flat;
    for (int i = 0; i < 1000; ++i)
        flat += u"<b>x</b><br>";
    EXPECT_EQ(TextUtil::ParseChineseText(repeated(63) + flat).size(), 63u + 1000u);
    // 62 open tags plus two more make exactly 64, which is still allowed; the last two surround
    // nothing and add no unit.
    EXPECT_EQ(TextUtil::ParseChineseText(repeated(62) + u"<b><u>").size(), 62u);
}

TEST(TextUtilIsArabic, FollowsTheConfiguredLanguage)
{
    const auto saved = TextUtil::currentLanguage;
    TextUtil::currentLanguage = nullptr;
    EXPECT_TRUE(TextUtil::IsArabic()); // no configuration: the default is Arabic

    struct Case
    {
        std::u16string language;
        bool arabic;
    };
    // The match is exact: upper case, an empty name and a trailing space all count as not Arabic.
    for (const Case& c : {Case{u"ar", true}, Case{u"en", false}, Case{u"AR", false},
                          Case{u"", false}, Case{u"ar ", false}})
    {
        // The lambda holds c by reference, so it must not be called after its round; the next
        // assignment or the restore below replaces it.
        TextUtil::currentLanguage = [&] { return c.language; };
        EXPECT_EQ(TextUtil::IsArabic(), c.arabic) << richtext_test::Utf8(c.language);
    }
    TextUtil::currentLanguage = saved;
}
