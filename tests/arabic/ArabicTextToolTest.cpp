// Line reordering: cutting into lines, tags balanced per line, sentences, the right-to-left
// arrangement of mixed lines and the list-number fix.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ArabicTool/ArabicFixer.h"
#include "ArabicTool/ArabicFixerTool.h"
#include "ArabicTool/ArabicTextTool.h"
#include "engine/Log.h"

namespace tessary {

// Reaches the private steps whose results a whole line would hide.
struct ArabicTextToolAccess
{
    // Spans are begin and end offsets into a text, so they mean nothing without it. Copying the
    // pieces out gives results that a test can compare after the text is gone.
    static std::vector<std::u16string> Copy(std::u16string_view text,
                                            const ArabicTextTool::Spans& spans)
    {
        std::vector<std::u16string> out;
        for (const auto& span : spans)
            out.emplace_back(ArabicTextTool::View(text, span));
        return out;
    }
    // Joins the nodes into one line and records where each one lies, since the step under test
    // works on spans. The nodes "a" and " b" become the spans 0 to 1 and 1 to 3.
    static std::vector<std::u16string> Sentences(const std::vector<std::u16string>& nodes)
    {
        std::u16string line;
        ArabicTextTool::Spans in, out;
        for (const auto& n : nodes)
        {
            // The span has to be taken before the node is appended, while line.size() is still the
            // node's start.
            in.push_back({line.size(), line.size() + n.size(), ArabicTextTool::HasArabicChar(n)});
            line += n;
        }
        ArabicTextTool::GenerateSentenceListByNodeList(line, in, out);
        return Copy(line, out);
    }
    static std::vector<std::u16string> Blocks(std::u16string_view text, bool link, bool convert)
    {
        std::u16string mirrored;
        ArabicTextTool::Spans out;
        ArabicTextTool::GenerateBlockList(text, 0, out, link, convert ? &mirrored : nullptr);
        // The spans are read from the mirrored text if one was written, otherwise from the input.
        // Without this choice a test would see the brackets unmirrored.
        return Copy(mirrored.empty() ? text : std::u16string_view(mirrored), out);
    }
    static std::vector<std::u16string> Sections(std::u16string_view text)
    {
        ArabicTextTool::Spans out;
        ArabicTextTool::GenerateSectionList(text, out);
        return Copy(text, out);
    }
    static std::u16string DealSpacialLine(std::u16string_view line)
    {
        return ArabicTextTool::DealSpacialLine(line);
    }
};

} // namespace tessary

using namespace tessary;
using Access = ArabicTextToolAccess;
using List = std::vector<std::u16string>;
using namespace std::string_literals;

namespace {

// Shaped words (logical forms) and what they look like reversed.
const std::u16string A1 = u"\uFE91\uFE90", A2 = u"\uFE9F\uFE9E", A3 = u"\uFEB3\uFEB2";
// Each R is its A with the two characters swapped. Reverse does no shaping, so its input already
// holds contextual forms and the expected text has the same characters in another order.
const std::u16string R1 = u"\uFE90\uFE91", R2 = u"\uFE9E\uFE9F", R3 = u"\uFEB2\uFEB3";

// One length that covers the whole text means no cut and no separator, so what a test sees is the
// reordering and tag handling alone.
std::u16string OneLine(const std::u16string& s, bool rtl = true)
{
    return ArabicTextTool::Reverse(s, {static_cast<int>(s.size())}, rtl);
}

// googletest builds a new fixture object for each test, so each one starts with its own
// LogCapture. Switching stderr off silences the errors that tests provoke on purpose, while the
// capture still receives them.
class ArabicTextToolTest : public ::testing::Test
{
protected:
    void SetUp() override { engine::Debug::SetStderrEnabled(false); }
    void TearDown() override { engine::Debug::SetStderrEnabled(true); }
    engine::LogCapture log;
};

} // namespace

TEST_F(ArabicTextToolTest, ConvertShapesArabicBlocksOnly)
{
    EXPECT_EQ(ArabicTextTool::Convert(u""), u"");
    EXPECT_EQ(ArabicTextTool::Convert(u"<b>plain (text)</b> 12."), u"<b>plain (text)</b> 12.");
    // The space before an Arabic word belongs to its block; Latin, digits and tags are kept.
    EXPECT_EQ(ArabicTextTool::Convert(u"abc \u0628\u0628 <i>\u062C\u062C</i> 42"),
              u"abc " + A1 + u" <i>" + A2 + u"</i> 42");
    // Shaping inside stays in logical order, diacritics shown, Western digits kept.
    EXPECT_EQ(ArabicTextTool::Convert(u"\u0628\u064E\u0628"), u"\uFE91\u064E\uFE90");
    // Convert shapes through ArabicFixer, whose settings stay behind after the call; this shows
    // which ones it asked for.
    EXPECT_TRUE(ArabicFixerTool::showTashkeel);
    EXPECT_FALSE(ArabicFixerTool::useHinduNumbers);
}

TEST_F(ArabicTextToolTest, ArabicCharacterRanges)
{
    // These are the first and last code points of the four accepted ranges, and the list below
    // holds values next to their edges, so a bound that is off by one fails here.
    for (char16_t c : {0x0600, 0x06FF, 0x0750, 0x077F, 0xFB50, 0xFDFF, 0xFE70, 0xFEFF})
        EXPECT_TRUE(ArabicTextTool::IsArabicChar(c)) << std::hex << int(c);
    for (char16_t c : {0x05FF, 0x0700, 0x074F, 0x0780, 0xFB4F, 0xFE00, 0xFE6F, 0xFF00, 0x0041})
        EXPECT_FALSE(ArabicTextTool::IsArabicChar(c)) << std::hex << int(c);
    EXPECT_TRUE(ArabicTextTool::HasArabicChar(u"abc\u0628"));
    EXPECT_FALSE(ArabicTextTool::HasArabicChar(u"abc"));
    EXPECT_EQ(ArabicTextTool::ReverseString(u"ab\u0628c"), u"c\u0628ba");
}

TEST_F(ArabicTextToolTest, LinesAreCutByTheGivenLengths)
{
    struct Case
    {
        const char* what;
        std::u16string text;
        std::vector<int> lengths;
        std::u16string out;
    };
    // Each length takes that many characters, one trailing break is removed, and the lines are
    // joined again with '\n'. For {3, 2} the pieces are "ab\n" and "cd"; if the break stayed, the
    // output would have two. The NUL case needs the s suffix, because a plain literal would end at
    // the NUL. There the NUL itself is kept and the rest of the line dropped.
    const Case cases[] = {
        {"nothing to cut", u"", {3}, u""},
        {"no lengths", u"abc", {}, u""},
        {"one line, no separator added", u"abc", {3}, u"abc"},
        {"text past the lengths is dropped", u"abcdef", {2, 2}, u"ab\ncd"},
        {"a wrapped line loses its break", u"ab\ncd", {3, 2}, u"ab\ncd"},
        {"a line that is only a break is not doubled", u"ab\n\ncd", {3, 1, 2}, u"ab\n\ncd"},
        {"a break alone", u"\n", {1}, u""},
        {"negative lengths count as 0", u"abc", {-4, 3}, u"\nabc"},
        {"the NUL ends a line's text", u"ab\0cd"s, {5}, u"ab\0"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArabicTextTool::Reverse(c.text, c.lengths, true), c.out) << c.what;
    EXPECT_EQ(log.count(engine::LogType::Error), 0u);
}

TEST_F(ArabicTextToolTest, LengthsPastTheEndAreLoggedAndCut)
{
    // The first length leaves one character. The 5 is logged and cut to it, and the 1 then finds
    // nothing, so it is logged too and gives an empty line, hence the '\n' at the end.
    EXPECT_EQ(ArabicTextTool::Reverse(u"abc", {2, 5, 1}, true), u"ab\nc\n");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].type, engine::LogType::Error);
    EXPECT_EQ(lines[0].message, "[ArabicTool]length is big:5 text.Length:1 text total: 3");
    EXPECT_EQ(lines[1].message, "[ArabicTool]length is big:1 text.Length:0 text total: 3");
}

TEST_F(ArabicTextToolTest, MixedLinesComeOutInVisualOrder)
{
    struct Case
    {
        const char* what;
        std::u16string in, out;
    };
    // Arabic stretches are reversed inside and the stretches themselves change places, while a
    // Latin stretch keeps its inner order. Arabic-Indic digits lie within the ranges of
    // IsArabicChar, so they need handling of their own: reversed with their neighbours, 123 would
    // read 321.
    const Case cases[] = {
        {"Latin between Arabic", A1 + u" abc " + A2, R2 + u" abc " + R1},
        {"two Latin words stay together", A1 + u" abc def " + A2, R2 + u" abc def " + R1},
        {"a number", A1 + u" 2024 " + A2, R2 + u" 2024 " + R1},
        {"Latin first", u"abc " + A1, R1 + u" abc"},
        {"trailing full stop of a Latin stretch moves to its front", A1 + u" abc. " + A2,
         R2 + u" .abc " + R1},
        {"Arabic only, words reversed in place", A1 + u" " + A2 + u" " + A3,
         R3 + u" " + R2 + u" " + R1},
        {"brackets around Arabic are mirrored and reversed with it", u"(" + A1 + u")",
         u"(" + R1 + u")"},
        {"brackets around Latin", A1 + u" (abc) " + A2, R2 + u" (abc) " + R1},
        {"Arabic-Indic numbers read left to right", A1 + u" \u0661\u0662\u0663 " + A2,
         R2 + u" \u0661\u0662\u0663 " + R1},
        {"extended digits and separators", A1 + u" \u06F1\u066C\u06F2\u06F3\u066B\u06F4 " + A2,
         R2 + u" \u06F1\u066C\u06F2\u06F3\u066B\u06F4 " + R1},
        {"white space other than spaces at the edges is kept", A1 + u"\tabc\u00A0" + A2,
         R2 + u"\u00A0abc\t" + R1},
        {"no Arabic: unchanged", u"  plain, text. ", u"  plain, text. "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OneLine(c.in), c.out) << c.what;

    // Without rtl the runs keep their places and only the Arabic blocks are reversed.
    EXPECT_EQ(OneLine(A1 + u" abc", false), R1 + u" abc");
}

TEST_F(ArabicTextToolTest, ListNumberMovesBehindItsFullStop)
{
    // "12." in front of Arabic comes out behind it in visual order: full stop first.
    EXPECT_EQ(OneLine(u"12. " + A1), R1 + u" .12");

    struct Case
    {
        std::u16string in, out;
    };
    // The stop moves in front of the number it ends, and spaces behind the stop move ahead of
    // both. In " 3 12.  " the last number is 12, so the 3 stays, the two trailing spaces join the
    // one before 12, and " 3   .12" results. Nothing is added or lost. What stands before the
    // number decides: after a Latin word it is left alone.
    const Case cases[] = {
        {R1 + u" 12.", R1 + u" .12"},
        {R1 + u"7.", R1 + u".7"},
        {R1 + u" 3 12.  ", R1 + u" 3   .12"},
        {u"abc 12.", u"abc 12."},          // after a Latin word
        {R1 + u" 12 .", R1 + u" 12 ."},    // no digit right before the stop
        {u"12.", u"12."},                  // nothing in front
        {R1 + u" 12", R1 + u" 12"},        // no stop
        {u".", u"."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Access::DealSpacialLine(c.in), c.out);
}

TEST_F(ArabicTextToolTest, TagsAreBalancedOnEveryLine)
{
    // Without Arabic a line is one sentence: only the balancing shows.
    const std::u16string text = u"<color=#f00>aa bb</color> <b>cc</b>";
    // Lengths count the characters of tags: the opening tag has 12, so 15 cuts after "aa ". The
    // tags added at the cut are not counted, and the one that re-opens on the second line carries
    // its full value, #f00.
    EXPECT_EQ(ArabicTextTool::Reverse(text, {15, 20}, true),
              u"<color=#f00>aa </color>\n<color=#f00>bb</color> <b>cc</b>");
    // Nested tags across three lines re-open in order and close innermost first.
    EXPECT_EQ(ArabicTextTool::Reverse(u"<b>a<i>bcd</i>e</b>", {8, 2, 9}, true),
              u"<b>a<i>b</i></b>\n<b><i>cd</i></b>\n<b><i></i>e</b>");
    // Unknown tags and known ones written differently are ordinary text.
    EXPECT_EQ(ArabicTextTool::Reverse(u"<B>ab</B><b >cd</b >", {7, 13}, true),
              u"<B>ab</\nB><b >cd</b >");
    EXPECT_EQ(log.count(engine::LogType::Error), 0u);
}

TEST_F(ArabicTextToolTest, TagsAroundArabicStayInFrontOfTheirText)
{
    const std::u16string text = u"<color=#f00>" + A1 + u" " + A2 + u"</color>";
    // The first 15 characters end with the space behind the first word. The space and the word are
    // separate sentences that swap places, so each gets its own pair of tags; with one shared
    // pair, the swap would carry text out of its tags.
    const std::u16string out = ArabicTextTool::Reverse(text, {15, 10}, true);
    EXPECT_EQ(out, u"<color=#f00> </color><color=#f00>" + R1 + u"</color>\n<color=#f00>" + R2 +
                       u"</color>");
    EXPECT_EQ(OneLine(u"<b>" + A1 + u"</b> abc <i>" + A2 + u"</i>"),
              u"<i>" + R2 + u"</i> abc <b>" + R1 + u"</b>");
    // Both words lie inside one pair of tags, so they are reversed together within it and the tags
    // are not repeated.
    EXPECT_EQ(OneLine(A1 + u" <size=30>" + A2 + u" " + A3 + u"</size>"),
              u"<size=30>" + R3 + u" " + R2 + u"</size> " + R1);
    EXPECT_EQ(log.count(engine::LogType::Error), 0u);
}

TEST_F(ArabicTextToolTest, MoreThan64OpenTagsRaiseAndUpTo64KeepTheirOutput)
{
    // Every line and sentence repeats every open tag: 6.4 KB once became 4.5 MB.
    std::u16string open, close;
    for (int i = 0; i < 64; ++i)
    {
        open += u"<b>";
        close += u"</b>";
    }
    // The text has no closing tags. Its Arabic and Latin parts become two sentences, and each one
    // repeats all 64 opening tags and gets 64 closing ones, as the expected output shows.
    const std::u16string text = open + u"\u0628\u0644 x";
    EXPECT_EQ(ArabicTextTool::Reverse(text, {int(text.size())}, true),
              open + u" x" + close + open + u"\u0644\u0628" + close);

    // Both texts open a 65th tag, one before the others and one after some Arabic text, so the
    // limit has to hold wherever the last tag stands.
    const std::u16string over[] = {u"<i>" + text, open + u"\u0628<size=2>\u0644</size>"};
    for (const std::u16string& t : over)
    {
        try
        {
            // The cut at 96 falls after 32 three-character tags, so neither line holds more than
            // 33 opening tags itself. The error still has to come, because tags left open on one
            // line count on the next.
            ArabicTextTool::Reverse(t, {96, int(t.size())}, true); // cut between tags
            ADD_FAILURE() << "no error";
        }
        catch (const ArabicTextTool::TooManyOpenTags& e)
        {
            EXPECT_STREQ(e.what(), "more than 64 tags open at once");
        }
    }
}

TEST_F(ArabicTextToolTest, UnbalancedTagsAreLoggedAndLeftInPlace)
{
    EXPECT_EQ(OneLine(u"ab</b>"), u"ab</b>");
    EXPECT_TRUE(log.contains("[ArabicTool]The end tag[</b>] do not have start tag.\n"));
    // Without clearing, a message from an earlier step could satisfy a later check.
    log.clear();

    // The stray </i> does not close the <b>, which stays open until its own </b>. No tag is added
    // to the line.
    EXPECT_EQ(OneLine(u"<b>a</i></b>"), u"<b>a</i></b>");
    EXPECT_TRUE(log.contains("[ArabicTool]The start tag <b> do not match end tag </i>.\n"));
    log.clear();

    // An opening tag that is never closed is closed at the end of its line.
    EXPECT_EQ(OneLine(u"<i>ab"), u"<i>ab</i>");
    EXPECT_TRUE(log.contains("[ArabicTool]There have 1 tag not match."));
}

TEST_F(ArabicTextToolTest, FindNextTagReadsKnownTagsOnly)
{
    TagSt tag;
    TagType type = TagType::TAG_TYPE_UNKNOW;
    const std::u16string s = u"x<u>y<size=12>z</size>";
    // The <u> at position 1 is not a known tag and is passed over, so the first hit is at 5.
    ASSERT_TRUE(ArabicTextTool::FindNextTag(s, 0, tag, type));
    EXPECT_EQ(type, TagType::TAG_TYPE_START);
    EXPECT_EQ(tag.start, u"<size=12>");
    EXPECT_EQ(tag.end, u"</size>");
    EXPECT_EQ(tag.pos, 5);
    EXPECT_EQ(tag.len, 9);
    ASSERT_TRUE(ArabicTextTool::FindNextTag(s, tag.pos + tag.len, tag, type));
    EXPECT_EQ(type, TagType::TAG_TYPE_END);
    // A closing tag cannot tell which value its opening tag had, so start holds just the prefix
    // "<size=", while an opening tag gives its whole text.
    EXPECT_EQ(tag.start, u"<size=");
    EXPECT_EQ(tag.pos, 15);
    EXPECT_EQ(tag.len, 7);

    TagSt untouched;
    // The text is 22 characters long, so this search starts right at its end. The next two cover a
    // tag that is cut off and a negative start position.
    EXPECT_FALSE(ArabicTextTool::FindNextTag(s, 22, untouched, type));
    EXPECT_FALSE(ArabicTextTool::FindNextTag(u"<b", 0, untouched, type));
    EXPECT_FALSE(ArabicTextTool::FindNextTag(u"<B><b >", -3, untouched, type));
    // When nothing is found, the caller's tag is left as it was.
    EXPECT_EQ(untouched.pos, -1);
    EXPECT_EQ(untouched.start, u"");
}

TEST_F(ArabicTextToolTest, BlocksSplitArabicFromTheRest)
{
    // One space in front of the Arabic word joins its block, while spaces behind it go to the
    // block that follows.
    EXPECT_EQ(Access::Blocks(u"ab " + A1 + u"  cd", false, false),
              (List{u"ab", u" " + A1, u"  cd"}));
    // Linked punctuation joins the Arabic block, mirrored on request.
    EXPECT_EQ(Access::Blocks(u"x (" + A1 + u"): y", true, false),
              (List{u"x ", u"(" + A1 + u"):", u" y"}));
    // The block is still in logical order with its brackets already mirrored. Once it is reversed,
    // ")" + A1 + "(" reads "(" + R1 + ")".
    EXPECT_EQ(Access::Blocks(u"(" + A1 + u")", true, true), (List{u")" + A1 + u"("}));
    EXPECT_EQ(Access::Blocks(u"(" + A1 + u")", false, true), (List{u"(", A1, u")"}));
}

TEST_F(ArabicTextToolTest, SectionsCutOutKnownTags)
{
    EXPECT_EQ(Access::Sections(u""), List{});
    EXPECT_EQ(Access::Sections(u"a<b>c</b>"), (List{u"a", u"<b>", u"c", u"</b>"}));
    // A '<' that starts no known tag is ordinary text, and so are <u> and the unfinished
    // "<size=1", which stay together in one section.
    EXPECT_EQ(Access::Sections(u"<<b><u>x<size=1"), (List{u"<", u"<b>", u"<u>x<size=1"}));
}

TEST_F(ArabicTextToolTest, SentencesGroupArabicWithItsTags)
{
    struct Case
    {
        const char* what;
        List nodes, sentences;
    };
    // Tags next to Arabic text have to travel with it when sentences change places, otherwise a
    // closing tag could end up in front of its opening one.
    const Case cases[] = {
        {"no Arabic: one sentence", {u"a", u" b"}, {u"a b"}},
        {"text between sentences", {u"a ", A1, u" c ", A2}, {u"a ", A1, u" c ", A2}},
        {"opening tags in front, closing tags behind",
         {u"x", u"<b>", u"<i>", A1, u"</i>", u"</b>", u" y"},
         {u"x", u"<b><i>" + A1 + u"</i></b>", u" y"}},
        {"the node after a sentence joins the text that follows",
         {u"<b>", A1, u"</b>", A2, u" x"}, {u"<b>" + A1 + u"</b>", A2 + u" x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Access::Sentences(c.nodes), c.sentences) << c.what;
}

// Random mixed lines: reordering moves characters but never loses or repeats one, and no
// input (tags, lone surrogates, NULs, odd lengths) makes any step read past its text.
TEST_F(ArabicTextToolTest, RandomLinesKeepEveryCharacter)
{
    const std::u16string plain = u"\u0628\u062C\u0644\u0627\u0629\u064E\u0651\u0661 ab1.!:()[]"
                                 u"{}\"'\t\u00A0\uFEFB\uFFFF\U0001F600";
    const std::u16string extra = u"<>/=\n\0\xD800"s;
    std::mt19937 rng(99);
    for (int n = 0; n < 3000; ++n)
    {
        const bool wild = n % 3 == 0; // tags, breaks, NULs and lone surrogates too
        std::u16string text;
        const int len = static_cast<int>(rng() % 40);
        for (int k = 0; k < len; ++k)
        {
            const bool fromExtra = wild && rng() % 4 == 0;
            const auto& pool = fromExtra ? extra : plain;
            // Characters are drawn one UTF-16 unit at a time, so the two halves of the emoji can
            // be picked apart from each other.
            text += pool[rng() % pool.size()];
        }
        if (wild && rng() % 2)
            text.insert(rng() % (text.size() + 1), u"<color=#abc>");
        const std::u16string shaped = ArabicTextTool::Convert(text);

        std::vector<int> lengths;
        int left = static_cast<int>(shaped.size());
        while (left > 0)
        {
            const int l = 1 + static_cast<int>(rng() % 8);
            // The last length is cut to what is left, so the lengths add up to exactly the shaped
            // text and none runs past the end.
            lengths.push_back(std::min(l, left));
            left -= l;
        }
        if (wild)
            lengths.push_back(static_cast<int>(rng() % 5) - 2);
        for (bool rtl : {true, false})
        {
            const std::u16string out = ArabicTextTool::Reverse(shaped, lengths, rtl);
            if (!wild)
            {
                // Plain texts contain no '<' and no break, so no tag is added and no break
                // dropped: 10 characters in 3 lines give 12 with the two separators. An empty text
                // has no lengths, and the subtraction would wrap around without the separate 0.
                EXPECT_EQ(out.size(), lengths.empty() ? 0 : shaped.size() + lengths.size() - 1)
                    << "rtl " << rtl << " case " << n;
            }
        }
        // The three low bits run through all eight combinations of the switches. The results are
        // not compared; the calls have to get through the random text.
        for (int flags = 0; flags < 8; ++flags)
            ArabicFixer::Fix(text, flags & 1, flags & 2, flags & 4);
    }
    // The last round passed true for every switch and Fix leaves its settings behind, so they are
    // put back for tests that run later.
    ArabicFixerTool::showTashkeel = true;
    ArabicFixerTool::useHinduNumbers = false;
}
